// The egg's name banner by situation: empty names build nothing, long names are fitted, the
// tutorial and visits hide the pencil, emblem and camera, and a shared egg in the nursery shows
// its partner and the send or take button.
#include "hud_fixture.h"

#include "game/comps/hud/EggNameBanner.h"
#include "game/services/hudCommon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/popups/eggRenaming.h"

using namespace testhud;
using comps::EggNameBanner;

namespace {

// Each test starts from the same state: the watched egg, a player called "Me" and a finished
// backyard tutorial. A test changes only what its case is about and gets its banner through
// make().
struct BannerTest : HudFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    void SetUp() override {
        HudFixture::SetUp();
        egg = watchedEgg();
        user()->sess("tutBackyard", "done");
        // The shared-egg test relies on this name: it is compared with the egg's owners and
        // currentOwner to tell the player from the partner.
        comps::hud::nestara().set("userName", "Me");
    }
    void TearDown() override {
        // The visiting row is the last of its table and leaves this value set, so it is cleared
        // here rather than in the test.
        data::models::appSession().set("visiting", Value());
        // The fixture's own reference to the egg is dropped before the base teardown runs.
        egg = nullptr;
        HudFixture::TearDown();
    }
    // Fills in what a test leaves out: the parent is always the fixture's host, while the watched
    // egg is used only if the options name no other.
    std::shared_ptr<EggNameBanner> make(Value o) {
        o.set("parent", obj(host));
        if (o["egg"].isNil()) o.set("egg", Value(egg));
        return EggNameBanner::create(o);
    }
};

TEST_F(BannerTest, AnEmptyNameBuildsNothing) {
    // A missing name and an empty string must behave alike, even with the options that would
    // otherwise bring the pencil, emblem and camera.
    for (const Value& name : {Value(), Value("")}) {
        auto b = make(tbl({{"text", name}, {"renameEnabled", true}, {"inCareRoom", true}}));
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->built);
        EXPECT_EQ(b->ui->numChildren(), 0);
        EXPECT_FALSE(b->editGroup || b->personalityEmblem || b->cameraButton);
    }
}

TEST_F(BannerTest, LongNamesShrinkToTheRibbonAndThePencilFollows) {
    auto shortOne = make(tbl({{"text", "Pip"}, {"renameEnabled", true}}));
    ASSERT_TRUE(shortOne && shortOne->editGroup);
    EXPECT_DOUBLE_EQ(shortOne->label->xScale(), 1);
    // The label may take the ribbon's width less 300; a wider name is scaled down to exactly this
    // room.
    const double room = shortOne->bannerImg->contentWidth() - 300;
    auto longOne = make(tbl({{"text", "Bartholomew Featherstonehaugh the Third"}, {"renameEnabled", true}}));
    EXPECT_LT(longOne->label->xScale(), 1);
    // contentWidth() is the width after scaling, so it meets the room although the text itself is
    // longer.
    EXPECT_NEAR(longOne->label->contentWidth(), room, 0.5);
    EXPECT_DOUBLE_EQ(longOne->label->xScale(), longOne->label->yScale());
    for (auto& b : {shortOne, longOne}) {
        const double x = b->editGroup->x();
        // The pencil's centre sits half the label plus half the pencil plus a gap of 2 to the
        // right of the label's centre.
        EXPECT_NEAR(x, b->label->x() + b->label->contentWidth() / 2 + b->editGroup->contentWidth() / 2 + 2, 1e-9);
        // The height follows a shallow parabola: 5 at x = 0, 4.2 at x = 100 and 0 at x = 250.
        EXPECT_NEAR(b->editGroup->y(), -0.00008 * x * x + 5, 1e-9);
    }
}

TEST_F(BannerTest, TheTutorialAndVisitsHideThePencilEmblemAndCamera) {
    struct Case {
        const char* name;
        bool tutorial, visiting, pieces;
    };
    // Each later row changes one flag against the first, so either flag alone must remove all
    // three pieces.
    for (const Case& c : {Case{"own egg", false, false, true}, Case{"tutorial", true, false, false},
                          Case{"visiting", false, true, false}}) {
        SCOPED_TRACE(c.name);
        user()->sess("tutBackyard", c.tutorial ? "" : "done");
        data::models::appSession().set("visiting", c.visiting ? Value(tbl({{"test", true}})) : Value());
        auto b = make(tbl({{"text", "Pip"}, {"renameEnabled", true}, {"inCareRoom", true}}));
        EXPECT_EQ(bool(b->editGroup), c.pieces);
        EXPECT_EQ(bool(b->personalityEmblem), c.pieces);
        EXPECT_EQ(bool(b->cameraButton), c.pieces);
        b->destroy();
    }
}

TEST_F(BannerTest, TheCameraIsDarkenedWhileTheScreenIsRecorded) {
    auto b = make(tbl({{"text", "Pip"}, {"inCareRoom", true}}));
    ASSERT_TRUE(b->cameraButton);
    // The event goes to the runtime, not to the banner, so this also covers the banner's own
    // listening.
    platform::runtime().dispatchEvent(tbl({{"name", "evtReplaysStartedRecording"}}));
    EXPECT_FALSE(b->cameraButton->isEnabled());
    platform::runtime().dispatchEvent(tbl({{"name", "evtReplaysStoppedRecording"}}));
    EXPECT_TRUE(b->cameraButton->isEnabled());
}

TEST_F(BannerTest, ASharedEggInTheNurseryShowsItsPartnerAndButton) {
    // The partner is the owner who is not "Me", so the plate reads "Rosa" whichever of the two
    // holds the egg.
    egg->data.set("owners", platform::arr({"Me", "Rosa"}));
    struct Case {
        const char* name;
        const char* currentOwner;
        const char* status;
        bool referral, inCare;
        const char* partner;   // nullptr: no plate
        const char* button;    // nullptr: none
        bool enabled;
    };
    // The holder chooses between send and take. A feral egg keeps its button but disabled, a
    // hatched one loses it, a referral shows a pending text in place of the partner, and the care
    // scene drops both plate and button. The enabled column is read only for rows that have a
    // button.
    const Case cases[] = {
        {"held, sends", "Me", "idle", false, false, "Rosa", "btnSendEgg", true},
        {"partner holds it", "Rosa", "idle", false, false, "Rosa", "btnTakeEgg", true},
        {"feral, held", "Me", "feral", false, false, "Rosa", "btnSendEgg", false},
        {"hatched", "Me", "hatched", false, false, "Rosa", nullptr, false},
        {"referral", "Me", "idle", true, false, "REFERRAL_EGG_PENDING", nullptr, false},
        {"in the care scene", "Me", "idle", false, true, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        egg->data.set("currentOwner", c.currentOwner);
        egg->data.set("status", c.status);
        auto b = make(tbl({{"text", "Pip"},
                           {"isMultiplayer", true},
                           {"isReferral", c.referral},
                           {"inCareRoom", c.inCare},
                           {"btn_callback", platform::fn([](const platform::Args&) -> Value { return {}; })}}));
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isShared);
        if (!c.partner) {
            EXPECT_FALSE(b->mpGroup);
        } else {
            ASSERT_TRUE(b->partnerText);
            // The referral row holds a text key, which is compared in its translated form; the
            // partner's name is compared as it stands.
            EXPECT_EQ(b->partnerText->text(), std::string(c.partner) == "Rosa" ? "Rosa" : L(c.partner));
        }
        if (!c.button) {
            EXPECT_FALSE(b->btn_action);
        } else {
            ASSERT_TRUE(b->btn_action);
            EXPECT_EQ(b->btn_action->name, c.button);
            EXPECT_EQ(b->btn_action->isEnabled(), c.enabled);
        }
        b->destroy();
    }
    // Without btn_callback outside the care scene: a programming error.
    auto b = make(tbl({{"text", "Pip"}, {"isMultiplayer", true}}));
    EXPECT_TRUE(log.has("EggNameBanner missing multiplayer btn_callback argument"));
}

}  // namespace

TEST_F(BannerTest, ThePencilOpensTheRenamePopupOnceAndTakesTapsAgainWhenItHasGone) {
    auto b = make(tbl({{"text", "Pip"}, {"renameEnabled", true}, {"actor", Value(std::static_pointer_cast<platform::Object>(egg->getActor()))}}));
    ASSERT_TRUE(b && b->editGroup);
    b->onEditRelease();
    ASSERT_TRUE(b->renamePopup);
    auto first = b->renamePopup;
    run(400);
    ASSERT_TRUE(activePopup());
    b->onEditRelease();  // a second tap while it is open opens nothing more
    // The same pointer as before shows that the second call did not replace the popup.
    EXPECT_EQ(b->renamePopup, first);
    activePopup()->close(tbl({{"force", true}}));
    // Input is checked only after the closing has had time to run its course.
    run(600);
    EXPECT_TRUE(b->allowInput);
    auto renaming = std::dynamic_pointer_cast<popups::EggRenaming>(b->renamePopup);
    ASSERT_TRUE(renaming);
    // The banner still holds the popup after it has closed, and a rename reported through it must
    // reach the label.
    renaming->onRenamed("Bea");
    EXPECT_EQ(b->label->text(), "Bea");
}
