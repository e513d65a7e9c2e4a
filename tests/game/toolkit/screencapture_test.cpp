// The photo: passes drawn and captured, the actor placed for seasonal themes, the end step.
#include "game/uiservices/screencapture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "platform/display/textobject.h"
#include "platform/core/runtime.h"
#include "toolkit_fixture.h"

namespace sc = util::screencapture;
using platform::Value;

namespace {

// Stages a small scene for the photo tests: an actor off centre and tilted, a backdrop behind it,
// a scratch folder as the picture library, and a list of the photo events in the order they fire.
// The listener ids are kept because the listeners capture this fixture and have to go before it
// does.
struct ScreenCaptureTest : ToolkitFixture {
    std::vector<std::string> events;
    std::vector<platform::ListenerId> ids;
    std::shared_ptr<sc::GameScene> game = std::make_shared<sc::GameScene>();
    std::string pictures;
    void SetUp() override {
        ToolkitFixture::SetUp();
        // mkdtemp writes the generated name over the six X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char templ[] = "/tmp/hw-photo-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        pictures = templ;
        // The variable belongs to the whole process, which is why TearDown unsets it before
        // deleting the folder.
        setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
        AS().refresh();
        util::installRandom();
        // The base SetUp replaces the whole table B, so this key can only be added after it. The
        // tests step 1100 ms to get past these 1000 ms.
        data::models::modelUser::B.set("SCREENCAP_VISIBLE_TIME", 1000);
        for (const char* n : {"evtPhotoTaken", "evtScreenCapNotice"})
            ids.push_back(platform::runtime().addEventListener(n, [this, n](const Value&) -> Value {
                events.push_back(n);
                return {};
            }));
        game->actor = platform::display::newRect(nullptr, 700, 400, 100, 100);
        game->body = game->actor;
        // Position 700 and rotation 12 both differ from the 480 and 0 a seasonal photo gives the
        // actor, so moving it and putting it back both show in the checks.
        game->actor->setRotation(12);
        game->bg = platform::display::newRect(nullptr, 480, 320, 960, 640);
        game->bg->setFillColor(0.2, 0.5, 0.3);
        game->bg->toBack();
        // Centre of the 960 by 640 backdrop, and the place where the fall theme is expected to put
        // the actor.
        game->oax = 480, game->oay = 320;
    }
    void TearDown() override {
        for (auto id : ids) platform::runtime().removeEventListener(id);
        unsetenv("XDG_PICTURES_DIR");
        std::filesystem::remove_all(pictures);
        ToolkitFixture::TearDown();
    }
};

TEST_F(ScreenCaptureTest, DefaultThemeLeavesTheActorAndTheEndRestoresEverything) {
    // The capture is complete when the call returns: the event has fired and a file is in the
    // folder without a single frame stepped. What is left for later is taking the picture off the
    // display.
    auto pic = sc::captureScreen({"default", game, false});
    ASSERT_TRUE(pic);
    EXPECT_EQ(events, std::vector<std::string>{"evtPhotoTaken"});
    EXPECT_DOUBLE_EQ(game->actor->x(), 700) << "the default theme photographs the scene as it is";
    EXPECT_FALSE(pic->isRemoved());
    EXPECT_FALSE(std::filesystem::is_empty(pictures)) << "the last pass went to the photo library";
    // 1100 ms comes to 33 frames of a thirtieth of a second, just past the visible time of 1000
    // ms.
    advance(1100);
    EXPECT_EQ(events.back(), "evtScreenCapNotice");
    EXPECT_TRUE(pic->isRemoved());
    EXPECT_TRUE(game->bg->isVisible());
}

// The postcard's friend code stands past the end of its caption, on the caption's line, in the
// languages whose captions are longest; the address on the right keeps clear of the code.
TEST_F(ScreenCaptureTest, TheFriendCodeStartsPastItsCaption) {
    for (const char* lang : {"en", "de", "fr", "pt"}) {
        SCOPED_TRACE(lang);
        // The language has to be loaded before the elements are built, since the widths measured
        // below are those of the built texts.
        util::l10n::load(lang);
        std::vector<std::shared_ptr<platform::TextObject>> texts;
        // The postcard pass drawn as the photo draws it, to read where its texts stand.
        auto g = platform::display::newGroup(nullptr);
        // The last layer is the postcard pass, the one whose picture is saved.
        const auto& pass = sc::findTheme("default")->layers.back();
        std::shared_ptr<platform::TextObject> before;
        // Each element is given the text built before it, which lets the code be placed by the end
        // of its caption. Elements that are not texts are built too but leave that predecessor
        // unchanged.
        for (const auto& e : pass)
            if (auto t = std::dynamic_pointer_cast<platform::TextObject>(sc::buildElement(e, g, nullptr, "ZZ9-QX7-RT2-WWW", before))) {
                texts.push_back(t);
                before = t;
            }
        // The checks below rely on this order: caption, friend code, address.
        ASSERT_EQ(texts.size(), 3u);
        // Right edge of the drawn words, not of their box: the left edge of the box plus the
        // widest line. With x 300, a box 200 wide and a widest line of 120, that is 300 - 100 +
        // 120 = 320. It holds for text set from the left.
        auto end = [](const platform::TextObject& t) {
            double w = 0;
            for (const auto& line : t.layout().lines) w = std::max(w, line.width);
            return t.x() - t.boxWidth() / 2 + w;
        };
        const double codeLeft = texts[1]->x() - texts[1]->boxWidth() / 2;
        // At least 10 units of gap, less a hair for rounding.
        EXPECT_GE(codeLeft, end(*texts[0]) + 10 - 1e-6) << "the code overprints \"" << texts[0]->text() << "\"";
        EXPECT_DOUBLE_EQ(texts[1]->y(), texts[0]->y());
        // The address is set against the right edge of its box, so its drawn left edge is that
        // edge less its widest line.
        double urlWidth = 0;
        for (const auto& line : texts[2]->layout().lines) urlWidth = std::max(urlWidth, line.width);
        EXPECT_LT(end(*texts[1]), texts[2]->x() + texts[2]->boxWidth() / 2 - urlWidth) << "the code runs into the address";
        g->removeSelf();
        // HW_PHOTO_SHOTS names a folder for a look at the postcard as the photo library gets it.
        if (const char* dir = std::getenv("HW_PHOTO_SHOTS")) {
            // Emptied first so that the loop finds just this language's picture; the copies of one
            // language share one target name and would overwrite each other.
            std::filesystem::remove_all(pictures + "/hatchwell");
            ASSERT_TRUE(sc::captureScreen({"default", game, false}));
            for (const auto& f : std::filesystem::directory_iterator(pictures + "/hatchwell"))
                std::filesystem::copy_file(f.path(), std::string(dir) + "/postcard_" + lang + ".png",
                                           std::filesystem::copy_options::overwrite_existing);
            // Lets this photo end before the next language takes its own.
            advance(1100);
        }
    }
    util::l10n::reset();
}

TEST_F(ScreenCaptureTest, SeasonalThemesPhotographTheActorAtHomeUprightAndResumeEndsAtOnce) {
    game->actor->setPosition(700, 400);
    auto pic = sc::captureScreen({"fall", game, false});
    ASSERT_TRUE(pic);
    EXPECT_DOUBLE_EQ(game->actor->x(), 480);
    EXPECT_DOUBLE_EQ(game->actor->rotation(), 0);
    EXPECT_FALSE(game->bg->isVisible()) << "hidden while the postcard shows";
    // No frame is stepped between the capture and these two calls, so the end seen below comes
    // from the resume and not from the visible time running out.
    platform::engine().suspend();
    platform::engine().resume();
    EXPECT_EQ(events.back(), "evtScreenCapNotice");
    EXPECT_TRUE(pic->isRemoved());
    EXPECT_DOUBLE_EQ(game->actor->x(), 700);
    EXPECT_DOUBLE_EQ(game->actor->rotation(), 12);
    EXPECT_TRUE(game->bg->isVisible());
    // Steps past the moment the photo would have ended by itself; a timer still pending would add
    // a second notice.
    advance(1100);
    EXPECT_EQ(std::count(events.begin(), events.end(), "evtScreenCapNotice"), 1) << "ended once";
}

}  // namespace
