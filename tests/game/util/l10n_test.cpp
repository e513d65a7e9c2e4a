// The localiser: loading with its fallbacks, lookups, number grouping, images, the formatting with
// ordered placeholders, the choice of language from the device, and the push texts.
#include "game/util/l10n.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "framework/Lumarind/log_capture.h"
#include "game/comps/dialogs/dialogSocialRegistration.h"
#include "game/data/l10n/pushNotifications.h"
#include "game/data/iteminfoRules.h"
#include "game/popups/nrNewsLocal.h"
#include "game/util/koreanParticles.h"
#include "platform/core/system.h"
#include "platform/value/json.h"
#include "utilfixture.h"

using platform::Value;

namespace {

struct Localiser : utiltest::UtilFixture {
    void SetUp() override {
        UtilFixture::SetUp();
        putFile(res, "data/l10n/en.json",
                R"({"version": 1, "data": {"data": {"HELLO": "Hello", "BYE": "Bye", "TWICE": "first", "TWICE": "later"}}})");
        putFile(res, "data/l10n/de.json", R"({"version": 1, "data": {"data": {"HELLO": "Hallo", "thousandsMark": "."}}})");
        putFile(res, "data/l10g/en.json", R"({"version": 1, "data": {"data": {"gidInventoryFlagNew": "art/flag_en.png"}}})");
        putFile(res, "data/l10g/de.json", R"({"version": 1, "data": {"data": {}}})");
    }
    void TearDown() override {
        util::l10n::reset();
        util::setOrderedPlaceholders(false);
        data::l10n::pushNotifications::reset();
        UtilFixture::TearDown();
    }
    std::shared_ptr<util::qvLocalizer> make(const char* lang = nullptr) {
        Value o = platform::tbl({{"prefix", "data.l10n."}, {"global", true}});
        if (lang) o.set("lang", lang);
        return util::qvLocalizer::create(o);
    }
};

TEST_F(Localiser, LoadsALanguageAndFallsBackToEnglishOnlyForWholeTables) {
    LogCapture log;
    auto l = make("de");
    ASSERT_TRUE(l && l->loaded);
    EXPECT_EQ(l->language, "de");
    EXPECT_EQ(L("HELLO"), "Hallo");
    // No fallback to English for one key.
    EXPECT_EQ(L("BYE"), "BYE");
    EXPECT_EQ(log.lines.back(), "WARN: L10N: cannot find token \"BYE\" in lang [de].");
    EXPECT_EQ(G("gidInventoryFlagNew"), Value());  // nor for one image
    auto lookup = l->getGlobalFn();
    EXPECT_EQ(lookup("HELLO"), "Hallo");

    struct Case {
        std::optional<std::string> code;
        const char* line;
    };
    const Case cases[] = {{"fr", "Language not found: fr  - defaulting to english"},
                          {std::nullopt, "Language not found: _MISSING_LANG_  - defaulting to english"},
                          {"../../etc/passwd", "Language not found: ../../etc/passwd  - defaulting to english"}};
    for (const Case& c : cases) {
        log.lines.clear();
        EXPECT_TRUE(l->load(c.code));
        EXPECT_EQ(l->language, "en");
        EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), c.line), log.lines.end()) << c.line;
        EXPECT_EQ(log.lines.back(), "L10N: loaded language \"en\"");
    }
    EXPECT_EQ(L("TWICE"), "later");  // a key named twice keeps the later text
}

TEST_F(Localiser, WithoutEnglishItStaysUnloaded) {
    std::filesystem::remove(res + "/data/l10n/en.json");
    LogCapture log;
    auto l = make("fr");
    EXPECT_FALSE(l->loaded);
    EXPECT_EQ(log.lines.back(), "ERROR: Could not find language file: \"data.l10n.en\"!");
    EXPECT_EQ(L("HELLO"), "HELLO");
    EXPECT_EQ(N(123), "123");       // short texts work unloaded
    EXPECT_EQ(N(1234), "1234");     // longer ones report
    EXPECT_EQ(log.lines.back(), "ERROR: L10N: Cannot access l10n until it is initialized!");
    EXPECT_EQ(util::qvLocalizer::create(platform::tbl({})), nullptr);
}

TEST_F(Localiser, AnOverrideLaysItsTextsOverTheShippedOnes) {
    putFile(docs, "data/l10n/en.json", R"({"version": 2, "data": {"data": {"HELLO": "Howdy", "NEW": "Fresh", "BYE": 5}}})");
    make("en");
    EXPECT_EQ(L("HELLO"), "Howdy");
    EXPECT_EQ(L("NEW"), "Fresh");
    EXPECT_EQ(L("BYE"), "Bye");  // a number is no text: the shipped one stays
}

TEST_F(Localiser, NumbersGroupTheirDigits) {
    auto l = make("en");
    const std::pair<Value, const char*> cases[] = {
        {999, "999"}, {1000, "1,000"}, {-1000, "-1,000"}, {-100, "-100"}, {2147483647, "2,147,483,647"},
        {0.12345, "0.12,345"}, {"12345 of 15724800", "12,345 of 15,724,800"}};
    for (const auto& [v, want] : cases) EXPECT_EQ(N(v), want) << v.toString();
    l->load("de");
    EXPECT_EQ(N(2147483647), "2.147.483.647");
}

TEST_F(Localiser, ImagePaths) {
    make("en");
    EXPECT_EQ(G("gidInventoryFlagNew"), Value("art/flag_en.png"));
    EXPECT_EQ(G("art/already/a/path.png"), Value("art/already/a/path.png"));
    EXPECT_EQ(G("gidNothing"), Value());
    make("de");  // the German table lacks the id: no picture, although English has one
    EXPECT_EQ(G("gidInventoryFlagNew"), Value());
    make("en");
    LogCapture log;
    EXPECT_EQ(G(Value()), Value());
    EXPECT_EQ(log.lines.back(), "ERROR: Invalid graphics ID");
}

TEST(Formatting, OrderedPlaceholders) {
    util::setOrderedPlaceholders(true);
    LogCapture log;
    struct Case {
        const char* fmt;
        const char* want;
        bool warns;
    };
    const Case cases[] = {
        {"|2| and |1|", "b and a", false}, {"\\|1|", "|1|", false},    {"|3|", "|3|", false},
        {"%s and |1|", "a and a", true},   {"|1| %s", "a a", false},   {"|0|x", "|0|x", false},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        EXPECT_EQ(util::formatv(c.fmt, "a", "b"), c.want) << c.fmt;
        EXPECT_EQ(!log.lines.empty(), c.warns) << c.fmt;
    }
    // A text put in place of a placeholder is never read as a conversion.
    EXPECT_EQ(util::formatv("Hi |1|!", "50%s"), "Hi 50%s!");
    EXPECT_EQ(util::formatv("|1| and |2|", "%d%%", 7), "%d%% and 7");
    util::setOrderedPlaceholders(false);
    EXPECT_EQ(util::formatv("|1| %s", "a"), "|1| a");
}

TEST(DeviceLanguage, ChosenThroughThePlatformsLocale) {
    struct Case {
        const char* locale;
        const char* preferred;
        bool android;
        const char* want;
    };
    const Case cases[] = {
        {"pt_BR", "pt-BR", false, "pt"},     {"nb_NO", "nb-NO", true, "nb"},       {"no", "no", true, "nb"},
        {"zh_TW", "zh-TW", true, "zh_Hant"}, {"zh_Hant_CN", "zh", true, "zh_Hans"}, {"en_US", "zh-Hans-GB", false, "zh_Hans"},
        {"zh_SG", "zh", true, "zh_Hans"},    {"zh", "zh-HK", false, "zh_Hant"},    {"de_AT", "de-AT", true, "de"},
        {"nn_NO", "nn", true, "nb"},         {"ru_RU", "ru", true, "en"},          {"sv_SE", "sv-SE", false, "en"},
    };
    for (const Case& c : cases) {
        platform::resetSystemInfo();
        ASSERT_TRUE(platform::setLocale(c.locale)) << c.locale;
        platform::setPreferredLanguage(c.preferred);
        EXPECT_EQ(util::deviceLanguage(c.android), c.want) << c.locale << " / " << c.preferred;
    }
    platform::resetSystemInfo();
}

TEST(GameLanguage, EveryCodeOrLocaleReadsOneOfTheElevenLanguages) {
    const std::pair<const char*, const char*> cases[] = {
        {"de", "de"},          {"ja_JP", "ja"},       {"ko-KR", "ko"},     {"zh-Hant", "zh_Hant"}, {"zh_Hans", "zh_Hans"},
        {"zh_HK", "zh_Hant"},  {"zh_TW", "zh_Hant"},  {"zh", "zh_Hans"},   {"no_NO", "nb"},         {"nn", "nb"},
        {"pt_PT", "pt"},       {"fr_CA", "fr"},       {"es_419", "es"},    {"xx", "en"},            {"", "en"},
        {"zh_Hant_TW", "zh_Hant"}, {"zh_Hans_CN", "zh_Hans"}, {"zhx", "en"},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(util::gameLanguage(code), want) << code;
}

TEST_F(Localiser, ADeviceLanguageWithoutATableLoadsEnglish) {
    putFile(res, "data/l10g/nb.json", R"({"version": 1, "data": {"data": {}}})");
    auto l = make();
    for (const char* code : {"no", "zh", "zh_SG"}) {
        l->load(std::string(code));
        EXPECT_EQ(l->language, "en") << code;
    }
}

// A Korean particle written in both forms keeps the one the word before it takes: by the final
// consonant of its last syllable, the way Korean reads a digit or a Latin name, and past mark-up, a
// bracketed aside and the space a joined sentence leaves; a word of no known sound keeps both.
TEST(Formatting, KoreanParticlesFollowTheWordPutBeforeThem) {
    util::setOrderedPlaceholders(true);
    struct Case {
        const char *fmt, *name, *want;
    };
    const Case cases[] = {
        {"%s\uC774(\uAC00) \uC654\uC5B4\uC694", "\uD37C\uD50C\uB9C1", "\uD37C\uD50C\uB9C1\uC774 \uC654\uC5B4\uC694"},  // 퍼플링이
        {"%s\uC774(\uAC00) \uC654\uC5B4\uC694", "\uB098\uBE44", "\uB098\uBE44\uAC00 \uC654\uC5B4\uC694"},              // 나비가
        {"|1|\uC744(\uB97C) \uBD10\uC694", "\uB098\uBE44", "\uB098\uBE44\uB97C \uBD10\uC694"},                          // 나비를
        {"%s\uC740(\uB294)", "\uBCC4", "\uBCC4\uC740"},                                                                    // 별은
        {"%s\uC640(\uACFC)", "\uBCC4", "\uBCC4\uACFC"},                                                                    // 별과 (written vowel form first)
        {"%s(\uC73C)\uB85C", "\uC0B0", "\uC0B0\uC73C\uB85C"},                                                              // 산으로
        {"%s(\uC73C)\uB85C", "\uBCC4", "\uBCC4\uB85C"},                                                                    // 별로: ㄹ takes 로
        {"%s(\uC73C)\uB85C", "\uB098\uBE44", "\uB098\uBE44\uB85C"},
        {"%s\uC544(\uC57C)!", "\uB098\uBE44", "\uB098\uBE44\uC57C!"},
        {"%s(\uC774)\uC5D0\uC694", "\uD37C\uD50C\uB9C1", "\uD37C\uD50C\uB9C1\uC774\uC5D0\uC694"},
        {"%s(\uC774)\uC5D0\uC694", "\uB098\uBE44", "\uB098\uBE44\uC5D0\uC694"},
        {"%s\uC774(\uAC00)", "Tom", "Tom\uC774"},
        {"%s\uC774(\uAC00)", "Jack", "Jack\uC774"},
        {"%s\uC774(\uAC00)", "Matt", "Matt\uC774"},
        {"%s\uC774(\uAC00)", "Luna", "Luna\uAC00"},
        {"%s\uC774(\uAC00)", "Max", "Max\uAC00"},
        {"%s(\uC73C)\uB85C", "Bill", "Bill\uB85C"},
        {"%s\uC774(\uAC00)", "R", "R\uC774"},
        {"%s\uC774(\uAC00)", "Pip3", "Pip3\uC774"},  // 삼
        {"%s\uC774(\uAC00)", "Pip2", "Pip2\uAC00"},  // 이
        {"%s(\uC73C)\uB85C", "R7", "R7\uB85C"},      // 칠
        {"*%s*\uC774(\uAC00)", "\uB098\uBE44", "*\uB098\uBE44*\uAC00"},
        {"%s(%s)\uC744(\uB97C)", "\uB098\uBE44", "\uB098\uBE44(\uB098\uBE44)\uB97C"},
        {"%s \uC740(\uB294) \uAC00\uC694", "\uD37C\uD50C\uB9C1", "\uD37C\uD50C\uB9C1\uC740 \uAC00\uC694"},
        {"%s\uC774(\uAC00)", "\u2605", "\u2605\uC774(\uAC00)"},  // no known sound: both forms stay
        {"\uC740(\uB294) \uAC00\uC694", "", "\uC740(\uB294) \uAC00\uC694"},
        {"%s (the egg)", "Pip", "Pip (the egg)"},
    };
    for (const Case& c : cases) EXPECT_EQ(util::formatv(c.fmt, c.name, c.name), c.want) << c.fmt << " / " << c.name;
    util::setOrderedPlaceholders(false);
}

// The shipped Korean table writes both forms only after a word it does not know (a placeholder);
// after its own words it writes the one form they take. The push texts choose too.
TEST_F(Localiser, TheKoreanTableLeavesNoBothFormsBehindItsOwnWords) {
    platform::setResourceDir(HW_SOURCE_ASSETS);
    ASSERT_TRUE(util::l10n::load("ko"));
    // Every placeholder stood in for by a sign of no sound: what attachParticles still changes
    // follows one of the table's own words.
    const std::regex placeholder(R"(%s|\|[0-9]+\|)");
    int forms = 0;
    util::localizer()->db.table()->forEach([&](const Value& key, const Value& text) {
        if (!text.isString()) return;
        const std::string t = std::regex_replace(text.str(), placeholder, "\u2605");
        EXPECT_EQ(util::attachParticles(t), t) << key.str();
        if (t.find("(\uAC00)") != std::string::npos) ++forms;
    });
    EXPECT_GT(forms, 0) << "the table writes both forms after its placeholders";
    util::setOrderedPlaceholders(true);
    Value sick = data::l10n::pushNotifications::getText(platform::arr({"NOTIF_EGG_SICK", "\uB098\uBE44"}));
    EXPECT_EQ(sick["ko"].str().find("(\uAC00)"), std::string::npos) << sick["ko"].str();
    EXPECT_EQ(sick["ko"].str().rfind("\uB098\uBE44\uAC00", 0), 0u) << sick["ko"].str();
}

TEST_F(Localiser, PushTextsInEveryLanguage) {
    platform::setResourceDir(HW_SOURCE_ASSETS);
    util::setOrderedPlaceholders(true);
    Value t = data::l10n::pushNotifications::table();
    ASSERT_EQ(t.table()->size(), 19u);
    EXPECT_EQ(t["NOTIF_MULTIPLAYER_INVITE"]["en"], Value("%s wants to adopt an Egg with you!  Accept the invitation?"));
    auto count = [](const std::string& s) {
        size_t n = 0;
        for (size_t p = s.find("%s"); p != std::string::npos; p = s.find("%s", p + 2)) ++n;
        return n;
    };
    t.table()->forEach([&](const Value& key, const Value& texts) {
        EXPECT_EQ(texts.table()->size(), 11u) << key.str();
        const size_t want = count(texts["en"].str());
        texts.table()->forEach([&](const Value& code, const Value& text) {
            EXPECT_EQ(count(text.str()), want) << key.str() << " " << code.str();
        });
    });

    Value list = platform::arr({"NOTIF_MULTIPLAYER_TAKE", "Sam", "Pip"});
    Value filled = data::l10n::pushNotifications::getText(list);
    EXPECT_EQ(filled["en"], Value("Sam took Pip home for a visit!"));
    EXPECT_EQ(filled.table()->size(), 11u);
    EXPECT_EQ(list, list);
    EXPECT_EQ(list.length(), 2u);
    EXPECT_EQ(list[1], Value("Sam"));
    // A name that looks like a conversion shows as typed.
    EXPECT_EQ(data::l10n::pushNotifications::getText(platform::arr({"NOTIF_EGG_SICK", "50%s"}))["de"], Value("50%s ist krank!"));
    EXPECT_EQ(data::l10n::pushNotifications::getText("NOTIF_TITLE_FOOD"), t["NOTIF_TITLE_FOOD"]);  // the table's own map
    for (Value missing : {Value("NOPE"), platform::arr({"NOPE", "x"})}) {
        Value r = data::l10n::pushNotifications::getText(missing);
        EXPECT_EQ(r.table()->size(), 1u);
        EXPECT_EQ(r["en"], Value("NOPE"));
    }
}

// The shop-keeper goes by one name in each language: the push texts and the text table (the mail
// sender, his greeting, the birthday notice that both tables carry) never mix "Mr. Zaru" with the
// language's own form of it; the egg goes by the table's word.
TEST_F(Localiser, PushTextsAndTextTablesNameTheShopKeeperAlike) {
    platform::setResourceDir(HW_SOURCE_ASSETS);
    util::setOrderedPlaceholders(true);
    const Value push = data::l10n::pushNotifications::table();
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (size_t p = s.find("\u0152"); p != std::string::npos; p = s.find("\u0152")) s.replace(p, 2, "\u0153");  // Œ
        return s;
    };
    for (const char* code : {"de", "en", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"}) {
        SCOPED_TRACE(code);
        auto l = make();
        ASSERT_TRUE(l->load(std::string(code)));
        std::string pushCode = code;
        std::replace(pushCode.begin(), pushCode.end(), '_', '-');
        const std::string name = L("REFERRAL_REWARD_REFERREE_MESSAGE_SENDER");
        EXPECT_EQ(L("REFERRAL_REWARD_REFERRER_MESSAGE_SENDER"), name);
        EXPECT_EQ(push["BIRTHDAY_EVENT_NOTIF"][pushCode].str(), L("BIRTHDAY_EVENT_NOTIF"));
        EXPECT_NE(lower(L("BIRTHDAY_EVENT_NOTIF")).find(lower(name)), std::string::npos) << name;
        // The invitation calls the egg by the table's own word for it.
        EXPECT_NE(lower(push["NOTIF_MULTIPLAYER_INVITE"][pushCode].str()).find(lower(L("egg"))), std::string::npos) << L("egg");
        std::vector<std::pair<std::string, std::string>> texts;
        l->db.table()->forEach([&](const Value& k, const Value& v) { texts.emplace_back(k.str(), v.str()); });
        push.table()->forEach([&](const Value& k, const Value& m) { texts.emplace_back("push " + k.str(), m[pushCode].str()); });
        const std::string lname = lower(name);
        const bool latin = lname.find("zaru") != std::string::npos;
        for (const auto& [key, text] : texts) {
            const std::string t = lower(text);
            for (size_t p = t.find("zaru"); p != std::string::npos; p = t.find("zaru", p + 1)) {
                const size_t end = p + 4;
                const bool asNamed = latin && end >= lname.size() && t.compare(end - lname.size(), lname.size(), lname) == 0;
                EXPECT_TRUE(asNamed) << key << ": " << text << " (the name is " << name << ")";
            }
        }
    }
}

// The shipped English table has the project's text for its keys, and only a language's own table
// counts as loading it.
TEST_F(Localiser, TheShippedEnglishTable) {
    platform::setResourceDir(HW_SOURCE_ASSETS);
    util::l10n::reset();
    ASSERT_TRUE(util::l10n::load("en"));
    for (const char* key : {"eggLockedTitle", "Loading", "splash_open", "ACHIEVEMENT_EVENT_INTRO_01"})
        EXPECT_NE(L(key), key);
    EXPECT_FALSE(util::l10n::load("../../etc/passwd"));
    EXPECT_EQ(util::l10n::language(), "en");
}

// The words the scenes make themselves (a restock countdown, the newspaper's weekdays, the sign-up's
// months) come from the loaded language's table, never from the C library or the code in English.
TEST_F(Localiser, TheScenesOwnWordsAreTheLanguagesWords) {
    platform::setResourceDir(HW_SOURCE_ASSETS);
    struct Case {
        const char* code;
        const char* hours;    // 7200 s
        const char* minutes;  // 125 s
        const char* february;
        const char* monday;
    } cases[] = {
        {"en", "2hrs 0mins", "2mins 5secs", "Feb", "Mon"},
        {"de", "2 Std. 0 Min.", "2 Min. 5 Sek.", "Feb", "Mo"},
        {"ja", "2時間0分", "2分5秒", "2月", "月"},
        {"zh_Hant", "2小時0分鐘", "2分鐘5秒", "2月", "週一"},
    };
    auto l = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(l->load(std::string(c.code)));
        EXPECT_EQ(popups::iteminfoRules::restockText(7200), c.hours);
        EXPECT_EQ(popups::iteminfoRules::restockText(125), c.minutes);
        EXPECT_EQ(comps::dialogSocialRegistration::monthLabel(2), c.february);
        platform::DateRecord monday{};
        monday.wday = 2;  // counted from Sunday as 1
        EXPECT_EQ(popups::nrNewsLocal::weekday(monday), c.monday);
    }
    // The countdown's edges in English: nothing left is 0 minutes, a part second is cut.
    ASSERT_TRUE(l->load(std::string("en")));
    EXPECT_EQ(popups::iteminfoRules::restockText(0), "0mins 0secs");
    EXPECT_EQ(popups::iteminfoRules::restockText(3661.9), "1hrs 1mins");
}

// Every picture the game asks for by image id (the inventory's flag, the minigame titles of the
// popup templates) has a path in every language, and every path of every table names a shipped file.
TEST_F(Localiser, TheShippedImageTables) {
    platform::setResourceDir(HW_SOURCE_ASSETS);
    const char* codes[] = {"de", "en", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"};
    std::vector<std::string> asked = {"gidInventoryFlagNew"};
    {
        std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/data/popups/templates.json");
        const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t p = t.find("\"$G:"); p != std::string::npos; p = t.find("\"$G:", p + 1))
            asked.push_back(t.substr(p + 4, t.find('"', p + 4) - p - 4));
    }
    ASSERT_GE(asked.size(), 7u) << "the six minigame titles";
    auto l = make();
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        l->setTables(code, platform::tbl({}));  // image tables only: every language has one
        ASSERT_TRUE(l->load(std::string(code)));
        EXPECT_EQ(l->language, code);
        // Every id English has, each to a picture that ships: the plaques and the flag are
        // text-free, so every language shares English's.
        EXPECT_EQ(l->gdb.table()->size(), 11u);
        for (const char* id : {"TITLE_2048", "TITLE_RORARIZARIZ", "TITLE_SPACE_EGG", "gidInventoryFlagNew", "TICKLE_REWARD_POSSIBLE_GIFTS"}) {
            const std::string path = G(id).toString("");
            EXPECT_TRUE(std::filesystem::exists(std::string(HW_SOURCE_ASSETS) + "/" + path)) << id << ": " << path;
        }
        EXPECT_EQ(G("gidEula"), Value("eula_en.txt"));
        for (const std::string& id : asked) EXPECT_TRUE(G(id).isString()) << id;
        l->gdb.table()->forEach([&](const Value& id, const Value& path) {
            EXPECT_TRUE(std::filesystem::exists(std::string(HW_SOURCE_ASSETS) + "/" + path.str())) << id.str() << " " << path.str();
        });
    }
    // The pictures carry no words, so every language shows the same one.
    l->load(std::string("es"));
    EXPECT_EQ(G("gidInventoryFlagNew"), Value("art/menus/inventory/flags_new_en.png"));
    EXPECT_EQ(G("TITLE_2048"), Value("art/minigames/2048/title_2048_en.png"));
    // A language with its own text table loads it; one without shows English.
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        const bool own = std::filesystem::exists(std::string(HW_SOURCE_ASSETS) + "/data/l10n/" + code + ".json");
        auto t = make();
        EXPECT_TRUE(t->load(std::string(code)));
        EXPECT_EQ(t->language, own ? code : "en");
        if (!own || std::string(code) == "en") EXPECT_EQ(L("Loading"), "Loading...");
        else EXPECT_NE(L("Loading"), "Loading...") << "its own words";
    }
}

}  // namespace
