// The shipped image tables of the other languages against English: every picture English names is
// named in each language, and a language's own picture (one that carries words) ships; the others
// share English's text-free picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/value/json.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

const char* const kOtherLanguages[] = {"de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"};

Value imagesOf(const std::string& code) {
    Value doc;
    if (!platform::jsonDecode(hwtest::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/l10g/" + code + ".json"), doc)) return {};
    return doc["data"]["data"];
}

std::set<std::string> idsOf(const Value& table) {
    std::set<std::string> out;
    if (table.isTable()) table.table()->forEach([&](const Value& k, const Value&) {
        out.insert(k.str());
        return true;
    });
    return out;
}

}  // namespace

TEST(ImageTables, EveryLanguageNamesEnglishsPicturesAndItsOwnShip) {
    const Value en = imagesOf("en");
    ASSERT_TRUE(en.isTable());
    ASSERT_TRUE(en["TITLE_RIREVIDE"].isString());
    for (const char* code : kOtherLanguages) {
        SCOPED_TRACE(code);
        const Value table = imagesOf(code);
        ASSERT_TRUE(table.isTable());
        EXPECT_EQ(idsOf(table), idsOf(en));
        for (const auto& id : idsOf(table)) {
            const std::string path = table[id.c_str()].toString("");
            if (path == en[id.c_str()].toString("")) continue;
            EXPECT_TRUE(fs::exists(std::string(HW_SOURCE_DIR) + "/assets/" + path)) << id << ": " << path << " does not ship";
        }
    }
}
