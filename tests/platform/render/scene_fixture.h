#pragma once
// Scenes built with the display tree, drawn through the scene drawer and read back. The screen is
// the default one (960 x 640 at one pixel per content unit), so pixels are content units. Image
// files go to a fresh documents folder per test.

#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/render/capture.h"
#include "platform/render/scene.h"
#include "render_fixture.h"

namespace rt {

namespace d = platform::display;
using platform::Folder;

class SceneTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        dir = std::filesystem::temp_directory_path() /
              ("hw_scene_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        platform::setDataDir(dir.string());
        platform::engine().reset();
        d::reset();
        renderer->setResourceDir(".");
        HeadlessContext* ctx = sharedContext(nullptr);
        graphics().attach(renderer.get(), [ctx] { return ctx->makeCurrent(); });
        scene = std::make_unique<SceneDrawer>(*renderer);
    }
    void TearDown() override {
        scene.reset();
        graphics().detach();
        d::reset();
        platform::engine().reset();
        platform::resetFolders();
        std::filesystem::remove_all(dir);
        RenderTest::TearDown();
    }

    // The stage as the screen shows it.
    Pixels shot() {
        const d::Content& c = d::content();
        const int w = static_cast<int>(c.screenPixelWidth()), h = static_cast<int>(c.screenPixelHeight());
        const TargetId t = renderer->createTarget(w, h);
        const Frame f = screenFrame(t, w, h);
        scene->draw(*d::stage(), f);
        Pixels p = renderer->capture(f);
        renderer->destroyTarget(t);
        return p;
    }

    // A picture file in the documents folder.
    std::string picture(const std::string& name, const Pixels& p) {
        const std::string path = platform::pathFor(name, Folder::Documents);
        EXPECT_TRUE(writePng(path, p)) << path;
        return name;
    }

    std::filesystem::path dir;
    std::unique_ptr<SceneDrawer> scene;
};

inline Color mixColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace rt
