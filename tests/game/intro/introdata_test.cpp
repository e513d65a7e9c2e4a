// The cinematic's description as shipped, read through the overlay loader: the values the timing
// depends on, the composed clouds within their counts and windows, and bad records skipped.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "intro_fixture.h"
#include "game/art/sheets.h"
#include "game/util/l10n.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

// The description as the module loader gives it, before sceneRecords has dropped anything, so
// these tests see the shipped values themselves.
Value table() { return platform::modules().require("data.tutorialintrodata"); }

// Collects the scene records of one type in the order of the list. That order matters to callers:
// the cloud checks below read depth order and the repeating triples straight from the position in
// the returned vector. Value lists count from 1, so the loop runs from 1 to length() inclusive.
std::vector<Value> records(const std::string& type) {
    std::vector<Value> out;
    Value list = table()["tutorialIntroScene"];
    for (size_t i = 1; i <= list.length(); ++i)
        if (list[static_cast<int>(i)]["type"].toString() == type) out.push_back(list[static_cast<int>(i)]);
    return out;
}

// Depth is the third entry of pos, and 3 is its index because the list counts from 1.
double z(const Value& r) { return r["pos"][3].toNumber(); }

}  // namespace

TEST_F(IntroTest, TheShippedScheduleCameraPathAndRemapAreExact) {
    Value t = table();
    ASSERT_TRUE(t.isTable());
    // Each pair is a time in seconds and the eye's z at that time. Equal neighbours are holds: the
    // eye rests at 1850 from 3.42 to 3.57 and at 8219 from 14.6 to 14.7. The z also goes down
    // twice, from 1850 to 1 by 3.75 and from 8219 back to 8105 at the end, so depth can't be
    // assumed to grow with time.
    const double path[][2] = {{0, 1}, {1, 1}, {3.42, 1850}, {3.57, 1850}, {3.75, 1}, {4.15, 350},
                              {7.67, 2999}, {14.6, 8219}, {14.7, 8219}, {15.17, 8105}};
    // The length is asserted before the loop, so that a shorter or longer path stops the test here
    // instead of being compared key by key against the wrong rows.
    ASSERT_EQ(t["camerapath"].length(), std::size(path));
    for (size_t i = 0; i < std::size(path); ++i) {
        // A key is a time followed by a list of x, y and z. Row i of the C++ array is key i + 1 of
        // the table.
        Value k = t["camerapath"][static_cast<int>(i + 1)];
        EXPECT_EQ(k[1].toNumber(), path[i][0]);
        EXPECT_EQ(k[2][1].toNumber(), 0);
        EXPECT_EQ(k[2][2].toNumber(), 0);
        EXPECT_EQ(k[2][3].toNumber(), path[i][1]);
    }
    ASSERT_EQ(t["timeremap"].length(), 1u);
    // The fallback of -1 tells a missing number from a real 0: with a nil entry the comparison
    // would be -1 against 0 and fail.
    EXPECT_EQ(t["timeremap"][1][1].toNumber(-1), 0);
    EXPECT_EQ(t["timeremap"][1][2].toNumber(-1), 0);
    // Rows are compared by position, not looked up by name, and they are not in time order: the
    // sound at 8 comes after the one at 16.1. Sorting the shipped list by time would therefore
    // fail this test, and a new sound has to be added at the same place in both.
    const struct {
        double time;
        const char* sound;
        double loops;
        double fadein;  // -1: none
    } sounds[] = {{0, "intro_start_amb", 0, -1}, {4, "intro_eggsplosion", 0, -1}, {10, "intro_flyby_whoosh_01", 0, -1},
                  {11.2, "intro_flyby_whoosh_02", 0, -1}, {12.5, "intro_flyby_whoosh_03", 0, -1},
                  {16.1, "intro_approach_egg", 0, -1}, {8, "weather_windy_amb_layer_01", -1, -1},
                  {15.9, "time_day_amb", -1, 3000}, {15.9, "season_summer_amb", -1, 3000}};
    ASSERT_EQ(t["sfxdata"].length(), std::size(sounds));
    for (size_t i = 0; i < std::size(sounds); ++i) {
        Value e = t["sfxdata"][static_cast<int>(i + 1)];
        EXPECT_EQ(e["sound"].toString(), sounds[i].sound);
        EXPECT_EQ(e["time"].toNumber(), sounds[i].time) << sounds[i].sound;
        EXPECT_EQ(e["loops"].toNumber(), sounds[i].loops) << sounds[i].sound;
        // An absent fadein reads as -1 here, which is what the rows without a fade expect. A fade
        // added to one of them shows up as a mismatch.
        EXPECT_EQ(e["fadein"].toNumber(-1), sounds[i].fadein) << sounds[i].sound;
        EXPECT_TRUE(e["channel"].isNil() && e["duration"].isNil());
    }
    // The camera looks beyond the path's farthest eye, so it never turns round.
    auto cams = records("camera");
    // Exactly one camera record is required, since cams[0] is read next and a second camera would
    // leave open which one counts.
    ASSERT_EQ(cams.size(), 1u);
    // 8219 is the largest z in the path above. If the path is extended, this bound has to move
    // with it. The projection tests show what happens with the look point behind the eye: the
    // vertical direction flips.
    EXPECT_GT(cams[0]["look"][3].toNumber(), 8219);
    EXPECT_EQ(cams[0]["fov"].toNumber(), 54.3);
}

TEST_F(IntroTest, TheEditorInformationGivesEveryRatioOfTheTable) {
    Value ed = table()["editordata"];
    // The rows below name 21 assets, fewer than the 27 entries, so entries are found by asset name
    // and the total is checked separately.
    ASSERT_EQ(ed.length(), 27u);
    // Rows of the table with their ratios (original / size) to three decimals.
    const struct {
        const char* asset;
        double rx, ry;
    } rows[] = {{"art/global_assets/particles/creature_sparkle.png", 1, 1}, {"art/tut/starMed.png", 1.805, 1.806},
                {"art/tut/starWide.png", 1.863, 1.862}, {"art/tut/jupiter.png", 4.062, 4.067},
                {"art/tut/saturn.png", 3.580, 3.576}, {"art/tut/bluePlanet.png", 4.133, 4.133},
                {"art/tut/asteroid2.png", 4.695, 4.680}, {"art/tut/asteroid1.png", 4.695, 4.689},
                {"art/tut/SpaceSky.jpg", 3.75, 3.75}, {"art/tut/cloud_1.png", 1, 1}, {"art/tut/cloud_3.png", 1, 1},
                {"art/tut/Clouds1.png", 1, 1}, {"art/tut/CloudsWide.png", 1, 1}, {"art/tut/island_flat.png", 1.602, 1.600},
                {"art/tut/island_flat2.png", 0.852, 0.852}, {"art/tut/island_tree2.png", 0.5, 0.5},
                {"art/tut/island_castle.png", 0.800, 0.801}, {"art/tut/island_Haunted.png", 0.801, 0.801},
                {"art/tut/EggIsland2.png", 1, 1}, {"art/tut/foreGrass.png", 0.5, 0.5}, {"art/tut/leaf2.png", 1.398, 1.402}};
    for (const auto& r : rows) {
        bool found = false;
        // The search goes on after a match, so if an asset is listed twice both entries must have
        // the right ratio. A name that is never met leaves found false and fails after the loop.
        for (size_t i = 1; i <= ed.length(); ++i) {
            Value e = ed[static_cast<int>(i)];
            if (e["asset"].toString() != r.asset) continue;
            found = true;
            // Rounding to three decimals is off by at most 0.0005, and 0.0006 leaves a little room
            // for floating point. For 1.805 the accepted quotients run from 1.8044 to 1.8056.
            EXPECT_NEAR(e["original_size"][1].toNumber() / e["size"][1].toNumber(), r.rx, 0.0006) << r.asset;
            EXPECT_NEAR(e["original_size"][2].toNumber() / e["size"][2].toNumber(), r.ry, 0.0006) << r.asset;
            EXPECT_TRUE(e["isCloud"].isNil()) << r.asset;
        }
        EXPECT_TRUE(found) << r.asset;
    }
}

TEST_F(IntroTest, TheCloudsIslandAndBackdropsKeepTheirCountsWindowsAndTellingRows) {
    std::vector<Value> flight, column;
    for (const Value& r : records("image")) {
        // rfind with position 0 tests only the start of the name. The two prefixes can't be
        // confused, because "clouds_1_a" has an s where "cloud_" has its underscore. Image records
        // with other names are left out of both lists.
        const std::string n = r["name"].toString();
        if (n.rfind("clouds_", 0) == 0) column.push_back(r);
        else if (n.rfind("cloud_", 0) == 0) flight.push_back(r);
    }
    // 31 is the 26 sheet clouds plus the 5 single pictures counted below. It is an assertion
    // because flight[0] is read later.
    ASSERT_EQ(flight.size(), 31u);
    int sheet = 0, at8750 = 0;
    std::map<std::string, int> pictures;
    std::set<std::string> names;
    for (size_t i = 0; i < flight.size(); ++i) {
        const Value& r = flight[i];
        if (i > 0) {
            // The flight clouds are listed from near to far. Equal depths are allowed, and needed,
            // since several of them share z 8750.
            EXPECT_GE(z(r), z(flight[i - 1]));
        }
        EXPECT_GE(z(r), 4110);
        EXPECT_LE(z(r), 8750);
        EXPECT_GE(r["pos"][1].toNumber(), -633);
        EXPECT_LE(r["pos"][1].toNumber(), 615);
        EXPECT_GE(r["pos"][2].toNumber(), -500);
        EXPECT_LE(r["pos"][2].toNumber(), 638);
        // A set, because names repeat: cloud_4_a alone stands for two records.
        names.insert(r["name"].str());
        // A flight cloud takes its picture either from a frame of the shared sheet or from a file
        // of its own. The count at 8750 is made only in the sheet branch, so single pictures at
        // that depth don't add to it.
        if (r["imagesheet"].isTable()) {
            ++sheet;
            EXPECT_EQ(r["imagesheet"]["filename"].toString(), "art/tut/clouds.png");
            if (z(r) == 8750) ++at8750;
        } else {
            ++pictures[r["image"].toString()];
            EXPECT_EQ(r["editscale"].toNumber(), 150);
        }
        // Records with a window of their own are excused here and checked one by one below. The
        // first is picked by its index, the others by name, which covers both cloud_4_a records.
        const bool telling = i == 0 || r["name"].str() == "cloud_4_a";
        if (!telling) {
            EXPECT_EQ(r["fadeinstarttime"].toNumber(), 8.38) << i;
            EXPECT_EQ(r["fadeinendtime"].toNumber(), 8.63) << i;
            EXPECT_TRUE(r["fadeoutstarttime"].isNil()) << i;
        }
    }
    EXPECT_EQ(sheet, 26);
    EXPECT_EQ(at8750, 5);
    // Comparing whole maps checks the counts and also refuses any picture file that isn't named
    // here.
    EXPECT_EQ(pictures, (std::map<std::string, int>{{"art/tut/Clouds1.png", 2}, {"art/tut/Clouds2.png", 1}, {"art/tut/CloudsWide.png", 2}}));
    for (const auto& n : names) EXPECT_TRUE(std::regex_match(n, std::regex("cloud_[1-7]_[ab]"))) << n;
    // The first cloud and the two that leave early.
    const Value& first = flight[0];
    // This cloud is fully in at 8.28 and starts to leave at 8.38, the moment the common window of
    // the other clouds opens, so it overlaps their arrival.
    EXPECT_EQ(first["name"].toString(), "cloud_1_a");
    EXPECT_EQ(first["pos"][1].toNumber(), -45);
    EXPECT_EQ(first["pos"][2].toNumber(), -30);
    EXPECT_EQ(first["editscale"].toNumber(), 865);
    EXPECT_EQ(first["fadeinstarttime"].toNumber(), 7.3);
    EXPECT_EQ(first["fadeinendtime"].toNumber(), 8.28);
    EXPECT_EQ(first["fadeoutstarttime"].toNumber(), 8.38);
    EXPECT_EQ(first["fadeoutendtime"].toNumber(), 9.08);
    // Gathers both cloud_4_a records, so the comparison after the loop fixes their number and
    // order as well as their places.
    std::vector<std::array<double, 3>> fourA;
    for (const Value& r : flight)
        if (r["name"].str() == "cloud_4_a") {
            fourA.push_back({r["pos"][1].toNumber(), r["pos"][2].toNumber(), z(r)});
            // The fade out starts at 11.45, the same time at which the island's records below
            // start to fade in. Moving one means moving the other.
            EXPECT_EQ(r["fadeoutstarttime"].toNumber(), 11.45);
            EXPECT_EQ(r["fadeoutendtime"].toNumber(), 11.7);
        }
    EXPECT_EQ(fourA, (std::vector<std::array<double, 3>>{{115, -15, 6125}, {615, 290, 7900}}));
    // The columns: three pictures in turn, each triple 1350 lower, shown at once at 17 s.
    ASSERT_EQ(column.size(), 18u);
    const char* kNames[] = {"clouds_1_a", "clouds_2_a", "clouds_wide_a"};
    const char* kFiles[] = {"art/tut/Clouds1.png", "art/tut/Clouds2.png", "art/tut/CloudsWide.png"};
    const double kY[] = {-350, -700, -1175};
    for (size_t i = 0; i < column.size(); ++i) {
        const Value& r = column[i];
        EXPECT_EQ(r["name"].toString(), kNames[i % 3]);
        EXPECT_EQ(r["image"].toString(), kFiles[i % 3]);
        EXPECT_EQ(r["pos"][1].toNumber(), 0);
        // i / 3 is an integer division done before the cast, which gives the number of the triple.
        // For i = 17 the picture is 17 % 3 = 2 at -1175, the triple is 5, and the height is -1175
        // - 6750 = -7925.
        EXPECT_EQ(r["pos"][2].toNumber(), kY[i % 3] - 1350.0 * static_cast<double>(i / 3));
        EXPECT_EQ(z(r), 8750);
        EXPECT_EQ(r["editscale"].toNumber(), 300);
        // Start and end are equal, so this window has no length to divide by.
        EXPECT_EQ(r["fadeinstarttime"].toNumber(), 17);
        EXPECT_EQ(r["fadeinendtime"].toNumber(), 17);
    }
    // The lowest height is written out once as a plain number, so a mistake in the formula above
    // can't hide in both places.
    EXPECT_EQ(column.back()["pos"][2].toNumber(), -7925);
    // The island's four records and the two backdrops.
    const struct {
        // The four depths are one unit apart and all less than the 8750 of the columns, so the
        // island's pieces have distinct depths in front of them.
        const char* name;
        const char* type;
        double x, y, z;
    } island[] = {{"foreGrass_27", "image", 0, -5, 8721}, {"leaf2_26", "image", -65, 200, 8722},
                  {"egg", "egg", 0, -43, 8723}, {"EggIsland2_31", "image", 0, 0, 8724}};
    Value list = table()["tutorialIntroScene"];
    // Searches records of all types, because the egg has a type of its own and records() would
    // need to be told it. The first match wins, and an unknown name gives a nil Value, which the
    // loop below catches with its assertion.
    auto byName = [&](const std::string& n) {
        for (size_t i = 1; i <= list.length(); ++i)
            if (list[static_cast<int>(i)]["name"].toString() == n) return list[static_cast<int>(i)];
        return Value();
    };
    for (const auto& r : island) {
        Value v = byName(r.name);
        ASSERT_TRUE(v.isTable()) << r.name;
        EXPECT_EQ(v["type"].toString(), r.type);
        EXPECT_EQ(v["pos"][1].toNumber(), r.x);
        EXPECT_EQ(v["pos"][2].toNumber(), r.y);
        EXPECT_EQ(v["pos"][3].toNumber(), r.z);
        EXPECT_EQ(v["fadeinstarttime"].toNumber(), 11.45);
        EXPECT_EQ(v["fadeinendtime"].toNumber(), 12.15);
    }
    EXPECT_EQ(byName("egg")["xscale"].toNumber(), 0.85);
    EXPECT_EQ(byName("egg")["mood"].toString(), "sleep");
    Value white = byName("farbgwhite"), black = byName("farbgblack");
    EXPECT_EQ(white["image"].toString(), "art/neighborhood/weather/day_sky.jpg");
    // The white backdrop is fully in at 6.6, before the black one starts to fade at 7.25, so the
    // two overlap and there is no time with neither. The black one is gone at 8.63, when the
    // common cloud window ends.
    EXPECT_EQ(white["fadeinstarttime"].toNumber(), 6.5);
    EXPECT_EQ(white["fadeinendtime"].toNumber(), 6.6);
    EXPECT_EQ(black["image"].toString(), "art/tut/SpaceSky.jpg");
    EXPECT_EQ(black["fadeinendtime"].toNumber(-1), 0);
    EXPECT_EQ(black["fadeoutstarttime"].toNumber(), 7.25);
    EXPECT_EQ(black["fadeoutendtime"].toNumber(), 8.63);
    // The explosion's start goes with its sound.
    EXPECT_EQ(byName("explosion")["playanimationstarttime"].toNumber(), 4);
}

// A downloaded description is data from outside: each bad record is skipped with a log line and
// its neighbours still load, with nothing non-finite reaching the scene.
TEST_F(IntroTest, ABadRecordOfADownloadedDescriptionIsSkippedWithALogLine) {
    const struct {
        const char* what;
        const char* record;
    } bad[] = {
        {"a number for a record", "42"},
        {"an unknown type", R"({"type": "hologram", "name": "h"})"},
        {"no type", R"({"name": "n"})"},
        {"a position of words", R"({"type": "image", "name": "p", "image": "art/tut/Clouds1.png", "pos": ["a", 1, 2]})"},
        {"a position too long", R"({"type": "image", "name": "p", "image": "art/tut/Clouds1.png", "pos": [1, 2, 3, 4]})"},
        {"a path going back in time", R"({"type": "image", "name": "q", "image": "art/tut/Clouds1.png", "path": [[2, [0, 0, 1]], [1, [0, 0, 2]]]})"},
        {"a path key without a value list", R"({"type": "image", "name": "q", "image": "art/tut/Clouds1.png", "path": [[2, 5]]})"},
        {"a z of text", R"({"type": "image", "name": "q", "image": "art/tut/Clouds1.png", "z": "far"})"},
    };
    for (const auto& b : bad) {
        // The bad record sits between two good ones, so the test shows that loading continues past
        // it and not only that it got that far.
        const std::string json = std::string(R"({"tutorialIntroScene": [{"type": "settings"}, )") + b.record +
                                 R"(, {"type": "image", "name": "ok", "image": "art/tut/Clouds1.png", "pos": [0, 0, 500]}]})";
        // Cleared for each case, or the "skipped" line of an earlier record would satisfy the
        // check for this one.
        log.lines.clear();
        Value records = intro::introdata::sceneRecords(platform::jsonDecode(json));
        ASSERT_TRUE(records.isTable()) << b.what;
        // Three records go in, and the settings and the picture called ok must come out.
        EXPECT_EQ(records.length(), 2u) << b.what;
        EXPECT_TRUE(log.has("skipped")) << b.what;
        makeScene();
        scene->loadScene(records);
        EXPECT_TRUE(object("ok")) << b.what;
        // The scene is taken down before the next case builds another. Setting the pointer to null
        // also keeps TearDown from destroying the last one a second time.
        scene->destroy();
        scene = nullptr;
    }
}

TEST_F(IntroTest, TheSpeechCarriesTheNameAsTypedInItsFirstTwoLines) {
    const struct {
        int line;
        const char* name;
        double delay;
        bool named;
    } cases[] = {{1, "Pip", 8000, true}, {2, "50%s", 6000, true}, {1, "|1| 100%", 8000, true}, {3, "Pip", 4000, false}};
    for (const auto& c : cases) {
        auto line = intro::introdata::speechLine(c.line, c.name);
        ASSERT_TRUE(line) << c.line;
        EXPECT_EQ(line->delay, c.delay);
        EXPECT_EQ(line->text.find(c.name) != std::string::npos, c.named) << line->text;
        // Finding this marker would mean the line shows its text key and not the translated
        // sentence.
        EXPECT_EQ(line->text.find("TUT_ZARU"), std::string::npos) << "English text for line " << c.line;
    }
    // Lines run from 1 to 3. The numbers just outside on both sides give an empty result rather
    // than a neighbouring line.
    EXPECT_FALSE(intro::introdata::speechLine(4, "Pip"));
    EXPECT_FALSE(intro::introdata::speechLine(0, "Pip"));
    // In Korean the particle after the name takes the name's form: 나비가, 퍼플링이, never 이(가).
    ASSERT_TRUE(util::l10n::load("ko"));
    // The particle is 가 after a vowel and 이 after a final consonant. The rule must hold for Latin
    // letters too: Luna ends in a vowel, Tom in a consonant.
    for (const auto& [name, particle] : {std::pair<const char*, const char*>{"\uB098\uBE44", "\uAC00"},
                                         {"\uD37C\uD50C\uB9C1", "\uC774"}, {"Luna", "\uAC00"}, {"Tom", "\uC774"}}) {
        auto line = intro::introdata::speechLine(2, name);
        ASSERT_TRUE(line);
        // Position 0 makes this a check of the start: name, chosen particle and a space must open
        // the line.
        EXPECT_EQ(line->text.rfind(std::string(name) + particle + " ", 0), 0u) << line->text;
        EXPECT_EQ(line->text.find("(\uAC00)"), std::string::npos) << line->text;
    }
    // Back to English, so that the Korean text doesn't stay loaded after this test.
    ASSERT_TRUE(util::l10n::load("en"));
}

// The scene draws a file at its size x original / size: each picture of the editor information
// must be exactly its shipped size, and the fixed pieces' pictures must exist.
TEST_F(IntroTest, EveryPictureOfTheEditorInformationHasItsShippedSize) {
    Value ed = table()["editordata"];
    ASSERT_EQ(ed.length(), 27u);
    for (size_t i = 1; i <= ed.length(); ++i) {
        Value e = ed[static_cast<int>(i)];
        const std::string asset = e["asset"].toString();
        int w = 0, h = 0;
        // The assertion also proves that the file can be found and measured; w and h mean nothing
        // if it fails.
        ASSERT_TRUE(platform::display::pictureSize(platform::display::resolvePath(asset), w, h)) << asset;
        EXPECT_EQ(w, e["size"][1].toNumber()) << asset;
        EXPECT_EQ(h, e["size"][2].toNumber()) << asset;
    }
    // The cloud sheet's frames match the editor's cloud pictures in size.
    Value sheet = art::loadTable("art/tut/clouds");
    Value frames = art::sheetOptions(sheet)["frames"];
    for (int n = 1; n <= 7; ++n) {
        const std::string name = "cloud_" + std::to_string(n);
        // The lookup gives an empty result for an unknown frame, so it is asserted before being
        // dereferenced below.
        auto index = art::getFrameIndex(sheet, name);
        ASSERT_TRUE(index) << name;
        int w = 0, h = 0;
        ASSERT_TRUE(platform::display::pictureSize(platform::display::resolvePath("art/tut/" + name + ".png"), w, h));
        Value f = frames[*index];
        // A frame may be stored trimmed, with its full size in sourceWidth and sourceHeight.
        // Without those fields the frame's own width and height are the full size, hence the
        // fallback.
        EXPECT_EQ(f["sourceWidth"].toNumber(f["width"].toNumber()), w) << name;
        EXPECT_EQ(f["sourceHeight"].toNumber(f["height"].toNumber()), h) << name;
    }
    const struct {
        const char* file;
        int w, h;  // 0: any size
    } fixed[] = {{"art/npc/mrpeeg/golfcart.png", 1024, 2048},
                 {"art/neighborhood/weather/day_sky.jpg", 0, 0},
                 {"art/neighborhood/houses/mushroom/island.png", 0, 0},
                 {"art/neighborhood/houses/mushroom/details_1.png", 0, 0},
                 {"art/neighborhood/houses/mushroom/btn_house.png", 0, 0},
                 {"art/neighborhood/houses/mushroom/door.png", 0, 0},
                 {"art/global_assets/tutorial/finger_point.png", 0, 0}};
    for (const auto& f : fixed) {
        int w = 0, h = 0;
        ASSERT_TRUE(platform::display::pictureSize(platform::display::resolvePath(f.file), w, h)) << f.file;
        // A width of 0 switches off both comparisons, so a fixed size needs its width filled in.
        // For the other files being readable is enough.
        if (f.w) {
            EXPECT_EQ(w, f.w) << f.file;
            EXPECT_EQ(h, f.h) << f.file;
        }
    }
}
