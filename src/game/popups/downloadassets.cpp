/*
 * Runs the asset update popup as a chain of steps over the shared downloader: wait for a running
 * download, check for updates, download, install, close. `create` builds the screen and hangs a
 * State on it, and the State moves from step to step as the downloader's callbacks arrive. The
 * counts `available` and `ready` choose between downloading and installing, and what is left of
 * `available` decides the report to the opener. Callbacks and timers hold the State weakly and
 * stop once `gone()` is true, so a late answer changes nothing. Errors and cancelling meet in
 * `handleErrorResult`, which shows a message and closes the screen.
 */
#include "game/popups/downloadassets.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/comps/hud/progressbar.h"
#include "game/comps/hud/spinner.h"
#include "game/data/icons.h"
#include "game/data/models/modelOwner.h"
#include "game/data/stats/stattables.h"
#include "game/popups/downloadCommon.h"
#include "game/widgets/popups/layout.h"
#include "game/util/assets.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/widgets/downloadicon.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/widgets/scrollview.h"

namespace popups::downloadassets {

using platform::tbl;
using platform::Value;
using util::AssetDownloader;
namespace D = popups::downloads;

namespace {

// Milliseconds: the wait between looks at a busy downloader, the step of the status text's dots,
// and the cross-fade of the hints.
constexpr double kPollMs = 200, kTickMs = 400, kFadeMs = 300;

// The names are the ones the code looks up with childNamed, so rename them in both places. The gap
// of 8 before percentageText is repeated in `tick`, which places that text by hand as the status
// text changes width.
const char* kLayout = R"({
  "background": {"type": "image", "layer": 1, "filename": "art/global_assets/misc_panels/bg_wood.png"},
  "updateText": {"type": "text", "layer": 3, "text": "", "font": "BangoPro", "fontSize": 25, "fontColor": [1, 1, 1],
                 "anchorX": {"objects": ["background"], "alignment": "center", "offset": -20},
                 "anchorY": {"objects": ["background"], "alignment": "center", "offset": 10}},
  "percentageText": {"type": "text", "layer": 3, "text": "0%", "font": "BangoPro", "fontSize": 25, "fontColor": [1, 1, 1],
                     "anchorX": {"objects": ["updateText"], "alignment": "right-external", "offset": 8},
                     "anchorY": {"objects": ["updateText"], "alignment": "center"}},
  "buttons": {"from": "buttons", "anchorX": {"objects": ["background"], "alignment": "right", "offset": -40},
              "anchorY": {"objects": ["background"], "alignment": "center", "offset": 60},
              "cancel": {"type": "button", "default": "art/menus/loading/btn_cancel_download.png"}}
})";

// These timers are never cancelled. They hold the State weakly instead, and one that fires after
// the State is gone does nothing; the lock keeps the State alive while `fn` runs.
void later(double ms, std::weak_ptr<State> weak, std::function<void(State&)> fn) {
    platform::engine().timers.performWithDelay(ms, [weak, fn](const Value&) {
        if (auto s = weak.lock()) fn(*s);
    });
}

// Needs a State that a shared_ptr already owns, as `create` makes it; called from a constructor,
// shared_from_this would throw.
std::weak_ptr<State> weakOf(State& s) { return std::static_pointer_cast<State>(s.shared_from_this()); }

platform::TextObjectPtr textOf(const PopupPtr& p, const char* name) {
    return p ? std::dynamic_pointer_cast<platform::TextObject>(p->childNamed(name)) : nullptr;
}

// The egg icon of a type from the adoption sheet, or null.
platform::DisplayObjectPtr eggIcon(const platform::GroupPtr& parent, const std::string& type) {
    // The type gives a picture name and the name gives the frame number. With no sheet or no frame
    // the result is null, and displayEggInfo then keeps the icon it has.
    const Value icon = data::icons::getEggIcon(type);
    const auto frame = art::getFrameIndex(art::eggIconTable(), icon["img"].toString());
    auto sheet = art::newSheet("art/iap/iapeggs");
    if (!sheet || !frame) return nullptr;
    return platform::display::newImage(parent, sheet, *frame);
}

}  // namespace

// A full drive and a failed unpacking share the message about space. A code without a case of its
// own reads as a connection problem, with the wifi icon.
ErrorText errorFor(int result) {
    switch (result) {
        case AssetDownloader::kAssetResultDriveFull:
        case AssetDownloader::kAssetResultUncompressFailed:
            return {"error_space_title", "error_space_dl_reqd", kWarningIcon};
        case AssetDownloader::kAssetResultUserCancelled:
            return {"update_dl_reqd_title", "update_dl_reqd_request", kWarningIcon};
        case AssetDownloader::kAssetMismatchedDeviceTime:
            return {"nestaraMismatchedDeviceTimeTitle", "nestaraMismatchedDeviceTimeBody", kWarningIcon};
        default:
            return {"error_conn_title", "error_conn_dl_reqd", kWifiIcon};
    }
}

// Taking the larger count as the whole keeps the result at 100 or below: 3 of 8 gives floor(37.5)
// = 37, while 5 of 4 counts as 5 of 5 and gives 100. Multiplying by 100.0 avoids integer division,
// which would give 0 until the end.
int percentage(int unzipped, int maxUnzipped) {
    const int top = std::max(unzipped, maxUnzipped);
    return top <= 0 ? 0 : static_cast<int>(std::floor(unzipped * 100.0 / top));
}

// True once the close was reported, the player cancelled, or the popup no longer exists.
// startDownload and startUnzipping lock the popup first and use that pointer untested after a
// false answer, so the test for a null popup has to stay in here.
bool State::gone() const {
    auto p = popup.lock();
    return closed || leaving || !p || p->destroyed;
}

void State::checkIfActive() {
    if (gone()) return;
    auto app = game::context();
    auto d = D::downloader();
    // Nothing to download with: say so and close, never a bar that waits for ever.
    if (!d) {
        Log::warn("downloadassets: no downloader on this build");
        handleErrorResult(tbl({{"result", AssetDownloader::kAssetResultUnreachable}}));
        return;
    }
    // The background download is waited for only while it still runs.
    if (app && app->downloadIcon && d && d->isActive()) {
        // Looks again every 200 ms until the downloader is idle, then falls through to the choice
        // below.
        later(kPollMs, weakOf(*this), [](State& s) { s.checkIfActive(); });
        return;
    }
    if (force) {
        startDownload();
    } else if (available > 0 || ready > 0) {
        Log::debug("downloadassets: {} available, {} ready", available, ready);
        // Equal counts mean that everything wanted is already fetched: 3 available and 3 ready
        // installs at once, 3 available and 1 ready downloads first.
        if (available == ready) startUnzipping();
        else startDownload();
    } else {
        checkForUpdates();
    }
}

void State::checkForUpdates() {
    auto d = D::downloader();
    if (!d || gone()) return;
    auto weak = weakOf(*this);
    // The answer may come after the popup has closed, so the callback locks the State and asks
    // `gone()` before touching anything. A missing result reads as -1.
    d->checkForUpdates([weak](const Value& ev) {
        auto s = weak.lock();
        if (!s || s->gone()) return;
        const int result = ev["result"].toInt(-1);
        if (result == AssetDownloader::kAssetResultSuccess) {
            s->available = ev["updatesAvailable"].toNumber(0);
            s->ready = ev["updatesReady"].toNumber(0);
            if (s->available > 0 || s->ready > 0) {
                if (s->available == s->ready) s->startUnzipping();
                else s->startDownload();
            } else {
                // Nothing to do: the popup closes from a timer, after the downloader's callback
                // has returned. `available` is 0 and no error was stored, so finishClose reports
                // the content as up to date.
                later(1, weak, [](State& s) {
                    if (auto p = s.popup.lock(); p && p->close && !s.closed) p->close(tbl({{"force", true}}));
                });
            }
            return;
        }
        Log::debug("checkForUpdate error = {}", result);
        s->handleErrorResult(ev);
    });
}

void State::showBar() {
    D::showBytes(bar.get(), total, bytesAvailable);
}

void State::startDownload() {
    auto d = D::downloader();
    auto p = popup.lock();
    if (!d || gone()) return;
    if (auto b = p->childNamed("buttons")) b->setVisible(true);
    if (auto t = textOf(p, "updateText")) t->setVisible(true);
    // The packages are counted afresh: `ready` grows by one for each that arrives, and
    // startUnzipping later takes it as the number to install.
    ready = 0;
    total = 0;
    reported = 0;
    bytesAvailable = d->bytesAvailable;
    D::showBytes(bar.get(), 0, bytesAvailable);
    auto weak = weakOf(*this);
    d->downloadPackages([weak](const Value& ev) {
        auto s = weak.lock();
        if (!s || s->gone()) return;
        auto d = D::downloader();
        const int result = ev["result"].toInt(-1);
        if (result == AssetDownloader::kAssetResultProgress) {
            const double b = ev["bytesTransferred"].toNumber(0);
            // `bytesTransferred` is the running figure for the current package, so only its growth
            // is added. Reports of 100 and then 250 add 100 and 150, which leaves `total` at 250.
            s->total += b - s->reported;
            s->reported = b;
        } else if (result == AssetDownloader::kAssetResultSuccess) {
            const Value pkg = ev["package"];
            // A finished package is brought up to its full size: with 250 reported and a size of
            // 300, the last 50 are added here. If the package names no size, the event's own
            // figure is used.
            const double size = pkg["bytes"].isNumber() ? pkg["bytes"].toNumber() : ev["bytesTransferred"].toNumber(0);
            s->total += size - s->reported;
            if (d) s->bytesAvailable = d->bytesAvailable;
            // The next package reports from zero again; with the old figure kept, its first report
            // would lower `total`.
            s->reported = 0;
            s->ready += 1;
            // A forced run may start with `available` at 0. Raising it along with `ready` lets the
            // install count both down together, so `available` ends at 0.
            s->available = std::max(s->available, s->ready);
            const double count = d && d->packages.isTable() ? static_cast<double>(d->packages.length()) : 0;
            // The package whose id equals the length of the list is taken as the last one. The
            // install starts from a timer, once this callback has returned to the downloader.
            if (pkg["id"].toNumber(0) == count) later(1, weak, [](State& s) { s.startUnzipping(); });
        } else {
            Log::debug("download error = {}", result);
            s->handleErrorResult(ev);
            return;
        }
        s->showBar();
    });
}

void State::startUnzipping() {
    auto d = D::downloader();
    auto p = popup.lock();
    if (!d || gone()) return;
    unzipped = 0;
    // `ready` goes down as packages are installed, so the starting number is kept as the whole for
    // the percentage.
    maxUnzipped = static_cast<int>(ready);
    // From here `tick` writes the loading text and shows the percentage beside it.
    installing = true;
    // The cancel button goes before the install begins, and the bar moves from beside it to the
    // middle, 40 below the background's centre.
    if (auto b = p->childNamed("buttons")) b->setVisible(false);
    if (auto bg = p->childNamed("background"); bg && bar) bar->ui->setPosition(bg->x(), bg->y() + 40);
    // Full at what there is to install: the packages still listed, or those this pass fetched.
    D::showBytes(bar.get(), std::max(bytesAvailable, total), std::max(bytesAvailable, total));
    auto weak = weakOf(*this);
    d->unzipPackages([weak](const Value& ev) {
        auto s = weak.lock();
        if (!s || s->gone()) return;
        auto d = D::downloader();
        const int result = ev["result"].toInt(-1);
        if (result == AssetDownloader::kAssetResultSuccess) {
            // Both counts go down before the last-package test, because closing runs finishClose,
            // which reads `available`. With 3 packages it has reached 0 by the time the third one
            // closes the popup.
            s->ready -= 1;
            s->available -= 1;
            s->unzipped += 1;
            const double count = d && d->packages.isTable() ? static_cast<double>(d->packages.length()) : 0;
            if (ev["package"]["id"].toNumber(0) == count) {
                auto p = s->popup.lock();
                if (p && p->close) p->close(tbl({{"force", true}}));
                // The reload comes after the close, so it runs with this screen already on its way
                // out. The State is still held by the lock above, even if closing dropped the
                // popup's hold on it.
                D::reloadContent();
                return;
            }
        } else {
            Log::debug("unzip error = {}", result);
            s->handleErrorResult(ev);
            return;
        }
        if (s->bar) s->bar->setProgressBrightness(data::models::tuning("PROGRESS_BAR_LOADING_BRIGHTNESS", 0.5));
    });
}

void State::handleErrorResult(const Value& ev) {
    // Stored before the popup closes: finishClose takes a stored error as "not up to date",
    // whatever the counts say.
    lastError = ev["result"].toInt(-1);
    showErrorPopup(errorFor(*lastError));
}

// The message is queued first and the screen closes 1 ms later. The timer tests `closed` and not
// `gone()`, because after a cancel `leaving` is already set and the screen must still close. A
// missing title or body falls back to the connection texts.
void State::showErrorPopup(const ErrorText& text) {
    D::errorPopup(text.title ? text.title : "error_conn_title", text.body ? text.body : "error_conn_dl_reqd", text.icon);
    later(1, weakOf(*this), [](State& s) {
        if (auto p = s.popup.lock(); p && p->close && !s.closed) p->close(tbl({{"force", true}}));
    });
}

void State::onCancelled(const Value& event) {
    // A second tap on cancel stops here, since the first one set `leaving`.
    if (gone()) return;
    // Cancel always leaves: from here the run's answers (its own cancelled one too) find it gone.
    leaving = true;
    if (auto d = D::downloader()) d->cancel();
    if (openerCancel.isFunction()) openerCancel.call({event});
    // The cancelled result is made here and not taken from the downloader, whose own answer is
    // dropped once `leaving` is set. The message therefore shows once, even when no download was
    // running.
    handleErrorResult(tbl({{"result", AssetDownloader::kAssetResultUserCancelled}}));
}

void State::displayEggInfo(int index) {
    auto p = popup.lock();
    // With no egg types the hints stop here, which also keeps the size out of the remainders below
    // as a divisor of 0.
    if (gone() || eggTypes.empty()) return;
    // The index counts from 1 and the vector from 0. With 5 types, index 5 reads entry 4 and the
    // next index is 5 % 5 + 1 = 1.
    const std::string type = eggTypes[static_cast<size_t>((index - 1) % static_cast<int>(eggTypes.size()))];
    if (eggicon) {
        auto old = eggicon;
        auto parent = std::dynamic_pointer_cast<platform::Group>(old->parent());
        // The old icon is given up only when a new one could be made. The new one takes over its
        // place and scale, so the sizing done in `create` carries on from icon to icon.
        if (auto fresh = parent ? eggIcon(parent, type) : nullptr) {
            fresh->setPosition(old->x(), old->y());
            fresh->setScale(old->xScale(), old->yScale());
            fresh->setAlpha(0);
            platform::TransitionOptions in;
            in.time = kFadeMs;
            platform::engine().transitions.to(fresh, {{"alpha", 1}}, in);
            platform::TransitionOptions out;
            out.time = kFadeMs;
            // The closure holds the old icon until its fade has ended and then removes it.
            // `eggicon` already points at the new one, so the next turn fades the right picture.
            out.onComplete = [old](const platform::TweenablePtr&) { old->removeSelf(); };
            platform::engine().transitions.to(old, {{"alpha", 0}}, out);
            eggicon = fresh;
        }
    }
    auto title = textOf(p, "hintTitle"), text = textOf(p, "hintText"), title2 = textOf(p, "hintTitle2"), text2 = textOf(p, "hintText2");
    if (title && text && title2 && text2) {
        // The pair that shows is found by its alpha: it fades out while the hidden pair gets the
        // new texts and fades in. This needs the fades to be over by the next turn, so the hint
        // interval must stay longer than kFadeMs.
        const bool first = title->alpha() > 0;
        auto outT = first ? title : title2, outB = first ? text : text2, inT = first ? title2 : title, inB = first ? text2 : text;
        for (auto& o : {outT, outB}) {
            platform::TransitionOptions t;
            t.time = kFadeMs;
            platform::engine().transitions.to(o, {{"alpha", 0}}, t);
        }
        // The text keys are built from the type: "normal" asks for "normalEggType" and
        // "normalEggDesc".
        inT->setText(L(type + "EggType"));
        inB->setText(L(type + "EggDesc"));
        for (auto& o : {inT, inB}) {
            platform::TransitionOptions t;
            t.time = kFadeMs;
            platform::engine().transitions.to(o, {{"alpha", 1}}, t);
        }
    }
    hintIndex = index;
    const double seconds = data::models::tuning("DOWNLOAD_HINT_UPDATE_SECONDS", 6);
    const int nextIndex = (index % static_cast<int>(eggTypes.size())) + 1;
    // The next turn is set from the present one, so the chain ends by itself when `gone()` stops a
    // turn early.
    later(seconds * 1000, weakOf(*this), [nextIndex](State& s) { s.displayEggInfo(nextIndex); });
}

void State::tick() {
    auto p = popup.lock();
    if (gone()) return;
    if (auto t = textOf(p, "updateText")) {
        // The text is placed by its centre, so its left edge is noted before the dots change the
        // width and put back afterwards. At x 100 and width 80 the left edge is 60; when the width
        // grows to 90, x becomes 105 and the words stay still.
        const double left = t->x() - t->width() / 2;
        std::string s = L(installing ? "update_prog_load" : "update_prog_dl");
        // Runs through 0, 1, 2 and 3 dots and starts over.
        s.append(static_cast<size_t>(ticks % 4), '.');
        t->setText(s);
        t->setX(left + t->width() / 2);
        if (auto pc = textOf(p, "percentageText")) {
            pc->setVisible(installing);
            if (installing) {
                pc->setText(std::to_string(percentage(unzipped, maxUnzipped)) + "%");
                pc->setX(t->x() + t->width() / 2 + 8 + pc->width() / 2);
            }
        }
    }
    ++ticks;
    later(kTickMs, weakOf(*this), [](State& s) { s.tick(); });
}

void State::finishClose() {
    if (closed) return;
    // Set before the opener is called, so a close that comes back in from its handler does not
    // report twice.
    closed = true;
    // Anything left to install, or an error on the way, means not up to date: leaving with 2 of 3
    // packages still to install reports false.
    const bool upToDate = available <= 0 && !lastError;
    if (onClosed.isFunction()) onClosed.call({tbl({{"isContentUpToDate", upToDate}})});
    D::keepAwake(false);
}

PopupPtr create(const Value& args) {
    auto state = std::make_shared<State>();
    Value a = args.isTable() ? args : tbl();
    state->force = a["force"].truthy();
    state->onClosed = a["onClosed"];
    state->openerCancel = a["buttons"]["cancel"]["onRelease"];
    // The counts the downloader already holds let checkIfActive start work without asking the
    // server first.
    if (auto d = D::downloader()) {
        state->available = d->numUpdatesAvailable();
        state->ready = d->numUpdatesReady();
    }
    const Value costs = data::stats::stattables::eggCosts();
    for (size_t i = 1; i <= costs.length(); ++i) state->eggTypes.push_back(costs[static_cast<int>(i)]["eggtype"].toString());
    std::weak_ptr<State> weak = state;
    // These values go over the layout's own. The cancel handler returns false so that the button
    // does not close the popup by itself; showErrorPopup closes it once the message is queued.
    Value pass = tbl({{"closeOnOutsideTap", a["closeOnOutsideTap"].truthy()},
                      {"clampObjectsToScreen", true},
                      {"updateText", tbl({{"text", L("update_prog_dl")}})},
                      {"buttons", tbl({{"cancel", tbl({{"onRelease", platform::fn([weak](const platform::Args& x) -> Value {
                                                          if (auto s = weak.lock()) s->onCancelled(x.empty() ? Value() : x[0]);
                                                          return false;
                                                      })}})}})}});
    auto popup = popups::create(D::layout(kLayout), pass);
    if (!popup) return nullptr;
    state->popup = popup;
    // This entry is what keeps the State alive after `create` returns, since the callbacks and
    // timers hold it weakly. stateOf reads the same key.
    popup->userData().set("downloadassets", Value(std::static_pointer_cast<platform::Object>(state)));
    D::wrapClose(popup, [weak] {
        if (auto s = weak.lock()) s->finishClose();
    });
    auto bg = popup->childNamed("background");
    // The wood is larger than the screen: the layout keeps to the part that shows.
    auto& as = AS();
    // A picture 1400 wide on a screen 1024 wide is laid out as 1024. Without the picture, 900 by
    // 600 is used, cut to the screen in the same way.
    const double bw = std::min(bg ? bg->width() : 900, as.content.width), bh = std::min(bg ? bg->height() : 600, as.content.height);
    const double bx = bg ? bg->x() : 0, by = bg ? bg->y() : 0;
    if (auto pc = textOf(popup, "percentageText")) pc->setVisible(false);
    // The egg icon over its spinner, between the top and the status text.
    state->spinner = comps::spinner::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(popup))}, {"secondSpinner", true}}));
    if (state->spinner) {
        state->spinner->ui->setPosition(bx, by - bh * 0.27);
        state->spinner->play();
    }
    state->eggicon = eggIcon(popup, "normal");
    if (state->eggicon) {
        state->eggicon->setPosition(bx, by - bh * 0.27);
        // Brings the icon to 160 high, so one of 320 gets scale 0.5; the test avoids dividing by a
        // height of 0.
        if (state->eggicon->height() > 0) state->eggicon->setScale(160 / state->eggicon->height(), 160 / state->eggicon->height());
    }
    for (const char* n : {"updateText", "percentageText"})
        if (auto t = popup->childNamed(n)) t->toFront();
    // The bar left of the button row.
    state->bar = comps::progressbar::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(popup))},
                                                 {"background", "art/menus/loading/meter_update_base.png"},
                                                 {"mask", "art/menus/loading/mask_update_meter.png"},
                                                 {"fillImage", "art/menus/loading/meter_update_fill.png"}}));
    D::showBytes(state->bar.get(), 0, 0);
    if (state->bar) {
        auto buttons = popup->childNamed("buttons");
        const double y = buttons ? buttons->y() : by + 60;
        // The bar's right end stops 20 short of the button row. With the row at x 700 and 200
        // wide, the end is at 580, and a bar 400 wide is centred at 380.
        const double right = buttons ? buttons->x() - buttons->contentWidth() / 2 - 20 : bx + bw * 0.2;
        state->bar->ui->setPosition(right - state->bar->ui->contentWidth() / 2, y);
    }
    // The hints at the bottom: two overlapping pairs in a masked scroll view.
    auto hints = platform::display::newGroup(popup);
    hints->name = "hints";
    auto hintsBox = platform::display::newImage(hints, "art/menus/loading/bx_hints_large.png");
    // Leaves 12 between the hint box and the bottom of the visible part.
    hints->setPosition(bx, by + bh / 2 - hintsBox->height() / 2 - 12);
    auto scroll = platform::widgets::ScrollView::create(tbl({{"width", 564},
                                                             {"height", 130},
                                                             {"topPadding", 16},
                                                             {"hideBackground", true},
                                                             {"horizontalScrollDisabled", true},
                                                             {"maskFile", "art/menus/loading/mask_description.png"},
                                                             {"x", 0},
                                                             {"y", 14}}));
    if (scroll) hints->insert(scroll);
    auto addText = [&](const char* name, const std::string& s, double size, double y, bool bold, bool inScroll) {
        platform::TextOptions o;
        o.text = s;
        o.font = bold ? "BangoPro" : "Andes";
        o.fontSize = size;
        o.width = hintsBox->width() * 0.9;
        o.align = "center";
        auto t = platform::display::newText(nullptr, o);
        t->setFillColor(0.392, 0.294, 0.176);
        t->name = name;
        if (inScroll && scroll) {
            scroll->insert(t);
            // 282 is half the scroll view's width of 564, as its content is placed from the left
            // edge. Texts put straight into the group are centred at 0 instead.
            t->setPosition(282, y);
        } else {
            hints->insert(t);
            t->setPosition(0, y);
        }
        // The texts sit inside the hint group or its scroll view. Publishing them on the popup by
        // name is what lets textOf find them in displayEggInfo.
        setField(*popup, name, Value(std::static_pointer_cast<platform::Object>(t)));
        return t;
    };
    addText("hintTitle", L("DOWNLOAD_ASSETS_HELPFUL_HINTS"), 28, -hintsBox->height() / 2 + 26, true, false);
    // The second pair starts at alpha 0, the mark displayEggInfo goes by; its first turn therefore
    // fades from the general hint to an egg type.
    addText("hintTitle2", "", 28, -hintsBox->height() / 2 + 26, true, false)->setAlpha(0);
    addText("hintText", L("DOWNLOAD_ASSETS_HINTS_01"), 22, 30, false, true);
    addText("hintText2", "", 22, 30, false, true)->setAlpha(0);
    // The turning loading egg at the bottom right.
    if (auto sheet = platform::display::newImageSheet("art/menus/loading/vfx_loading_cycle.png",
                                                      tbl({{"width", 213}, {"height", 285}, {"numFrames", 19}}))) {
        Value frames = platform::arr({});
        for (int f = 1; f <= 19; ++f) frames.table()->append(f);
        // The last frame is listed twice, so the cycle has 20 steps in 1333.33 ms, about 67 ms
        // each, and rests for one step before it turns over.
        frames.table()->append(19);
        auto cycle = platform::display::newSprite(popup, sheet, tbl({{"name", "cycle"}, {"frames", frames}, {"time", 1333.33}, {"loopCount", 0}}));
        if (cycle) {
            cycle->setScale(0.5, 0.5);
            cycle->setPosition(bx + bw / 2 - 60, by + bh / 2 - 80);
            cycle->name = "loadingIconCycle";
            cycle->play();
        }
    }
    // The hints start at a random type. The lower bound of 1 keeps the range valid for an empty
    // list, for which displayEggInfo returns at once.
    state->displayEggInfo(static_cast<int>(util::random(1, static_cast<double>(std::max<size_t>(1, state->eggTypes.size())))));
    state->tick();
    D::keepAwake(true);
    // Stops a background download, then waits for the downloader while it is still busy with it.
    auto app = game::context();
    if (app && app->downloadIcon)
        if (auto d = D::downloader(); d && d->isActive()) d->cancel();
    // Comes last because it may fail or start work at once, and both need the popup, its close
    // wrapper and the bar in place.
    state->checkIfActive();
    return popup;
}

std::shared_ptr<State> stateOf(const PopupPtr& popup) {
    return popup ? std::dynamic_pointer_cast<State>(popup->userData()["downloadassets"].object()) : nullptr;
}

}  // namespace popups::downloadassets
