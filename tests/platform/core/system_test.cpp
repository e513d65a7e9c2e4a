/*
 * Checks what the platform layer learns from its surroundings: locale and device facts, random
 * numbers and the command line. Locale and simulator state are read from environment variables and
 * then remembered, so the fixture changes a variable and drops the remembered facts in one step,
 * and restores the variables at the end. The random and command-line tests need no environment and
 * stand apart from the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/cli.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/system.h"

using namespace platform;

namespace {
// Sets environment variables for one test and restores them.
struct EnvFixture : ::testing::Test {
    // An entry without a value means the variable was not set before, so TearDown has to unset it
    // and not set it to an empty text.
    std::map<std::string, std::optional<std::string>> saved;
    LogSink previous;
    void SetUp() override {
        previous = setLogSink([](int, const std::string&) {});
    }
    void set(const char* name, const char* value) {
        // Keeps the value from before the first change; a second call for the same name would
        // otherwise save the test's own value as the original.
        if (!saved.count(name)) {
            const char* v = std::getenv(name);
            saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        if (value) setenv(name, value, 1);
        else unsetenv(name);
        // The facts are remembered after the first read, so a changed variable would go unnoticed
        // without this.
        resetSystemInfo();
    }
    void TearDown() override {
        for (auto& [k, v] : saved) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
        resetSystemInfo();
        setLogSink(previous);
    }
};
}  // namespace

TEST_F(EnvFixture, LocaleFromEnvironment) {
    // The first row of fields is the environment, where null means unset; the second row is what
    // the four locale functions must return.
    struct Case {
        const char *lcAll, *lcMessages, *lang, *language;
        const char *id, *lang2, *country, *preferred;
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. Encoding and modifier are cut off, so
    // "de_AT.UTF-8@euro" gives de_AT. LANGUAGE changes only the preferred language: its first
    // entry es_419 becomes "es-419" while the locale stays pt_BR. The "C" locale, a malformed
    // value and no value at all fall back to en_US.
    const Case cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", nullptr, "fr_FR", "fr", "FR", "fr"},
        {"de_AT.UTF-8@euro", "fr_FR", "en_GB", nullptr, "de_AT", "de", "AT", "de"},
        {nullptr, "pt_BR", "en_GB", "es_419:en", "pt_BR", "pt", "BR", "es-419"},
        {nullptr, nullptr, "C.UTF-8", nullptr, "en_US", "en", "US", "en"},
        {nullptr, nullptr, nullptr, nullptr, "en_US", "en", "US", "en"},
        {nullptr, nullptr, "garbage!!", nullptr, "en_US", "en", "US", "en"},
        {nullptr, nullptr, "ja", "", "ja", "ja", "", "ja"},
    };
    // Every case sets or unsets all four variables, so nothing carries over from the case before.
    for (const auto& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        set("LANGUAGE", c.language);
        EXPECT_EQ(localeIdentifier(), c.id);
        EXPECT_EQ(localeLanguage(), c.lang2);
        EXPECT_EQ(localeCountry(), c.country);
        EXPECT_EQ(preferredLanguage(), c.preferred);
    }
    EXPECT_TRUE(setLocale("it-IT"));
    EXPECT_EQ(localeIdentifier(), "it_IT");
    // The identifier is written with an underscore, but the preferred language keeps the hyphen
    // and the country.
    EXPECT_EQ(preferredLanguage(), "it-IT");
    EXPECT_FALSE(setLocale("../x"));
    // The refused call leaves the earlier locale in force.
    EXPECT_EQ(localeLanguage(), "it");
}

TEST_F(EnvFixture, DeviceFactsAndSimulatorSwitch) {
    EXPECT_EQ(platformName(), "Linux");
    EXPECT_FALSE(platformVersion().empty());
    EXPECT_FALSE(deviceName().empty());
    EXPECT_FALSE(deviceModel().empty());
    set("HW_SIMULATOR", nullptr);
    EXPECT_FALSE(isSimulator());
    set("HW_SIMULATOR", "1");
    EXPECT_TRUE(isSimulator());
    setSimulator(false);
    // An explicit setting wins over the variable, which still says 1 here.
    EXPECT_FALSE(isSimulator());
}

TEST(Random, RangesAndSeeding) {
    auto previous = setLogSink([](int, const std::string&) {});
    platformRandomSeed(42);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(platformRandom());
    platformRandomSeed(42);
    // The same seed must give the same sequence, so exact equality is right even for doubles.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(platformRandom(), first[i]);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 2000; ++i) {
        double r = platformRandom();
        ASSERT_TRUE(r >= 0 && r < 1);
        // With one argument the range is 1 to n, both ends included; with two it runs from the
        // first to the second, again with both ends.
        int64_t n = platformRandom(6);
        ASSERT_TRUE(n >= 1 && n <= 6);
        int64_t k = platformRandom(-2, 2);
        ASSERT_TRUE(k >= -2 && k <= 2);
        // Notes that both ends really occur, since a range that stopped one short would pass the
        // bounds check above.
        sawLo |= k == -2;
        sawHi |= k == 2;
    }
    EXPECT_TRUE(sawLo && sawHi);
    // A range with nothing in it returns its lower bound: 1 for an upper limit of 0, and 5 for 5
    // to 1.
    EXPECT_EQ(platformRandom(0), 1);
    EXPECT_EQ(platformRandom(5, 1), 5);
    setLogSink(previous);
}

TEST(CommandLine, ParsesAndRefuses) {
    using platform::app::CommandLine;
    struct Case { std::vector<std::string> args; bool ok; const char* errPart; };
    // A value may follow its option or be joined to it with "=". The argument after "--frames" is
    // taken as its value even when it starts with a dash, so "-3" is reported as a bad number and
    // not as an unknown option. A number too large to hold is refused as well.
    const Case cases[] = {
        {{}, true, ""},
        {{"--headless", "--frames", "30", "--data-dir", "/tmp/x"}, true, ""},
        {{"--frames=5", "--data-dir=/d"}, true, ""},
        {{"--frames"}, false, "needs a value"},
        {{"--frames", "-3"}, false, "whole number"},
        {{"--frames", "3x"}, false, "whole number"},
        {{"--frames", "99999999999999999999999"}, false, "whole number"},
        {{"--data-dir", ""}, false, "needs a folder"},
        {{"--headless=yes"}, false, "takes no value"},
        {{"--fullscreen"}, false, "unknown option '--fullscreen'"},
        {{"extra"}, false, "unexpected argument"},
    };
    for (const auto& c : cases) {
        // A fresh result for each case, so options from an earlier one cannot show through.
        CommandLine cl;
        std::string err;
        EXPECT_EQ(platform::app::parseCommandLine(c.args, cl, &err), c.ok) << (c.args.empty() ? "" : c.args[0]);
        if (!c.ok) {
            EXPECT_NE(err.find(c.errPart), std::string::npos) << err;
        }
    }
    CommandLine cl;
    // The error text is optional; null is accepted.
    ASSERT_TRUE(platform::app::parseCommandLine({"--headless", "--frames", "30", "--data-dir", "/tmp/x"}, cl, nullptr));
    EXPECT_TRUE(cl.headless);
    EXPECT_EQ(cl.frames, 30);
    EXPECT_EQ(cl.dataDir, "/tmp/x");
    EXPECT_NE(platform::app::usageText().find("--frames N"), std::string::npos);
}
