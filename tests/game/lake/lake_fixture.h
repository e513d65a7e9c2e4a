#pragma once
// The started game on the neighbourhood, in a fixed time zone with the wall clock set, a named
// online player, and the saved file read back as a start after a kill would read it.

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "framework/qvl1100/qvSessionManager.h"
#include "game/dialogs/app_fixture.h"
#include "game/util/require.h"
#include "platform/core/clock.h"

namespace testlake {

using platform::arr;
using platform::tbl;
using platform::Value;

struct LakeWorld : testdialogs::AppFixture {
    std::string oldTz;
    bool hadTz = false;
    bool startsInCare() const override { return false; }
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        oldTz = tz ? tz : "";
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        AppFixture::SetUp();
        // 2 January 2027, 15:00 in Berlin.
        platform::engine().clock.setWallSeconds(local(2027, 1, 2, 15));
        Value nestara = user()->data["nestara"];
        nestara.set("userName", "Pipfan");
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, Value("done"));
    }
    void TearDown() override {
        AppFixture::TearDown();
        if (hadTz) setenv("TZ", oldTz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static double local(int y, int mo, int d, int h, int mi = 0, int s = 0) {
        return platform::osTime(tbl({{"year", y}, {"month", mo}, {"day", d}, {"hour", h}, {"min", mi}, {"sec", s}})).toNumber();
    }
    // Whole seconds, as the game's rules read the clock.
    static double now() { return std::floor(platform::engine().clock.wallSeconds()); }
    // The user record of the saved file.
    Value savedUser() const {
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        if (!ks) return {};
        auto reader = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        return reader->readfile("session.dat", platform::Folder::Documents)["user"];
    }
    Value lakeRecord() const { return user()->data["nestara"]["rainbowGift"]; }
    double itemCount(const std::string& id) const {
        Value e = user()->getItem(id, true);
        return e.isTable() ? e[3].toNumber(0) : 0;
    }
    static double savedCount(const Value& savedUser, const std::string& id) {
        Value inv = savedUser["inv"];
        double n = 0;
        // Entries {id, src, count, uses, extra, durability}.
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (inv[static_cast<int>(i)][1].toString("") == id) n += inv[static_cast<int>(i)][3].toNumber(0);
        return n;
    }
};

}  // namespace testlake
