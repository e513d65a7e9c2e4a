#include "game/comps/loads/cloudLoad.h"

#include <algorithm>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/art/sheets.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"

namespace comps::cloudLoad {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

struct State {
    platform::GroupPtr root, moving, clouds;
    platform::RectObjectPtr white;
    platform::TransitionHandle wipe;
    platform::ListenerId frame = 0;
    double cloudsWidth = 0;
    bool shown = false;
    bool backHeld = false;  // a back key came while the clouds showed
};

State& st() {
    static State s;
    return s;
}

bool overlayRuns() {
    auto app = game::context();
    return app && app->nestara && app->nestara->isTrainAnimActive;
}

void setActive(bool on) {
    if (auto app = game::context(); app && app->nestara) app->nestara->isTrainAnimActive = on;
}

// Fourteen clouds in two columns: the 1st and the 7th start at the top, each other half its
// predecessor's height below it.
void build() {
    auto& s = st();
    auto& as = AS();
    s.root = disp::newGroup(nullptr);
    s.root->name = "cloudLoad";
    auto scrim = disp::newRect(s.root, as.content.centerX, as.content.centerY, as.width * 3, as.height * 3);
    scrim->setFillColor(1, 1, 1, 0.02);
    scrim->addEventListener("touch", [](const Value&) { return Value(true); });
    scrim->addEventListener("tap", [](const Value&) { return Value(true); });
    s.moving = disp::newGroup(s.root);
    s.white = disp::newRect(s.moving, 0, 0, 1, 1);
    s.white->setFillColor(1, 1, 1);
    s.clouds = disp::newGroup(s.moving);
    auto sheet = art::newSheet("art/tut/clouds");
    static const int kFrames[] = {1, 2, 3, 4, 5, 6, 7, 3, 2, 5, 6, 1, 7, 4};
    double colWidth = 0;
    std::vector<platform::ImageObjectPtr> pics;
    for (int f : kFrames) {
        auto img = sheet ? disp::newImage(s.clouds, sheet, f) : nullptr;
        if (!img) img = disp::newImage(s.clouds, "art/tut/clouds.png");
        if (!img) continue;
        colWidth = std::max(colWidth, img->contentWidth());
        pics.push_back(img);
    }
    const double top = as.screen.top;
    double y = top;
    for (size_t i = 0; i < pics.size(); ++i) {
        auto& img = pics[i];
        const bool second = i >= 6;
        if (i == 0 || i == 6) y = top;
        else y += pics[i - 1]->contentHeight() / 2;
        img->setAnchor(0.5, 0);
        img->setPosition(second ? colWidth * 0.35 : -colWidth * 0.35, y);
    }
    // The clouds' own extent, centred on the group's origin, so the white area meets their edge.
    double lo = 0, hi = 0;
    for (size_t i = 0; i < pics.size(); ++i) {
        const double a = pics[i]->x() - pics[i]->contentWidth() / 2, b = pics[i]->x() + pics[i]->contentWidth() / 2;
        lo = i == 0 ? a : std::min(lo, a);
        hi = i == 0 ? b : std::max(hi, b);
    }
    for (auto& img : pics) img->setX(img->x() - (lo + hi) / 2);
    s.cloudsWidth = std::max(hi - lo, 1.0);
    s.root->setVisible(false);
    s.frame = platform::runtime().addEventListener("enterFrame", [](const Value&) {
        auto& s = st();
        if (s.root && s.shown && !s.root->isRemoved()) s.root->toFront();
        return Value();
    });
}

// The white area stands left of the clouds: as high as the screen, as wide as clouds and screen.
void placeWhite(double cloudsX) {
    auto& s = st();
    auto& as = AS();
    const double w = as.screen.right - as.screen.left + s.cloudsWidth;
    s.clouds->setX(cloudsX);
    s.white->setWidth(w);
    s.white->setHeight(as.screen.bottom - as.screen.top);
    // Its right edge runs under the middle of the clouds: the puffs' pictures have clear margins.
    s.white->setPosition(cloudsX - w / 2, as.content.centerY);
}

// The key the trip out kept once the hub was entered: the hub answers it as if pressed there, once
// its own load (its first refresh) lets a key through (a key on the way back to the neighbourhood
// asked for what happens anyway).
void answerHeldKey(int triesLeft = 100) {
    platform::engine().timers.performWithDelay(triesLeft == 100 ? 1 : 50, [triesLeft](const Value&) {
        auto app = game::context();
        if (!app || app->getCurrentViewName().value_or("") != "vNestaraCentral") return;
        if (app->isLoading() && triesLeft > 0) return answerHeldKey(triesLeft - 1);
        app->gotoView("BACK");
    });
}

}  // namespace

void show(std::function<void()> covered) {
    if (!overlayRuns()) {
        auto& s = st();
        if (!s.root || s.root->isRemoved()) {
            // First use, or the display was reset under it (a new run): start afresh.
            if (s.frame) platform::runtime().removeEventListener(s.frame);
            s = State();
            build();
        }
        auto& as = AS();
        setActive(true);
        s.backHeld = false;
        placeWhite(0);
        s.shown = true;
        s.root->setVisible(true);
        s.root->toFront();
        s.moving->setX(as.screen.left - s.cloudsWidth / 2);
        platform::TransitionOptions t;
        t.time = 1000;
        t.onComplete = [covered](const platform::TweenablePtr&) {
            st().wipe.reset();
            if (covered) covered();
        };
        s.wipe = platform::engine().transitions.to(s.moving, {{"x", as.screen.right + s.cloudsWidth / 2}}, t);
        if (auto& audio = addons::addonAudio::service()) {
            audio->loadSound("cloud_wipe");
            audio->play("cloud_wipe", tbl({{"channel", audio->findFreeGlobalSfxChannel()}}));
        }
    }
    platform::runtime().dispatchEvent(tbl({{"name", "evtLoadingStarted"}}));
}

void hide(std::function<void()> done) {
    auto& s = st();
    // A hide while the clouds still come in is not carried out.
    if (!visible() || s.wipe) return;
    auto& as = AS();
    const double sw = as.screen.right - as.screen.left;
    // The clouds go to the white area's trailing edge; the white area stays over the screen.
    s.clouds->setX(-(sw + s.cloudsWidth));
    platform::TransitionOptions t;
    t.time = 1000;
    t.onComplete = [done](const platform::TweenablePtr&) {
        auto& s = st();
        s.wipe.reset();
        s.shown = false;
        if (s.root) s.root->setVisible(false);
        setActive(false);
        const bool back = s.backHeld;
        s.backHeld = false;
        if (done) done();
        if (back) answerHeldKey();
    };
    s.wipe = platform::engine().transitions.to(s.moving, {{"x", as.screen.right + sw + 1.5 * s.cloudsWidth}}, t);
}

void holdBackKey() {
    if (visible()) st().backHeld = true;
}

bool takeBackKey() {
    const bool held = st().backHeld;
    st().backHeld = false;
    return held;
}

bool visible() { return st().shown && st().root && !st().root->isRemoved(); }
bool wiping() { return static_cast<bool>(st().wipe); }
platform::GroupPtr group() { return st().root; }
platform::GroupPtr cloudGroup() { return st().moving; }
platform::GroupPtr clouds() { return st().clouds; }

}  // namespace comps::cloudLoad
