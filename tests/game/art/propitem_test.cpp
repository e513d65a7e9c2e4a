// The prop-sheet loader: sheets shared by their pictures and dropped with the last one, frames
// chosen by the given number, the name of the item's id or its img, folders by category, and the
// downloadable overrides merged each time a sheet is built. The egg-icon table's overrides.

#include "game/data/items/propitem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/art/sheets.h"
#include "game/data/db/DBTypes.h"
#include "platform/app/headless.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

using data::db::DBTypes;
using platform::Value;

namespace {

// 14 frames, 10 pixels apart, frame 3 trimmed; named "a1" to "a14" in reverse order so that
// a name never gives the frame of the same number.
std::string atlasTable() {
    // Frame i starts at x = 10 * i, so a frame's x tells which record it came from. The name for
    // frame i is "a" and 15 - i: a14 is frame 1, a2 is 13, a1 is 14. As 15 is odd, i and 15 - i
    // are never equal.
    std::string frames, names;
    for (int i = 1; i <= 14; ++i) {
        if (i > 1) frames += ",", names += ",";
        frames += "{\"x\":" + std::to_string(10 * i) + ",\"y\":0,\"width\":8,\"height\":9";
        // An 8x9 picture set at 1,2 in a 12x13 cell. The Overrides test needs this one trimmed
        // frame to show that a partial override leaves the trim alone.
        if (i == 3) frames += ",\"sourceX\":1,\"sourceY\":2,\"sourceWidth\":12,\"sourceHeight\":13";
        frames += "}";
        names += "\"a" + std::to_string(15 - i) + "\":" + std::to_string(i);
    }
    return "{\"sheet\":[" + frames + "],\"frameIndex\":{" + names + "}}";
}

// Gives each test a fresh folder tree with three small prop tables: res stands for the shipped
// resources and docs for the downloaded overrides, so the same relative path can exist in both.
struct PropItemTest : ::testing::Test {
    std::string root, docs, res;
    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the
    // cleanup done there.
    platform::testing::Headless h;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char templ[] = "/tmp/hw-prop-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        docs = root + "/docs";
        res = root + "/res";
        ASSERT_TRUE(platform::makeDir(docs));
        platform::setDataDir(docs);
        platform::setResourceDir(res);
        // Modules, tables and prop sheets are kept across tests in one process. They are emptied
        // here, after the folders are switched, so that no food01 read from another test's folder
        // is used again.
        platform::modules().reset(true);
        art::forgetTables();
        comps::propitem::reset();
        put(res, "data/props/food01.json", atlasTable());
        // The second kind of table, a list with a name map. The map sends l1 to 3, a frame that
        // the item in FrameChoice does not ask for, so any use of the map would show.
        put(res, "data/props/list01.json",
            R"({"frames":[{"x":0,"y":0,"width":5,"height":5},{"x":5,"y":0,"width":5,"height":5},{"x":10,"y":0,"width":5,"height":5}],"nameToIndex":{"l1":3}})");
        // The third kind, a bare list without any names.
        put(res, "data/props/bare01.json",
            R"([{"x":0,"y":0,"width":4,"height":4},{"x":4,"y":0,"width":4,"height":4}])");
    }
    // Empties the same stores before the folders go back to their defaults, so nothing read from
    // the temporary tree reaches the next test.
    void TearDown() override {
        comps::propitem::reset();
        art::forgetTables();
        platform::modules().reset(true);
        platform::resetFolders();
        std::error_code ec;
        // The overload with an error code does not throw, so a failed removal cannot break the
        // teardown.
        std::filesystem::remove_all(root, ec);
    }
    // Makes the parent folders as needed. An ASSERT in here ends only put() itself: the test is
    // marked as failed, but its body goes on.
    void put(const std::string& dir, const std::string& rel, const std::string& bytes) {
        std::string p = dir + "/" + rel;
        ASSERT_TRUE(platform::makeDir(p.substr(0, p.rfind('/'))));
        ASSERT_TRUE(platform::writeFile(p, bytes));
    }
    // Builds an item definition. An empty sheet or a nil img leaves the key out altogether, which
    // is how the tests ask for the cases without them.
    static Value item(const std::string& sheet, const std::string& id, uint32_t type, Value img = Value()) {
        Value d(platform::Table::make());
        if (!sheet.empty()) d.set("sheet", Value(sheet));
        d.set("id", Value(id));
        // Script numbers are doubles, which hold any 32-bit set of type flags exactly.
        d.set("type", Value(static_cast<double>(type)));
        if (!img.isNil()) d.set("img", img);
        return d;
    }
    // Picture frame numbers count from 1 and the sheet's vector from 0. at() throws on a number
    // outside the sheet, and the reference is good only while the sheet lives.
    static const platform::ImageSheet::Frame& frameOf(const platform::ImageObjectPtr& img) {
        return img->sheet()->frames.at(static_cast<size_t>(img->frameIndex() - 1));
    }
};

TEST_F(PropItemTest, PicturesShareOneSheetUntilTheLastIsGone) {
    auto a = comps::propitem::create(item("food01", "a1", DBTypes::FOOD, Value(2)));
    auto b = comps::propitem::create(item("food01", "a2", DBTypes::FOOD, Value(3)));
    ASSERT_TRUE(a && b);
    // Different frames, yet one and the same sheet object; the user count below is what keeps it
    // in the cache.
    EXPECT_EQ(a->sheet(), b->sheet());
    EXPECT_EQ(comps::propitem::sheetUsers("food01"), 2);
    EXPECT_EQ(a->userData().get("sheetname").str(), "food01");
    EXPECT_TRUE(a->userData().get("sheet").isNil()) << "only eyes and mouths carry the sheet";
    EXPECT_EQ(a->sheet()->file, "art/props/food/food01.png");

    comps::propitem::destroy(a);
    EXPECT_EQ(comps::propitem::sheetUsers("food01"), 1);
    EXPECT_TRUE(comps::propitem::cachedSheet("food01"));
    comps::propitem::destroy(a);  // a second destroy gives nothing back again
    EXPECT_EQ(comps::propitem::sheetUsers("food01"), 1);
    // Removing a picture directly gives its share back just as destroy() does, and as it was the
    // last one the cached sheet goes too.
    b->removeSelf();
    EXPECT_EQ(comps::propitem::sheetUsers("food01"), 0);
    EXPECT_FALSE(comps::propitem::cachedSheet("food01"));

    // A newer override is taken in by the next sheet built.
    put(docs, "data/props/food01.json", R"({"version":2,"data":{"1":{"x":500}}})");
    // The table was already loaded for the first sheet, yet the new sheet still shows the
    // override. Name a14 leads to frame 1, whose x becomes 500 while the width, not named in the
    // override, stays 8.
    auto c = comps::propitem::create(item("food01", "a14", DBTypes::FOOD));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->frameIndex(), 1);
    EXPECT_EQ(frameOf(c).x, 500);
    EXPECT_EQ(frameOf(c).width, 8);
}

// The order shown is: given number, then the id's name in an atlas table, then img, then imgf
// before imgb, and frame 1 when nothing fits. Most cases offer two sources with different answers,
// so the frame tells which one won.
TEST_F(PropItemTest, FrameChoice) {
    struct Case {
        const char* what;
        Value def;
        std::optional<int> given;
        int frame;
    } cases[] = {
        {"atlas table: the id's name wins over img", item("food01", "a1", DBTypes::FOOD, Value(2)), {}, 14},
        {"a given number wins over both", item("food01", "a1", DBTypes::FOOD, Value(2)), 5, 5},
        {"an id the map lacks falls back to img", item("food01", "zz", DBTypes::FOOD, Value(6)), {}, 6},
        {"nothing at all gives frame 1", item("food01", "zz", DBTypes::FOOD), {}, 1},
        {"named prop list: img, nameToIndex plays no part", item("list01", "l1", DBTypes::FOOD, Value(2)), {}, 2},
        {"bare list: img", item("bare01", "b1", DBTypes::FOOD, Value(2)), {}, 2},
    };
    for (auto& c : cases) {
        auto img = comps::propitem::create(c.def, c.given);
        ASSERT_TRUE(img) << c.what;
        EXPECT_EQ(img->frameIndex(), c.frame) << c.what;
    }
    // Has no img, and its id is not in the map, so that only imgf and imgb are left to choose
    // from.
    Value f = item("food01", "zz", DBTypes::FOOD);
    f.set("imgf", Value(4));
    f.set("imgb", Value(7));
    EXPECT_EQ(comps::propitem::create(f)->frameIndex(), 4) << "imgf before imgb";
    // An item object is drawn from its def; rotation is taken over.
    Value obj(platform::Table::make());
    // a2 is frame 15 - 2 = 13 in the atlas table. The outer object has neither sheet nor id, so
    // this number can only come from the def inside it.
    Value def = item("food01", "a2", DBTypes::FOOD);
    def.set("rot", Value(30));
    obj.set("def", def);
    auto r = comps::propitem::create(obj);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frameIndex(), 13);
    EXPECT_DOUBLE_EQ(r->rotation(), 30);
}

TEST_F(PropItemTest, FoldersByCategory) {
    // A picture is made only if the sheet has a table, so each sheet name used below needs one.
    // What the tables hold does not matter here, as only the image path is checked.
    put(res, "data/props/hats01.json", atlasTable());
    put(res, "data/props/tut01.json", atlasTable());
    put(res, "data/props/iNormal.json", atlasTable());
    struct Case {
        const char* sheet;
        uint32_t type;
        const char* file;
    } cases[] = {
        {"hats01", DBTypes::CLOTHES | DBTypes::HAT, "art/props/hat/hats01.png"},
        {"tut01", DBTypes::TUTORIAL | DBTypes::FOOD, "art/props/food/tut01.png"},
        {"iNormal", DBTypes::CLOTHES | DBTypes::EYES, "art/props/eyes/iNormal.png"},
    };
    for (auto& c : cases) {
        auto img = comps::propitem::create(item(c.sheet, "x", c.type));
        ASSERT_TRUE(img) << c.sheet;
        EXPECT_EQ(img->sheet()->file, c.file);
    }
    // The word is a folder in the image path, so its spelling has to match the folder's name.
    EXPECT_EQ(comps::propitem::folderWord(DBTypes::HYGENE), "hygene");
    // Eyewear is drawn from the accessory sheets, whose images lie in "acc".
    EXPECT_EQ(comps::propitem::folderWord(DBTypes::CLOTHES | DBTypes::EYEWEAR), "acc");
    // Clothes with no kind the loader knows have no folder word, and the answer is an empty
    // string.
    EXPECT_EQ(comps::propitem::folderWord(DBTypes::CLOTHES | DBTypes::TUTORIAL), "");
    auto eyes = comps::propitem::create(item("iNormal", "x", DBTypes::CLOTHES | DBTypes::EYES));
    EXPECT_TRUE(eyes->userData().get("sheet").isObject())
        << "eyes carry their sheet for the face parts";
}

TEST_F(PropItemTest, Overrides) {
    // 15 frames where the table has 14; frame 3 gets only x and y.
    std::string frames = "[";
    // In list form the position is the frame number, so the empty records are there only to keep 3
    // and 15 in their places; they change nothing.
    for (int i = 1; i <= 15; ++i) {
        if (i > 1) frames += ",";
        frames += i == 3 ? R"({"x":300,"y":40})" : (i == 15 ? R"({"x":0,"y":90,"width":7,"height":7})" : "{}");
    }
    put(docs, "data/props/food01.json", R"({"version":1,"data":)" + frames + "]}");
    // Frame names have their own override file, with _lookup after the sheet's name. Here extra is
    // a new name and a1 moves from frame 14 to 2.
    put(docs, "data/props/food01_lookup.json", R"({"version":1,"data":{"extra":15,"a1":2}})");
    // Both files are in place before this first create(), because overrides are merged when the
    // sheet is built.
    auto img = comps::propitem::create(item("food01", "a1", DBTypes::FOOD));
    ASSERT_TRUE(img);
    const auto& sheetFrames = img->sheet()->frames;
    ASSERT_EQ(sheetFrames.size(), 15u);
    EXPECT_EQ(img->frameIndex(), 2) << "a name pointed at another frame";
    // Frame 3 at index 2: x and y come from the override, while size and trim are still those of
    // the table, so records are merged field by field and not replaced.
    const auto& f3 = sheetFrames[2];
    EXPECT_EQ(f3.x, 300);
    EXPECT_EQ(f3.y, 40);
    EXPECT_EQ(f3.width, 8);
    EXPECT_EQ(f3.height, 9);
    EXPECT_TRUE(f3.trimmed);
    EXPECT_EQ(f3.sourceWidth, 12);
    // Frame 15 is not in the table, so its override has to bring the whole record, size included.
    EXPECT_EQ(sheetFrames[14].y, 90);
    EXPECT_EQ(comps::propitem::create(item("food01", "extra", DBTypes::FOOD))->frameIndex(), 15);
    // The atlas table itself took the merge: every later reader sees it.
    Value t = art::loadTable("data/props/food01");
    EXPECT_EQ(art::getSheet(t).length(), 15u);

    // A name map for a bare list makes its items find their frames by id; the table stays as it was.
    put(docs, "data/props/bare01_lookup.json", R"({"version":1,"data":{"b2":2}})");
    // By img this would be frame 1; the name b2 in the added map wins and gives 2.
    EXPECT_EQ(comps::propitem::create(item("bare01", "b2", DBTypes::FOOD, Value(1)))->frameIndex(), 2);
    // Without overrides the list is drawn as the table gives it.
    auto plain = comps::propitem::create(item("list01", "l1", DBTypes::FOOD, Value(3)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->sheet()->frames.size(), 3u);
    EXPECT_EQ(plain->sheet()->frames[2].x, 10);
}

TEST_F(PropItemTest, NothingToDraw) {
    // An empty value gives no picture instead of failing.
    EXPECT_FALSE(comps::propitem::create(Value()));
    EXPECT_FALSE(comps::propitem::create(item("nosuch", "x", DBTypes::FOOD))) << "no table, no picture";
    // The file is written to docs only, and res has no table of that name.
    put(docs, "data/props/onlyoverride.json", R"({"version":1,"data":[{"x":0,"y":0,"width":1,"height":1}]})");
    EXPECT_FALSE(comps::propitem::create(item("onlyoverride", "x", DBTypes::FOOD)))
        << "an override alone makes no prop table";
    // A failed create() must not leave a user behind, or the count could never fall back to 0.
    EXPECT_EQ(comps::propitem::sheetUsers("nosuch"), 0);
    // Without a sheet the picture is the plain image in img.
    Value d = item("", "x", DBTypes::FOOD, Value("art/store/store.png"));
    auto img = comps::propitem::create(d);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->file(), "art/store/store.png");
}

// Unlike PropItemTest this reads the real resources; only the data folder is a temporary one, so
// the overrides are the test's own.
struct EggIconTest : ::testing::Test {
    std::string docs;
    platform::testing::Headless h;
    void SetUp() override {
        char templ[] = "/tmp/hw-eggicon-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        docs = templ;
        // Has to come before setDataDir, since it would otherwise undo it.
        platform::resetFolders();
        platform::setDataDir(docs);
        platform::modules().reset(true);
        art::forgetTables();
    }
    void TearDown() override {
        art::forgetTables();
        platform::modules().reset(true);
        platform::resetFolders();
        std::error_code ec;
        std::filesystem::remove_all(docs, ec);
    }
};

TEST_F(EggIconTest, OverridesApplyOncePerRun) {
    // writeFile is given a path inside data, so that folder is made first.
    ASSERT_TRUE(platform::makeDir(docs + "/data"));
    ASSERT_TRUE(platform::writeFile(docs + "/data/iapeggs.json", R"({"version":1,"data":{"7":{"x":1,"y":2}}})"));
    ASSERT_TRUE(platform::writeFile(docs + "/data/iapeggs_lookup.json", R"({"version":1,"data":{"plain":7}})"));
    // The first call does the merge, so both override files must already be written at this point.
    Value t = art::eggIconTable();
    ASSERT_TRUE(t.isTable());
    // Frame 7, counted from 1, is the record the override names by the key "7".
    Value normal = art::getSheet(t)[7];
    EXPECT_EQ(normal.get("x").toInt(), 1);
    EXPECT_EQ(normal.get("y").toInt(), 2);
    EXPECT_EQ(normal.get("sourceWidth").toInt(), 256) << "the trim is kept";
    EXPECT_EQ(art::getFrameIndex(t, "plain"), 7);
    EXPECT_EQ(art::getFrameIndex(art::loadTable("art/iap/iapeggs"), "plain"), 7) << "every reader sees it";
    // Once per run: a later change of the file is not merged again.
    ASSERT_TRUE(platform::writeFile(docs + "/data/iapeggs.json", R"({"version":2,"data":{"7":{"x":99}}})"));
    // Still 1 and not 99. The prop sheets behave differently: there each newly built sheet takes
    // in the latest override.
    EXPECT_EQ(art::getSheet(art::eggIconTable())[7].get("x").toInt(), 1);
}

TEST_F(EggIconTest, SheetsOfTheShippedTables) {
    // A sized table's option record is its sheet unchanged; a plain atlas table's wraps its list.
    Value sized = art::loadTable("art/menus/meters/vfx_bubbles");
    EXPECT_EQ(art::sheetOptions(sized), art::getSheet(sized));
    Value mail = art::loadTable("art/menus/mailbox/icon_mail");
    Value opts = art::sheetOptions(mail);
    EXPECT_EQ(opts.get("frames"), art::getSheet(mail));
    EXPECT_TRUE(opts.get("sheetContentWidth").isNil());

    // Trimmed frames are drawn at their cell's size, the stored pixels where the trim put them.
    auto bubble = art::newSheet("art/global_assets/animation/vfx_thought_bubble");
    // One path without an ending names both the table and its picture.
    ASSERT_TRUE(bubble);
    EXPECT_FALSE(bubble->missing);
    EXPECT_EQ(bubble->frames.size(), 24u);
    // The picture takes the size of the 256x256 cell, not that of the smaller stored rectangle.
    auto idle = platform::display::newImage(nullptr, bubble, 17);
    ASSERT_TRUE(idle);
    EXPECT_DOUBLE_EQ(idle->width(), 256);
    EXPECT_DOUBLE_EQ(idle->height(), 256);
    // The table counts from 1 and the sheet's vector from 0, so [17] here and frames[16] below are
    // the same frame.
    Value f17 = art::getSheet(art::loadTable("art/global_assets/animation/vfx_thought_bubble")).get("frames")[17];
    EXPECT_DOUBLE_EQ(bubble->frames[16].x, f17.get("x").toNumber()) << "frame n of the sheet is frame n of the table";
    auto tap = art::newSheet("art/global_assets/tutorial/vfx_tap");
    ASSERT_TRUE(tap);
    auto one = platform::display::newImage(nullptr, tap, 1);
    EXPECT_DOUBLE_EQ(one->width(), 110);
    EXPECT_DOUBLE_EQ(one->height(), 124);
    // The trim offset is kept in the sheet's frame, while the picture above already has the full
    // 110x124 of the cell.
    EXPECT_DOUBLE_EQ(tap->frames[0].sourceX, 34);
    // A path without a table gives an empty pointer, so callers have to test the result before
    // using it.
    EXPECT_FALSE(art::newSheet("art/no/such"));
}

}  // namespace
