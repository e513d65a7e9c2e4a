// Every text key the game's code and popup templates name has its English text in the shipped
// table, and every looked-up text is formatted by the game's one formatting path (the one that
// fills ordered placeholders).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "game/data/critters/critterData.h"
#include "game/data/models/modelUser.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Value englishTexts() {
    Value doc;
    EXPECT_TRUE(platform::jsonDecode(readAll(fs::path(HW_SOURCE_DIR) / "assets/data/l10n/en.json"), doc));
    return doc.isTable() ? doc["data"]["data"] : Value();
}

std::vector<fs::path> filesUnder(const fs::path& root, std::initializer_list<const char*> extensions) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        for (const char* ext : extensions)
            if (e.path().extension() == ext) out.push_back(e.path());
    }
    return out;
}

// Every literal standing right after `open` and closed by `close` ("L(\"" ... "\")"): key -> the
// first file naming it. A plain scan: the sources are large and a regular expression is slow here.
void collect(const std::string& text, const std::string& open, const std::string& close, const fs::path& file,
             std::map<std::string, std::string>& keys) {
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
        const size_t begin = at + open.size(), end = text.find(close, begin);
        if (end == std::string::npos) continue;
        const std::string key = text.substr(begin, end - begin);
        if (key.empty() || key.find_first_of("\"\\\n") != std::string::npos) continue;
        keys.emplace(key, fs::relative(file, HW_SOURCE_DIR).string());
    }
}

}  // namespace

TEST(TextKeys, EveryKeyTheCodeAndTemplatesNameHasEnglishText) {
    const Value en = englishTexts();
    ASSERT_TRUE(en.isTable());
    std::map<std::string, std::string> keys;
    for (const fs::path& f : filesUnder(fs::path(HW_SOURCE_DIR) / "src/game", {".cpp", ".h"}))
        collect(readAll(f), "L(\"", "\")", f, keys);
    for (const fs::path& f : filesUnder(fs::path(HW_SOURCE_DIR) / "assets/data/popups", {".json"}))
        collect(readAll(f), "\"$L:", "\"", f, keys);
    ASSERT_GT(keys.size(), 200u);  // the walk found the code

    // The notes the game writes itself, and every creature letter the shipped creature table can pick.
    for (const std::string& k : data::models::modelUser::noteKeys()) keys.emplace(k, "modelUser notes");
    platform::modules().reset();
    data::critters::reset();
    const Value mail = data::critters::HOMELAND_MAIL_ITEMS();
    ASSERT_TRUE(mail.isTable());
    mail.table()->forEach([&](const Value& personality, const Value& lists) {
        std::string upper = personality.str();
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (size_t i = 1; i <= lists.length(); ++i) {
            char number[24];
            std::snprintf(number, sizeof number, "%02zu", i);
            keys.emplace("HOMELAND_MAIL_" + upper + "_" + number, "creature letters");
        }
        return true;
    });
    data::critters::reset();

    std::vector<std::string> missing;
    for (const auto& [key, where] : keys)
        if (!en[key.c_str()].isString() || en[key.c_str()].str().empty()) missing.push_back(key + " (" + where + ")");
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s;
        for (const auto& m : missing) s += "\n  " + m;
        return s;
    }();
}

TEST(TextKeys, LookedUpTextsAreFormattedOnlyByTheGamesFormattingPath) {
    // The platform's own printf skips ordered placeholders: the game formats through util::format.
    std::vector<std::string> offenders;
    for (const fs::path& f : filesUnder(fs::path(HW_SOURCE_DIR) / "src/game", {".cpp", ".h"})) {
        if (f.filename() == "l10n.cpp" && f.parent_path().filename() == "util") continue;  // the path itself
        const std::string text = readAll(f);
        if (text.find("platform::format(") != std::string::npos || text.find("platform::formatv(") != std::string::npos)
            offenders.push_back(fs::relative(f, HW_SOURCE_DIR).string());
    }
    EXPECT_TRUE(offenders.empty()) << [&] {
        std::string s;
        for (const auto& o : offenders) s += "\n  " + o;
        return s;
    }();
}
