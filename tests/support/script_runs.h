#pragma once
// Headless runs of the scripts in tools/scripts/ as a player would make them: a saved game written
// by a first run of the game, then the script's run over it, each in a fresh game.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "framework/qvl1000/qvServices.h"
#include "game/app/Application.h"
#include "game/app/main_app.h"
#include "game/run/care_save.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/files.h"

namespace hwscript {

// The run's wall clock at startTime (local ISO time; none: now), the save's a minute before it,
// so no time runs backwards.
inline void startAt(platform::app::CommandLine& cl, const std::string& startTime, double earlier = 0) {
    if (startTime.empty()) return;
    cl.startTime = startTime;
    EXPECT_TRUE(platform::app::parseLocalIsoTime(startTime, cl.startSeconds));
    cl.startSeconds -= earlier;
}

// One frame of the game over dir; `make` changes the started game, then everything is saved.
inline void writeSave(const std::filesystem::path& dir, const std::function<void(game::Application&)>& make,
                      const std::string& startTime = "") {
    hwcare::resetGame();
    platform::setDataDir(dir.string());
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = dir.string();
    cl.frames = 1;
    startAt(cl, startTime, 60);
    const int code = platform::app::runHeadless(cl, [&] {
        ASSERT_TRUE(game::startApplication(cl));
        auto app = game::APP();
        if (make) make(*app);
        app->manager->saveAll();
    });
    ASSERT_EQ(code, 0);
    hwcare::resetGame();
    qvl1000::resetServices();
}

// The script run over out/data (copied from tools/scripts/ when it is there), drawn, its shots in
// out; answers the run's exit code.
inline int runScript(const std::filesystem::path& out, const char* script, const std::string& startTime = "") {
    const auto shipped = std::filesystem::path(HW_SOURCE_DIR) / "tools/scripts" / script;
    if (std::filesystem::exists(shipped))
        std::filesystem::copy_file(shipped, out / script, std::filesystem::copy_options::overwrite_existing);
    platform::installRenderer();
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = (out / "data").string();
    cl.script = (out / script).string();
    startAt(cl, startTime);
    const int code = platform::app::runHeadless(cl, [&cl] { ASSERT_TRUE(game::startApplication(cl)); });
    hwcare::resetGame();
    qvl1000::resetServices();
    return code;
}

}  // namespace hwscript
