// The prop sheets of the face parts, the clothes, the items and the stickers: each table's shape,
// frame count and names in frame order, the cells and fixed records readers rely on, every frame
// inside its image, and every item row of the shipped item tables finding its picture.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/art/sheets.h"
#include "game/data/items/propitem.h"
#include "game/data/db/DBTypes.h"
#include "platform/app/headless.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

// Gives each test a fresh start, since they all read prop tables through state kept for the whole
// process: the folders, the modules and the loaded tables. A test gets its sheet from load(), lets
// frames() level the two table shapes, and checks the list by frame number, starting at 1. One
// test points the data folder at a temporary directory and writes overrides there, so a table kept
// from it would change the numbers another test sees. SetUp therefore repeats the resets even
// though TearDown has already done most of them.
struct PropSheetsTest : ::testing::Test {
    void SetUp() override {
        platform::resetFolders();
        platform::modules().reset(true);
        art::forgetTables();
    }
    void TearDown() override {
        // gtest runs TearDown after a failed ASSERT too, so a test that stopped halfway still
        // gives up its pictures and tables. The folders are not reset here; the next SetUp does
        // that.
        comps::propitem::reset();
        art::forgetTables();
        platform::modules().reset(true);
    }
};

// Tables lie flat in one folder while their images are spread over subfolders such as eyes or
// mouth, so a sheet name alone finds its table and must be unique across all the image folders.
Value load(const std::string& sheet) { return art::loadTable("data/props/" + sheet); }

// The frame list of a prop table of any shape (an atlas table's sheet, else the table itself).
Value frames(const Value& t) {
    // An atlas table keeps its frames in an inner sheet beside a name map, and getSheet() gives
    // nil for the other shapes, whose frames sit directly in the table. Either way the result is
    // indexed by frame number from 1.
    Value s = art::getSheet(t);
    return s.isTable() ? s : t;
}

// Position in the result stands for the frame number, so empty pieces are dropped: a doubled blank
// would otherwise shift every later name by one frame. With '|' as the separator a name such as
// "gnome hat" stays whole.
std::vector<std::string> words(const std::string& text, char sep = ' ') {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string w;
    while (std::getline(ss, w, sep))
        if (!w.empty()) out.push_back(w);
    return out;
}

// The source fields are read through this after trimmed() has said they exist; an untrimmed record
// does not carry them.
int num(const Value& f, const char* k) { return static_cast<int>(f.get(k).toInt()); }
// A trimmed frame stores the rectangle left after its empty border was cut, plus where that
// rectangle lies in the full cell. iEmber 1 is 119 x 103 stored at 3, 16 of a 128 x 128 cell. The
// presence of sourceWidth is what tells the two kinds apart.
bool trimmed(const Value& f) { return f.get("sourceWidth").isNumber(); }
// The cell is the size before trimming, so frames of one sheet can be compared however much was
// cut: acc03 frame 5 stores 305 pixels of width but its cell is 375 wide. An untrimmed frame is
// its own cell.
int cellW(const Value& f) { return trimmed(f) ? num(f, "sourceWidth") : num(f, "width"); }
int cellH(const Value& f) { return trimmed(f) ? num(f, "sourceHeight") : num(f, "height"); }

struct Record {
    int x, y, w, h;
    // In the order sourceX, sourceY, sourceWidth, sourceHeight. Left empty it is a demand as well:
    // the frame must then be untrimmed.
    std::optional<std::array<int, 4>> source;
};

// Compares one frame with its expected record. An ASSERT in here leaves this helper alone and the
// caller carries on with its next frame, so the text in what must name the sheet and frame for a
// failure to be traceable.
void expectRecord(const Value& f, const Record& r, const std::string& what) {
    ASSERT_TRUE(f.isTable()) << what;
    EXPECT_EQ(num(f, "x"), r.x) << what;
    EXPECT_EQ(num(f, "y"), r.y) << what;
    EXPECT_EQ(num(f, "width"), r.w) << what;
    EXPECT_EQ(num(f, "height"), r.h) << what;
    // Fatal because the lines below read source fields; when one side is trimmed and the other is
    // not, those comparisons would mean nothing.
    ASSERT_EQ(trimmed(f), r.source.has_value()) << what;
    if (r.source) {
        EXPECT_EQ(num(f, "sourceX"), (*r.source)[0]) << what;
        EXPECT_EQ(num(f, "sourceY"), (*r.source)[1]) << what;
        EXPECT_EQ(num(f, "sourceWidth"), (*r.source)[2]) << what;
        EXPECT_EQ(num(f, "sourceHeight"), (*r.source)[3]) << what;
    }
}

// Spelled as they follow the i, m or h prefix of a sheet name, as in iCoral, mCoral and hCoral.
const char* const kCurrent[] = {"Normal", "Sprout", "Ember", "Coral", "Shadow", "Golden", "Galaxy",
                                "Sugar",  "Sundae", "Fossil", "Circuit", "Rainbow", "Pixie"};

// Eye, mouth and highlight sheets: shape, frame count and cell. Cell 0 x 0: each picture its own
// size, untrimmed. trim: 1 every frame trimmed, 0 none, -1 mixed.
TEST_F(PropSheetsTest, FaceSheetsShapesCountsAndCells) {
    struct Case {
        std::string sheet;
        int count;
        int w, h;
        int trim;
    };
    std::vector<Case> cases = {
        {"iNormal", 16, 128, 128, 0},  {"iSprout", 16, 128, 128, 0},  {"iEmber", 16, 128, 128, 1},
        {"iCoral", 16, 256, 256, 1},   {"iShadow", 16, 128, 128, 1},  {"iGolden", 16, 256, 256, 1},
        {"iGalaxy", 16, 128, 128, 1},  {"iSugar", 16, 128, 128, 0},   {"iSundae", 16, 128, 128, 1},
        {"iFossil", 16, 128, 128, 1},  {"iCircuit", 16, 128, 128, 1}, {"iRainbow", 16, 128, 128, 1},
        {"iPixie", 16, 128, 128, -1},  {"iTut", 11, 91, 108, 0},      {"iCloud", 11, 64, 115, 0},
        {"iCrystal", 11, 67, 60, 0},   {"iDragon", 11, 118, 134, 0},  {"iFire", 11, 117, 143, 0},
        {"iFlower", 11, 120, 124, 0},  {"iGhost", 11, 74, 81, 0},     {"iHeart", 11, 138, 142, 0},
        {"iMonster", 11, 106, 95, 0},  {"iMood", 11, 115, 132, 0},    {"iPhantom", 11, 115, 136, 0},
        {"iSnow", 11, 120, 116, 0},    {"iSpace", 11, 138, 143, 0},   {"iSpring", 11, 128, 153, 0},
        {"iSwamp", 11, 103, 115, 0},   {"iYeti", 11, 105, 113, 0},    {"iBlue", 10, 0, 0, 0},
        {"mNormal", 16, 128, 128, 0},  {"mTut", 16, 0, 0, 0},         {"mCloud", 16, 0, 0, 0},
        {"mCrystal", 16, 0, 0, 0},     {"mDragon", 16, 103, 83, 0},   {"mFire", 16, 0, 0, 0},
        {"mFlower", 16, 76, 70, 0},    {"mGhost", 16, 0, 0, 0},       {"mHeart", 16, 79, 68, 0},
        {"mMonster", 16, 84, 77, 0},   {"mMood", 16, 90, 58, 0},      {"mPhantom", 16, 96, 73, 0},
        {"mSnow", 16, 85, 80, 0},      {"mSpace", 16, 82, 86, 0},     {"mSpring", 16, 84, 71, 0},
        {"mSwamp", 16, 0, 0, 0},       {"mYeti", 16, 72, 59, 0},      {"hCircuit", 4, 128, 128, 1},
        {"hCoral", 4, 256, 256, 0},    {"hEmber", 4, 128, 128, 0},    {"hFossil", 4, 128, 128, 1},
        {"hGalaxy", 4, 256, 256, 1},   {"hPixie", 4, 128, 128, 1},    {"hRainbow", 4, 256, 256, 0},
        {"hSugar", 4, 256, 256, 1},    {"hSundae", 4, 0, 0, 0},
        // Named by the egg bodies and face items beside the set above.
        {"hNormal", 4, 128, 128, 0},   {"hSprout", 4, 128, 128, 0},   {"hShadow", 4, 128, 128, 0},
        {"hGolden", 4, 256, 256, 0},
    };
    // These mouth sheets share one shape, 16 untrimmed frames of 128 x 128, so their cases are
    // generated. Normal is skipped because mNormal already has its row in the table above.
    for (const char* t : kCurrent)
        if (std::string(t) != "Normal") cases.push_back({std::string("m") + t, 16, 128, 128, 0});
    // Frames one pixel narrower (-w) or shorter (-h) than the cell.
    struct Odd {
        const char* sheet;
        // Added to the cell size, hence the negative values: iHeart has a 138 x 142 cell, and its
        // frame 4 is expected to be 138 x 141.
        int frame, dw, dh;
    } odd[] = {{"iHeart", 4, 0, -1}, {"iMood", 2, -1, 0},    {"iMood", 8, -1, 0},    {"iPhantom", 2, -1, 0},
               {"iPhantom", 8, -1, 0}, {"iSpring", 2, -1, 0}, {"iSpring", 7, -1, 0}, {"iSpring", 8, -1, 0},
               {"mFlower", 3, 0, -1}, {"mPhantom", 11, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        Value t = load(c.sheet);
        ASSERT_TRUE(t.isTable());
        // iEmber is the one atlas table among these sheets. Turning another face sheet into an
        // atlas means adding it to this condition, or the bare-list checks in the other branch
        // fail.
        if (c.sheet == "iEmber") {
            EXPECT_TRUE(art::getSheet(t).isTable()) << "an atlas table";
        } else {
            EXPECT_TRUE(art::getSheet(t).isNil()) << "a bare frame list";
            EXPECT_TRUE(t.get("frameIndex").isNil());
        }
        Value list = frames(t);
        // The loop below indexes up to the expected count, so a wrong length has to stop here.
        // Being in the test body, this ASSERT ends the whole test and leaves the remaining sheets
        // unchecked.
        ASSERT_EQ(list.length(), static_cast<size_t>(c.count));
        for (int n = 1; n <= c.count; ++n) {
            Value f = list[n];
            std::string what = "frame " + std::to_string(n);
            // The mixed sheet, iPixie, passes through here unchecked and has its frames tested one
            // by one after the loop.
            if (c.trim >= 0) {
                EXPECT_EQ(trimmed(f), c.trim == 1) << what;
            }
            // Sheets without a common cell have had their count and trimming checked by now; there
            // is no size to hold their frames to.
            if (c.w == 0) continue;
            int w = c.w, h = c.h;
            for (const Odd& o : odd)
                if (c.sheet == o.sheet && n == o.frame) w += o.dw, h += o.dh;
            EXPECT_EQ(cellW(f), w) << what;
            EXPECT_EQ(cellH(f), h) << what;
        }
    }
    // Pixie: fifteen trimmed frames and frame 15 an untrimmed 128 x 128 record.
    Value pixie = load("iPixie");
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(trimmed(pixie[n]), n != 15) << "iPixie frame " << n;
    // x and y are taken from the frame itself, so they match by construction. What this pins is
    // the 128 x 128 size and the lack of source fields.
    expectRecord(pixie[15], {num(pixie[15], "x"), num(pixie[15], "y"), 128, 128, {}}, "iPixie 15");
    // Sheets without a cell: pictures of differing sizes.
    for (const char* s : {"mTut", "iBlue", "hSundae"}) {
        Value l = load(s);
        // Width and height are packed into one number, so 128 x 128 becomes 128128; two sizes give
        // the same number only if they are equal, as long as heights stay below 1000. Differing
        // first and second frames are enough to show that no single cell covers the sheet.
        EXPECT_NE(cellW(l[1]) * 1000 + cellH(l[1]), cellW(l[2]) * 1000 + cellH(l[2])) << s;
    }
}

TEST_F(PropSheetsTest, FaceSheetsFixedRecordsAndNames) {
    using S = std::array<int, 4>;
    // The atlas sheet needs frames() to reach its list, while the bare lists on the lines below
    // are indexed directly.
    expectRecord(frames(load("iEmber"))[1], {378, 40, 119, 103, S{3, 16, 128, 128}}, "iEmber 1");
    expectRecord(frames(load("iEmber"))[4], {360, 240, 91, 25, S{18, 58, 128, 128}}, "iEmber 4");
    expectRecord(load("hCircuit")[1], {2, 90, 19, 25, S{29, 35, 128, 128}}, "hCircuit 1");
    expectRecord(load("mNormal")[1], {0, 0, 128, 128, {}}, "mNormal 1");
    expectRecord(load("iFlower")[1], {0, 0, 120, 124, {}}, "iFlower 1");
    // Two numbers, one rectangle.
    for (auto [sheet, a, b] : {std::tuple{"iCoral", 10, 15}, std::tuple{"iGolden", 11, 14}}) {
        Value l = load(sheet);
        // Comparing the encoded records covers every field at once, trimming included, and not
        // just the rectangle. The overlap test further down relies on such repeats being identical
        // in this sense.
        EXPECT_EQ(platform::jsonEncode(l[a]), platform::jsonEncode(l[b])) << sheet;
    }
    // The one named eye sheet: the eye states, frame 6 under its own name.
    Value ember = load("iEmber");
    // The order is the frame order, so each word's place gives its number: "blink_sleep" is sixth
    // and must be frame 6.
    const auto names = words(
        "angrier angry blink_cute blink_neutral blink_poke blink_sleep dizzy happier happy neutral sad sadder saddest "
        "sleepy surprised tired");
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(art::getFrameIndex(ember, names[i]), std::optional<int>(static_cast<int>(i + 1))) << names[i];
    // Lookups are exact: a longer spelling of a frame name finds nothing, and neither does the
    // name of the sheet. The item-row test looks frames up by item id, so an id that happened to
    // be a frame name would tie that row's img to the frame.
    EXPECT_EQ(art::getFrameIndex(ember, "blink_sleeping"), std::nullopt);
    EXPECT_EQ(art::getFrameIndex(ember, "iEmber"), std::nullopt);
}

// Clothing: shape, names in frame order (for a named prop list its nameToIndex).
struct Named {
    const char* sheet;
    // Chooses which name map is checked: true for an atlas table, whose names are in frameIndex,
    // false for a plain frame list that carries a nameToIndex.
    bool atlas;
    const char* names;  // blank-separated; '|'-separated when a name holds a blank
};

// The place of a name in its string is its frame number, so a name put in the middle renumbers all
// that follow. The fixed-record test walks this list too: except for acc03, each sheet added here
// must hold untrimmed frames within its size limits.
const Named kClothes[] = {
    {"acc01", false, "acangelwinglightblue acangelwinglightpink acangelwingwhite accatearsblack accatearsgray acelftiaragold aceyebowblack aceyebowpink acfan acmermaidfascinator acsmallbowpink acsmallbowred acsmallbowwhite eyliteantiqueglasses"},
    {"acc02", false, "acangelwingblue acangelwingpink acdaisyblue acdaisypink acdaisywhite acdbzscouter aceyebowpurple acpearlnecklace eyantiqueglasses eyaviatorblack eyheartsunglassesreddot eyheartsunglassestealdot eyroundglasses"},
    {"acc03", false, "accolorblockfannypack acdiamondbroach acdogtagsgold acdogtagssilver acpeacocktail acrosepink acrosepurple acroseyellow acvampirecape eymasksimple eytacticalglasses"},
    {"acc04", false, "accatearswhite accupcakeheadphones acdarkparasol acdogearsbrown acdogearsspot acfoxears acperiodictablescarf"},
    {"acc05", false, "acdustybandana acheadphonescolor acheadphonesrocker acneckbolts acrockclimbingbelt eydiadelosmuertosmask"},
    {"acc06", false, "acneckerchiefblack acneckerchiefblue acstarwandblue acstarwandpink eyaviatorbronze eymaskfancy eymasqueradeblack"},
    {"acc07", false, "acelftiarasilver acneckerchiefgreen acneckerchiefyellow eymasqueradered eymasqueradewhite eysprinkleglasses eystarsunglassesbluestripe eystarsunglassesgoldstripe"},
    {"acc08", false, "accorsage actieheadbandblue actieheadbandgreen actieheadbandred eybluewayfarer eylabgoggles eyladybugglasses"},
    {"acc09", false, "eyhipsterglasses eyhipsterglassesteal eyhipsterglassesred"},
    {"acc10", true, "acc_lux_wings butterfly_crown drumsticks floral_earrings flower_crown guitar microphone mrpeeg_pendant mrpeeg_wings"},
    {"acc11", true, "acc_lux_headphones"},
    {"hair01", false, "hrazquirel hrfrankeggbride hrmadscientist hrmarielavender hrmoustache"},
    {"hair02", false, "hrclownwig hrmarielightblue hrstraightbangsblack hrstraightbangspink"},
    {"hair03", false, "hrdyedmermaid hrelfbraidblue hrlonggothhair hrmohawkbubblegum hrmohawkstorm hrsurfer"},
    {"hair04", false, "hrbobblack hrmessybun hrsailorpink hrspikedhairblack hrstraightbangswhite"},
    {"hair05", false, "hrbobblond hrfingercurlsblack hrmallgothpinkpurple hrsailorblonde hrspikedhairblonde"},
    {"hair06", false, "hrbeachwavesblonde hrflowerbraidsblonde hrgalacticbuns hrgrecianponytailbronze hrladybug"},
    {"hair07", false, "hrbeachwavesred hrbowhairblue hrflowerbraidsbrown hrgrecianponytailcopper"},
    {"hair08", false, "hrbowhairpink hrfingercurlsblonde hrgothmessy hrmallgothlimecyan hrmoustachebrown hrmoustachewhite"},
    {"hair09", false, "hrbobbrown hrbobred hrelfbraidgreen hrelfbraidpink hrfrankeggstein hrmohawkteal"},
    {"hair10", false, "hrelfbraidplatinum hrgrecianbraidbronze hrgrecianbraidcopper hrsidepartbrown hrsportyponytail"},
    {"hair11", false, "hrbeehiveblack hrbeehiveblonde hrbeehivebrown hrsidepartblack hrsidepartgray"},
    {"hair12", true, "hrbeehivered hrsidepartblonde hrtrendymaleblonde hrtrendymalechestnut messy_butterfly_hair white_bandana_hair"},
    {"hair13", true, "blue_rocker_hair green_rocker_hair red_rocker_hair spring_updo"},
    {"hair14", true, "lux_hair"},
    {"hats01", false, "htderbyhat htfuzzypeachhat htgothictophat hthalo htstrawhat httruckerblue htwendaquor"},
    {"hats02", false, "htblackwoolhat htcowboyoutlaw htmotohelmetblack htmotohelmetred htpiratehat htpiratehatfeather"},
    {"hats03", false, "htcowboysheriff htkrazykap htmaleficent htosterquil htwitchfancy htwitchsimple"},
    {"hats04", false, "htbasic htchulloblue htchullogreen htdesertadventure htpixelbeanie htvikinghat htnapoleon"},
    {"hats05", false, "htcatbeanie htclocheblue htclochemaroon htclochepink htcrown htdevilhorns htnasacap htpartyparty htpartyprincess"},
    {"hats06", true, "fairy_hat|gnome hat|htpartychecker|htpartydot|htpartystripe|htpillbox|httruckerbrown|httruckergreen|slouchy_beanie"},
    {"hats07", true, "bunny_ears mushroom_hat"},
    {"onsie01", false, "onchickonesie oncultrobe onminkstole onpumpkinhead"},
    {"onsie02", false, "onbrainyonesie onhollywoodstarletblue onhollywoodstarletgreen onhollywoodstarletred onmotojacket onpromdresspink onsailorsenshi onsurvivalanorak"},
    {"onsie03", false, "onkigusimplecat onmarieblue onpromdressteal onspacesuit ontoga"},
    {"onsie04", false, "onazquirel oncybergothblue oncybergothpurple onkigumoneycat onmariepink ontiedye onvarsityjacketblue"},
    {"onsie05", false, "onfishnetdress ongothictee onkarategiblack onkarategiwhite onlabcoat onmermaiddress onvarsityjacketgreen onvelvetfrock"},
    {"onsie06", false, "ondonuthoodie onelfdressgreen onelfdresspurple onfruitjumper ongothicteepurple onosterquil ontuxblue onvarsityjacketred"},
    {"onsie07", false, "ondressstrapsblue ondressstrapsgreen ondressstrapspink ondressstrapswhite onoveralls onsherrif ontshirtdark onwindbreaker"},
    {"onsie08", false, "ondressstrapspurple onoutlaw ontshirtathletic ontshirtblack ontshirtblue ontshirtgreen ontshirtred ontshirtyellow"},
    {"onsie09", false, "ondressblue ondressgreen ontshirtchill ontshirtcute ontshirtmustache ontshirtnerdy ontshirtpretty ontshirtpretzel ontshirtwhite"},
    {"onsie10", true, "blue_flannel green_flannel mrpeeg_robe ondresspink ondresspurple ondresswhite onesie_lux_dress"},
    {"onsie11", true, "band_tee egg_acdc egg_nirvana fawn_onesie red_flannel skunk_onesie"},
    {"onesie11", true, "band_shirt egg_acdc_shirt egg_nirvana_shirt fawn_onesie red_flannel skunk_onesie"},
    {"onsie12", true, "bunny_onesie onnapoleon"},
};

// The order of the rows matters: the fixed-record test takes entries 2 to 8 of this array as the
// sheets of geometric stickers, stickers01 to stickers07. A row inserted before or among them
// would send it to the wrong sheets.
const Named kItems[] = {
    {"food01", true, "fdantsonalog fdastronaut fdbaconbites fdbirthdaycake fdboba fdbreadturtle fdbulletproofcoffee fdcakepop fddaintysandwich fdedamame fdfingerling fdfirewings fdgrapeleaves fdgrapes fdhamburgercookie fdhealthysmoothie fdimportedcupnoodle fdjigglygelatin fdlicoriceicecream fdolivespiders fdpaleoplatter fdpannacotta fdparadisecheeseburger fdpeegbento fdpickledbeet fdpipie fdplanetcake fdportobello fdpowerbar fdrosetartlet fdspaghetti fdspinachcan fdstargazeypie fdstrawberryrollcake fdsummerroll fdtangelo fdtarofries fdtastysmoothie fdtoughcookie fdtwistedpretzel fdvoodoogingerbread fdwatermelon tutcupcake fdtutorialapple"},
    {"cleaning01", true, "clblacksoap clboarbrush clbubblinscrubbles clbunnyloofa clcedarchip clcrystal clduckie cleraser clfreshsoap clgalaxygel clhandkerchief clindustrialsolvent clmrpeegscrubbie clmultitool clpinkrose clpumice clrubixsoap clseasponge clseaurchin clsockstick cltowel"},
    {"stickers01", true, "stcircleyellow stcircleyellown stheartblack stheartblue stheartbluen stheartbrown sticirclepinkn stspadebluen stspadebrown stspadegreen stspadegreenn stspadegrey stsquarepurple stsquarepurplen stsquarered stsquareredn sttriangleblack"},
    {"stickers02", true, "stheartgreen stheartgreenn stheartgreyn stheartorange stspadeorange stspadepink stspadepinkn stspadepurple stspadered stsquarewhite stsquareyellow stsquareyellown sttriangleblue sttrianglebluen sttrianglegreen sttrianglegreenn sttriangleorange"},
    {"stickers03", true, "stclubblack stclubblue stclubbluen stdiamondblack stheartpink stheartpinkn stheartpurple stheartpurplen stspaderedn stspadewhite stspadeyellow stspadeyellown sttrianglegreyn sttriangleorangen sttrianglepink sttrianglepinkn sttrianglepurple"},
    {"stickers04", true, "stclubbrownn stclubgreen stclubgreenn stclubgrey stdiamondblue stdiamondbluen stdiamondbrown stdiamondgreen stheartred stheartredn stheartwhite stheartyellow sttrianglepurplen sttrianglered sttriangleredn sttrianglewhite"},
    {"stickers05", true, "stcircleblack stcircleblue stcirclebluen stcirclebrown stcluborange stclubpink stclubpinkn stclubpurple stdiamondgreenn stdiamondgrey stdiamondorange stdiamondpink stheartyellown stsquareblack stsquareblue sttriangleyellow sttriangleyellown"},
    {"stickers06", true, "stcirclegreen stcirclegreenn stcirclegrey stcircleorange stcirclepink stclubpurplen stclubred stclubredn stclubwhite stdiamondpinkn stdiamondpurple stdiamondpurplen stdiamondred stsquarebluen stsquarebrown stsquaregreen stsquaregreenn"},
    {"stickers07", true, "stcirclepurple stcirclepurplen stcirclered stcircleredn stcirclewhite stclubyellow stclubyellown stdiamondredn stdiamondwhite stdiamondyellow stdiamondyellown stspadeblack stspadeblue stspadepurplen stsquaregrey stsquareorange stsquarepink stsquarepinkn"},
    {"stickers08", true, "stbionic stblackrose stcheeks stcowabungashark stfreckles stfuriousa stghost stmermaid stmolecule stpalmtree stroundgem stsparklerose"},
    {"stickers09", true, "stbabynarwhal stbird stdiamondgem stfriedegg stgemblue stgemgreen stgempink stgemyellow stheart stleaforange stleafred stleafyellow stpeacewhite strainbow stsailoregg stsailormom stscar1 stscar2 stteardropgem stwitch styinyang"},
    {"stickers10", true, "stanchor stbee stbell stcandycorn stdragon stflowers stghost2 stmoon stpeacecolor stspadeblack ststar ststrawberry"},
};

// Checks one row of the tables above in both directions: each listed name must lead to its own
// place, and the sheet's map may hold no names beyond those listed.
void expectNamed(const Named& c) {
    SCOPED_TRACE(c.sheet);
    // A '|' anywhere in the string switches the separator for the whole row. hats06 needs it,
    // since splitting at blanks would turn "gnome hat" into two names and push the later ones one
    // frame up.
    auto names = std::string(c.names).find('|') != std::string::npos ? words(c.names, '|') : words(c.names);
    Value t = load(c.sheet);
    ASSERT_TRUE(t.isTable());
    // In a named prop list the name map sits in the same table as the frames, so this also
    // requires that length() counts the frames without being thrown off by the map.
    ASSERT_EQ(frames(t).length(), names.size());
    // Counts the entries of the map itself. Looking up the expected names would not notice an
    // extra alias; the comparison at the end does.
    size_t mapped = 0;
    if (c.atlas) {
        ASSERT_TRUE(art::getSheet(t).isTable()) << "an atlas table";
        t.get("frameIndex").table()->forEach([&](const Value&, const Value&) { ++mapped; });
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(art::getFrameIndex(t, names[i]), std::optional<int>(static_cast<int>(i + 1))) << names[i];
    } else {
        ASSERT_TRUE(t.get("nameToIndex").isTable()) << "a named prop list";
        EXPECT_TRUE(art::getSheet(t).isNil());
        t.get("nameToIndex").table()->forEach([&](const Value&, const Value&) { ++mapped; });
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(art::getIndex(t, names[i]), std::optional<int>(static_cast<int>(i + 1))) << names[i];
    }
    EXPECT_EQ(mapped, names.size()) << "one name per frame";
}

TEST_F(PropSheetsTest, ClothingSheetsNamesInFrameOrder) {
    for (const Named& c : kClothes) expectNamed(c);
    // The name in the sheet has a blank where its neighbours have an underscore, and the lookup
    // does not treat the two as the same.
    EXPECT_EQ(art::getFrameIndex(load("hats06"), "gnome_hat"), std::nullopt);
    // onsie11 and onesie11 are separate sheets with the same pictures but partly different names:
    // "band_tee" belongs to the first, "band_shirt" to the second. An item must use the spelling
    // of the sheet it names.
    EXPECT_EQ(art::getFrameIndex(load("onesie11"), "band_tee"), std::nullopt);
    // The two band-shirt sheets hold the same six rectangles.
    Value a = frames(load("onsie11")), b = frames(load("onesie11"));
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(platform::jsonEncode(a[n]), platform::jsonEncode(b[n])) << n;
}

TEST_F(PropSheetsTest, ItemAndStickerSheetsNamesAndCounts) {
    for (const Named& c : kItems) expectNamed(c);
    // These sheets carry no frame names here, so their length and bare shape are all there is to
    // pin.
    for (auto [sheet, count] : {std::pair{"books1", 20}, {"books2", 6}, {"medicine1", 12}, {"merchandise1", 12},
                                {"sleep", 3}, {"spells1", 6}}) {
        Value t = load(sheet);
        ASSERT_TRUE(t.isTable()) << sheet;
        EXPECT_TRUE(art::getSheet(t).isNil()) << sheet << " is a bare frame list";
        EXPECT_EQ(t.length(), static_cast<size_t>(count)) << sheet;
    }
    // The sheet spells this name "sticirclepinkn", with an extra i, and the regular spelling must
    // find nothing. Correcting the table alone would break the name list above as well as this
    // line.
    EXPECT_EQ(art::getFrameIndex(load("stickers01"), "stcirclepinkn"), std::nullopt);
    // The same name is frame 12 of stickers07, so a sticker name identifies a picture only
    // together with its sheet.
    EXPECT_EQ(art::getFrameIndex(load("stickers10"), "stspadeblack"), 10);
}

TEST_F(PropSheetsTest, ClothingItemAndStickerFixedRecords) {
    using S = std::array<int, 4>;
    struct Case {
        const char* sheet;
        int frame;
        Record r;
    } cases[] = {
        {"acc01", 1, {2, 2, 375, 107, {}}},
        {"acc03", 5, {2, 187, 305, 237, S{35, 43, 375, 348}}},
        {"acc03", 3, {310, 198, 197, 97, S{89, 220, 375, 348}}},
        {"acc03", 4, {310, 298, 197, 97, S{89, 220, 375, 348}}},
        {"acc03", 6, {2, 455, 73, 53, {}}},
        {"hats06", 2, {2, 2, 214, 247, {}}},
        {"onsie03", 4, {228, 256, 231, 239, {}}},
        {"onsie11", 1, {2, 294, 196, 106, {}}},
        {"onesie11", 1, {2, 294, 196, 106, {}}},
        {"food01", 43, {578, 2, 99, 105, {}}},
        {"books1", 15, {2, 128, 101, 120, {}}},
        {"spells1", 4, {2, 130, 104, 127, S{12, 0, 128, 128}}},
        {"stickers01", 1, {212, 210, 96, 96, S{16, 16, 128, 128}}},
        {"stickers08", 2, {2, 245, 128, 128, {}}},
        {"stickers08", 6, {2, 2, 479, 240, S{114, 208, 750, 696}}},
    };
    // Going through frames() lets atlas sheets and plain lists stand in one table of cases.
    for (const Case& c : cases)
        expectRecord(frames(load(c.sheet))[c.frame], c.r, std::string(c.sheet) + " frame " + std::to_string(c.frame));
    // acc03: eight frames trimmed in one 375 x 348 cell, the three roses untrimmed.
    Value acc03 = load("acc03");
    for (int n = 1; n <= 11; ++n) {
        bool rose = n >= 6 && n <= 8;
        EXPECT_EQ(trimmed(acc03[n]), !rose) << "acc03 frame " << n;
        // The same packing of a size into one number as for the face sheets: 73053 is 73 x 53, a
        // rose's own size, and 375348 is the 375 x 348 cell the other frames share.
        EXPECT_EQ(cellW(acc03[n]) * 1000 + cellH(acc03[n]), rose ? 73053 : 375348) << "acc03 frame " << n;
    }
    // Every other clothing frame is its own cell; stored sizes stay within 34..375 x 33..320.
    for (const Named& c : kClothes) {
        Value l = frames(load(c.sheet));
        for (size_t n = 1; n <= l.length(); ++n) {
            Value f = l[static_cast<int>(n)];
            if (std::string(c.sheet) != "acc03") {
                EXPECT_FALSE(trimmed(f)) << c.sheet << " " << n;
            }
            // The limits are inclusive and apply to the stored rectangle, not the cell. The upper
            // one is reached by acc01 frame 1, which is 375 wide.
            EXPECT_TRUE(num(f, "width") >= 34 && num(f, "width") <= 375) << c.sheet << " " << n;
            EXPECT_TRUE(num(f, "height") >= 33 && num(f, "height") <= 320) << c.sheet << " " << n;
        }
    }
    // Geometric stickers: each shape at its place in its 128 x 128 cell, whatever its colour.
    struct Place {
        // Looked for anywhere inside the sticker's name, so "sticirclepinkn" still counts as a
        // circle despite its spelling.
        const char* shape;
        // sourceX and sourceY followed by the stored width and height. This is not the order of
        // Record's source, whose last two numbers are the cell.
        S box;
    } places[] = {{"circle", {16, 16, 96, 96}}, {"club", {10, 11, 107, 105}}, {"diamond", {12, 6, 104, 115}},
                  {"heart", {10, 17, 107, 94}}, {"spade", {17, 10, 94, 108}}, {"square", {13, 13, 102, 102}},
                  {"triangle", {6, 14, 116, 100}}};
    struct Except {
        const char* name;
        // Same order as above. These replace the place found by shape, and are matched by the full
        // name: "stclubredn" contains "club" and would get 10, 11, 107, 105, but sits one pixel
        // lower at 10, 12.
        S box;
    } except[] = {{"stclubredn", {10, 12, 107, 105}}, {"stspadepurplen", {17, 11, 94, 107}},
                  {"sttrianglebluen", {6, 12, 116, 103}}, {"sttrianglegreyn", {6, 12, 116, 103}}};
    for (int s = 0; s < 7; ++s) {
        // Skips food01 and cleaning01, the first two rows of kItems; s from 0 to 6 then gives
        // stickers01 to stickers07.
        const Named& c = kItems[2 + s];
        Value t = load(c.sheet);
        auto names = words(c.names);
        for (size_t i = 0; i < names.size(); ++i) {
            // Starts as zeros, so a name that matches no shape is expected to be 0 x 0 and fails
            // against its real frame instead of slipping through.
            S box{};
            for (const Place& p : places)
                if (names[i].find(p.shape) != std::string::npos) box = p.box;
            for (const Except& e : except)
                if (names[i] == e.name) box = e.box;
            Value f = frames(t)[static_cast<int>(i + 1)];
            // The position in the image is free and is copied from the frame; size and place in
            // the cell are fixed. For a club the box 10, 11, 107, 105 becomes a stored size of 107
            // x 105 at 10, 11 of 128 x 128.
            expectRecord(f, {num(f, "x"), num(f, "y"), box[2], box[3], S{box[0], box[1], 128, 128}}, names[i]);
        }
    }
    // This heart is a different drawing from the coloured ones, larger and placed at 8, 15, so the
    // heart row above does not apply to it.
    expectRecord(frames(load("stickers09"))[9], {num(frames(load("stickers09"))[9], "x"),
                                                 num(frames(load("stickers09"))[9], "y"), 112, 98, S{8, 15, 128, 128}},
                 "stheart");
    // Shares its name with the geometric black spade in stickers07 but not its measurements: 110 x
    // 111 at 9, 9, against 94 x 108 at 17, 10.
    Value spade = frames(load("stickers10"))[10];
    expectRecord(spade, {num(spade, "x"), num(spade, "y"), 110, 111, S{9, 9, 128, 128}}, "stickers10 stspadeblack");
}

// PNG width and height from the header.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    // A PNG begins with an 8-byte signature, and its first chunk is IHDR: 4 bytes of length, 4 of
    // type, then width at byte 16 and height at byte 20. So 24 bytes suffice and no pixels are
    // decoded. A missing or shorter file fails the read and gives nullopt.
    if (!in.read(reinterpret_cast<char*>(h), 24) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return std::nullopt;
    // PNG numbers are big-endian, so the bytes are put together by hand whatever the machine's own
    // order: 0, 0, 2, 0 gives 512.
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return std::make_pair(be(16), be(20));
}

// Every prop table against its image: frames inside it, none overlapping another (but the frames
// that repeat a rectangle), the @2x image twice the size; clothes and stickers within 512 x 512.
TEST_F(PropSheetsTest, EveryPropTableFitsItsImage) {
    namespace fs = std::filesystem;
    std::string root = platform::pathFor("", platform::Folder::Resources);
    int tables = 0;
    for (auto& e : fs::recursive_directory_iterator(root + "/art/props")) {
        // The walk starts from the images and derives the table name from each file's stem. Names
        // with '@' are the double-size versions, which are opened below together with their base
        // image.
        if (e.path().extension() != ".png" || e.path().stem().string().find('@') != std::string::npos) continue;
        std::string sheet = e.path().stem().string();
        std::string folder = e.path().parent_path().filename().string();
        // The eye parts (sclera, pupil, masks) and the nursery's clutter props are plain pictures
        // without a table.
        if (folder == "masks" || folder == "clutter" || sheet == "sNormal" || sheet == "pNormal") continue;
        SCOPED_TRACE(folder + "/" + sheet);
        Value t = load(sheet);
        ASSERT_TRUE(t.isTable());
        ++tables;
        auto one = pngSize(e.path().string());
        auto two = pngSize((e.path().parent_path() / (sheet + "@2x.png")).string());
        // pngSize() gives nullopt for a file that is not there, so a sheet without its @2x partner
        // stops the test here, before either size is used.
        ASSERT_TRUE(one && two);
        EXPECT_EQ(two->first, 2 * one->first);
        EXPECT_EQ(two->second, 2 * one->second);
        bool within512 = folder == "acc" || folder == "hair" || folder == "hat" || folder == "onsie" || folder == "sticker";
        // For these folders the image may be larger than 512 x 512, but it may not be smaller, and
        // the frames must keep to its top left 512 x 512.
        if (within512) {
            EXPECT_TRUE(one->first >= 512 && one->second >= 512);
        }
        Value list = frames(t);
        for (size_t i = 1; i <= list.length(); ++i) {
            Value f = list[static_cast<int>(i)];
            int x = num(f, "x"), y = num(f, "y"), w = num(f, "width"), h = num(f, "height");
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= one->first && y + h <= one->second) << i;
            if (within512) {
                EXPECT_TRUE(x + w <= 512 && y + h <= 512) << i;
            }
            // The stored rectangle must also lie inside the cell it was cut from. For stickers08
            // frame 6 that is 114 + 479 = 593 of 750 across and 208 + 240 = 448 of 696 down.
            if (trimmed(f)) {
                EXPECT_LE(num(f, "sourceX") + w, num(f, "sourceWidth")) << i;
                EXPECT_LE(num(f, "sourceY") + h, num(f, "sourceHeight")) << i;
            }
            // Starting below i compares each pair of frames once and leaves out a frame against
            // itself.
            for (size_t j = 1; j < i; ++j) {
                Value g = list[static_cast<int>(j)];
                if (platform::jsonEncode(g) == platform::jsonEncode(f)) continue;  // a repeated rectangle
                int gx = num(g, "x"), gy = num(g, "y"), gw = num(g, "width"), gh = num(g, "height");
                // The comparisons are strict, so frames that merely touch are allowed. acc03
                // frames 3 and 4 share x 310 and width 197, but frame 3 ends at 198 + 97 = 295 and
                // frame 4 begins at 298, so they pass.
                EXPECT_FALSE(x < gx + gw && gx < x + w && y < gy + gh && gy < y + h) << j << " and " << i << " overlap";
            }
        }
    }
    // A lower bound on the sheets visited, so that a misplaced or half-empty art folder cannot
    // pass by having little to check. New sheets do not disturb it; removing some may mean
    // lowering it.
    EXPECT_GE(tables, 135);
}

// Every item row of the shipped item tables that names a sheet finds its picture: the table, the
// frame and the image in the folder its type gives. In the atlas tables an item whose id is a frame
// name carries that frame as its img, so icon and worn picture agree.
TEST_F(PropSheetsTest, EveryItemRowFindsItsPicture) {
    namespace fs = std::filesystem;
    std::string root = platform::pathFor("", platform::Folder::Resources);
    platform::testing::Headless h;
    int rows = 0;
    for (auto& e : fs::directory_iterator(root + "/data/db")) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        Value db = platform::jsonDecode(ss.str());
        ASSERT_TRUE(db.isTable()) << e.path();
        // Not every JSON file in the folder has to be an item table; those without a data table
        // are passed over.
        if (!db.get("data").isTable()) continue;
        db.get("data").table()->forEach([&](const Value& key, const Value& row) {
            // Inside this lambda a return, and likewise a failed ASSERT, gives up the current row
            // and the walk goes on with the next one.
            if (!row.isTable() || !row.get("sheet").isString()) return;
            ++rows;
            std::string sheet = row.get("sheet").str(), id = key.toString();
            SCOPED_TRACE(e.path().filename().string() + " " + id);
            Value t = load(sheet);
            ASSERT_TRUE(t.isTable()) << "no table " << sheet;
            size_t count = frames(t).length();
            // Each of these fields is optional, but one that is present must be a frame number
            // from 1 to the sheet's length.
            for (const char* k : {"img", "imgf", "imgb"}) {
                if (row.get(k).isNil()) continue;
                int n = static_cast<int>(row.get(k).toInt());
                EXPECT_TRUE(n >= 1 && static_cast<size_t>(n) <= count) << k << " " << n << " of " << count;
            }
            // The folder comes from the item's type and not from its sheet name, so a row with the
            // right sheet and the wrong type fails on the image check below.
            std::string folder = comps::propitem::folderWord(data::db::DBTypes::of(row.get("type")));
            EXPECT_TRUE(fs::exists(root + "/art/props/" + folder + "/" + sheet + ".png")) << folder << "/" << sheet;
            // Asked by item id. When the id is no frame name the lookup is empty and img has been
            // checked for range alone.
            if (auto byName = art::getFrameIndex(t, id)) {
                EXPECT_EQ(row.get("img").toInt(), *byName);
            }
            // Builds the real picture from the row as the last proof, and destroys it before the
            // next row so that pictures do not pile up over the whole database.
            auto pic = comps::propitem::create(row);
            ASSERT_TRUE(pic);
            EXPECT_GT(pic->width(), 0);
            comps::propitem::destroy(pic);
        });
    }
    // Without this the test would pass with nothing checked if the tables were empty or no row
    // named a sheet.
    EXPECT_GT(rows, 0);
}

// Downloaded overrides change the shipped prop sheets as they change any prop table: a moved
// frame keeps its size, a frame past the end is added, and a name map gives a bare list names.
TEST_F(PropSheetsTest, DownloadedOverridesChangeTheShippedSheets) {
    namespace fs = std::filesystem;
    // mkdtemp() writes the generated name over the X characters, so this has to be a writable
    // array, and the path is copied out of it only after the call.
    char templ[] = "/tmp/hw-propsheets-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    std::string docs = templ;
    platform::setDataDir(docs);
    platform::testing::Headless h;
    ASSERT_TRUE(platform::makeDir(docs + "/data/props"));
    // Loaded before the override file is written; the width and height of frame 3 are what the
    // moved frame is compared with further down.
    Value food = frames(load("food01"));
    Value third = food[3];
    // Keys under data are frame numbers written as strings. Frame 3 gives x and y alone, which
    // tests that an override is merged field by field and does not replace the whole record.
    ASSERT_TRUE(platform::writeFile(docs + "/data/props/food01.json",
                                    R"({"version":2,"data":{"3":{"x":1,"y":1},"44":{"x":0,"y":0,"width":9,"height":9}}})"));
    // iNormal is a bare frame list with no names of its own, so the "_lookup" file beside it
    // supplies them: here the name "iNormal" for frame 10.
    ASSERT_TRUE(platform::writeFile(docs + "/data/props/iNormal_lookup.json", R"({"version":2,"data":{"iNormal":10}})"));
    // Builds the smallest row these tests need for create(). Table numbers are set from a double,
    // which holds every uint32_t type value exactly.
    auto item = [](const std::string& sheet, const std::string& id, uint32_t type, int img) {
        Value d(platform::Table::make());
        d.set("sheet", Value(sheet));
        d.set("id", Value(id));
        d.set("type", Value(static_cast<double>(type)));
        d.set("img", Value(img));
        return d;
    };
    using data::db::DBTypes;
    auto bacon = comps::propitem::create(item("food01", "fdbaconbites", DBTypes::FOOD, 3));
    ASSERT_TRUE(bacon);
    EXPECT_EQ(bacon->frameIndex(), 3);
    EXPECT_EQ(bacon->sheet()->numFrames(), 44) << "frame 44 added";
    // The built sheet's frames are in a C++ container counted from 0, unlike the table, so frame 3
    // is at index 2.
    const auto& moved = bacon->sheet()->frames.at(2);
    EXPECT_EQ(moved.x, 1);
    EXPECT_EQ(moved.y, 1);
    EXPECT_EQ(moved.width, num(third, "width")) << "the moved frame keeps its size";
    EXPECT_EQ(moved.height, num(third, "height"));
    // The eye item finds the frame its id now names; without the map it shows its img.
    auto eye = comps::propitem::create(item("iNormal", "iNormal", DBTypes::CLOTHES | DBTypes::EYES, 1));
    ASSERT_TRUE(eye);
    // The row asks for img 1, so a 10 here shows that a frame named by the item's id wins over its
    // img.
    EXPECT_EQ(eye->frameIndex(), 10);
    // The type carries both the CLOTHES and the EYES bits, and the picture must come from the eyes
    // folder.
    EXPECT_EQ(eye->sheet()->file, "art/props/eyes/iNormal.png");
    comps::propitem::destroy(bacon);
    comps::propitem::destroy(eye);
    // Turns the folders away from the temporary directory before it is deleted.
    platform::resetFolders();
    // With an error_code remove_all() reports a failure instead of throwing, so a leftover
    // directory does not fail the test.
    std::error_code ec;
    fs::remove_all(docs, ec);
}

}  // namespace
