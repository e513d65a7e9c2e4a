/*
 * Builds the story screen and runs the content update behind it. create() ties a State to the
 * popup, shows page 1 and, unless the download is skipped, starts the chain checkIfActive,
 * checkForUpdates, then startDownload or startUnzipping, which ends in displayEnterButton. The
 * popup owns the State through its user data, while the State and every callback hold only weak
 * references, so each asynchronous step first asks gone() and stops once the screen has closed.
 * The counters available and ready, moved by the downloader's answers, decide which step follows
 * and what onClosed is told. An error leaves the chain through handleErrorResult, which closes
 * this screen and lets the message reopen it.
 */
#include "game/popups/storydownload.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/hud/progressbar.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/popups/downloadCommon.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/assets.h"
#include "game/util/l10n.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/widgets/scrollview.h"
#include "platform/widgets/switch.h"

namespace popups::storydownload {

using platform::tbl;
using platform::Value;
using util::AssetDownloader;
namespace D = popups::downloads;

namespace {

// Also the number of picture and text slots that create() fills, so it is the upper limit for the
// tuned page count.
constexpr int kPages = 7;
constexpr double kFade = 200;

const char* kLayout = R"({
  "background": {"type": "image", "layer": 1, "filename": "art/tut/storySky.png"},
  "enterButton": {"type": "button", "layer": 4, "default": "art/menus/loading/btn_enter.png", "text": "", "fontSize": 30,
                  "font": "BangoPro", "fontColor": [1, 1, 1],
                  "anchorX": {"objects": ["background"], "alignment": "center"},
                  "anchorY": {"objects": ["background"], "alignment": "bottom", "offset": -30}}
})";

// Runs fn once after ms, unless the screen has closed by then. The timer holds the State weakly,
// so a pending one does not keep a closed screen's State alive. Pass keep only when the timer may
// have to be cancelled, as the one for the next button is.
void later(double ms, const std::weak_ptr<State>& weak, std::function<void(State&)> fn, platform::TimerHandle* keep = nullptr) {
    auto h = platform::engine().timers.performWithDelay(ms, [weak, fn](const Value&) {
        if (auto s = weak.lock(); s && !s->gone()) fn(*s);
    });
    if (keep) *keep = h;
}

// Needs a State that is already owned by a shared_ptr, as the one from create() is;
// shared_from_this fails on any other.
std::weak_ptr<State> weakOf(State& s) { return std::static_pointer_cast<State>(s.shared_from_this()); }

// Accepts null, so callers can pass the result of childNamed without testing it.
void fade(const platform::DisplayObjectPtr& o, double alpha, double delay = 0) {
    if (!o) return;
    platform::TransitionOptions t;
    t.time = kFade;
    t.delay = delay;
    platform::engine().transitions.to(o, {{"alpha", alpha}}, t);
}

// The result has kPages entries even when the popup or a child is absent; those entries are null.
// That is why displayNextPage can index it with i - 1 and needs to test only the pointers.
std::vector<platform::DisplayObjectPtr> numbered(const PopupPtr& p, const char* prefix) {
    std::vector<platform::DisplayObjectPtr> out;
    for (int i = 1; i <= kPages; ++i) out.push_back(p ? p->childNamed(std::string(prefix) + std::to_string(i)) : nullptr);
    return out;
}

// The clamp keeps a tuned value within the slots that exist: 0 gives 1 page, 12 gives 7.
int pages() { return std::clamp(static_cast<int>(data::models::tuning("STORY_NUM_PAGES", kPages)), 1, kPages); }

}  // namespace

// True from the moment the close handler sets closed, even while the popup object still exists,
// and also when the popup was destroyed or released without that handler.
bool State::gone() const {
    auto p = popup.lock();
    return closed || !p || p->destroyed;
}

void State::displayNextPage() {
    auto p = popup.lock();
    if (gone()) return;
    // page starts at 0, so the first call, made by create(), shows page 1. With 7 pages the turn
    // after page 7 goes back to 1.
    page = page == pages() ? 1 : page + 1;
    const auto pictures = numbered(p, "image"), texts = numbered(p, "text");
    // Runs over all kPages slots and not just pages(), so whatever is still visible in another
    // slot is faded out.
    for (int i = 1; i <= kPages; ++i) {
        auto pic = pictures[static_cast<size_t>(i - 1)];
        auto txt = texts[static_cast<size_t>(i - 1)];
        // A quick second turn takes over from the fades of the first.
        for (auto& o : {pic, txt})
            if (o) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(o));
        if (i == page) {
            if (pic) {
                // The new picture fades in on top of the old one, which stays opaque beneath it
                // for the first 200 ms and only then fades out. Without the order and the delay
                // the backdrop would shine through during the change. The texts have no such delay
                // and cross-fade.
                pic->toFront();
                fade(pic, 1);
            }
            fade(txt, 1);
        } else {
            if (pic && pic->alpha() > 0) fade(pic, 0, kFade);
            if (txt && txt->alpha() > 0) fade(txt, 0);
        }
    }
    auto next = p->childNamed("nextButton");
    if (!next) return;
    // The hide transition and the show timer of the previous turn are both replaced, so quick page
    // turns restart the wait and the button does not appear early.
    if (hideArrow) platform::engine().transitions.cancel(hideArrow);
    platform::TransitionOptions t;
    t.time = kFade;
    hideArrow = platform::engine().transitions.to(next, {{"alpha", 0}}, t);
    if (showArrow) platform::engine().timers.cancel(showArrow);
    // The tuned value is in seconds, hence the factor: 3 becomes 3000 ms. The wait starts again
    // with each page turn.
    later(data::models::tuning("STORY_NEXT_BUTTON_SECONDS", 3) * 1000, weakOf(*this), [](State& s) {
        auto p = s.popup.lock();
        auto next = p ? p->childNamed("nextButton") : nullptr;
        if (!next) return;
        // With a very short tuned wait the fade-out may still be running, and it would pull the
        // alpha back down after it is set to 1 here.
        if (s.hideArrow) platform::engine().transitions.cancel(s.hideArrow);
        next->setAlpha(1);
        const double scale = data::models::tuning("BUTTON_TRANSITION_PRESSED_SCALE", 0.9);
        // Starts the button at its pressed size, so that the release transition can play as if it
        // had just been let go.
        next->setScale(scale, scale);
        util::transitions::buttonRelease(next);
    }, &showArrow);
}

// Acts only on parts that are still invisible. startDownload and startUnzipping both call it, and
// the second call must not restart the fade.
void State::showBar() {
    auto p = popup.lock();
    if (gone()) return;
    for (const platform::DisplayObjectPtr& d : {bar ? platform::DisplayObjectPtr(bar->ui) : nullptr, p->childNamed("pauseButton")})
        if (d && !d->isVisible()) {
            d->setVisible(true);
            d->setAlpha(0);
            fade(d, 1);
        }
}

// The bar and the pause switch are faded out here but stay marked visible. Each part may be
// absent, and the rest is still handled.
void State::displayEnterButton() {
    auto p = popup.lock();
    if (gone()) return;
    if (bar) fade(bar->ui, 0);
    fade(p->childNamed("pauseButton"), 0);
    if (auto e = p->childNamed("enterButton")) {
        e->setVisible(true);
        fade(e, 1);
    }
}

// Called after every change of the byte counts or of the paused state. While paused, the label
// replaces the percentage; before startDownload has set a total there is nothing to measure
// against, so the bar is left as it is.
void State::updateProgress() {
    if (!bar || gone()) return;
    if (paused) {
        bar->setProgressText(L("DOWNLOAD_PAUSED"));
        return;
    }
    if (!totalBytes) return;
    double sum = 0;
    // The map holds the latest count per package, so progress events overwrite instead of adding
    // up. With 300 and 100 bytes in two packages and a total of 800, the bar gets 400 of 800.
    for (const auto& [name, bytes] : bytesPerPackage) sum += bytes;
    bar->setProgress(sum, *totalBytes);
}

// The callbacks of the check, the download and the unzip call this before reading the result. A
// true answer means the event is used up, so a pause is not mistaken for a failure and shows no
// error message.
bool State::cancelAnswer(const Value& event) {
    if (event["result"].toInt(0) != AssetDownloader::kAssetResultUserCancelled) return false;
    cancelAnswerPending = false;
    return true;
}

// Polls every 200 ms until nothing else is running, then starts the check. pollPending allows one
// waiting timer at a time, so repeated pausing and resuming does not pile up parallel polls.
void State::checkIfActive() {
    if (gone() || pollPending) return;
    auto d = D::downloader();
    auto app = game::context();
    const bool busy = (d && d->isActive()) || (app && app->session["qvNestaraListener"].truthy()) || cancelAnswerPending;
    if (busy) {
        pollPending = true;
        later(200, weakOf(*this), [](State& s) {
            // Must be cleared before the call, which would otherwise return at its first test and
            // end the polling.
            s.pollPending = false;
            s.checkIfActive();
        });
        return;
    }
    checkForUpdates();
}

void State::checkForUpdates() {
    auto d = D::downloader();
    // A poll that finishes during a pause ends here; setPaused(false) starts a new one.
    if (gone() || paused) return;
    // Without a downloader there is nothing to fetch, so the player can enter after half a second.
    if (!d) {
        later(500, weakOf(*this), [](State& s) { s.displayEnterButton(); });
        return;
    }
    ++checks;
    auto weak = weakOf(*this);
    d->checkForUpdates([weak](const Value& ev) {
        auto s = weak.lock();
        if (!s || s->gone() || s->cancelAnswer(ev)) return;
        // An answer without a result reads as -1 and goes the way of the errors.
        const int result = ev["result"].toInt(-1);
        if (result != AssetDownloader::kAssetResultSuccess) {
            Log::debug("checkForUpdate error = {}", result);
            s->handleErrorResult(ev);
            return;
        }
        s->available = ev["updatesAvailable"].toNumber(0);
        s->ready = ev["updatesReady"].toNumber(0);
        if (s->available > 0 || s->ready > 0) {
            // Equal counts mean that everything available is already downloaded and only needs
            // installing: 3 available and 3 ready go to the unzip, 3 available and 1 ready to the
            // download.
            if (s->available == s->ready) s->startUnzipping();
            else s->startDownload();
        } else {
            later(1, weak, [](State& s) { s.displayEnterButton(); });
        }
    });
}

void State::startDownload() {
    auto d = D::downloader();
    if (!d || gone()) return;
    // Taken only once. After a pause and resume the bar is still measured against the first total,
    // and bytesPerPackage still holds the finished packages, so the percentage carries on from
    // where it stood.
    if (!totalBytes) totalBytes = d->bytesAvailable;
    // From here ready follows this operation's own answers: one up for a package downloaded, one
    // down for a package installed.
    ready = 0;
    showBar();
    updateProgress();
    auto weak = weakOf(*this);
    // One callback receives three kinds of good news: progress, a finished download (success
    // without the unzip flag) and a finished installation (success with it). The order of the
    // branches matters, as the last success branch relies on the flag having been ruled out
    // before.
    d->downloadAndUnzip([weak](const Value& ev) {
        auto s = weak.lock();
        if (!s || s->gone() || s->cancelAnswer(ev)) return;
        auto d = D::downloader();
        const int result = ev["result"].toInt(-1);
        const Value pkg = ev["package"];
        const std::string name = pkg["name"].toString();
        if (result == AssetDownloader::kAssetResultProgress) {
            s->bytesPerPackage[name] = ev["bytesTransferred"].toNumber(0);
            s->updateProgress();
        } else if (result == AssetDownloader::kAssetResultSuccess && !ev["unzip"].truthy()) {
            s->ready += 1;
            // Keeps available from falling below ready when more packages arrive than the check
            // had announced.
            s->available = std::max(s->available, s->ready);
            // Sets the package to its full size, so the bar does not stay short when the last
            // progress event came before the end.
            s->bytesPerPackage[name] = pkg["bytes"].isNumber() ? pkg["bytes"].toNumber() : ev["bytesTransferred"].toNumber(0);
            s->updateProgress();
        } else if (result == AssetDownloader::kAssetResultSuccess) {
            s->ready -= 1;
            s->available -= 1;
            const double count = d && d->packages.isTable() ? static_cast<double>(d->packages.length()) : 0;
            // The package whose id equals the number of packages counts as the last one: with 5
            // packages, the installation of id 5 starts the final unzip. The 1 ms timer lets this
            // callback return before the next operation begins.
            if (pkg["id"].toNumber(0) == count) later(1, weak, [](State& s) { s.startUnzipping(); });
        } else {
            Log::debug("download error = {}", result);
            s->handleErrorResult(ev);
        }
    });
}

void State::startUnzipping() {
    auto d = D::downloader();
    auto p = popup.lock();
    if (!d || gone()) return;
    // Only the horizontal position changes; the bar keeps its height on the screen.
    if (auto bg = p->childNamed("background"); bg && bar) bar->ui->setPosition(bg->x(), bar->ui->y());
    showBar();
    updateProgress();
    auto weak = weakOf(*this);
    d->unzipPackages([weak](const Value& ev) {
        auto s = weak.lock();
        if (!s || s->gone() || s->cancelAnswer(ev)) return;
        const int result = ev["result"].toInt(-1);
        if (result != AssetDownloader::kAssetResultSuccess) {
            Log::debug("unzip error = {}", result);
            s->handleErrorResult(ev);
            return;
        }
        s->ready -= 1;
        s->available -= 1;
        // The callback runs once per installed package, so the enter button and the reload wait
        // until both counters are used up.
        if (s->ready <= 0 && s->available <= 0) {
            s->displayEnterButton();
            D::reloadContent();
        }
    });
}

// lastError is stored before the popup opens, because the close handler reads it: after an error
// the content is reported as not up to date, even with no update counted.
void State::handleErrorResult(const Value& ev) {
    lastError = ev["result"].toInt(-1);
    if (*lastError == AssetDownloader::kAssetResultDriveFull || *lastError == AssetDownloader::kAssetResultUncompressFailed)
        showErrorPopup("PACKAGE_ERROR_DRIVEFULL_TITLE", "PACKAGE_ERROR_DRIVEFULL_BODY", "art/menus/loading/icon_popup_warning.png");
    else
        showErrorPopup("PACKAGE_ERROR_NETWORK_TITLE", "PACKAGE_ERROR_NETWORK_BODY", "art/menus/loading/icon_popup_wifi.png");
}

void State::showErrorPopup(const char* title, const char* body, const char* icon) {
    // One message per screen. The flag is not cleared again, since this screen closes right after
    // and the reopened one has a State of its own.
    if (errorPending) return;
    errorPending = true;
    // A copy for the callback, which runs when this State may already be gone. The reopened screen
    // thus gets the same arguments, onClosed included.
    Value again = args;
    D::errorPopup(title ? title : "PACKAGE_ERROR_NETWORK_TITLE", body ? body : "PACKAGE_ERROR_NETWORK_BODY", icon, "",
                  [again] { create(again); });
    // The close waits for a timer, so it does not tear the screen down inside the downloader
    // callback that reported the error.
    later(1, weakOf(*this), [](State& s) {
        if (auto p = s.popup.lock(); p && p->close) p->close(tbl({{"force", true}}));
    });
}

// Pausing cancels the running operation; resuming starts again from the check, not from the point
// of the cancel.
void State::setPaused(bool on) {
    auto d = D::downloader();
    paused = on;
    if (fill) fill->setSequence(on ? "paused" : "downloading");
    if (on) {
        if (d && d->isActive()) {
            // Set only when something is running, because an idle downloader has no cancel answer
            // to give and a resume would then poll forever. It comes before cancel() so that an
            // answer given within that call still clears it.
            cancelAnswerPending = true;
            d->cancel();
        }
    } else {
        checkIfActive();
    }
    // Comes last, so the label matches the new paused value: the paused text, or the percentage
    // again.
    updateProgress();
}

// Returns null when the popup can't be built. Arguments that are not a table count as an empty
// one, so all options are off.
PopupPtr create(const Value& arguments) {
    auto state = std::make_shared<State>();
    Value a = arguments.isTable() ? arguments : tbl();
    state->args = a;
    state->skipDownload = a["skipDownload"].truthy();
    state->onClosed = a["onClosed"];
    // Read before the first check, so a screen closed early reports correctly: with 2 updates
    // available and no check answered yet, isContentUpToDate is false.
    if (auto d = D::downloader()) {
        state->available = d->numUpdatesAvailable();
        state->ready = d->numUpdatesReady();
    }
    // Handlers below capture this weak pointer. The popup owns both them and the State, and a
    // strong capture would keep the State alive beyond the popup's user data.
    std::weak_ptr<State> weak = state;
    auto popup = popups::create(D::layout(kLayout), tbl({{"closeOnOutsideTap", a["closeOnOutsideTap"].truthy()},
                                                        {"clampObjectsToScreen", true},
                                                        {"enterButton", tbl({{"text", L("DOWNLOAD_ENTER")}})}}));
    if (!popup) return nullptr;
    state->popup = popup;
    // This is the reference that keeps the State alive once create() returns; stateOf() reads the
    // same key.
    popup->userData().set("storydownload", Value(std::static_pointer_cast<platform::Object>(state)));
    D::wrapClose(popup, [weak] {
        auto s = weak.lock();
        if (!s || s->closed) return;
        // Set before anything else, so the handler runs its body once and the callbacks still
        // pending see gone() as true, even while onClosed runs.
        s->closed = true;
        const bool upToDate = s->skipDownload || (s->available <= 0 && !s->lastError);
        if (s->hideArrow) platform::engine().transitions.cancel(s->hideArrow);
        if (s->showArrow) platform::engine().timers.cancel(s->showArrow);
        D::keepAwake(false);
        if (s->onClosed.isFunction()) s->onClosed.call({tbl({{"isContentUpToDate", upToDate}})});
    });
    auto& as = AS();
    auto bg = popup->childNamed("background");
    const double bw = bg ? bg->width() : as.screen.width, bh = bg ? bg->height() : as.screen.height;
    const double bx = bg ? bg->x() : 0, by = bg ? bg->y() : 0;
    auto obj = [](const platform::DisplayObjectPtr& o) { return Value(std::static_pointer_cast<platform::Object>(o)); };
    // A touch that ends on the background (on no control) turns the page.
    auto pageArea = platform::display::newRect(popup, bx, by, bw, bh);
    pageArea->setAlpha(0);
    // The rectangle is invisible at alpha 0, so it has to be made hit-testable explicitly to
    // receive touches.
    pageArea->setHitTestable(true);
    pageArea->name = "storyPageArea";
    pageArea->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString() == "ended")
            if (auto s = weak.lock(); s && !s->gone()) s->displayNextPage();
        return Value(true);
    });
    // Just above the backdrop: every control stands in front of it.
    pageArea->toBack();
    // Each toBack puts its object behind the earlier ones, so the order from the back becomes
    // scrim, background, page area, then the controls. Reversing the calls would bury the page
    // area under the background.
    if (bg) bg->toBack();
    if (popup->scrim && popup->scrim->parent().get() == popup.get()) popup->scrim->toBack();
    // The pictures: the logo, then the six story pictures.
    const double imagesY = by - bh / 2 + 325.0 / 2 + 24;
    auto sheet = art::newSheet("art/menus/loading/intro_images");
    // The logo takes slot 1, so the sheet frames lag by one: slot 2 shows frame 1, slot 7 frame 6.
    for (int i = 1; i <= kPages; ++i) {
        platform::DisplayObjectPtr pic;
        if (i == 1) pic = platform::display::newImage(popup, "art/splash/logo.png");
        else if (sheet) pic = platform::display::newImage(popup, sheet, i - 1);
        // A plain rectangle of the same size stands in when an image can't be loaded, so the slot
        // is still filled.
        if (!pic) pic = platform::display::newRect(popup, 0, 0, 512, 325);
        pic->name = "storyImage" + std::to_string(i);
        pic->setPosition(bx, imagesY);
        pic->setAlpha(0);
        // displayNextPage brings the picture to the front, where it would otherwise catch the
        // touches meant for the page area.
        pic->setHitTestable(false);
        pic->userData().set("id", i);
        // The field name, not the display name set above, is what displayNextPage looks up.
        setField(*popup, "image" + std::to_string(i), obj(pic));
    }
    // The texts in a masked scroll view between the pictures and the enter button.
    const double width = as.content.width * 0.75;
    // The view's centre is its half height of 104 plus a gap of 4 below the pictures' lower edge:
    // with imagesY at 186.5 that is 186.5 + 162.5 + 108 = 457.
    auto scroll = platform::widgets::ScrollView::create(tbl({{"width", width},
                                                             {"height", 208},
                                                             {"topPadding", 16},
                                                             {"hideBackground", true},
                                                             {"horizontalScrollDisabled", true},
                                                             {"x", bx},
                                                             {"y", imagesY + 325.0 / 2 + 104 + 4}}));
    if (scroll) popup->insert(scroll);
    // All texts lie on the same spot and start transparent; turning a page only changes their
    // alpha.
    for (int i = 1; i <= kPages; ++i) {
        platform::TextOptions o;
        char key[24];
        std::snprintf(key, sizeof key, "INTRO_STORY_%02d", i);
        o.text = L(key);
        o.font = "Andes";
        o.fontSize = data::models::tuning("STORY_TEXT_FONT_SIZE", 26);
        o.width = width;
        o.align = "center";
        auto t = platform::display::newText(nullptr, o);
        t->setFillColor(1, 1, 1);
        t->setAlpha(0);
        if (scroll) {
            scroll->insert(t);
            t->setPosition(width / 2, 85);
        } else {
            popup->insert(t);
        }
        setField(*popup, "text" + std::to_string(i), obj(t));
    }
    // The next button beside the pictures.
    auto next = kit::GameButton::create(tbl({{"defaultFile", "art/menus/loading/btn_next.png"},
                                            {"parent", obj(popup)},
                                            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                 if (auto s = weak.lock(); s && !s->gone()) s->displayNextPage();
                                                 return false;
                                             })}}));
    if (next) {
        // The pictures are 512 wide, so 256 reaches their right edge and 20 is the gap. With bx
        // 384 and a button 80 wide the centre is at 700.
        next->setPosition(bx + 256 + 20 + next->contentWidth() / 2, imagesY + 45);
        // Stays hidden until the timer in displayNextPage shows it; a touch on the page area turns
        // the page before that.
        next->setAlpha(0);
        setField(*popup, "nextButton", obj(next));
    }
    auto enter = popup->childNamed("enterButton");
    if (enter) enter->setAlpha(0);
    // The bar where the enter button stands, and the pause switch beside it.
    auto meter = art::newSheet("art/menus/loading/progress_meter_dd");
    platform::DisplayObjectPtr barBack = meter ? platform::display::newImage(nullptr, meter, 2) : nullptr;
    if (meter) {
        // The same sheet serves the whole meter: frame 1 is the fill while downloading, frame 3
        // the fill while paused, and frame 2 the background above.
        state->fill = platform::display::newSprite(nullptr, meter,
                                                   platform::arr({tbl({{"name", "downloading"}, {"start", 1}, {"count", 1}}),
                                                                  tbl({{"name", "paused"}, {"start", 3}, {"count", 1}})}));
        if (state->fill) state->fill->setSequence("downloading");
    }
    state->bar = comps::progressbar::create(tbl({{"parent", obj(popup)},
                                                 {"background", barBack ? obj(barBack) : Value()},
                                                 {"fillImage", state->fill ? obj(state->fill) : Value()},
                                                 {"mask", "art/menus/loading/progress_meter_mask_dd.png"},
                                                 {"fontSize", data::models::tuning("STORY_PROGRESS_FONT_SIZE", 26)},
                                                 {"noShadow", true},
                                                 {"displayPercentage", true},
                                                 {"displayPrefix", L("DOWNLOAD_ASSETS_UPDATING_3")}}));
    if (state->bar && enter) state->bar->ui->setPosition(enter->x(), enter->y());
    if (state->bar) state->bar->ui->name = "downloadBar";
    if (auto pauseSheet = platform::display::newImageSheet("art/menus/loading/btn_pause_resume.png",
                                                           tbl({{"width", 62}, {"height", 54}, {"numFrames", 2}}))) {
        auto sw = kit::makeSwitch(tbl({{"style", "checkbox"},
                                       {"sheet", Value(pauseSheet)},
                                       {"width", 62},
                                       {"height", 54},
                                       {"frameOff", 1},
                                       {"frameOn", 2},
                                       {"parent", obj(popup)},
                                       {"onRelease", platform::fn([weak](const platform::Args& x) -> Value {
                                            auto s = weak.lock();
                                            auto target = x.empty() ? nullptr : x[0]["target"].as<platform::widgets::Switch>();
                                            if (s && !s->gone() && target) s->setPaused(target->isOn());
                                            return {};
                                        })}}));
        if (sw && state->bar) {
            // Half the switch's width of 62 plus a gap of 12 beyond the bar's right edge: for a
            // bar at 384 with a width of 400, 384 + 200 + 12 + 31 = 627.
            sw->setPosition(state->bar->ui->x() + state->bar->ui->contentWidth() / 2 + 12 + 31, state->bar->ui->y() - 30);
            setField(*popup, "pauseButton", obj(sw));
        }
    }
    if (!state->bar) Log::warn("storydownload: no progress bar");
    // The bar and its pause switch wait for a download to show: with nothing to fetch the player
    // sees only the enter button.
    for (const platform::DisplayObjectPtr& d : {state->bar ? platform::DisplayObjectPtr(state->bar->ui) : nullptr, popup->childNamed("pauseButton")})
        if (d) d->setVisible(false);
    // Needs the image, text and next button fields set above, as it finds them by name.
    state->displayNextPage();
    if (state->skipDownload) state->displayEnterButton();
    else later(250, weak, [](State& s) { s.checkIfActive(); });
    if (auto app = game::context(); app && app->audio) {
        app->audio->loadStream("bgm_minigame_slow");
        app->audio->fadeOut(Value(1));
        app->audio->play("bgm_minigame_slow", tbl({{"channel", 4}, {"loops", -1}, {"fadein", 500}}));
    }
    // Paired with the call in the close handler, which lets the device sleep again.
    D::keepAwake(true);
    if (auto app = game::context(); app && app->manager)
        if (auto u = app->manager->sessionUser()) {
            auto& m = *app->manager;
            const std::pair<const char*, void (data::models::modelUser::*)()> mails[] = {
                {"transferMail", &data::models::modelUser::generateTransferMail},
                {"referralMail", &data::models::modelUser::generateReferralIntroMail},
                {"goldenEggReferral", &data::models::modelUser::generateGoldenEggReferralMail}};
            // Each mail is generated once per local store: a key that is absent or 0 triggers it
            // and is then set to 1, so later openings of this screen skip it.
            for (const auto& [key, make] : mails)
                if (m.getLSItem(key, 0).toNumber(0) == 0) {
                    ((*u).*make)();
                    m.setLSItem(key, 1);
                }
        }
    return popup;
}

std::shared_ptr<State> stateOf(const PopupPtr& popup) {
    // Null for a null popup and also for a popup that carries no State, since the dynamic cast
    // fails on anything else.
    return popup ? std::dynamic_pointer_cast<State>(popup->userData()["storydownload"].object()) : nullptr;
}

}  // namespace popups::storydownload
