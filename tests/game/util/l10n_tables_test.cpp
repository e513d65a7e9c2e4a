// The shipped text tables of the other languages against English: the same keys, the same
// conversions and ordered placeholders in each text, the mark-up balanced, and nothing left in
// English that was meant to be translated. The check itself is tried on a small faulty table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/fonts.h"
#include "platform/value/json.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

const char* const kOtherLanguages[] = {"de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"};

Value textsOf(const fs::path& file) {
    Value doc;
    if (!platform::jsonDecode(hwtest::readFile(file.string()), doc)) return {};
    return doc["data"]["data"];
}

// The printf conversions in order ("%s", "%d", "%02d"; "%%" is a plain percent sign).
std::vector<std::string> conversions(const std::string& text) {
    static const std::regex conv(R"(%[-+ 0#]*\d*(?:\.\d+)?[sdifxXcgeEu%])");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conv); it != std::sregex_iterator(); ++it)
        if (it->str() != "%%") out.push_back(it->str());
    return out;
}

// The ordered placeholders |n| a text names, in any order.
std::multiset<std::string> placeholders(const std::string& text) {
    static const std::regex ordered(R"(\|\d+\|)");
    std::multiset<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), ordered); it != std::sregex_iterator(); ++it) out.insert(it->str());
    return out;
}

// Bold "*" in pairs, outline "{" "}" and colour "<" ">" each opened before closed and closed.
bool markupBalanced(const std::string& text) {
    int stars = 0, braces = 0, angles = 0;
    for (char c : text) {
        if (c == '*') ++stars;
        if (c == '{') ++braces;
        if (c == '}' && --braces < 0) return false;
        if (c == '<') ++angles;
        if (c == '>' && --angles < 0) return false;
    }
    return stars % 2 == 0 && braces == 0 && angles == 0;
}

bool hasLetters(const std::string& text) {
    for (unsigned char c : text)
        if (std::isalpha(c)) return true;
    return false;
}

// A text without its printf conversions and ordered placeholders: a "<%s>" marks a value, not a word.
std::string withoutConversions(const std::string& text) {
    static const std::regex conv(R"(%[-+ 0#]*\d*(?:\.\d+)?[sdifxXcgeEu%]|\|\d+\|)");
    return std::regex_replace(text, conv, "");
}

// The words a text marks ("<mood>", "{green}", "*now*"): the renderer draws them in another look,
// and they are words the player reads like the rest.
std::vector<std::string> markedWords(const std::string& text) {
    static const std::regex marked(R"(<([^<>]*)>|\{([^{}]*)\}|\*([^*]*)\*)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marked); it != std::sregex_iterator(); ++it)
        for (int g = 1; g <= 3; ++g)
            if ((*it)[g].matched && (*it)[g].length() > 0) out.push_back((*it)[g].str());
    return out;
}

// Every fault of a table against English, one line each.
std::vector<std::string> tableFaults(const Value& english, const Value& table, const std::set<std::string>& mayStayEnglish) {
    std::vector<std::string> faults;
    if (!table.isTable()) return {"no text table"};
    for (const auto& [k, en] : english.table()->entries()) {
        const std::string key = k.toString();
        const Value t = table[key];
        if (!t.isString()) {
            faults.push_back(key + ": missing");
            continue;
        }
        const std::string text = t.str(), eng = en.toString();
        if (conversions(text) != conversions(eng)) faults.push_back(key + ": conversions differ from English");
        if (placeholders(text) != placeholders(eng)) faults.push_back(key + ": ordered placeholders differ from English");
        if (!markupBalanced(text)) faults.push_back(key + ": mark-up unbalanced");
        if (text == eng && hasLetters(eng) && !mayStayEnglish.count(key)) faults.push_back(key + ": still English");
        else if (!mayStayEnglish.count(key)) {
            const auto marked = markedWords(eng);
            for (const auto& w : markedWords(text))
                if (hasLetters(withoutConversions(w)) && std::find(marked.begin(), marked.end(), w) != marked.end()) {
                    faults.push_back(key + ": marked word still English");
                    break;
                }
        }
    }
    // A table's own digit grouping mark is the one key English need not have.
    for (const auto& [k, v] : table.table()->entries())
        if (english[k.toString()].isNil() && k.toString() != "thousandsMark") faults.push_back(k.toString() + ": not an English key");
    return faults;
}

// Keys whose English stays in every language (names, the logo), and per language the texts the
// language writes as English does.
std::set<std::string> sameAsEnglish(const Value& list, const std::string& code) {
    std::set<std::string> out;
    for (const char* group : {"*", code.c_str()})
        for (size_t i = 1; list[group].isTable() && i <= list[group].length(); ++i) out.insert(list[group][static_cast<int>(i)].toString());
    return out;
}

// A key named twice in a table keeps only its later text (the reader keeps the last): the earlier
// one is a text nobody sees. One key a line, as the tables are written.
std::vector<std::string> keysNamedTwice(const fs::path& file) {
    static const std::regex keyLine(R"re(^\s*"([^"]+)"\s*:\s*")re");
    std::set<std::string> seen;
    std::vector<std::string> twice;
    std::istringstream in(hwtest::readFile(file.string()));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, keyLine) && !seen.insert(m[1]).second) twice.push_back(m[1]);
    }
    return twice;
}

TEST(LanguageTables, EveryTableNamesEachKeyOnce) {
    const fs::path dir = fs::path(HW_SOURCE_DIR) / "assets/data/l10n";
    std::vector<std::string> codes = {"en"};
    codes.insert(codes.end(), std::begin(kOtherLanguages), std::end(kOtherLanguages));
    for (const auto& code : codes) {
        const fs::path file = dir / (code + ".json");
        if (!fs::exists(file)) continue;
        const auto twice = keysNamedTwice(file);
        EXPECT_TRUE(twice.empty()) << code << ": " << (twice.empty() ? "" : twice.front()) << " named twice";
    }
}

TEST(LanguageTables, TheCheckFindsEachKindOfFault) {
    Value en, bad;
    ASSERT_TRUE(platform::jsonDecode(R"({"A": "Hello %s, you have %d eggs", "B": "*Bold* and {outline}", "C": "Pip",
                                         "D": "|1| gave |2| a gift", "E": "Good morning", "F": "100%%",
                                         "H": "Keep the <mood> meter green", "I": "Keep the <mood> meter green"})", en));
    ASSERT_TRUE(platform::jsonDecode(R"({"A": "Du hast %d Eier, %s", "B": "*Fett und {Umriss}", "D": "|2| bekam von |1| ein Geschenk",
                                         "E": "Good morning", "F": "100 %%", "G": "extra",
                                         "H": "Garde la jauge <mood> au vert", "I": "Garde la jauge <humeur> au vert"})", bad));
    const auto faults = tableFaults(en, bad, {"C"});
    const std::vector<std::string> want = {"A: conversions differ from English", "B: mark-up unbalanced", "C: missing", "E: still English",
                                           "G: not an English key", "H: marked word still English"};
    for (const auto& w : want) EXPECT_NE(std::find(faults.begin(), faults.end(), w), faults.end()) << w;
    EXPECT_EQ(faults.size(), want.size()) << "reordered placeholders, a plain percent sign and a marked word translated are no faults";
}

// Each language's table, once it ships: a language without one shows English (tested with the
// localiser), which the table list below says.
TEST(LanguageTables, EveryShippedTableMatchesEnglish) {
    const fs::path dir = fs::path(HW_SOURCE_DIR) / "assets/data/l10n";
    const Value english = textsOf(dir / "en.json");
    ASSERT_TRUE(english.isTable());
    // {"*": [keys], "de": [keys], ...}
    const fs::path sameFile = fs::path(HW_SOURCE_DIR) / "tests/game/util/l10n_same_as_english.json";
    Value same;
    if (fs::exists(sameFile)) {
        ASSERT_TRUE(platform::jsonDecode(hwtest::readFile(sameFile.string()), same));
    }
    for (const char* code : kOtherLanguages) {
        const fs::path file = dir / (std::string(code) + ".json");
        if (!fs::exists(file)) continue;
        SCOPED_TRACE(code);
        const auto faults = tableFaults(english, textsOf(file), sameAsEnglish(same, code));
        std::string all;
        for (size_t i = 0; i < faults.size() && i < 40; ++i) all += "  " + faults[i] + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n" << all;
    }
}

// The letters and digits of a text, lower case (other characters dropped).
std::string spelt(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (c < 0x80 && std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    return out;
}

// Keys that are their own English words: their texts may spell them.
const std::set<std::string> kWordKeys = {"Cost:", "High Score", "KB", "Loading", "MB", "N_A", "OK", "TAP_TO_PLAY", "Your Score",
                                         "collect", "days", "egg", "hours", "minutes", "seconds"};
// One-word names that spell their item's id and are the words a player reads (a food, a story's hero).
const std::set<std::string> kNamesThatAreWords = {
    "Anchor", "Blanky", "Cheese", "Corsage", "Crown", "Cupcake", "Edamame", "Eraser", "Grapes", "Handkerchief", "Heart", "Javelin",
    "Meatball", "Mermaid", "Molecule", "Moon", "Moustache", "Neggquil", "Placebo", "Rezidida", "Star", "Starfruit", "Strawberry",
    "Tangelo", "Tie-dye", "Toga", "Volta", "Watermelon", "Windbreaker", "Witch"};

// A text that is its key or its item's id made readable, as the player would see it: the key's own
// words ("mystery food" for MYSTERY_FOOD), the id run together ("Cowboyoutlaw" for
// itm_htcowboyoutlaw), its words in the id's order with the colour last ("Angelwing Blue"), or the
// id's number kept ("Ghost2"). Store products count their yards, so their numbers stay.
std::vector<std::string> idTextFaults(const Value& table) {
    static const char* const kCategories[] = {"ac", "bk", "cl", "ey", "fd", "hr", "ht", "md", "on", "sp", "st"};
    static const std::set<std::string> kColours = {"black", "blue", "bronze", "brown", "color", "colour", "copper", "gold", "green", "lightblue",
                                                   "lightpink", "maroon", "pink", "platinum", "purple", "red", "silver", "teal", "white",
                                                   "yellow"};
    std::vector<std::string> faults;
    for (const auto& [k, v] : table.table()->entries()) {
        const std::string key = k.toString(), text = v.toString();
        if (!kWordKeys.count(key) && !spelt(text).empty() && spelt(text) == spelt(key)) faults.push_back(key + ": the key made readable");
        if (key.rfind("itm_", 0) != 0) continue;
        std::string id = key.substr(4);
        for (const char* c : kCategories)
            if (id.size() > 2 && id.compare(0, 2, c) == 0) {
                id = id.substr(2);
                break;
            }
        if (id.empty()) continue;
        const auto space = text.find_last_of(' ');
        if (spelt(text) == spelt(id) && space == std::string::npos && !kNamesThatAreWords.count(text))
            faults.push_back(key + ": the id run together");
        if (spelt(text) == spelt(id) && space != std::string::npos && kColours.count(spelt(text.substr(space + 1))))
            faults.push_back(key + ": the id's words, colour last");
        if (key.rfind("itm_PZ_", 0) != 0 && std::isdigit(static_cast<unsigned char>(id.back())) && !text.empty() &&
            text.back() == id.back())
            faults.push_back(key + ": the id's number");
    }
    return faults;
}

TEST(LanguageTables, TheIdCheckFindsEachKind) {
    Value t;
    ASSERT_TRUE(platform::jsonDecode(R"({"MYSTERY_FOOD": "mystery food", "OK": "OK", "itm_htcowboyoutlaw": "Cowboyoutlaw",
                                         "itm_acangelwingblue": "Angelwing Blue", "itm_stghost2": "Gespenst 2", "itm_htcrown": "Crown",
                                         "itm_acbatwings": "Bat Wings", "itm_acdaisyblue": "Blue Daisy", "itm_PZ_PID_House1Yard2": "Backyard 2",
                                         "itm_htgothictophat": "Gothic-Zylinder"})", t));
    const auto faults = idTextFaults(t);
    const std::vector<std::string> want = {"MYSTERY_FOOD: the key made readable", "itm_htcowboyoutlaw: the id run together",
                                           "itm_acangelwingblue: the id's words, colour last", "itm_stghost2: the id's number"};
    for (const auto& w : want) EXPECT_NE(std::find(faults.begin(), faults.end(), w), faults.end()) << w;
    EXPECT_EQ(faults.size(), want.size()) << "a word key, a real word, words in their own order and a yard's number are no faults";
}

// Every table, English first: the item information's title and every other text reads as words,
// not as the key or id it is looked up by.
TEST(LanguageTables, NoTextIsItsKeyOrItsIdMadeReadable) {
    const fs::path dir = fs::path(HW_SOURCE_DIR) / "assets/data/l10n";
    std::vector<std::string> codes = {"en"};
    codes.insert(codes.end(), std::begin(kOtherLanguages), std::end(kOtherLanguages));
    for (const auto& code : codes) {
        SCOPED_TRACE(code);
        const Value texts = textsOf(dir / (code + ".json"));
        ASSERT_TRUE(texts.isTable());
        const auto faults = idTextFaults(texts);
        std::string all;
        for (size_t i = 0; i < faults.size() && i < 40; ++i) all += "  " + faults[i] + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n" << all;
    }
}

// The code points of a UTF-8 text (a malformed byte reads as U+FFFD).
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Every character of every text of each shipped table (English too) has a glyph in each face the
// game draws texts with, its own or a fallback: none draws as the missing-glyph box.
TEST(LanguageTables, EveryTextDrawsWithoutAMissingGlyph) {
    const fs::path dir = fs::path(HW_SOURCE_DIR) / "assets/data/l10n";
    ASSERT_EQ(platform::text::glyphFor(platform::text::resolveFont("Andes"), 0x10FFFD).glyph, 0u) << "a character no face has shows as missing";
    std::vector<std::string> codes = {"en"};
    for (const char* code : kOtherLanguages)
        if (fs::exists(dir / (std::string(code) + ".json"))) codes.push_back(code);
    for (const auto& code : codes) {
        SCOPED_TRACE(code);
        const Value texts = textsOf(dir / (code + ".json"));
        ASSERT_TRUE(texts.isTable());
        for (const char* face : {"BangoPro", "Andes", "Andes-ExtraBold", "native.systemFont", "native.systemFontBold"}) {
            const platform::text::FontId font = platform::text::resolveFont(face);
            std::set<uint32_t> missing;
            std::string example;
            for (const auto& [k, v] : texts.table()->entries())
                for (uint32_t cp : codePoints(v.toString())) {
                    if (cp < 0x20 || cp == 0x7F) continue;
                    if (platform::text::glyphFor(font, cp).glyph == 0 && missing.insert(cp).second && example.empty()) example = k.toString();
                }
            EXPECT_TRUE(missing.empty()) << face << ": " << missing.size() << " characters without a glyph, first in " << example;
        }
    }
}

// The image tables beside the text tables: every picture English names is named in each language,
// and a language's own picture (one that carries words) ships; the others share English's text-free
// picture.
TEST(ImageTables, EveryLanguageNamesEnglishsPicturesAndItsOwnShip) {
    const fs::path assets = fs::path(HW_SOURCE_DIR) / "assets";
    const Value en = textsOf(assets / "data/l10g/en.json");
    ASSERT_TRUE(en.isTable());
    ASSERT_TRUE(en["TITLE_RIREVIDE"].isString());
    auto ids = [](const Value& table) {
        std::set<std::string> out;
        for (const auto& [k, v] : table.table()->entries()) out.insert(k.toString());
        return out;
    };
    for (const char* code : kOtherLanguages) {
        SCOPED_TRACE(code);
        const Value table = textsOf(assets / "data/l10g" / (std::string(code) + ".json"));
        ASSERT_TRUE(table.isTable());
        EXPECT_EQ(ids(table), ids(en));
        for (const auto& id : ids(table)) {
            const std::string path = table[id.c_str()].toString("");
            if (path == en[id.c_str()].toString("")) continue;
            EXPECT_TRUE(fs::exists(assets / path)) << id << ": " << path << " does not ship";
        }
    }
}

}  // namespace
