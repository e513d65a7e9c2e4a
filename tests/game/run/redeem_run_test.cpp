// Customer codes typed into the settings shelf's code entry, as a player would: the gallery's script
// (tools/scripts/redeem_codes.json) from a returning player's save through the title and the
// neighbourhood's shelf, with the stub's test words. The game is killed right after the last step,
// so what the save holds is what reached the disk while playing, not what an orderly exit wrote.
#include <csignal>
#include <map>
#include <string>

#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

class HatchwellRedeem : public hwrun::HatchwellProcess {
protected:
    static double count(const Value& save, const std::string& id) {
        Value inv = save["user"]["inv"];
        double n = 0;
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (inv[static_cast<int>(i)][1].toString() == id) n += inv[static_cast<int>(i)][3].toNumber();
        return n;
    }
};

TEST_F(HatchwellRedeem, TheShelfsCodeEntryGrantsEachCodeOnceIntoTheSave) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    const Value before = readBack(path("data"));
    ASSERT_TRUE(before.isTable());

    std::string text;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/tools/scripts/redeem_codes.json", text));
    const Value steps = platform::jsonDecode(text);
    ASSERT_TRUE(platform::writeFile(path("redeem.json"), text));
    setenv("HW_RANDOM_SEED", "61", 1);
    setenv("HW_KILL_AT_STEP", std::to_string(steps.length()).c_str(), 1);
    hwrun::Result r = runInGallery("redeem.json");
    unsetenv("HW_KILL_AT_STEP");
    unsetenv("HW_RANDOM_SEED");
    ASSERT_EQ(r.code, 128 + SIGKILL) << r.err;

    // Each screen the script looks at, by a text only that screen shows.
    const struct {
        const char* dump;
        const char* text;
    } screens[] = {
        {"redeem_entry.json", "dogeared"},
        {"redeem_unknown_id.json", "Some of this code's gifts could not be given."},
        {"redeem_books_row1.json", "x9001"},
        {"redeem_books_row2.json", "x5"},
        {"redeem_coins.json", "x1000"},
        {"redeem_again.json", "You have already redeemed that code."},
    };
    for (const auto& s : screens) EXPECT_TRUE(hwrun::showsText(readTree(s.dump), s.text)) << s.dump << ": no \"" << s.text << "\"";

    const Value after = readBack(path("data"));
    ASSERT_TRUE(after.isTable()) << r.err;
    // "coinpurse" typed twice: the second time is answered on the device and grants nothing.
    EXPECT_EQ(after["user"]["coins"].toNumber(), before["user"]["coins"].toNumber() + 1000);
    // "dogeared" (one book and an id no table holds) and "library" (six books).
    const std::map<std::string, double> books = {{"bkeasyrider", 1 + 5}, {"bkpeegsandeggs", 2}, {"bkborelog", 3},
                                                 {"bkrezidida", 9001},  {"bkjavelin", 1},      {"bkcosmic", 4},
                                                 {"bkwinni", 0}};
    for (const auto& [id, n] : books) EXPECT_EQ(count(after, id) - count(before, id), n) << id;
    // Every code that granted something is kept, once.
    Value kept = after["user"]["redeemedCodes"];
    for (const char* code : {"dogeared", "library", "eggcrate", "coinpurse"}) {
        size_t seen = 0;
        kept.table()->forEach([&](const Value& k, const Value& v) {
            if (k.toString("") == code || v.toString("") == code) ++seen;
            return true;
        });
        EXPECT_EQ(seen, 1u) << code << " in " << platform::jsonEncode(kept);
    }
    // "eggcrate": the egg type unlocked and the tickets added, each product recorded once.
    EXPECT_TRUE(after["user"]["unlocked"]["PZ_PID_Sprout"].toBool(false));
    EXPECT_GT(after["user"]["nestara"]["tickets"].toNumber(), before["user"]["nestara"]["tickets"].toNumber());
    for (const char* product : {"PZ_PID_Sprout", "PZ_PID_Tickets"}) {
        size_t seen = 0;
        Value bought = after["user"]["purchases"];
        for (size_t i = 1; bought.isTable() && i <= bought.length(); ++i)
            if (bought[static_cast<int>(i)]["iap_id"].toString("") == product) ++seen;
        EXPECT_EQ(seen, 1u) << product;
    }
}

}  // namespace
