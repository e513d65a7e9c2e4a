/*
 * Runs the opening scene on a gallery stage, driven by a listener on the engine's frames. One
 * shared record holds the scene and its listener, so opening the row again, or losing the stage,
 * ends the previous run through stop().
 */
#include "game/galleries/places/introGallery.h"

#include "framework/Lumarind/lmLog.h"
#include "game/intro/introdata.h"
#include "game/intro/introscene.h"
#include "game/galleries/galleryStage.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/engine.h"

namespace game::views::introGallery {

using platform::Value;

namespace {

struct Showing {
    std::shared_ptr<intro::Scene> scene;
    platform::ListenerId frame = 0;
};
Showing& showing() {
    static Showing s;
    return s;
}

void stop() {
    auto& s = showing();
    // The listener goes before the scene it updates. Clearing both fields lets stop() run again
    // harmlessly, as when a stage is finalized after a stop.
    if (s.frame) platform::engine().frames.removeListener(s.frame);
    s.frame = 0;
    if (s.scene) s.scene->destroy();
    s.scene = nullptr;
}

void openFlight() {
    stop();
    auto g = galleryStage::stage();
    if (!g) return;
    intro::SceneOptions o;
    o.parent = g;
    o.egg = vDevGallery::sampleEgg();
    o.debug = false;
    o.raise = [](const std::string& e) {
        // Looks the scene up instead of capturing it, which would make the scene own itself
        // through its options; events raised before it is stored are not logged.
        if (auto s = showing().scene) Log::info("intro gallery: {} at scene time {}", e, s->sceneTimer);
    };
    auto scene = intro::Scene::create(o);
    scene->loadScene(intro::introdata::sceneRecords());
    showing().scene = scene;
    // The stage goes when the gallery is left or another row replaces it: the scene goes with it.
    g->addEventListener("finalize", [](const Value&) -> Value {
        stop();
        return {};
    });
    showing().frame = platform::engine().frames.addListener([](const Value&) -> Value {
        if (auto s = showing().scene) s->update();
        return {};
    });
}

}  // namespace

std::shared_ptr<intro::Scene> shown() { return showing().scene; }

void addGalleryRows() { vDevGallery::addRow(kPage, "Opening flight", openFlight); }

}  // namespace game::views::introGallery
