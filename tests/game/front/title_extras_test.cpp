// The title's rising sparkles, and in development builds the "Skip Tutorial" button and the
// language grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "front_fixture.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "platform/core/system.h"
#include "game/views/front/vSplash.h"
#include "game/views/front/vTitle.h"
#include "game/data/tuning/balancing.h"
#include "platform/native/gamenetwork.h"
#include "game/vfx/partrisingblob.h"
#include "game/comps/hud/shelfServices.h"
#include "game/data/eggs/eggmanager.h"
#include "platform/core/runtime.h"
#include "game/widgets/button.h"

namespace {

struct TitleExtras : FrontTest {
    void TearDown() override {
        unsetenv("HW_ENV");
        FrontTest::TearDown();
    }
    std::shared_ptr<game::views::vTitle> title(std::shared_ptr<game::Application>& app) {
        return std::dynamic_pointer_cast<game::views::vTitle>(app->currentView);
    }
    // Presses the grid's button at a place (from 1), which must show that code.
    static void press(const platform::GroupPtr& grid, int place, const char* code) {
        auto b = std::dynamic_pointer_cast<widgets::Button>(grid->child(place));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->getLabel(), code);
        b->trigger();
        platform::engine().stepFrames(5);
    }
    // Ends a game started in a loop of cases, so the next case starts afresh.
    void stop(std::shared_ptr<game::Application>& app) {
        app->destroy();
        app = nullptr;
        platform::shutdownServices();
        reset();
        qvl1000::resetServices();
        util::textBox::setPerCharacterMode(std::nullopt);
    }
    // A development run's splash takes a few frames more to hand over to the title.
    std::shared_ptr<game::views::vTitle> devTitle(std::shared_ptr<game::Application>& app) {
        for (int i = 0; i < 120 && !title(app); ++i) platform::engine().stepFrames(1);
        return title(app);
    }
};

TEST_F(TitleExtras, TenGoldSparklesRiseAndComeBackInAtTheBottom) {
    auto app = start(true);
    auto t = title(app);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->risingSparkles.size(), 10u);
    const auto& as = AS();
    for (auto& p : t->risingSparkles) {
        EXPECT_LE(p->vel, -50);
        EXPECT_GE(p->vel, -299);
        EXPECT_EQ(p->vel, std::floor(p->vel));
    }
    auto& p = *t->risingSparkles[0];
    // From the middle, so the step cannot carry it past the top (where it comes back in).
    p.image->setY(as.content.centerY);
    const double y0 = p.image->y();
    p.update(0.1);
    EXPECT_NEAR(p.image->y(), y0 + p.vel * 0.1, 1e-9);
    p.image->setY(as.screen.top - 200);
    p.update(0.0);
    EXPECT_GT(p.image->y(), as.screen.bottom);
    // No developer buttons outside development builds.
    EXPECT_FALSE(t->skipButton);
    EXPECT_FALSE(t->langButton);
}

TEST(RisingBlob, FramesOneAndThreeTakeTheLargeScale) {
    vfx::partrisingblob::Config c;
    c.scale = 0.2;
    c.variance = 0;
    c.scaleLarge = 0.9;
    c.varianceLarge = 0;
    for (int i = 0; i < 50; ++i) {
        const auto o = vfx::partrisingblob::getParticleOptions(c);
        EXPECT_GE(o.frame, 1);
        EXPECT_LE(o.frame, 5);
        EXPECT_DOUBLE_EQ(o.scale, (o.frame == 1 || o.frame == 3) ? 0.9 : 0.2) << o.frame;
    }
}

TEST_F(TitleExtras, SkipTutorialMarksEveryTutorialDone) {
    setenv("HW_ENV", "dev", 1);
    auto app = start(true);
    auto t = devTitle(app);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->skipButton);
    t->skipButton->trigger();
    platform::engine().stepFrames(5);
    auto u = app->manager->sessionUser();
    for (const char* f : {"tutGame", "tutAll", "tutHood", "tutHouse", "tutNursery", "tutIntro", "tutBackyard"})
        EXPECT_EQ(u->sess(f), Value("done")) << f;
    EXPECT_EQ(u->data["totaleggs"].toNumber(), 1);
    EXPECT_FALSE(app->session["intutorial"].truthy());
    EXPECT_EQ(t->skipButton->getLabel(), "Thanks!");
}

TEST_F(TitleExtras, ALanguageOfTheGridIsKeptAndTheGameStartsAgainInIt) {
    setenv("HW_ENV", "dev", 1);
    auto app = start(true);
    auto t = devTitle(app);
    ASSERT_TRUE(t && t->langButton && t->langGrid);
    EXPECT_FALSE(t->langGrid->isVisible());
    t->langButton->trigger();
    platform::engine().stepFrames(5);
    EXPECT_TRUE(t->langGrid->isVisible());
    ASSERT_EQ(t->langGrid->numChildren(), 11);
    press(t->langGrid, 4, "fr");
    EXPECT_EQ(app->manager->getLSItem("chosenLanguage"), Value("fr"));
    // The game starts again from the splash (English stands in for the texts not written yet).
    EXPECT_NE(app->currentView, t);
}

// Entering the title with a stored choice makes it the language (with its wrapping) in a
// development build; a language named on the command line holds over it, and a live build ignores it.
TEST_F(TitleExtras, TheStoredLanguageHoldsAtTheTitleOnlyInDevelopmentAndNotOverTheCommandLine) {
    struct Case {
        bool dev;
        const char* commandLine;
        const char* want;
    } cases[] = {{true, "", "ja"}, {true, "ko", "ko"}, {false, "", "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dev << " " << c.commandLine);
        if (c.dev) setenv("HW_ENV", "dev", 1);
        else unsetenv("HW_ENV");
        platform::setLocale("en_US");
        auto app = start(true, c.commandLine);
        ASSERT_TRUE(devTitle(app));
        app->manager->setLSItem("chosenLanguage", "ja");
        app->gotoView("views.vTitle");
        platform::engine().stepFrames(60);
        ASSERT_TRUE(title(app));
        EXPECT_EQ(util::l10n::language(), c.want);
        EXPECT_EQ(util::textBox::perCharacterMode(), std::string(c.want) == "ja");
        stop(app);
    }
    platform::resetSystemInfo();
}

// With the logo animation on, a development splash applies the stored choice and offers the
// language grid; while the grid shows the splash waits, and a code starts the splash over in that
// language. A live splash has no grid and ignores the stored choice.
TEST_F(TitleExtras, TheSplashsLanguageGridWaitsForAChoiceAndStartsOverInIt) {
    for (bool dev : {true, false}) {
        SCOPED_TRACE(dev);
        if (dev) setenv("HW_ENV", "dev", 1);
        else unsetenv("HW_ENV");
        platform::setLocale("en_US");
        auto app = start(true, "", [](game::Application& a) {
            data::balancing::B().set("ENABLE_SPLASH_SCREEN", true);
            a.manager->setLSItem("chosenLanguage", "de");
        });
        ASSERT_TRUE(app);
        auto splash = std::dynamic_pointer_cast<game::views::vSplash>(app->currentView);
        ASSERT_TRUE(splash) << "the logo animation runs for 3.7 s";
        EXPECT_EQ(util::l10n::language(), dev ? "de" : "en");
        EXPECT_EQ(static_cast<bool>(splash->langButton), dev);
        if (dev) {
            ASSERT_TRUE(splash->langGrid);
            EXPECT_FALSE(splash->langGrid->isVisible());
            splash->langButton->trigger();
            platform::engine().stepFrames(300);
            EXPECT_TRUE(splash->langGrid->isVisible());
            EXPECT_EQ(app->currentView, splash) << "the splash waits for a language";
            press(splash->langGrid, 6, "ja");
            EXPECT_EQ(app->manager->getLSItem("chosenLanguage"), Value("ja"));
            EXPECT_EQ(util::l10n::language(), "ja");
            auto again = std::dynamic_pointer_cast<game::views::vSplash>(app->currentView);
            EXPECT_TRUE(again && again != splash) << "the splash starts over";
        }
        stop(app);
    }
    platform::resetSystemInfo();
}

// The game's language at start-up comes from the system: LANGUAGE first, then the locale of
// LC_ALL, LC_MESSAGES and LANG, mapped to the eleven languages; --language holds over all of them.
TEST_F(TitleExtras, TheSystemsLanguageIsReadInOrderAndMappedToTheElevenLanguages) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang, *commandLine, *want;
    } cases[] = {
        {"de:en", "fr_FR.UTF-8", nullptr, "it_IT.UTF-8", "", "de"},
        {nullptr, "ja_JP.UTF-8", "fr_FR", "it_IT.UTF-8", "", "ja"},
        {"", nullptr, "zh_TW.UTF-8", "it_IT.UTF-8", "", "zh_Hant"},
        {nullptr, nullptr, nullptr, "zh_HK.UTF-8", "", "zh_Hant"},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "", "zh_Hans"},
        {nullptr, nullptr, nullptr, "nn_NO.UTF-8", "", "nb"},
        {"no", nullptr, nullptr, "en_US.UTF-8", "", "nb"},
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", "", "pt"},
        {nullptr, nullptr, nullptr, "ko_KR.UTF-8", "", "ko"},
        {nullptr, nullptr, nullptr, "sv_SE.UTF-8", "", "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "", "en"},
        {nullptr, nullptr, nullptr, nullptr, "", "en"},
        {"de", nullptr, nullptr, "fr_FR.UTF-8", "es", "es"},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "zh-TW", "zh_Hant"},
    };
    const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* v : vars) saved.emplace_back(v, std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
                                        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-") << " "
                                        << c.commandLine);
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 4; ++i) {
            if (values[i]) setenv(vars[i], values[i], 1);
            else unsetenv(vars[i]);
        }
        platform::resetSystemInfo();
        auto app = start(true, c.commandLine);
        ASSERT_TRUE(app);
        EXPECT_EQ(util::l10n::language(), c.want);
        stop(app);
    }
    for (const auto& [k, v] : saved) {
        if (v) setenv(k.c_str(), v->c_str(), 1);
        else unsetenv(k.c_str());
    }
    platform::resetSystemInfo();
    util::textBox::setPerCharacterMode(std::nullopt);
}

}  // namespace

namespace {

// A game network that only counts its sign-ins.
struct CountingNetwork : platform::native::GameNetwork {
    int inits = 0;
    void init(const std::string&, Listener l) override {
        ++inits;
        l(platform::tbl({{"isError", true}}));
    }
    void request(const std::string&, const Value&, Listener) override {}
};

// The title signs a returning player in to the game network as it moves on, never before the
// tutorial is done and never while a popup holds the title; once a run however many frames pass.
TEST_F(TitleExtras, TheTitleSignsInToTheGameNetworkOnlyForAPlayerPastTheTutorial) {
    for (bool done : {false, true}) {
        SCOPED_TRACE(done);
        auto net = std::make_shared<CountingNetwork>();
        platform::native::setGameNetwork(net);
        auto app = start(true);
        auto t = title(app);
        ASSERT_TRUE(t && app->gamecenter);
        if (done) app->manager->sessionUser()->sess("tutAll", "done");
        bool held = true;
        util::frontPopups::activeHook() = [&held] { return held; };
        t->nextView = std::string("views.vNhood");
        platform::engine().stepFrames(10);
        EXPECT_EQ(net->inits, 0) << "a popup holds the title";
        held = false;
        platform::engine().stepFrames(20);
        EXPECT_EQ(net->inits, done ? 1 : 0);
        platform::native::setGameNetwork(nullptr);
        app->destroy();
        TearDown();
        SetUp();
    }
}

// Past the tutorial, a title tap on the fourth start asks for a rating: the Google Play build's own
// visit there, the plain one elsewhere; the visit is the wizard's answer to the event.
TEST_F(TitleExtras, TheRatingAskOfAGooglePlayBuildIsItsOwnEvent) {
    for (bool google : {false, true}) {
        SCOPED_TRACE(google);
        auto& services = data::shelfmenu::services();
        const auto keep = services.isGooglePlay;
        services.isGooglePlay = [google] { return google; };
        auto app = start(true, "", [](game::Application& a) {
            a.manager->sessionUser()->sess("tutAll", "done");
            a.manager->setLSItem("runs", 3);
        });
        auto t = title(app);
        ASSERT_TRUE(t);
        std::vector<std::string> heard;
        std::vector<platform::ListenerId> ids;
        for (const char* e : {"evtRateUs", "evtRateUsGoogle"})
            ids.push_back(platform::runtime().addEventListener(e, [&heard, e](const Value&) -> Value {
                heard.push_back(e);
                return {};
            }));
        t->onPlayTouch();
        platform::engine().stepFrames(150);
        EXPECT_EQ(heard, (std::vector<std::string>{google ? "evtRateUsGoogle" : "evtRateUs"}));
        for (auto id : ids) platform::runtime().removeEventListener(id);
        services.isGooglePlay = keep;
        app->destroy();
        TearDown();
        SetUp();
    }
}

}  // namespace
