/*
 * Shows one effect at a time on a shared stage group and steps through the effects in a fixed
 * cycle. Each page leaves a closure in endPage_ that takes down what that page put up; next() runs
 * it before drawing the following page, and teardown() runs it for the page still showing. Key
 * presses reach next() through a runtime listener that lives from init() to teardown(). The view
 * class and its gallery row are registered together, as the row opens the view by its module path.
 */
#include "game/galleries/pieces/vHatchFxGallery.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/comps/effects/BadgeReveal.h"
#include "game/comps/hud/BonusPanel.h"
#include "game/comps/weather/BrawlCloud.h"
#include "game/comps/weather/DustCloud.h"
#include "game/comps/effects/ExplodeRays.h"
#include "game/comps/effects/confettivfx.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {
// The effects take their parent as a Value, which is built here from a pointer to the base Object,
// so the group pointer is cast up first.
Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }
}  // namespace

void vHatchFxGallery::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    auto bg = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    bg->setFillColor(0.16, 0.12, 0.3);
    stage_ = platform::display::newGroup(g);
    // The listener holds the view weakly, so a registered listener does not keep the view alive;
    // once the view is gone, lock() gives null and the key is left unhandled.
    std::weak_ptr<vHatchFxGallery> weak = std::static_pointer_cast<vHatchFxGallery>(shared_from_this());
    keyListener_ = platform::runtime().addEventListener("key", [weak](const Value& e) {
        auto self = weak.lock();
        // Only the "down" phase counts, so pressing and letting go of the key does not turn two
        // pages. An empty Value is returned for keys not used here, true for the one that is.
        if (!self || e["phase"].str() != "down" || e["keyName"].str() != kNextKey) return Value();
        self->next();
        return Value(true);
    });
    next();
}

void vHatchFxGallery::next() {
    // The old page is ended before the stage check and the closure is then dropped, so no effect
    // can be taken down twice, even when there is no stage to draw the next page on.
    if (endPage_) endPage_();
    endPage_ = nullptr;
    if (!stage_) return;
    auto& as = AS();
    const size_t kPages = 8;
    // The counter only grows and the remainder picks the page: init() shows page 0, the eighth
    // call shows page 7, and the ninth finds page at 8 and starts over with 8 % 8 = 0.
    size_t p = page++ % kPages;
    auto label = [&](const char* text) {
        auto t = platform::display::newText(stage_, text, as.w50, as.screen.top + 24, "native.systemFont", 20);
        t->setFillColor(1, 1, 1);
        return t;
    };
    if (p == 0) {
        auto t = label("ray burst (hatch data, time scale 0.8)");
        auto burst = comps::ExplodeRays::create(tbl({{"parent", obj(stage_)}, {"timescale", 0.8}}), comps::burstTimeline());
        burst->start();
        // The closure copies both pointers, so the effect and its label stay reachable after this
        // call returns, until the page ends.
        endPage_ = [burst, t] {
            burst->destroy();
            t->removeSelf();
        };
    } else if (p == 1) {
        auto t = label("badge reveal (grade A)");
        auto badge = comps::BadgeReveal::create(tbl({{"parent", obj(stage_)}, {"x", as.w50}, {"y", as.h50}, {"badge", "A"}}));
        badge->start();
        endPage_ = [badge, t] {
            badge->destroy();
            t->removeSelf();
        };
    } else if (p == 2) {
        auto t = label("fight cloud");
        auto cloud = comps::BrawlCloud::create(tbl({{"parent", obj(stage_)}, {"brawlX", as.w50}, {"brawlY", as.h50}}));
        cloud->startAnimating(Value("gallery"));
        endPage_ = [cloud, t] {
            cloud->destroy();
            t->removeSelf();
        };
    } else if (p == 3) {
        auto t = label("confetti");
        auto c = comps::confettivfx::create(tbl({{"parent", obj(stage_)}}));
        // The confetti may come back null; the page then shows just its label, and the closure
        // tests the pointer again before it resets and removes it.
        if (c) c->play(false);
        endPage_ = [c, t] {
            if (c) {
                c->reset();
                c->removeSelf();
            }
            t->removeSelf();
        };
    } else if (p == 4) {
        auto t = label("countdown");
        // The countdown gets a group of its own, so removing that one group ends the page without
        // a handle to the animation itself.
        auto holder = platform::display::newGroup(stage_);
        comps::countdownAnimation::play(holder, [] {});
        endPage_ = [holder, t] {
            holder->removeSelf();
            t->removeSelf();
        };
    } else if (p == 6) {
        // Page 6 is tested before page 5, but the number sets the order on screen: travel comes
        // first, then the dust cloud.
        auto t = label("dust cloud");
        auto dust = comps::DustCloud::play(tbl({{"parent", obj(stage_)}, {"x", as.w50}, {"y", as.h60}, {"xScale", 2.6}, {"yScale", 2.6}}));
        endPage_ = [dust, t] {
            if (dust) dust->removeSelf();
            t->removeSelf();
        };
    } else if (p == 5) {
        auto t = label("travel with a ribbon trail");
        // The id stays empty when there is no application or no effects addon, and nothing is
        // cancelled then. The closure asks for the context again, as it runs later and must not
        // count on the one seen here.
        std::optional<int> id;
        auto app = game::context();
        if (app && app->displayeffects)
            id = app->displayeffects->travel(tbl({{"sourcex", as.w20}, {"sourcey", as.h70}, {"x", as.w80}, {"y", as.h30},
                                                  {"time", 1200}, {"useLineTrail", true}}));
        endPage_ = [id, t] {
            auto a = game::context();
            if (id && a && a->displayeffects) a->displayeffects->CancelID(*id);
            t->removeSelf();
        };
    } else if (p == 7) {
        auto t = label("bonus panel: a care bonus");
        auto panel = comps::BonusPanel::create(tbl({{"parent", obj(stage_)}, {"x", as.w50}, {"y", as.h85}}));
        panel->fadein();
        panel->setContent(tbl({{"reward", "reward_care"}, {"amount", 250}, {"badge", "B"}}));
        endPage_ = [panel, t] {
            panel->destroy();
            t->removeSelf();
        };
    }
}

// The listener goes first, so no key can start a page while the view comes down. The page's
// closure runs while the stage is still held, and the base teardown comes last. Each member is
// cleared after use, so a second call finds nothing left to end, and a late next() stops at the
// missing stage.
void vHatchFxGallery::teardown() {
    if (keyListener_) platform::runtime().removeEventListener(keyListener_);
    keyListener_ = 0;
    if (endPage_) endPage_();
    endPage_ = nullptr;
    stage_ = nullptr;
    qvl1000::qvViewBase::teardown();
}

void registerHatchFxGallery() {
    auto& reg = qvl1000::classes();
    // The has() test keeps a repeated call from adding the class twice.
    if (!reg.has(vHatchFxGallery::kModulePath)) reg.add<vHatchFxGallery>(vHatchFxGallery::kModulePath);
    vDevGallery::addRow(vHatchFxGallery::kGalleryRow, [] {
        if (auto app = qvl1100::APP()) app->gotoView(vHatchFxGallery::kModulePath, tbl({{"noCollapse", true}}));
    });
}

}  // namespace game::views
