// The main scenes drawn as the game builds them, offscreen at 1440 x 960 through the real renderer
// (the headless GLES 2 context: Mesa's software renderer), each against its fill limit: the same
// number of covered pixels drawn as full-screen pictures, one plain textured draw per layer of
// overdraw. Processor time of the whole process (the software renderer draws on its own threads).
// Counters: over_fill = scene time / fill-limit time (goal: at most 1.5); scene_ms, fill_ms,
// layers (covered pixels over the screen's), items, draws; max_diff and differing compare the
// picture with the one drawn without the renderer's shortcuts (setShortcuts(false)).
//
// StillScreen: 300 frames (the frame step and the screen's draw, as the window runner does them) of a
// screen where nothing moves against 300 where one picture moves: the benchmark's own screen, the
// game's mailbox and an open mail.
// Counters: still_over_moving (goal: at most 0.1), still_drawn (still frames drawn an iteration: 1).
#include <benchmark/benchmark.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/app/Application.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/eggs/eggmanager.h"
#include "game/app/main_app.h"
#include "game/galleries/galleryStage.h"
#include "game/views/nhood/vBackyard.h"
#include "game/galleries/vDevGallery.h"
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/render/capture.h"
#include "platform/render/scene.h"

using platform::tbl;
using platform::Value;
namespace render = platform::render;

namespace {

constexpr int kWidth = 1440, kHeight = 960;

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void run(double ms) { platform::engine().stepFrames(static_cast<int64_t>(std::ceil(ms / platform::engine().frames.frameMs()))); }

// The game started once on fresh documents, the window's size the benchmark's.
std::shared_ptr<game::Application> game() {
    static std::shared_ptr<game::Application> app = [] {
        std::shared_ptr<game::Application> a;
        char templ[] = "/tmp/hw-bench-scenes-XXXXXX";
        if (!mkdtemp(templ)) return a;
        platform::setDataDir(templ);
        platform::engine().reset();
        platform::display::content().setScreenSize(kWidth, kHeight);
        platform::app::CommandLine cl;
        if (!game::startApplication(cl)) return a;
        a = game::APP();
        platform::engine().start();
        run(1000);
        auto user = a->manager ? a->manager->currentuser : nullptr;
        if (!user) return decltype(a){};
        user->sess("tutIntro", "done");
        user->sess("tutAll", "done");
        return a;
    }();
    return app;
}

void openCare(game::Application& app) {
    if (auto house = data::models::sessionHouse())
        app.manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 6}, {"name", "Dot"}, {"eggtype", "normal"}}),
                               [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                   app.session.set("egg", Value(e));
                               });
    app.gotoView("views.vGame");
    run(3000);
}

const char* const kCreatures[] = {"normalcute", "coralpretty", "emberathletic", "galaxynerdy", "sproutnormal", "sugardark"};

void openBackyard(game::Application& app) {
    auto user = app.manager->currentuser;
    while (user->getBackyard().length() < 13) user->addBackyard();
    int n = 0;
    for (int yard = 1; yard <= 13; ++yard)
        for (int slot = 1; slot <= 6; ++slot) {
            std::string egg = "s";
            egg += std::to_string(++n);
            Value r = data::models::modelHouse::makeCritterData(
                tbl({{"id", kCreatures[(yard + slot) % 6]}, {"yard", yard}, {"slot", slot}, {"egg_id", egg}}));
            r.set("rewarded", true);
            user->addCritter(r);
        }
    data::balancing::B().set("BACKYARD_MAX_LOADED_CREATURES", 78);
    app.gotoView("views.vBackyard");
    run(500);
    auto s = std::dynamic_pointer_cast<game::views::vBackyard>(app.getCurrentView());
    if (!s) return;
    // Every yard in view at the smallest scale, so all 78 load; then the yards at their size.
    s->mgui->setScale(0.05, 0.05);
    platform::engine().stepFrames(1200);
    s->mgui->setScale(1, 1);
    run(500);
}

// The sample egg ready to hatch in the care scene, hatched, at the burst of its pieces and titles.
void openHatch(game::Application&) {
    auto egg = game::views::vDevGallery::sampleEgg();
    if (!egg) return;
    Value stages = egg->bodydata["stages"];
    const int last = static_cast<int>(stages.isTable() ? stages.length() : 1);
    egg->data.set("growthStage", last);
    egg->data.set("growthLevel", stages[last]["growth"].toNumber(1));
    egg->dirty = true;
    game::views::galleryStage::careWith(egg);
    run(3000);
    platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", egg->_id}, {"skipGrow", true}}));
    run(6000);
}

struct Scene {
    const char* name;
    std::function<void(game::Application&)> open;
};

const Scene kScenes[] = {
    {"title", [](game::Application& a) { a.gotoView("views.vTitle"); run(3000); }},
    {"nursery", [](game::Application& a) { a.gotoView("views.vNursery"); run(3000); }},
    {"care", openCare},
    {"backyard", openBackyard},
    {"hatch", openHatch},
};

// Covered pixels of the list over the frame's viewport, in screens.
double layersOf(const render::DrawList& list, const render::Frame& f) {
    const render::Viewport vp = render::viewportOf(f);
    double covered = 0;
    for (const render::DrawItem& it : list) {
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        const auto add = [&](const render::Vertex& v) {
            x0 = std::min<double>(x0, v.x), y0 = std::min<double>(y0, v.y);
            x1 = std::max<double>(x1, v.x), y1 = std::max<double>(y1, v.y);
        };
        if (it.isMesh())
            for (const auto& v : it.vertices) add(v);
        else
            for (const auto& v : it.quad) add(v);
        double cx0 = f.contentX, cy0 = f.contentY, cx1 = f.contentX + f.contentWidth, cy1 = f.contentY + f.contentHeight;
        if (it.clipped) {
            cx0 = std::max<double>(cx0, it.clip.x), cy0 = std::max<double>(cy0, it.clip.y);
            cx1 = std::min<double>(cx1, it.clip.x + it.clip.w), cy1 = std::min<double>(cy1, it.clip.y + it.clip.h);
        }
        const double w = std::min(x1, cx1) - std::max(x0, cx0), h = std::min(y1, cy1) - std::max(y0, cy0);
        if (w > 0 && h > 0) covered += w * h;
    }
    return covered * vp.scaleX * vp.scaleY / (vp.width * vp.height);
}

// The fill limit's list: full-screen pictures, one per layer, the last cut to the layers' rest.
render::DrawList fillList(render::TextureId picture, double layers, const render::Frame& f) {
    render::DrawList out;
    for (double left = layers; left > 1e-6; left -= 1) {
        const double h = f.contentHeight * std::min(1.0, left);
        out.push_back(render::makeSprite(picture, {}, f.contentX, f.contentY, f.contentWidth, h));
    }
    return out;
}

render::TextureId fillPicture(render::Renderer& r) {
    render::Pixels p = render::Pixels::make(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            uint8_t* d = p.at(x, y);
            d[0] = static_cast<uint8_t>(x / 2), d[1] = static_cast<uint8_t>(y / 2), d[2] = 160;
            d[3] = static_cast<uint8_t>(128 + (x ^ y) % 128);
        }
    return r.createTexture(p);
}

void BM_Scene(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    const Scene& scene = kScenes[state.range(0)];
    state.SetLabel(scene.name);
    auto app = game();
    std::string why;
    render::SceneDrawer* drawer = app ? render::graphics().scene(&why) : nullptr;
    if (!drawer) {
        state.SkipWithError(("no game or no renderer: " + why).c_str());
        return;
    }
    scene.open(*app);
    render::Renderer& r = drawer->renderer();
    const render::TargetId target = r.createTarget(kWidth, kHeight);
    const render::Frame f = render::screenFrame(target, kWidth, kHeight);
    r.setContentScale(platform::display::content().scaleFactor());
    const render::TextureId picture = fillPicture(r);
    // The same picture without the renderer's shortcuts (every item, the general shader).
    r.setShortcuts(false);
    drawer->draw(*platform::display::stage(), f);  // textures and glyphs loaded
    const render::Pixels full = r.capture(f);
    r.setShortcuts(true);
    drawer->draw(*platform::display::stage(), f);
    const render::Pixels quick = r.capture(f);
    int maxDiff = 0;
    double differing = 0;
    for (size_t i = 0; i < full.rgba.size() && i < quick.rgba.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(full.rgba[i + c] - quick.rgba[i + c]));
        maxDiff = std::max(maxDiff, d);
        if (d > 1) ++differing;
    }
    const double layers = layersOf(drawer->lastList(), f);
    // HW_BENCH_SHOTS=folder: each scene's picture as drawn, to look at and to compare runs by.
    if (const char* shots = std::getenv("HW_BENCH_SHOTS"))
        render::writeImage(r.capture(f), std::string(shots) + "/scene_" + scene.name + ".png");
    const render::DrawList fill = fillList(picture, layers, f);
    double sceneTime = 0, fillTime = 0;
    int items = 0, draws = 0;
    for (auto _ : state) {
        const double t0 = processSeconds();
        drawer->draw(*platform::display::stage(), f);
        glFinish();
        const double t1 = processSeconds();
        items = r.stats().items;
        draws = r.stats().drawCalls;
        r.render(fill, f);
        glFinish();
        const double t2 = processSeconds();
        sceneTime += t1 - t0;
        fillTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["scene_ms"] = sceneTime / n * 1e3;
    state.counters["fill_ms"] = fillTime / n * 1e3;
    state.counters["over_fill"] = fillTime > 0 ? sceneTime / fillTime : 0;
    state.counters["layers"] = layers;
    state.counters["items"] = items;
    state.counters["draws"] = draws;
    state.counters["max_diff"] = maxDiff;  // of a colour channel, 0..255, against the full drawing
    state.counters["differing"] = differing;  // pixels off by more than 1
    r.releaseTexture(picture);
    r.destroyTarget(target);
}
BENCHMARK(BM_Scene)->DenseRange(0, 4)->Iterations(30)->Unit(benchmark::kMillisecond);

// A screen of its own (off the game's stage, drawn as the window runner draws the stage): a
// full-screen picture, panels and labels; moving, one panel slides each frame.
platform::GroupPtr screenOf(platform::DisplayObjectPtr& moving) {
    auto root = platform::Group::create();
    auto back = platform::display::newRect(root, 0, 0, 960, 640);
    back->setAnchor(0, 0);
    back->setFillColor(0.2, 0.3, 0.5);
    for (int i = 0; i < 60; ++i) {
        auto r = platform::display::newRoundedRect(root, 40 + (i % 10) * 90, 60 + (i / 10) * 90, 80, 80, 12);
        r->setFillColor(0.3 + (i % 7) * 0.1, 0.5, 0.8 - (i % 5) * 0.1);
        if (i % 3 == 0) platform::display::newText(root, "Item " + std::to_string(i), r->x(), r->y(), "native.systemFont", 14);
        if (i == 0) moving = r;
    }
    return root;
}

// The screens measured still: the benchmark's own (off the game's stage), then the game's mailbox
// and an open mail, on the game's stage. Moving, one picture slides.
const char* const kStillScreens[] = {"panels", "mailbox", "open mail"};

platform::DisplayObjectPtr openStill(int which, game::Application& app, platform::DisplayObjectPtr& moving) {
    if (which == 0) {
        app.gotoView("views.vNursery");
        run(2000);
        return screenOf(moving);
    }
    // The mailbox as the neighbourhood opens it, with the game's own mails (the gallery, which
    // fills it otherwise, starts only in development).
    auto user = app.manager ? app.manager->currentuser : nullptr;
    if (user) {
        user->data.set("messages", platform::arr({}));
        user->generateTransferMail();
        user->generateReferralIntroMail();
    }
    app.gotoView("views.vMailbox");
    run(2000);
    if (which == 2 && user) app.gotoView("views.vMailboxMessage", tbl({{"message", user->data["messages"][1]}}));
    run(3000);
    auto marker = platform::display::newRect(nullptr, 480, 320, 60, 60);
    marker->setFillColor(0.9, 0.2, 0.2);
    marker->toFront();
    moving = marker;
    return platform::display::stage();
}

void BM_StillScreen(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    auto app = game();
    std::string why;
    render::SceneDrawer* drawer = app ? render::graphics().scene(&why) : nullptr;
    if (!drawer) {
        state.SkipWithError(("no game or no renderer: " + why).c_str());
        return;
    }
    const int which = static_cast<int>(state.range(0));
    state.SetLabel(kStillScreens[which]);
    render::Renderer& r = drawer->renderer();
    const render::TargetId target = r.createTarget(kWidth, kHeight);
    const render::Frame f = render::screenFrame(target, kWidth, kHeight);
    r.setContentScale(platform::display::content().scaleFactor());
    platform::DisplayObjectPtr moving;
    auto root = openStill(which, *app, moving);
    // One frame as the window runner runs it: the game's step, then the screen's draw.
    int drawn = 0;
    const auto frames = [&](bool move) {
        const double t0 = processSeconds();
        for (int i = 0; i < 300; ++i) {
            platform::engine().stepFrame();
            if (move) {
                moving->toFront();  // over whatever the game put in front since
                moving->setX(moving->x() + (i % 2 ? 3 : -3));
            }
            if (drawer->drawScreen(*root, f) && !move) ++drawn;
            glFinish();
        }
        return processSeconds() - t0;
    };
    double still = 0, moved = 0;
    for (auto _ : state) {
        moved += frames(true);
        still += frames(false);
    }
    const double n = static_cast<double>(state.iterations()) * 300;
    state.counters["still_frame_ms"] = still / n * 1e3;
    state.counters["moving_frame_ms"] = moved / n * 1e3;
    state.counters["still_over_moving"] = moved > 0 ? still / moved : 0;
    // Of the still frames, those drawn (the first after the moving ones; a screen at rest, no other).
    state.counters["still_drawn"] = drawn / static_cast<double>(state.iterations());
    if (which > 0) moving->removeSelf();
    r.destroyTarget(target);
}
BENCHMARK(BM_StillScreen)->DenseRange(0, 2)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
