/*
 * Adds up the byte reports of the package download and turns them into a spinning, finished or
 * failed state. create builds the pictures and then starts the download, whose reports reach
 * onReport; that updates the running totals and passes them to the popup if one is open. A failure
 * closes the popup and leads either to removal or to a retry popup whose OK calls startDownload
 * again. The callbacks hold weak references, so none of them keeps the icon alive, and the removed
 * flag makes late reports and retries do nothing.
 */
#include "game/widgets/downloadicon.h"

#include "game/context.h"
#include "game/data/models/modelUser.h"
#include "game/data/eggs/eggmanager.h"
#include "game/util/assets.h"
#include "game/services/frontPopups.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"

namespace widgets {

using platform::tbl;
using platform::Value;
using util::AssetDownloader;

namespace {
// With no context, manager or session user this answers true, so a player who cannot be identified
// is treated as still in the tutorial.
bool inTutorial() {
    auto app = game::context();
    auto u = app && app->manager ? app->manager->sessionUser() : nullptr;
    return !u || u->sess("tutAll") != Value("done");
}
}  // namespace

// One hook is shared by all icons. While it is unset, or when it returns null, a tap opens
// nothing.
DownloadIcon::PopupFn& DownloadIcon::openPopupHook() {
    static PopupFn fn;
    return fn;
}

std::shared_ptr<DownloadIcon> DownloadIcon::create(const platform::GroupPtr& parent) {
    auto d = std::make_shared<DownloadIcon>();
    d->group = platform::display::newGroup(parent);
    // Base and arrows sit in their own subgroup so that hiding it swaps both for the finished
    // picture, which hangs directly on the outer group and stays tappable.
    d->progress = platform::display::newGroup(d->group);
    d->base = platform::display::newImage(d->progress, "art/menus/loading/icon_update_progress_base.png");
    d->arrows = platform::display::newImage(d->progress, "art/menus/loading/icon_update_progress_arrows.png");
    d->complete = platform::display::newImage(d->group, "art/menus/loading/icon_update_complete.png");
    d->complete->setVisible(false);
    std::weak_ptr<DownloadIcon> weak = d;
    d->frameListener_ = platform::engine().frames.addListener([weak](const Value&) -> Value {
        if (auto self = weak.lock(); self && self->arrows) self->arrows->setRotation(self->arrows->rotation() - 6);
        return {};
    });
    MakeSimpleButton(d->group, tbl({{"onRelease", Value(platform::NativeFunction([weak](const platform::Args&) -> Value {
                                         auto self = weak.lock();
                                         auto& open = openPopupHook();
                                         if (!self || !open) return {};
                                         self->popup = open(self->transferred, self->available);
                                         if (!self->popup) return {};
                                         self->popup->onClosed = [weak] {
                                             if (auto s = weak.lock()) s->popup = nullptr;
                                         };
                                         self->popup->onCancel = [weak] {
                                             if (auto s = weak.lock()) s->remove();
                                         };
                                         return {};
                                     }))}}));
    // Comes last because a report may touch the pictures, and because startDownload needs
    // shared_from_this, which works only once a shared pointer owns the icon.
    d->startDownload();
    return d;
}

DownloadIcon::~DownloadIcon() {
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
}

void DownloadIcon::startDownload() {
    auto app = game::context();
    if (!app || !app->assets) return;
    available = app->assets->bytesAvailable;
    std::weak_ptr<DownloadIcon> weak = shared_from_this();
    app->assets->downloadPackages([weak](const Value& report) {
        if (auto self = weak.lock(); self && !self->removed) self->onReport(report);
    });
}

void DownloadIcon::onReport(const Value& report) {
    auto app = game::context();
    const int result = static_cast<int>(report["result"].toNumber(-1));
    const double bytes = report["bytesTransferred"].toNumber(0);
    if (result == AssetDownloader::kAssetResultProgress) {
        // Reports carry the running count of one package, so only the growth is added: 300 and
        // then 700 add 300 and 400. lastReported survives a failure, so a retry that begins again
        // at 100 after 700 takes 600 back instead of counting those bytes twice.
        transferred += bytes - lastReported;
        lastReported = bytes;
    } else if (result == AssetDownloader::kAssetResultSuccess) {
        const double size = report["package"]["bytes"].isNumber() ? report["package"]["bytes"].toNumber() : bytes;
        // Tops the package up to its full size: after a last report of 700, a package of 1000 adds
        // 300. The next package then counts from 0.
        transferred += size - lastReported;
        lastReported = 0;
        if (app && app->assets) available = app->assets->bytesAvailable;
        const double count = app && app->assets && app->assets->packages.isTable()
                                 ? static_cast<double>(app->assets->packages.table()->length())
                                 : 0;
        // The package whose id reaches the number of packages is taken as the last: with three
        // packages, ids 1 and 2 keep the icon spinning and 3 finishes it.
        if (report["package"]["id"].toNumber(0) >= count) {
            // During the tutorial the icon disappears when done instead of showing the finished
            // picture.
            if (inTutorial()) {
                if (popup && popup->close) popup->close();
                popup = nullptr;
                remove();
                return;
            }
            complete->setVisible(true);
            progress->setVisible(false);
        }
    } else {
        if (popup && popup->close) popup->close();
        // Cleared here as well, so the progress update at the end of this method is skipped
        // whether or not close has called onClosed.
        popup = nullptr;
        if (result == AssetDownloader::kAssetResultUserCancelled) {
            remove();
            return;
        }
        if (result == AssetDownloader::kAssetResultDriveFull)
            retryPopup("PACKAGE_ERROR_DRIVEFULL_TITLE", "PACKAGE_ERROR_DRIVEFULL_BODY",
                       "art/menus/loading/icon_popup_warning.png");
        else
            retryPopup("PACKAGE_ERROR_NETWORK_TITLE", "PACKAGE_ERROR_NETWORK_BODY",
                       "art/menus/loading/icon_popup_wifi.png");
    }
    if (popup && popup->setProgress) popup->setProgress(transferred, available);
}

void DownloadIcon::retryPopup(const char* title, const char* body, const char* icon) {
    std::weak_ptr<DownloadIcon> weak = shared_from_this();
    util::frontPopups::Message m;
    m.kind = "RetryCancel";
    m.title = title;
    m.body = body;
    m.icon = icon;
    m.closeOnOutsideTap = false;
    m.onOk = [weak] {
        if (auto s = weak.lock(); s && !s->removed) s->startDownload();
    };
    m.onCancel = [weak] {
        if (auto s = weak.lock()) s->remove();
    };
    util::frontPopups::open(m);
}

void DownloadIcon::remove() {
    // Several paths can end here, such as the popup's cancel and a cancelled download; only the
    // first call has an effect.
    if (removed) return;
    removed = true;
    auto keep = shared_from_this();  // the application may hold the last reference
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    // Zero means no listener, which keeps the destructor from removing it a second time.
    frameListener_ = 0;
    auto app = game::context();
    if (app && app->downloadIcon.get() == this) app->downloadIcon = nullptr;
    if (group) group->removeSelf();
}

}  // namespace widgets
