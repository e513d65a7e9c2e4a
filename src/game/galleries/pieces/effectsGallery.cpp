/*
 * Plays title, banner, wipe and particle effects one at a time on a gallery stage, with fixed
 * settings. Every row follows the same path: it opens a stage, builds its effect there, then
 * stores in an Ender the code that takes the effect down. Removing the stage, by leaving the
 * gallery or by starting another row, fires finalize, which runs that code. Particle rows also
 * register their layer with the application so that it is stepped.
 */
#include "game/galleries/pieces/effectsGallery.h"

#include <functional>
#include <memory>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/comps/actor/ButtonTrickOrTreat.h"
#include "game/comps/actor/DancingEggOverlay.h"
#include "game/comps/effects/KoreanSparkleWipe.h"
#include "game/data/models/modelEgg.h"
#include "game/fx/particles.h"
#include "game/comps/hud/RewardBanner.h"
#include "game/comps/effects/SparkleText.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/util/l10n.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace game::views::effectsGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Effects 3";

// Converts a pointer to any display or component type to the common base, so that it can be stored
// in an options table.
Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }

// A dark full-screen stage in the gallery's group; its removal (the gallery leaving, or the next
// row) ends the effect.
platform::GroupPtr stage(std::function<void()> end) {
    // The previous stage is removed inside this call, so the last row's effect has ended before
    // the new one is built.
    auto g = galleryStage::stage();
    if (!g) return nullptr;
    auto ender = std::make_shared<std::function<void()>>(std::move(end));
    g->addEventListener("finalize", [ender](const Value&) -> Value {
        // Clearing the function after it ran makes a second finalize harmless and releases the
        // effect it captured.
        if (*ender) (*ender)();
        *ender = nullptr;
        return {};
    });
    return g;
}

// Sets the ender once the effect exists.
struct Ender {
    std::function<void()> fn;
};

void sparkleTitle() {
    auto end = std::make_shared<Ender>();
    auto g = stage([end] { if (end->fn) end->fn(); });
    if (!g) return;
    auto tv = ::data::TweakHatchSequence();
    auto t = comps::SparkleText::create(tbl({{"parent", obj(g)}, {"text", L("hatchCongrats")}, {"type", "filltoright"},
                                             {"fullscreenwipe", true}, {"x", AS().w50}, {"y", AS().h30},
                                             {"font", tv["CongratTextFont"]}, {"size", ::data::tweak("CongratTextSize")},
                                             {"color", tv["CongratTextColor"]}, {"unrevealcolor", tv["CongratTextTransitionColor"]},
                                             {"time", 2400}, {"colortime", 600}}));
    t->start();
    end->fn = [t] { t->destroy(); };
}

// Colours and position come from the hatch sequence's tuning, read anew on each call; the 120
// added to y moves the banner down from its tuned place.
std::shared_ptr<comps::RewardBanner> banner(const platform::GroupPtr& g) {
    auto tv = ::data::TweakHatchSequence();
    return comps::RewardBanner::create(tbl({{"parent", obj(g)}, {"x", ::data::tweak("RewardBannerPositionX")},
                                            {"y", ::data::tweak("RewardBannerPositionY") + 120},
                                            {"color", tv["RewardBannerTextColor"]},
                                            {"unrevealcolor", tv["RewardBannerTextTransitionColor"]},
                                            {"hitcolor", tv["RewardBannerTextHitColor"]}, {"time", 1200}, {"colortime", 600}}));
}

void bannerCount() {
    auto end = std::make_shared<Ender>();
    auto g = stage([end] { if (end->fn) end->fn(); });
    if (!g) return;
    auto b = banner(g);
    b->setTotal(0);
    b->fadein(tbl({{"time", 300}}));
    // The count to 1200 takes 700 ms, so it has run out before the first hit at 900 ms. The second
    // hit comes at 1800 ms, after the first one's own 700 ms.
    b->animateTotal(tbl({{"total", 1200}, {"time", 700}}));
    // The timer holds the banner weakly, so a pending hit does not keep it alive. A banner can
    // also be destroyed while still referenced, so the callback checks both.
    std::weak_ptr<comps::RewardBanner> weak = b;
    // Two bonus coins arrive a moment apart, each a hit.
    auto hits = platform::engine().timers.performWithDelay(900, [weak](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->animateTotal(tbl({{"total", 40}, {"time", 700}, {"hit", true}}));
    }, 2);
    end->fn = [b, hits] {
        // The timer is cancelled before the banner goes, so no hit is left waiting for it.
        platform::engine().timers.cancel(hits);
        b->destroy();
    };
}

void bannerWipe() {
    auto end = std::make_shared<Ender>();
    auto g = stage([end] { if (end->fn) end->fn(); });
    if (!g) return;
    auto b = banner(g);
    // A 1 ms fade makes the banner visible practically at once, so the wipe starts on a banner
    // that can be seen.
    b->fadein(tbl({{"time", 1}}));
    b->startWipeTransition(tbl({{"time", 2400}}));
    end->fn = [b] { b->destroy(); };
}

void sparkleWipe() {
    auto end = std::make_shared<Ender>();
    auto g = stage([end] { if (end->fn) end->fn(); });
    if (!g) return;
    const auto& sc = AS().screen;
    auto bg = platform::display::newImageRect(g, "art/menus/hatch/bghatch.png", sc.width, sc.height);
    // Without the picture there is nothing to wipe, and the row leaves just the dark stage.
    if (!bg) return;
    bg->setPosition(sc.centerX, sc.centerY);
    auto w = comps::KoreanSparkleWipe::create(tbl({{"parent", obj(g)}, {"target", obj(bg)}, {"type", "filltoright"},
                                                   {"time", 2000}, {"rate", 15}, {"scaleMin", 0.6}, {"scaleMax", 1},
                                                   {"minoffset", 2}, {"maxoffset", 40}}));
    end->fn = [w] { w->destroy(); };
}

// A stepped particle layer of the stage.
std::shared_ptr<qvl1000::qv2DLayer> stageLayer(const platform::GroupPtr& g) {
    // Whoever makes a layer here must hand it to endLayer, which undoes the registration. Without
    // an application context the layer is still made, but nothing is registered to step it.
    auto layer = qvl1000::qv2DLayer::create(tbl({{"parent", obj(g)}, {"sort", false}}));
    if (auto app = game::context()) app->addUpdater(layer);
    return layer;
}

void endLayer(const std::shared_ptr<qvl1000::qv2DLayer>& layer) {
    // Stepping stops first, then the emitters are completed, and the layer is destroyed last, so
    // the application never steps a destroyed layer.
    if (auto app = game::context()) app->removeUpdater(layer);
    layer->completeAllEmitters();
    layer->destroy();
}

// Hearts by their module path, with their own default picture, bursting up from the middle.
void hearts() {
    auto end = std::make_shared<Ender>();
    auto g = stage([end] { if (end->fn) end->fn(); });
    if (!g) return;
    // The particle classes must be registered before emit, which asks for the heart by its class
    // name.
    fx::registerEffectParticles();
    auto layer = stageLayer(g);
    // Both y limits are negative and y grows downward on screen, so every heart is sent up,
    // between 350 and 700, while x spreads up to 250 to either side.
    layer->emit(tbl({{"name", "hearts"}, {"classes", "parts.partheart"}, {"count", 30}, {"rate", 40},
                     {"x", AS().w50}, {"y", AS().h70}, {"pargs", tbl({})},
                     {"forMin", platform::arr({-250, -700, 0})}, {"forMax", platform::arr({250, -350, 0})}}));
    end->fn = [layer] { endLayer(layer); };
}

// The trick-or-treat burst of a candy bowl over a row of dancing eggs (the gallery's sample egg).
void candyBurst() {
    auto end = std::make_shared<Ender>();
    auto g = stage([end] { if (end->fn) end->fn(); });
    if (!g) return;
    auto dancing = comps::DancingEggOverlay::create(tbl({{"parent", obj(g)}, {"x", AS().w50}, {"y", AS().h70}}));
    // Without a sample egg the overlay stays empty and the bowl still bursts.
    if (auto egg = vDevGallery::sampleEgg()) dancing->loadEggList(platform::arr({tbl({{"eggid", egg->_id}, {"score", 1}})}));
    auto bowl = comps::ButtonCandyBowl::create(tbl({{"parent", obj(g)}, {"img", "art/menus/social/candybowl.png"},
                                                    {"host", tbl({{"dancingEggs", Value(dancing)}})}}));
    // The position is set before update, so the bowl is in place when the burst starts.
    bowl->x = AS().w50;
    bowl->y = AS().h30;
    bowl->update();
    auto layer = stageLayer(g);  // in front of the bowl
    // The layer is made after the bowl, so it could not be in the host table given to create; it
    // is added here, before celebrate is called.
    bowl->host.set("gamelayer", Value(layer));
    bowl->celebrate();
    // The layer ends first, while the bowl and the eggs its particles were started for still
    // exist.
    end->fn = [layer, dancing, bowl] {
        endLayer(layer);
        dancing->destroy();
        bowl->destroy();
    };
}

}  // namespace

// All six rows carry the same page name, which groups them on one gallery page; nothing is built
// until a row's function is called.
void addGalleryRows() {
    vDevGallery::addRow(kPage, "Sparkle title", sparkleTitle);
    vDevGallery::addRow(kPage, "Reward banner count", bannerCount);
    vDevGallery::addRow(kPage, "Reward banner wipe", bannerWipe);
    vDevGallery::addRow(kPage, "Sparkle wipe", sparkleWipe);
    vDevGallery::addRow(kPage, "Hearts", hearts);
    vDevGallery::addRow(kPage, "Candy burst", candyBurst);
}

}  // namespace game::views::effectsGallery
