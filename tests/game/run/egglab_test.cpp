// The egg lab opened from the developer gallery: the sample egg drawn by its actor in layers,
// then, six hours later, the face of its lower tier.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/app/main_app.h"
#include "game/run/hatchwell_process.h"
#include "game/galleries/vDevGallery.h"
#include "game/views/care/vEggLab.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

class HatchwellEggLab : public hwrun::HatchwellProcess {};

std::vector<std::string> childNames(const Value& n) {
    std::vector<std::string> out;
    Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) out.push_back(kids[static_cast<int>(i)]["name"].toString());
    return out;
}

// The frame of the first picture of a sheet among a node's children.
int frameIn(const Value& n) {
    Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
        if (Value f = kids[static_cast<int>(i)]["frame"]; f.isNumber()) return static_cast<int>(f.toNumber());
    return 0;
}

// Frames (state indexes) of the left eye's shape and of the mouth picture.
std::pair<int, int> face(const Value& tree) { return {frameIn(hwrun::findNode(tree, "leftEye")), frameIn(hwrun::findNode(tree, "mouth"))}; }

}  // namespace

TEST_F(HatchwellEggLab, TheSampleEggShowsItsTierFace) {
    game::registerGameClasses();
    const auto rows = game::views::vDevGallery::rows();
    size_t index = 0;
    while (index < rows.size() && rows[index].name != game::views::vEggLab::kGalleryRow) ++index;
    ASSERT_LT(index, rows.size()) << "no egg lab row in the gallery";
    ASSERT_TRUE(platform::writeFile(path("lab.json"), R"([{"wait": 2000}, {"tap-key": "DOWNLOAD_ENTER"}, {"wait": 4500}, {"key": "f9"}, {"wait": 800},
        {"tap-text": ")" + std::string(game::views::vEggLab::kGalleryRow) + R"("},
        {"wait": 1000}, {"screenshot": "lab1.png"}, {"dump-tree": "lab1.json"},
        {"system": "suspend"}, {"advance-clock": 21600}, {"system": "resume"},
        {"wait": 1000}, {"screenshot": "lab2.png"}, {"dump-tree": "lab2.json"}])"));
    setenv("HW_ENV", "dev", 1);
    setenv("HW_GALLERY", "on", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("lab.json")});
    unsetenv("HW_ENV");
    unsetenv("HW_GALLERY");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string t1, t2;
    ASSERT_TRUE(platform::readFile(path("lab1.json"), t1));
    ASSERT_TRUE(platform::readFile(path("lab2.json"), t2));
    Value before = platform::jsonDecode(t1), after = platform::jsonDecode(t2);
    Value eui = hwrun::findNode(before, "eui");
    ASSERT_TRUE(eui.isTable()) << "no egg actor in the lab";
    EXPECT_EQ(childNames(eui), (std::vector<std::string>{"clothbgui", "bodybgui", "sicknessui", "bodyui", "partui",
                                                        "clothui", "stinkui", "fleaui", "particleui", "jealousyGroup"}));
    EXPECT_TRUE(hwrun::findNode(before, "shadow").isTable());
    EXPECT_TRUE(hwrun::findNode(before, "body").isTable());
    EXPECT_TRUE(hwrun::findNode(before, "boutline").isTable());
    auto [eyeBefore, mouthBefore] = face(before);
    auto [eyeAfter, mouthAfter] = face(after);
    EXPECT_GT(eyeBefore, 0);
    EXPECT_GT(mouthBefore, 0);
    // Six hours of decay move the mood to a lower tier, which has another face.
    EXPECT_TRUE(eyeBefore != eyeAfter || mouthBefore != mouthAfter) << eyeBefore << " " << mouthBefore;
}
