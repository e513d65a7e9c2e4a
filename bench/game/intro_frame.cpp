// One frame step of the opening cinematic's scene over the shipped description, mid-flight (9 s:
// the flight clouds shown, the space passed), against a plain loop doing what the step must do at
// the least: for every visible 3D object, the same three projections and the writes of its place
// and scale. Counter "step_over_plain" (goal at most 2).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/intro/introdata.h"
#include "game/intro/introscene.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace {

using platform::tbl;
using platform::Value;

std::shared_ptr<intro::Scene> flightScene() {
    if (!harness::startGame("intro", 30)) return nullptr;
    auto app = game::APP();
    auto house = data::models::sessionHouse();
    if (!house || !app->manager) return nullptr;
    std::shared_ptr<data::models::modelEgg> egg;
    app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}}),
                            [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                egg = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                            });
    intro::SceneOptions o;
    o.egg = egg;
    o.debug = false;
    auto scene = intro::Scene::create(o);
    scene->loadScene(intro::introdata::sceneRecords());
    // Fly to 9 s: what the camera passed is gone, the fade windows behind are cleared.
    while (scene->sceneTimer < 9) scene->step(1.0 / 30);
    return scene;
}

void BM_IntroFrameStep(benchmark::State& state) {
    auto scene = flightScene();
    if (!scene) {
        state.SkipWithError("the game could not be started");
        return;
    }
    auto& cam = *scene->camList.front();
    double step = 0, plain = 0;
    size_t placed = 0;
    for (auto _ : state) {
        // The same frame again: the clock and the camera put back to 9 s.
        scene->sceneTimer = 9 - 1.0 / 30;
        const double t0 = harness::threadSeconds();
        scene->step(1.0 / 30);
        const double t1 = harness::threadSeconds();
        placed = 0;
        for (auto& o : scene->displayList) {
            if (o->eggNo3D || !o->ui->isVisible()) continue;
            ++placed;
            const intro::math::Vec3 w{o->eggPosX * o->eggScaleX, o->eggPosY * o->eggScaleY, o->eggPosZ};
            intro::math::Vec4 p{}, px{}, py{};
            intro::math::projectPoint(w, cam.view, p);
            intro::math::projectPoint({w[0] - 1, w[1], w[2]}, cam.view, px);
            intro::math::projectPoint({w[0], w[1] + 1, w[2]}, cam.view, py);
            o->ui->setPosition(p[0] / p[2], p[1] / p[2]);
            o->ui->setScale(std::abs(px[0] - p[0]) / p[2] * o->eggScaleX, std::abs(py[1] - p[1]) / p[2] * o->eggScaleY);
        }
        const double t2 = harness::threadSeconds();
        step += t1 - t0;
        plain += t2 - t1;
        benchmark::DoNotOptimize(placed);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(scene->displayList.size());
    state.counters["placed"] = static_cast<double>(placed);
    harness::ratioCounters(state, "step", step, plain, n);
    scene->destroy();
    if (auto app = game::APP()) app->destroy();
}
BENCHMARK(BM_IntroFrameStep);

}  // namespace
