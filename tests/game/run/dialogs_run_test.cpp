// The report card, egg selection, adoption and creature release dialogs reached from start by
// hatchwell: tools/scripts/card_dialogs.json goes through the story screen and the developer
// gallery's page "Small dialogs" into each; every dialog is on the screen when its picture is taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/run/hatchwell_process.h"

namespace {

class HatchwellCardDialogs : public hwrun::HatchwellProcess {};

std::string readAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(HatchwellCardDialogs, EachDialogOpensFromTheGallery) {
    // The script's pictures go to /tmp/cd; here into the test's own folder.
    std::string script = readAll(std::string(HW_SOURCE_ASSETS) + "/../tools/scripts/card_dialogs.json");
    ASSERT_FALSE(script.empty());
    for (size_t at; (at = script.find("/tmp/cd/")) != std::string::npos;) script.replace(at, 8, "");
    std::filesystem::create_directories(path("data"));
    std::ofstream(path("card_dialogs.json")) << script;
    setenv("HW_ENV", "dev", 1);
    setenv("HW_GALLERY", "on", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("card_dialogs.json")});
    unsetenv("HW_GALLERY");
    unsetenv("HW_ENV");
    ASSERT_EQ(r.code, 0) << r.err;
    struct Shot {
        const char* name;
        const char* dialog;  // the dialog's group name in the display tree
    };
    const Shot shots[] = {{"report_card", "DialogReportCard"},      {"report_card_shared", "DialogReportCard"},
                          {"egg_select", "buyEggSelect"},           {"adopt_view", "CritterInfo"},
                          {"release_card", "dialogCritterRelease"}, {"release_final", "dialogCritterReleasing"},
                          {"release_unnamed", "dialogCritterReleasing"}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        EXPECT_GT(std::filesystem::file_size(path(std::string(s.name) + ".png")), 1000u);
        const std::string tree = readAll(path(std::string(s.name) + ".json"));
        EXPECT_NE(tree.find("\"" + std::string(s.dialog) + "\""), std::string::npos);
    }
    // All closed again at the end.
    EXPECT_TRUE(std::filesystem::exists(path("closed.png")));
}

}  // namespace
