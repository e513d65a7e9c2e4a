#include "game/uiservices/sharePictures.h"

#include <gtest/gtest.h>

#include "game/data/items/dbmanager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"
#include "platform/display/image.h"
#include "game/data/models/modelEgg.h"
#include "game/util/l10n.h"
#include "game/widgets/infobubble.h"

#include <functional>
#include <map>

#include "platform/core/files.h"
#include "platform/display/content.h"
#include "platform/render/capture.h"
#include "platform/render/image_io.h"
#include "support/fresh_start.h"

using platform::Value;
namespace sp = util::sharePictures;

namespace {

// Base for the share tests. The vectors grow for the whole of a test, so a test that shares
// several times sees all its saves, shares and events in order.
struct ShareTest : testdata::DataFixture {
    std::vector<std::string> saved;
    // shared holds the options table of each share, including the listener that answer() calls.
    // events holds tables with the event's name and its data.
    std::vector<Value> shared, events;
    void SetUp() override {
        DataFixture::SetUp();
        platform::display::reset();
        // The reset comes before the replacements below because it puts every service back to its
        // default.
        sp::resetServices();
        sp::Services& s = sp::services();
        // A fixed code gives the tests a known text to look for in the pictures.
        s.friendCode = [] { return std::string("AB12CD"); };
        // Nothing is written here: returning true is enough for the share to go on with the
        // picture's file name. SharedFiles replaces this with a save that does write.
        s.save = [this](const platform::GroupPtr&, const std::string& f) {
            saved.push_back(f);
            return true;
        };
        s.share = [this](const Value& o) {
            shared.push_back(o);
            return true;
        };
        s.hideLoad = [] {};
        s.analytics = [this](const std::string& e, const Value& d) { events.push_back(platform::tbl({{"event", Value(e)}, {"data", d}})); };
    }
    // The replaced services capture this fixture, so they are reset before it is destroyed; a
    // service called later would otherwise reach a dead object.
    void TearDown() override {
        sp::resetServices();
        platform::display::reset();
        DataFixture::TearDown();
    }
    // Each frame moves the clock 50 ms and then runs the timers at the new time, so frames(3)
    // covers 150 ms. Without these steps the work a press puts on timers does not run.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform::engine().clock.advance(50);
            platform::engine().timers.step(platform::engine().clock.platformMs());
        }
    }
    // Plays the share sheet's reply to the latest share. At least one share must have been
    // recorded, since back() on an empty vector is undefined; run frames() first.
    void answer(const char* action) { shared.back()["listener"].call({platform::tbl({{"action", Value(action)}})}); }
};

// The second press comes before any frame has run, so the refusal must already hold from the press
// itself and not only from the moment the sheet opens.
TEST_F(ShareTest, ADoublePressSharesOnce) {
    EXPECT_TRUE(sp::shareReferralCodeNative(platform::tbl({{"view", Value("vAdoption")}})));
    EXPECT_FALSE(sp::shareReferralCodeNative(platform::tbl({{"view", Value("vAdoption")}})));
    frames(3);
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kReferral}));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0]["image"]["filename"], Value(sp::kReferral));
    EXPECT_EQ(shared[0]["image"]["baseDir"], Value("documents"));
    EXPECT_FALSE(shared[0]["message"].str().empty());
    // The share service has returned by now, but the wait lasts until the listener gets its
    // answer.
    EXPECT_TRUE(sp::waitingForShareSheet());
    answer("sent");
    EXPECT_FALSE(sp::waitingForShareSheet());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["data"]["sent"], Value(true));
    EXPECT_EQ(events[0]["data"]["view"], Value("vAdoption"));
}

// Any ending of the sheet frees the next share; the action only decides the sent flag in the
// event.
TEST_F(ShareTest, ACancelledShareReportsNotSent) {
    sp::shareReferralCodeNative(platform::tbl({{"view", Value("vShelf")}}));
    frames(3);
    answer("cancelled");
    EXPECT_EQ(events[0]["data"]["sent"], Value(false));
    EXPECT_TRUE(sp::shareReferralCodeNative(platform::tbl()));  // the next share may start
}

TEST_F(ShareTest, AnUnsavedPictureStillSharesTheText) {
    // Set after SetUp, so it replaces the fixture's save for this test alone. A false result must
    // drop the image from the options but still open the sheet.
    sp::services().save = [](const platform::GroupPtr&, const std::string&) { return false; };
    sp::shareReferralCodeNative(platform::tbl());
    frames(3);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_TRUE(shared[0]["image"].isNil());
}

}  // namespace

namespace {

// Texts of a picture's group, in drawing order.
std::vector<std::string> texts(const platform::GroupPtr& g) {
    // Looks only at the group's direct children, unlike images(), which walks the whole tree;
    // words nested in a bubble are not returned. Children are numbered from 1, so the loop runs up
    // to and including numChildren().
    std::vector<std::string> out;
    for (int i = 1; i <= g->numChildren(); ++i)
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(g->child(i))) out.push_back(t->text());
    return out;
}

// No language is loaded by this test, so the labels are looked for by their text keys. The score
// is grouped in threes: 1234567 becomes 1,234,567.
TEST_F(ShareTest, MinigameScoreGroupsItsDigitsAndShowsTheDifficultyTile) {
    sp::shareMinigameScore(platform::tbl({{"score", Value(1234567)}, {"view", Value("eggbalance")}, {"difficulty", Value("medium")}}));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    auto t = texts(pic);
    EXPECT_NE(std::find(t.begin(), t.end(), "1,234,567"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "REFERRAL_DIFFICULTY_MEDIUM"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "MINIGAME_DISPLAY_NAME_EGG_BALANCE"), t.end());
    frames(3);
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kMinigame}));
    // The first share must be answered before the second score, which would otherwise be refused
    // and leave the first picture as the last one.
    answer("sent");
    sp::shareMinigameScore(platform::tbl({{"score", Value(50)}, {"view", Value("vuvirezu")}}));
    auto single = texts(sp::lastPicture());
    // rfind with position 0 matches only at the start of the string, so this counts texts that
    // begin with the key. With no difficulty passed there must be none.
    EXPECT_EQ(std::count_if(single.begin(), single.end(), [](const std::string& s) { return s.rfind("REFERRAL_DIFFICULTY", 0) == 0; }), 0);
}

}  // namespace

namespace {

// Every object of a picture, depth first.
void each(const platform::DisplayObjectPtr& o, const std::function<void(const platform::DisplayObjectPtr&)>& f) {
    // The object itself is visited before its children, so a caller that searches below a group
    // has to leave the group out, as find() does. The isGroup() test is what makes the static_cast
    // valid.
    f(o);
    if (o->isGroup())
        for (const auto& c : static_cast<const platform::Group&>(*o).children()) each(c, f);
}
// Files of all image objects at any depth, in the order each() visits them, with repeats kept.
std::vector<std::string> images(const platform::GroupPtr& g) {
    std::vector<std::string> out;
    each(g, [&](const platform::DisplayObjectPtr& o) {
        if (auto i = std::dynamic_pointer_cast<platform::ImageObject>(o)) out.push_back(i->file());
    });
    return out;
}
bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// In English the score's title takes two lines: both stay clear of the score box under them;
// the friend code's message keeps inside the photo's box, off its border.
TEST_F(ShareTest, TheTitlesAndTheMessageStayClearOfTheirBoxes) {
    // The words must be loaded before the picture is built, because the title's line count depends
    // on the English text and not on its key.
    util::l10n::load("en");
    sp::shareMinigameScore(platform::tbl({{"score", Value(1234567)}, {"view", Value("eggbalance")}, {"difficulty", Value("medium")}}));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    platform::DisplayObjectPtr title, box;
    // The title is recognised by a word of its English text and the box by its file. If several
    // objects matched, the last one visited would be kept.
    each(pic, [&](const platform::DisplayObjectPtr& o) {
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o); t && t->text().find("beat") != std::string::npos) title = o;
        if (auto i = std::dynamic_pointer_cast<platform::ImageObject>(o); i && i->file() == "art/menus/hatch/bx_hatch_rewards.png") box = o;
    });
    ASSERT_TRUE(title && box);
    // Checks the case the test is about: the title has to be taller than 67.5 units, so more than
    // one line, or the next check would say nothing about a second line.
    ASSERT_GT(title->contentHeight(), 1.5 * 45) << "two lines";
    // y grows downward, so the title's bottom edge may touch the top edge of the box but not pass
    // it.
    EXPECT_LE(title->contentBounds().yMax, box->contentBounds().yMin) << "the box covers the title's last line";
    frames(3);
    answer("sent");
    sp::shareReferralCodeNative(platform::tbl({{"context", Value("shareFriendCode")}, {"view", Value("t")}}));
    auto code = sp::lastPicture();
    ASSERT_TRUE(code);
    platform::DisplayObjectPtr photo, message;
    // The last image and the last text visited are taken as the photo and the message.
    each(code, [&](const platform::DisplayObjectPtr& o) {
        if (std::dynamic_pointer_cast<platform::ImageObject>(o)) photo = o;
        if (std::dynamic_pointer_cast<platform::TextObject>(o)) message = o;
    });
    ASSERT_TRUE(photo && message);
    const auto p = photo->contentBounds(), m = message->contentBounds();
    // The message keeps 9% of the photo's width free on each side: in a photo from 0 to 400 it
    // must lie between 36 and 364.
    EXPECT_GE(m.xMin, p.xMin + 0.09 * p.width()) << "the message starts on the box's border";
    EXPECT_LE(m.xMax, p.xMax - 0.09 * p.width());
    frames(3);
    answer("sent");
    // Drops the English words again, since other tests look for the bare keys.
    util::l10n::reset();
}

TEST_F(ShareTest, GradeBadgesByGrade) {
    // D, F and an empty grade all lead to the mpda_f picture, so a missing grade still has a badge
    // to show.
    struct Case {
        const char *grade, *file;
    } cases[] = {{"AA", "mpda_aa"}, {"A", "mpda_a"}, {"B", "mpda_b"}, {"C", "mpda_c"}, {"D", "mpda_f"}, {"F", "mpda_f"}, {"", "mpda_f"}};
    for (const auto& c : cases)
        EXPECT_EQ(sp::gradeBadgeImage(c.grade), std::string("art/books/scrapbook/") + c.file + ".png") << c.grade;
}

// Four moments are shared in one test. Each is answered before the next starts, except the last,
// which stays open for the checks at the end.
TEST_F(ShareTest, MomentPicturesSaveUnderTheirNamesWithTheirHosts) {
    // The hatched egg: its creature's title and the grade badge beside it, the pig wizard below.
    Value def = data::models::modelEgg::getCopyOfDefault();
    def.set("eggtype", "sprout");
    auto egg = data::models::modelEgg::create(platform::tbl({{"ornew", true}, {"_id", "share-egg"}, {"default", def}}));
    egg->loadFromTable();
    // The grade is read from hatchbadge.final.grade; B is what puts mpda_b.png among the images
    // below.
    ASSERT_TRUE(sp::shareEggHatched(platform::tbl({{"egg", Value(egg)}, {"hatchbadge", platform::tbl({{"final", platform::tbl({{"grade", "B"}})}})}, {"view", "vHatch"}})));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    auto t = texts(pic);
    EXPECT_TRUE(has(t, "REFERRAL_HATCHED"));
    // The subtitle is the creature's title alone: the title names the personality already.
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& s) { return s.rfind("critTitle_sprout", 0) == 0 && s.back() == '!'; }));
    // Any text with this fragment would mean the personality is named a second time under the
    // title.
    EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](const std::string& s) { return s.find("Perst") != std::string::npos; }));
    auto im = images(pic);
    EXPECT_TRUE(has(im, "art/books/scrapbook/mpda_b.png"));
    EXPECT_TRUE(has(im, "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png"));
    EXPECT_TRUE(has(im, "art/global_assets/animation/vfx_spinner.png"));
    frames(3);
    answer("sent");

    // The unlocked egg at its last stage; the actor goes with the picture.
    ASSERT_TRUE(sp::shareUnlocks(platform::tbl({{"unlocks", platform::arr({"PZ_PID_Sugar"})}, {"view", "vHatch"}})));
    pic = sp::lastPicture();
    // The unlocked id appears as its item name key, itm_ followed by the id.
    EXPECT_TRUE(has(texts(pic), "itm_PZ_PID_Sugar"));
    frames(3);
    answer("sent");

    // The badge, twice its size, with the second wizard.
    ASSERT_TRUE(sp::shareAchievement(platform::tbl({{"badgeicon", "art/books/scrapbook/mpda_aa.png"}, {"view", "vStickers"}})));
    pic = sp::lastPicture();
    im = images(pic);
    EXPECT_TRUE(has(im, "art/npc/rezidida/still1.png"));
    // The achievement has its own host, so the one from the hatching picture must not turn up as
    // well.
    EXPECT_FALSE(has(im, "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png"));
    frames(3);
    answer("cancelled");

    // The lake: no host, the scroll frame; an unknown gift shows no icon and breaks nothing.
    ASSERT_TRUE(sp::shareLakeGift(platform::tbl({{"gift", platform::tbl({{"itemid", "no_such_item"}, {"db", "food"}})}, {"view", "vLake"}})));
    pic = sp::lastPicture();
    im = images(pic);
    EXPECT_FALSE(has(im, "art/npc/rezidida/still1.png"));
    EXPECT_FALSE(has(im, "art/menus/hatch/bx_hatch_bonus.png")) << "the lake's own frame";
    frames(3);
    // saved was never cleared, so it lists the four files in the order of the presses.
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kHatching, sp::kUnlocks, sp::kAchievement, sp::kLakeGift}));
    // Events come with the answers and not with the saves: four pictures are written but only
    // three shares have been answered. The third, at index 2, is the cancelled achievement.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2]["data"]["sent"], Value(false));
    EXPECT_TRUE(sp::waitingForShareSheet());
    // The lake gift is still waiting for its answer, so this press is refused.
    EXPECT_FALSE(sp::shareAchievement(platform::tbl({{"badgeicon", "x.png"}}))) << "one share at a time";
}

// The wizards' gifts: an egg wearing the known gifts with its body and face hidden, the limited-gift
// bubble and the pig wizard; an unknown gift is passed over.
TEST_F(ShareTest, WizardGiftsShowOnlyTheWornGifts) {
    // The clothes are loaded before the share so that htpartyhat is a known item, while
    // no_such_gift stays unknown.
    comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
    ASSERT_TRUE(sp::shareWizardGifts(platform::tbl({{"rewards", platform::arr({platform::tbl({{"item", "htpartyhat"}}),
                                                                               platform::tbl({{"item", "no_such_gift"}})})},
                                                    {"view", "vGifts"}})));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    EXPECT_TRUE(has(texts(pic), "REFERRAL_GIFTS"));
    // The bubble's words lie deeper than the picture's direct children, so texts() would miss them
    // and the whole tree is walked.
    bool bubbleText = false;
    each(pic, [&](const platform::DisplayObjectPtr& o) {
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o))
            bubbleText = bubbleText || t->text().find("REFERRAL_GIFTS_LIMITED") != std::string::npos;
    });
    EXPECT_TRUE(bubbleText);
    EXPECT_TRUE(has(images(pic), "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png"));
    int shownGifts = 0, shownBodies = 0;
    each(pic, [&](const platform::DisplayObjectPtr& o) {
        // An object counts as shown only if it and every group above it are visible: a visible hat
        // inside a hidden group would not count.
        bool visible = true;
        for (auto p = o.get(); p; p = p->parent().get()) visible = visible && p->isVisible();
        if (!visible) return;
        // A worn gift is recognised by the item id in its user data and the egg's own parts by
        // their names. Two rewards go in, but only one may be counted, as the other is unknown.
        if (o->userData()["pdat"]["id"].toString() == "htpartyhat") ++shownGifts;
        if (o->name == "body" || o->name == "eyes" || o->name == "mouth") ++shownBodies;
    });
    EXPECT_EQ(shownGifts, 1);
    EXPECT_EQ(shownBodies, 0);
    frames(3);
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kWizardGifts}));
    answer("sent");
}

}  // namespace

namespace {

// The pictures as the files they write: the real save into the documents folder, read back.
struct SharedFiles : ShareTest {
    std::string docs;
    std::map<std::string, platform::Bounds> areas;  // the content rectangle each file shows
    // Optional hook run on the picture's group just before the real save, when the picture is in
    // its final state. Tests set it to measure parts or to capture variants, and must leave the
    // group as they found it.
    std::function<void(const platform::GroupPtr&)> atWrite;
    void SetUp() override {
        sp::resetServices();
        // The real save is taken after the reset and before ShareTest::SetUp, which replaces it
        // with the recorder that writes nothing.
        auto realSave = sp::services().save;
        ShareTest::SetUp();
        // Gives the test its own documents folder, so the real save does not write among other
        // files; TearDown drops it again.
        ASSERT_TRUE(testsupport::ownDocs(docs, "share"));
        // The loading overlay covers the screen some frames after the press, as the game's does.
        sp::services().showLoad = [](std::function<void()> shown) {
            // 450 ms is nine frames of 50 ms, so frames(3) is too short for tests on this fixture;
            // they run frames(30), which is 1500 ms.
            platform::engine().timers.performWithDelay(450, [shown](const Value&) { shown(); });
        };
        sp::services().save = [this, realSave](const platform::GroupPtr& g, const std::string& f) {
            const auto& c = platform::display::content();
            platform::Bounds b = g->contentBounds();
            // Cuts the group's bounds to the visible screen, because that is the part the file
            // shows. A group from -20 to 340 on a screen from 0 to 320 gives 0 to 320.
            areas[f] = platform::Bounds::box(std::max(b.xMin, c.screenOriginX()), std::max(b.yMin, c.screenOriginY()),
                                             std::min(b.xMax, c.screenOriginX() + c.actualContentWidth()),
                                             std::min(b.yMax, c.screenOriginY() + c.actualContentHeight()));
            if (atWrite) atWrite(g);
            saved.push_back(f);
            return realSave(g, f);
        };
    }
    void TearDown() override {
        // The services go back to their defaults first, so the real save is no longer in place
        // when its folder is dropped.
        ShareTest::TearDown();
        testsupport::dropDocs(docs);
    }
    // A file that can't be read fails the test here but still returns the pixels, so callers check
    // for an empty result before using them.
    platform::render::Pixels file(const std::string& name) {
        platform::render::Pixels px;
        std::string err;
        EXPECT_TRUE(platform::render::readImageFile(platform::pathFor(name, platform::Folder::Documents), px, &err)) << name << ": " << err;
        return px;
    }
    // The share of a content rectangle's pixels in a written file that pass.
    double share(const std::string& name, const platform::render::Pixels& px, const platform::Bounds& r,
                 const std::function<bool(const uint8_t*)>& pass) {
        // The file's recorded area links content units to pixels. Without pixels or an area there
        // is nothing to measure and the share is 0.
        const platform::Bounds a = areas[name];
        if (px.empty() || a.empty()) return 0;
        // One scale serves both axes. A file 640 pixels wide that shows 320 units has scale 2, so
        // with the area starting at 0 a rectangle from 10 to 30 covers pixels 20 to 59. The loops
        // are clamped to the file, so whatever lies outside it is not counted.
        const double s = px.width / a.width();
        int all = 0, ok = 0;
        for (int y = std::max(0, int((r.yMin - a.yMin) * s)); y < std::min(px.height, int((r.yMax - a.yMin) * s)); ++y)
            for (int x = std::max(0, int((r.xMin - a.xMin) * s)); x < std::min(px.width, int((r.xMax - a.xMin) * s)); ++x) {
                ++all;
                ok += pass(px.at(x, y)) ? 1 : 0;
            }
        // A rectangle wholly outside the file has no pixels and gives 0 instead of dividing by
        // zero.
        return all ? double(ok) / all : 0;
    }
};

}  // namespace

namespace {

// A part of a picture found when it is built, looked for in the file it writes.
struct Part {
    // what names the part in failure messages; is picks it out of the picture's tree.
    const char* what;
    std::function<bool(const platform::DisplayObjectPtr&)> is;
};

// Returns the first match in depth-first order, or null if there is none. The picture itself is
// skipped, because a test such as groupHolding() would match it before any group inside it.
platform::DisplayObjectPtr find(const platform::GroupPtr& g, const std::function<bool(const platform::DisplayObjectPtr&)>& is) {
    platform::DisplayObjectPtr out;
    each(g, [&](const platform::DisplayObjectPtr& o) {
        if (!out && o != g && is(o)) out = o;
    });
    return out;
}
std::function<bool(const platform::DisplayObjectPtr&)> textHolding(const std::string& part) {
    // The text is captured by value, since the returned test is kept and called after this
    // function has ended.
    return [part](const platform::DisplayObjectPtr& o) {
        auto t = std::dynamic_pointer_cast<platform::TextObject>(o);
        return t && t->text().find(part) != std::string::npos;
    };
}
std::function<bool(const platform::DisplayObjectPtr&)> imageOf(const std::string& file) {
    return [file](const platform::DisplayObjectPtr& o) {
        auto i = std::dynamic_pointer_cast<platform::ImageObject>(o);
        return i && i->file() == file;
    };
}
// A group with a text holding part among what it holds (a bubble lays its words out in pieces).
std::function<bool(const platform::DisplayObjectPtr&)> groupHolding(const std::string& part) {
    // A group matches if the text is anywhere below it, so find() returns the outermost such group
    // under the picture: the whole bubble and not just the piece with the word.
    return [part](const platform::DisplayObjectPtr& o) {
        if (!o->isGroup()) return false;
        bool found = false;
        each(o, [&](const platform::DisplayObjectPtr& d) { found = found || textHolding(part)(d); });
        return found;
    };
}
// The egg actor's group: the group holding its body.
bool eggActor(const platform::DisplayObjectPtr& o) {
    // Only direct children are checked, so a group that merely contains the actor does not match.
    if (!o->isGroup()) return false;
    for (const auto& c : static_cast<const platform::Group&>(*o).children())
        if (c->name == "body") return true;
    return false;
}

// Every picture read back from its file: each part shows in the file (the file differs where the
// part stands from the same picture drawn without it), the friend code among them, and no part
// covers another's place (the file there is the same without the covering part). The gifts' bubble
// and the unlocked egg were taken away before their pictures were written; the egg covered its
// name; the logo's corner covered the strip's right end.
TEST_F(SharedFiles, EveryPictureIsWrittenWithWhatItShows) {
    // Loaded before the table is built, because L() in the unlocks case looks up the egg's name
    // right there.
    util::l10n::load("en");
    comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
    Value def = data::models::modelEgg::getCopyOfDefault();
    def.set("eggtype", "sprout");
    auto egg = data::models::modelEgg::create(platform::tbl({{"ornew", true}, {"_id", "share-egg"}, {"default", def}}));
    egg->loadFromTable();
    const std::string code = "AB12CD";
    const auto strip = imageOf("art/menus/hatch/bx_hatch_bonus.png");
    const auto logo = imageOf("art/splash/logo.png");
    // start is kept as a function because a share can begin only after the one before it is
    // answered. In the unlocks case {0, 1} and {2, 1} say that the egg must not cover the name or
    // the code, and {3, 4} that the logo must not cover the strip.
    struct Case {
        const char* file;
        std::function<bool()> start;
        std::vector<Part> shown;
        std::vector<std::pair<int, int>> apart;  // (covered, covering) indexes into shown
    } cases[] = {
        {sp::kReferral, [] { return sp::shareReferralCodeNative(platform::tbl({{"context", "shareFriendCode"}, {"view", "t"}})); },
         {{"the message", textHolding(code)}}, {}},
        {sp::kMinigame, [] { return sp::shareMinigameScore(platform::tbl({{"score", 1234567}, {"view", "eggbalance"}, {"difficulty", "hard"}})); },
         {{"the score", textHolding("1,234,567")}, {"the code", textHolding(code)}, {"the strip", strip}, {"the logo", logo}}, {{2, 3}}},
        {sp::kHatching, [&] { return sp::shareEggHatched(platform::tbl({{"egg", Value(egg)}, {"hatchbadge", platform::tbl({{"final", platform::tbl({{"grade", "B"}})}})}, {"view", "v"}})); },
         {{"the badge", imageOf("art/books/scrapbook/mpda_b.png")}, {"the code", textHolding(code)}}, {}},
        {sp::kUnlocks, [] { return sp::shareUnlocks(platform::tbl({{"unlocks", platform::arr({"PZ_PID_Sugar"})}, {"view", "v"}})); },
         {{"the name", textHolding(L("itm_PZ_PID_Sugar"))}, {"the egg", eggActor}, {"the code", textHolding(code)}, {"the strip", strip}, {"the logo", logo}},
         {{0, 1}, {2, 1}, {3, 4}}},
        {sp::kWizardGifts, [] { return sp::shareWizardGifts(platform::tbl({{"rewards", platform::arr({platform::tbl({{"item", "htpartyhat"}})})}, {"view", "v"}})); },
         {{"the bubble", groupHolding("limited")}, {"the gift", [](const platform::DisplayObjectPtr& o) { return o->userData()["pdat"]["id"].toString() == "htpartyhat"; }},
          {"the code", textHolding(code)}, {"the strip", strip}, {"the logo", logo}},
         {{3, 4}}},
        {sp::kAchievement, [] { return sp::shareAchievement(platform::tbl({{"badgeicon", "art/books/scrapbook/mpda_aa.png"}, {"view", "v"}})); },
         {{"the badge", imageOf("art/books/scrapbook/mpda_aa.png")}, {"the code", textHolding(code)}}, {}},
        {sp::kLakeGift, [] { return sp::shareLakeGift(platform::tbl({{"gift", platform::tbl({{"itemid", "none"}, {"db", "food"}})}, {"view", "v"}})); },
         {{"the code", textHolding(code)}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(c.start());
        auto pic = sp::lastPicture();
        ASSERT_TRUE(pic);
        // The parts are looked up when the picture is built and held by shared pointers, so one
        // that is removed before the write can still be measured and is then found to be absent
        // from the file.
        std::vector<platform::DisplayObjectPtr> parts;
        for (const auto& p : c.shown) {
            parts.push_back(find(pic, p.is));
            ASSERT_TRUE(parts.back()) << p.what << " is not in the picture";
        }
        // At the write, the picture as it stands without each part (faded out, so nothing moves).
        std::vector<platform::render::Pixels> without(parts.size());
        // Places are measured at the write and not at the press, as that is where the file shows
        // the parts.
        std::vector<platform::Bounds> places(parts.size());
        atWrite = [&](const platform::GroupPtr& g) {
            for (size_t i = 0; i < parts.size(); ++i) {
                places[i] = parts[i]->contentBounds();
                // The real save runs right after this hook, so each alpha is put back; otherwise
                // the part would be absent from the file and from the later captures too.
                const double alpha = parts[i]->alpha();
                parts[i]->setAlpha(0);
                EXPECT_TRUE(platform::render::captureObjectPixels(*g, {}, without[i]));
                parts[i]->setAlpha(alpha);
            }
        };
        frames(30);
        // The hook refers to this pass's local variables, so it is cleared before they go out of
        // scope.
        atWrite = nullptr;
        ASSERT_EQ(saved.back(), c.file);
        const auto px = file(c.file);
        ASSERT_FALSE(px.empty());
        // Share of pixels in a rectangle that change when part i is faded out. If the capture has
        // another size than the file, the pixels can't be paired and the result is 1, a full
        // difference.
        auto differs = [&](size_t i, const platform::Bounds& where) {
            if (without[i].width != px.width || without[i].height != px.height) return 1.0;
            return share(c.file, px, where, [&](const uint8_t* p) {
                // With equal sizes, a pixel's byte offset in the file also finds it in the
                // capture. Only red, green and blue are compared, and a channel must differ by
                // more than 24: 100 against 124 counts as the same, 100 against 125 does not.
                const size_t at = static_cast<size_t>(p - px.rgba.data());
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(p[k]) - int(without[i].rgba[at + k])) > 24) return true;
                return false;
            });
        };
        // A part taken away before the write leaves its place in the file as it is without it.
        for (size_t i = 0; i < parts.size(); ++i) {
            // More than 2% of the part's place must change without it: in a place of 100 by 50
            // pixels, more than 100 of the 5000.
            EXPECT_GT(differs(i, places[i]), 0.02) << c.shown[i].what << " is not in the file";
        }
        // Here the covering part is faded out and the place of the covered one is examined. Less
        // than 0.1% may change: in a place of 5000 pixels, fewer than 5.
        for (const auto& [covered, covering] : c.apart)
            EXPECT_LT(differs(covering, places[covered]), 0.001) << c.shown[covering].what << " covers " << c.shown[covered].what;
        answer("sent");
    }
    util::l10n::reset();
}

// The gifts' bubble in the written file: its tail (the file against the same picture without the
// tail) stands out of the bubble on the side of the pig wizard, not toward the picture's top-left
// corner, where a target set after its words left it.
TEST_F(SharedFiles, TheGiftsBubblePointsItsTailAtThePigWizard) {
    util::l10n::load("en");
    comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
    ASSERT_TRUE(sp::shareWizardGifts(platform::tbl({{"rewards", platform::arr({platform::tbl({{"item", "htpartyhat"}})})}, {"view", "v"}})));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    auto host = find(pic, imageOf("art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png"));
    // The bubble's group is recognised by the widget stored in its user data, which also gives
    // access to the bubble's background and tail.
    auto group = find(pic, [](const platform::DisplayObjectPtr& o) { return o->isGroup() && !o->userData()["_infobubble"].isNil(); });
    ASSERT_TRUE(host && group);
    auto bubble = group->userData()["_infobubble"].as<widgets::InfoBubble>();
    ASSERT_TRUE(bubble && bubble->tip && bubble->bg);
    platform::render::Pixels without;
    platform::Bounds bg, wizard;
    // The bounds are read at the write so that they match the file. The tail is faded for one
    // capture and restored before the real save writes the picture.
    atWrite = [&](const platform::GroupPtr& g) {
        bg = bubble->bg->contentBounds();
        wizard = host->contentBounds();
        bubble->tip->setAlpha(0);
        EXPECT_TRUE(platform::render::captureObjectPixels(*g, {}, without));
        bubble->tip->setAlpha(1);
    };
    frames(30);
    atWrite = nullptr;
    ASSERT_EQ(saved.back(), sp::kWizardGifts);
    const auto px = file(sp::kWizardGifts);
    // The loop below uses one offset for both images, which is valid only if their sizes are
    // equal.
    ASSERT_TRUE(!px.empty() && without.width == px.width && without.height == px.height);
    const platform::Bounds a = areas[sp::kWizardGifts];
    const double scale = px.width / a.width();
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x) {
            const uint8_t* p = px.at(x, y);
            const size_t at = static_cast<size_t>(p - px.rgba.data());
            bool differs = false;
            for (int k = 0; k < 3; ++k) differs = differs || std::abs(int(p[k]) - int(without.rgba[at + k])) > 24;
            if (!differs) continue;
            // Sums the centres of the changed pixels in content units, to match the bounds taken
            // above. At scale 2 with the area starting at 0, pixel 10 lies at 10.5 / 2 = 5.25.
            sx += a.xMin + (x + 0.5) / scale, sy += a.yMin + (y + 0.5) / scale;
            ++n;
        }
    // More than 20 changed pixels are needed to speak of a tail, which also keeps the division by
    // n below from being one by zero.
    ASSERT_GT(n, 20) << "no tail in the file";
    // The mean position of the changed pixels stands for the place of the tail.
    const double tx = sx / n, ty = sy / n;
    const double bx = (bg.xMin + bg.xMax) / 2, by = (bg.yMin + bg.yMax) / 2;
    const double wx = (wizard.xMin + wizard.xMax) / 2, wy = (wizard.yMin + wizard.yMax) / 2;
    EXPECT_FALSE(bg.contains(tx, ty)) << "the tail lies outside the bubble";
    // The tail stands out of the bubble toward the wizard on both axes (he is below and to the
    // left): on the edge that faces him, at the end nearer him.
    EXPECT_GT((tx - bx) * (wx - bx), 0) << "tail at " << tx << ", " << ty << "; wizard at " << wx << ", " << wy;
    // The product is positive only if tail and wizard lie on the same side of the bubble's centre.
    // With the centre at 200 and the wizard at 300, a tail at 250 gives 50 * 100 = 5000, while one
    // at 150 gives -5000 and fails.
    EXPECT_GT((ty - by) * (wy - by), 0) << "tail at " << tx << ", " << ty << "; wizard at " << wx << ", " << wy;
    answer("sent");
    util::l10n::reset();
}

}  // namespace
