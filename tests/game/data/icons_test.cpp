// The icon tables: month maps, one avatar per creature and one icon per egg type, lookups by id.
#include "game/data/icons.h"

#include <filesystem>

#include "data_fixture.h"
#include "game/art/sheets.h"
#include "platform/core/files.h"

using platform::tbl;
using platform::Value;

namespace {

// The icon record is shared by the process and one test feeds it a downloaded file, so it is
// dropped both before and after each test.
struct IconsTest : testdata::DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        data::icons::reset();
    }
    void TearDown() override {
        data::icons::reset();
        DataFixture::TearDown();
    }
};

TEST_F(IconsTest, MonthMapsAreExactlyTheSeasons) {
    const Value& r = data::icons::record();
    for (int m = 1; m <= 12; ++m) {
        char key[16];
        std::snprintf(key, sizeof key, "m%02d", m);
        // December is caught by the first branch, which lets the rest simply climb: up to 2
        // winter, up to 5 spring, up to 8 summer, and what is left, 9 to 11, fall. Each month map
        // must follow these borders.
        const char* season = m == 12 || m <= 2 ? "winter" : m <= 5 ? "spring" : m <= 8 ? "summer" : "fall";
        SCOPED_TRACE(key);
        EXPECT_EQ(r.get("BACKGROUNDS").get(key).get("img").str(), std::string("art/menus/social/train_bkg_") + season + ".png");
        EXPECT_EQ(r.get("SIGNS").get(key).get("img").str(), std::string("art/menus/social/sign_bkg_") + season + ".png");
        EXPECT_EQ(r.get("AVATAR_OVERLAYS").get(key).get("img").str(),
                  std::string("art/menus/social/avatar_overlay_") + season + ".png");
        EXPECT_EQ(r.get("SIGN_BUTTONS").get(key).get("img").str(), std::string("art/menus/social/sign_bttn_") + season + ".png");
        Value c = r.get("FONT_COLOR").get(key);
        // The font has two colours, not four: a light one for winter and a dark one for the other
        // nine months.
        bool winter = std::string(season) == "winter";
        EXPECT_DOUBLE_EQ(c.get("r").toNumber(), winter ? 0.961 : 0.314);
        EXPECT_DOUBLE_EQ(c.get("g").toNumber(), winter ? 0.945 : 0.118);
        EXPECT_DOUBLE_EQ(c.get("b").toNumber(), winter ? 0.914 : 0.118);
    }
}

TEST_F(IconsTest, OneAvatarPerCreatureAndOneIconPerEggType) {
    Value avatars = data::icons::getAvatarIconDefs();
    Value sheet = art::loadTable("art/menus/social/Avatars/avatars");
    Value frames = sheet.get("frameIndex");
    ASSERT_TRUE(frames.isTable());
    size_t creatures = 0;
    std::vector<Value> names;
    // The names of the sheet's frames are the yardstick: an avatar drawn on the sheet without a
    // definition shows up here.
    frames.table()->forEach([&](const Value& k, const Value&) { names.push_back(k); });
    for (const Value& name : names) {
        ++creatures;
        bool found = false;
        for (size_t i = 1; i <= avatars.length() && !found; ++i) found = avatars.get(double(i)).get("key") == name;
        EXPECT_TRUE(found) << name.describe();
    }
    // Together with the search above, equal counts make the match one to one. Every frame name was
    // found among the definitions, so a duplicate or a surplus definition would make the list
    // longer than the sheet.
    EXPECT_EQ(avatars.length(), creatures);
    for (size_t i = 1; i <= avatars.length(); ++i) {
        Value d = avatars.get(double(i));
        // rfind from position 0 tests for a prefix: with an egg type of "rock" the key has to
        // begin with "rock_".
        EXPECT_EQ(d.get("key").str().rfind(d.get("eggtype").str() + "_", 0), 0u) << d.get("key").str();
        EXPECT_TRUE(platform::fileExists(platform::pathFor(d.get("img").str(), platform::Folder::Resources)))
            << d.get("img").str();
    }
    Value eggSheet = art::eggIconTable();
    Value eggs = data::icons::getEggIconDefs();
    EXPECT_EQ(eggs.length(), 13u);
    for (size_t i = 1; i <= eggs.length(); ++i) {
        Value d = eggs.get(double(i));
        // An egg icon's img is the name of a frame in a common sheet, whereas an avatar's img
        // above is a file of its own.
        EXPECT_TRUE(art::getFrameIndex(eggSheet, d.get("img").str()).has_value()) << d.get("img").str();
        // Looking a type up must return this very definition, which also fails if an earlier entry
        // has the same type.
        EXPECT_EQ(data::icons::getEggIcon(d.get("eggtype").str()), d);
    }
    EXPECT_TRUE(data::icons::getEggIcon("nosuchtype").isNil());
    EXPECT_TRUE(logged("No icon found for type 'nosuchtype'!"));
}

TEST_F(IconsTest, AvatarIdsFromOutsideAreChecked) {
    Value defs = data::icons::getAvatarIconDefs();
    struct Case {
        const char* name;
        Value id;
        bool empty, trophy;
        // Ids from 500 up mean a trophy, and the rest after taking off 500 is the position: 503
        // gives definition 3. 500 itself leaves 0, so it is a trophy without a definition, and 499
        // is a plain id past the end of the list.
        double def;  // position of the definition, 0 for none
    } cases[] = {
        {"plain", 3, false, false, 3},
        {"trophy", 503, false, true, 3},
        {"trophy base", 500, false, true, 0},
        {"beyond the list", 499, false, false, 0},
        {"absent", Value(), true, false, 0},
        {"text", "3", true, false, 0},
        {"fraction", 2.5, true, false, 0},
        {"zero", 0, true, false, 0},
        {"negative", -4, true, false, 0},
        {"not a number", std::nan(""), true, false, 0},
        {"huge", 1e300, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value info = data::icons::getAvatarInfo(c.id);
        // Ids that are no positive whole number of sensible size give no fields at all. Text is
        // not converted, so "3" is refused. NaN and 1e300 matter because casting them to an
        // integer is undefined in C++.
        if (c.empty) {
            EXPECT_TRUE(info.get("trophy").isNil());
            EXPECT_TRUE(info.get("def").isNil());
            continue;
        }
        EXPECT_EQ(info.get("trophy").truthy(), c.trophy);
        if (c.def > 0)
            EXPECT_EQ(info.get("def"), defs.get(c.def));
        else
            EXPECT_TRUE(info.get("def").isNil());
    }
    EXPECT_TRUE(data::icons::getEggIconInfo(Value()).get("def").isNil());
    EXPECT_EQ(data::icons::getEggIconInfo(2).get("def"), data::icons::getEggIconDefs().get(2));
    EXPECT_FALSE(data::icons::getEggIconInfo(2).get("trophy").truthy());
}

TEST_F(IconsTest, ADownloadAddsAnEggIconAndTheFirstOfATypeWins) {
    std::string dir = platform::pathFor("data", platform::Folder::Documents);
    std::filesystem::create_directories(dir);
    std::string file = dir + "/icons.json";
    // Positions 14 and 15 of the list; the earlier ones are left as shipped.
    std::string holes;
    // A null leaves the shipped entry at its position alone, so there must be as many as there are
    // shipped icons, 13, for the two new ones to be appended and not to replace any.
    for (int i = 0; i < 13; ++i) holes += "null,";
    ASSERT_TRUE(platform::writeFile(file, R"({"version":1,"data":{"eggIconDefs":[)" + holes +
                                              R"({"eggtype":"meteor","img":"galaxy"},{"eggtype":"circuit","img":"coral"}]}})"));
    // SetUp dropped the record, so this lookup loads the tables while the file is in place. The
    // file is removed before the first assertion on the result, as a failed ASSERT leaves the test
    // at once and would leave the file behind for others.
    Value meteor = data::icons::getEggIcon("meteor");
    std::filesystem::remove(file);
    ASSERT_TRUE(meteor.isTable());
    EXPECT_EQ(meteor.get("img").str(), "galaxy");
    // "circuit" is shipped within the first 13 and added again at 15 with another picture; the
    // search stops at the earlier one.
    EXPECT_EQ(data::icons::getEggIcon("circuit").get("img").str(), "circuit") << "the first of a type listed twice";
}

}  // namespace
