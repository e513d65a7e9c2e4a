// Where the game points a desktop player at charms, the desktop says how charms are earned there:
// the desktop library has no video service and the store sells no charms. Played from start on a
// returning player's save: the wallet's charm "+" in the nursery, and the insta-hatch's red "Get"
// in the care scene, which opens the store at its charms. The back key closes the note and the
// screen behind it still leads on.
#include <gtest/gtest.h>

#include <string>

#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace {

using platform::Value;

class HatchwellCharms : public hwrun::HatchwellProcess {
protected:
    // The English text of a key, as the run shows it.
    static std::string english(const char* key) {
        std::string text;
        platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/l10n/en.json", text);
        return platform::jsonDecode(text)["data"]["data"][key].toString("");
    }
    bool inView(const Value& tree, const char* view) const { return hwrun::findNode(tree, view).isTable(); }
};

TEST_F(HatchwellCharms, TheWalletsPlusAndTheStoresCharmsSayHowCharmsAreEarned) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    ASSERT_TRUE(platform::writeFile(path("charms.json"), R"([{"wait": 3500},
        {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 4000},
        {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"}, {"wait": 2000},
        {"touch": [934, 97], "phase": "began"}, {"touch": [934, 97], "phase": "ended"}, {"wait": 1500},
        {"screenshot": "plus.png"}, {"dump-tree": "plus.json.tree"},
        {"key": "back"}, {"wait": 1500}, {"dump-tree": "plus_back.json.tree"},
        {"touch": [480, 450], "phase": "began"}, {"touch": [480, 450], "phase": "ended"}, {"wait": 2500},
        {"touch": [148, 180], "phase": "began"}, {"touch": [148, 180], "phase": "ended"}, {"wait": 1500},
        {"touch": [570, 508], "phase": "began"}, {"touch": [570, 508], "phase": "ended"}, {"wait": 4000},
        {"screenshot": "store.png"}, {"dump-tree": "store.json.tree"},
        {"key": "back"}, {"wait": 1500}, {"dump-tree": "store_back.json.tree"},
        {"key": "back"}, {"wait": 3000}, {"dump-tree": "left.json.tree"}])"));
    const std::string shots = keptShots();
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("charms.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    if (std::filesystem::is_directory(shots))
        for (const char* shot : {"plus.png", "store.png"})
            std::filesystem::copy_file(path(shot), shots + "/charms_" + shot, std::filesystem::copy_options::overwrite_existing);

    const std::string title = english("CHARMS_EARN_DESKTOP_TITLE"), body = english("CHARMS_EARN_DESKTOP_BODY");
    ASSERT_FALSE(title.empty() || body.empty());
    struct Case {
        const char* dump;
        const char* view;  // the screen under the note
        bool note;
    };
    for (const Case& c : {Case{"plus.json.tree", "vNursery", true}, Case{"plus_back.json.tree", "vNursery", false},
                          Case{"store.json.tree", "vMrZaruStore", true}, Case{"store_back.json.tree", "vMrZaruStore", false},
                          Case{"left.json.tree", "vGame", false}}) {
        SCOPED_TRACE(c.dump);
        Value tree = readTree(c.dump);
        EXPECT_TRUE(inView(tree, c.view));
        EXPECT_EQ(hwrun::showsText(tree, title), c.note);
        EXPECT_EQ(hwrun::showsText(tree, body), c.note);
        EXPECT_FALSE(hwrun::showsText(tree, english("ADS_UNAVAILABLE_TITLE"))) << "the dead end";
    }
}

}  // namespace
