/*
 * Runs a lake scene that offers one gift per local day and sells further ones for charms. A gift
 * is drawn by weight from a pool and stored in the user's record as unclaimedGift before it is
 * shown; takeGift moves it to the inventory and clears it, so a player who leaves early finds it
 * again. init picks between the offered gift and the claimed scroll with its countdown, and a
 * purchase goes from there through pay back to the offer. The fades run as chains of callbacks,
 * with enabled off until the last one ends. Each callback holds a weak pointer and tests torn_,
 * which teardown sets first.
 */
#include "game/views/nhood/vRainbowLake.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/addons/addonFonts.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/data/items/propitem.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/store/storedata.h"
#include "game/fx/partclasses.h"
#include "game/data/eggs/eggmanager.h"
#include "platform/display/sprite.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/util/random.h"
#include "game/views/stores/vMrZaruStore.h"
#include "game/views/stores/vStoreFront.h"
#include "game/widgets/button.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/core/system.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace lake {

Value pool(bool paid) {
    const Value& B = data::models::modelUser::B;
    // The paid pool is optional: when it is not a table, a purchase draws from the same pool as
    // the free gift.
    if (paid && B.isTable() && B["RAINBOW_LAKE_PAID_POOL"].isTable()) return B["RAINBOW_LAKE_PAID_POOL"];
    return B.isTable() ? B["RAINBOW_LAKE_GIFT_POOL"] : Value();
}

namespace {
// The whole part of a usable entry's weight; 0 for an entry that can never be drawn.
double weightOf(const Value& e) {
    if (!e.isTable() || !e["db"].isString() || !e["itemid"].isString() || !e["weight"].isNumber()) return 0;
    // Fractions are dropped, so 2.7 counts as 2 and 0.5 as 0, which makes the entry undrawable.
    // The cap on the next line keeps one huge weight from spoiling the sums.
    const double w = std::floor(e["weight"].toNumber());
    return std::isfinite(w) && w > 0 ? std::min(w, 1e9) : 0;
}
}  // namespace

// Walks the entries, taking each weight off the roll until the roll fits. With weights 2, 3 and 5
// the total is 10; a roll of 4 passes the first, becomes 2 and lands in the second. The roll is a
// parameter, so the draw can be driven by any source of numbers.
Value selectGift(const Value& pool, const std::function<double(double)>& roll) {
    double total = 0;
    for (size_t i = 1; pool.isTable() && i <= pool.length(); ++i) total += weightOf(pool[static_cast<int>(i)]);
    if (total <= 0) {
        Log::error("Rainbow lake: the gift pool holds no entry of positive weight; no gift is offered");
        return {};
    }
    // Brings the roll to a whole number from 1 to the total, so that the loop below ends on an
    // entry even if the source strays outside the range.
    double r = std::clamp(std::floor(roll(total)), 1.0, total);
    for (size_t i = 1; i <= pool.length(); ++i) {
        const Value e = pool[static_cast<int>(i)];
        const double w = weightOf(e);
        // Entries left out of the total must be left out here too, or a spent roll would land on
        // one of them.
        if (w <= 0) continue;
        // The result is a new table, so what gets stored in the user's record is not the pool's
        // own entry.
        if (r <= w) return tbl({{"db", e["db"]}, {"itemid", e["itemid"]}, {"weight", e["weight"]}});
        r -= w;
    }
    return {};
}

Value selectGift(bool paid) {
    return selectGift(pool(paid), [](double total) { return util::random(1, total); });
}

// The start of the local day that holds now, in seconds.
double midnight(double now) {
    platform::DateRecord d = platform::localDate(now);
    d.hour = d.min = d.sec = 0;
    double out = now;
    // If the local date cannot be turned back into seconds, the day is cut in plain blocks of
    // 86400: a now of 100000 gives 86400.
    if (!platform::localToSeconds(d, -1, out)) return std::floor(now / 86400) * 86400;
    return out;
}

double nextMidnight(double now) {
    platform::DateRecord d = platform::localDate(now);
    // May give a day such as 32, which the conversion has to roll into the next month. Stepping
    // the calendar instead of adding 86400 seconds keeps the result at midnight on days of 23 or
    // 25 hours.
    d.day += 1;
    d.hour = d.min = d.sec = 0;
    double out = now;
    if (!platform::localToSeconds(d, -1, out)) return midnight(now) + 86400;
    return out;
}

// A gift taken at 23:59 is due again a minute later, while one taken exactly at midnight counts
// for the new day. A lastCollected of 0 makes the first gift due at once.
bool freeGiftDue(double lastCollected, double now) { return lastCollected < midnight(now); }

std::string countdownText(double remaining) {
    // Negative and non-finite values become 0 before the conversion to long, which is undefined
    // for values it cannot hold.
    if (!std::isfinite(remaining) || remaining < 0) remaining = 0;
    const long s = static_cast<long>(std::floor(remaining));
    if (s < 60) return std::to_string(s) + "s";
    auto two = [](long v) { return (v < 10 ? std::string("0") : std::string()) + std::to_string(v); };
    return two(s / 3600) + "h " + two(s % 3600 / 60) + "m";
}

double price() { return data::storedata::cost("RAINBOW_LAKE_GIFT_CHARM_COST").value_or(1); }

// Looks the item up, loading its table when needed. The table's name is written to loaded only if
// this call loaded it, so the caller knows what it has to unload and leaves tables that were
// already in use. An empty result means the entry cannot be offered.
Value itemDefinition(const Value& entry, std::string* loaded) {
    auto db = comps::dbmanager::instance();
    if (!db || !entry.isTable() || !entry["db"].isString() || !entry["itemid"].isString()) return {};
    const std::string table = entry["db"].str();
    if (!db->isLoaded(table)) {
        db->load(Value(table));
        if (db->isLoaded(table) && loaded) *loaded = table;
    }
    auto item = db->getById(entry["itemid"].str(), table);
    if (!item) {
        Log::error("Rainbow lake: item {} was not found in table {}; no gift is offered", entry["itemid"].str(), table);
        return {};
    }
    return item->def;
}

// Builds the picture and throws it away again, which shows that the gift can be displayed before
// pay takes any charms. The picture gets a deep copy, so nothing done to it reaches the definition
// held by the table.
bool giftDrawable(const Value& entry, std::string* loaded) {
    const Value def = itemDefinition(entry, loaded);
    if (!def.isTable()) return false;
    auto pic = comps::propitem::create(Value(def.table()->deepCopy()));
    if (!pic) {
        Log::error("Rainbow lake: item {} has no picture; no gift is offered", entry["itemid"].toString(""));
        return false;
    }
    comps::propitem::destroy(pic);
    return true;
}

// Looks up each entry of both pools and returns how many are missing. It goes on after a miss, so
// one run logs them all before the single fatal message.
int verifyGiftPools() {
    auto db = comps::dbmanager::instance();
    if (!db) return 0;
    int missing = 0;
    for (const Value& pool : {lake::pool(false), lake::pool(true)})
        for (size_t i = 1; pool.isTable() && i <= pool.length(); ++i) {
            const Value e = pool[static_cast<int>(i)];
            const std::string table = e["db"].toString(""), id = e["itemid"].toString("");
            const bool wasLoaded = db->isLoaded(table);
            if (!wasLoaded) db->load(Value(table));
            if (!db->getById(id, table)) {
                Log::error("Rainbow Lake gift pool error: Item {} was not found in db {}", id, table);
                ++missing;
            }
            // Only a table loaded for this entry is unloaded, so the check leaves the other tables
            // as it found them.
            if (!wasLoaded && db->isLoaded(table)) db->unload(table);
        }
    if (missing > 0) Log::fatal("One or more items were not found in the databases, please fix.");
    return missing;
}

}  // namespace lake

namespace {

std::string font(const char* role) {
    Value f = addons::addonFonts::fonts().get(role);
    return f.isString() ? f.str() : "native.systemFont";
}

// Returns the gift record, creating the levels above it when they are missing. Callers write
// through the returned value and then save the user, so it has to be the stored table and not a
// copy. It is empty when there is no user.
Value lakeRecord() {
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return {};
    Value nestara = user->data["nestara"];
    if (!nestara.isTable()) {
        user->data.set("nestara", data::models::modelUser::defaultNestara());
        // Read back after being stored, so that the record below is added to the table the user
        // now holds.
        nestara = user->data["nestara"];
    }
    if (!nestara["rainbowGift"].isTable()) nestara.set("rainbowGift", tbl({{"lastCollected", 0}}));
    return nestara["rainbowGift"];
}

// Each fade lasts one second, and the chains below take their timing from that. done runs only
// when the fade completes.
platform::TransitionHandle fade(const platform::DisplayObjectPtr& o, double alpha, std::function<void()> done = nullptr) {
    platform::TransitionOptions t;
    t.time = 1000;
    if (done) t.onComplete = [done](const platform::TweenablePtr&) { done(); };
    return platform::engine().transitions.to(o, {{"alpha", alpha}}, t);
}

// A short pause, in milliseconds, that lets takeGift and the end of the blackout return before the
// next step starts.
constexpr double kFrameMs = 10;

}  // namespace

void vRainbowLake::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModulePath,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// Builds everything first and decides the day's state last, because showClaimed and the gift
// transition touch the texts, buttons and groups made here.
void vRainbowLake::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    const auto& as = AS();
    const double cx = as.content.centerX, cy = as.content.centerY;
    auto app = game::context();
    if (app && app->audio) app->audio->play("bgm_minigame_slow", tbl({{"channel", 4}, {"loops", -1}}));

    auto bg = platform::display::newImage(g, "art/nestara/rainbowlake/bg_rainbowlake.png");
    // Moves the picture up by half the band above the content area: with the content top at 0 and
    // the screen top at -40 it goes up by 20.
    bg->setPosition(cx, cy - (as.content.top - as.screen.top) / 2);
    constexpr const char* common = "art/nestara/nestara_common";
    auto sheet = art::newSheet(common);
    const Value table = art::loadTable(common);
    // Falls back to a placeholder image when the sheet or the frame is missing, so the callers can
    // place the result without testing it.
    auto frame = [&](const platform::GroupPtr& parent, const char* name) -> platform::DisplayObjectPtr {
        auto idx = art::getFrameIndex(table, name);
        if (!sheet || !idx) return platform::display::newImage(parent, "art/missing.png");
        return platform::display::newImage(parent, sheet, *idx);
    };
    keeper = frame(g, "peegofthelake");
    keeper->name = "peegofthelake";
    keeper->setPosition(bg->x() + 14, bg->y() - 92);

    // Sparkles over the water, the even ones on the left, the odd ones on the right.
    if (auto sparkleSheet = platform::display::newImageSheet("art/particles/sparkleA1.png", fx::sparkleA1Table()["sheet"])) {
        for (size_t i = 0; i < 6; ++i) {
            auto s = platform::display::newSprite(
                g, sparkleSheet, tbl({{"name", "twinkle"}, {"start", 1}, {"count", 2}, {"time", 400}, {"loopCount", 1},
                                      {"loopDirection", "bounce"}}));
            s->setVisible(false);
            sparkles.push_back(s);
        }
    }

    // Holds the spinner and, once loadGift has run, the gift on top of it. It stays hidden until
    // startGiftTransition fades it in.
    giftGroup = platform::display::newGroup(g);
    giftGroup->setPosition(cx, cy);
    giftGroup->setVisible(false);
    spinner = platform::display::newImage(giftGroup, "art/global_assets/animation/vfx_spinner.png");
    spinner->setAlpha(0.75);

    scrollGroup = platform::display::newGroup(g);
    scrollGroup->setPosition(cx, cy + 160);
    scroll = frame(scrollGroup, "bx_scroll");
    const double scrollW = scroll->contentWidth();
    {
        platform::TextOptions o;
        o.text = L("NESTARA_LAKE_GIFT");
        o.width = scrollW * 0.85;
        o.font = font("Andes");
        o.fontSize = 28;
        o.align = "center";
        giftText = platform::display::newText(scrollGroup, o);
        giftText->setFillColor(0.29, 0.18, 0.45);
    }
    const double boxX = -70;
    // Shares the scroll with giftText: one is shown while a gift waits, the other once it has been
    // taken.
    claimedText = platform::display::newText(scrollGroup, L("NESTARA_LAKE_GIFT_DONE"), 0, -40, font("Andes"), 26);
    claimedText->setFillColor(0.29, 0.18, 0.45);
    auto box = platform::display::newRoundedRect(scrollGroup, boxX, 20, 250, 60, 8);
    box->setFillColor(1, 1, 1, 0.9);
    box->setStrokeColor(0.29, 0.18, 0.45);
    box->setStrokeWidth(4);
    countdownBox = box;
    countdownLabel = platform::display::newText(scrollGroup, "", boxX, 20, font("AndesExtraBold"), 40);
    countdownLabel->setFillColor(0.29, 0.18, 0.45);

    // The buttons belong to the view, so a strong pointer in their callbacks would keep it alive
    // for good. shared_from_this also needs the view to be owned by a shared pointer before init
    // runs.
    std::weak_ptr<vRainbowLake> weak = std::static_pointer_cast<vRainbowLake>(shared_from_this());
    // labelX: the label's offset from the middle; the skip picture's gem and clock fill its left
    // half, so its price stands where the item popup puts it on the same picture.
    auto button = [&](const char* file, const std::string& label, std::function<void(vRainbowLake&)> act, double labelX = 4) {
        auto b = widgets::Button::create(tbl({
            {"defaultFile", std::string("art/global_assets/buttons/") + file},
            {"parent", Value(std::static_pointer_cast<platform::Object>(scrollGroup))},
            {"label", label},
            {"font", font("AndesExtraBold")},
            {"fontSize", 24},
            {"labelXOffset", labelX},
            {"onRelease", platform::fn([weak, act](const platform::Args&) -> Value {
                 if (auto self = weak.lock(); self && self->enabled) act(*self);
                 return {};
             })},
        }));
        // Puts the button's left edge 12 to the right of the box, at -70 + 125 + 12 = 67, whatever
        // the width of its picture.
        b->setPosition(boxX + 125 + 12 + b->contentWidth() / 2, 20);
        return b;
    };
    const std::string cost = std::to_string(static_cast<long>(lake::price()));
    charmShopButton = button("btn_charm_red.png", L("BTN_GET_MORE"), [](vRainbowLake&) {
        if (auto a = game::context())
            a->showLoad([] {
                if (auto a2 = game::context())
                    a2->gotoView(vMrZaruStore::kModulePath, tbl({{"category", vStoreFront::CATEGORY_CHARMS}}));
            });
    });
    // Buying takes two presses. This button only swaps itself for the confirm button in the same
    // place, and that one pays.
    buyButton = button("btn_charm_skip.png", cost, [](vRainbowLake& s) { s.armPurchase(); }, 28);
    confirmButton = button("btn_charm_skip_open.png", "", [](vRainbowLake& s) { s.pay(); });
    confirmButton->setVisible(false);

    // Lies above the scroll and outside giftGroup, so the gift can be moved here and stay visible
    // while its old group fades.
    buttonLayer = platform::display::newGroup(g);
    exitButton = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_exit.png"},
        {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             auto self = weak.lock();
             if (!self || !self->enabled) return {};
             if (auto a = game::context()) a->showLoad([] {
                     if (auto a2 = game::context()) a2->gotoView("PREV");
                 });
             return {};
         })},
    }));
    const double eb = data::models::tuning("edgeBuffer", 8);
    exitButton->setPosition(as.screen.right - eb - exitButton->contentWidth() / 2,
                            as.screen.bottom - eb - exitButton->contentHeight() / 2);
    // Covers the whole screen, so it is hidden as well as transparent while not in use.
    blackout = platform::display::newRect(g, cx, cy, as.screen.width, as.screen.height);
    blackout->setFillColor(0, 0, 0);
    blackout->setVisible(false);
    blackout->setAlpha(0);

    if (platform::isSimulator()) lake::verifyGiftPools();
    // The day.
    const double now = data::models::modelBase::now();
    // Fixed once on entry from the same now that decides whether today's gift is due, so the two
    // cannot fall on different sides of midnight.
    nextGiftTime = lake::nextMidnight(now);
    const Value rec = lakeRecord();
    const double last = rec.isTable() ? rec["lastCollected"].toNumber(0) : 0;
    // A stored gift is offered again whatever the date, which also covers one that was paid for
    // and not yet taken.
    const bool stored = rec.isTable() && rec["unclaimedGift"].isTable();
    if (stored || lake::freeGiftDue(last, now)) {
        claimedText->setVisible(false);
        countdownBox->setVisible(false);
        countdownLabel->setVisible(false);
        charmShopButton->setVisible(false);
        buyButton->setVisible(false);
        confirmButton->setVisible(false);
        scrollGroup->setAlpha(0);
        // A stored gift comes first inside this call; false only says that a fresh draw would be
        // the free one.
        if (setupNextGift(false)) {
            startGiftTransition();
        } else {
            // Nothing to offer today: the claimed scroll without a gift taken.
            scrollGroup->setAlpha(1);
            showClaimed();
            enabled = true;
        }
    } else {
        enabled = true;
        giftText->setVisible(false);
        showClaimed();
    }
    addons::addonEnvEffects::pauseAndClearWeather("vRainbowLake");
    for (size_t i = 0; i < sparkles.size(); ++i) startSparkle(i, true);
}

// Brings the scroll to its claimed state and offers either the purchase or the way to more charms,
// by what the user holds now. Hiding the confirm button disarms a purchase that was begun earlier.
// The scroll's alpha and enabled are left to the caller.
void vRainbowLake::showClaimed() {
    giftText->setVisible(false);
    claimedText->setVisible(true);
    countdownBox->setVisible(true);
    countdownLabel->setVisible(true);
    auto user = data::models::sessionUser();
    const bool rich = user && user->getCharms() >= lake::price();
    charmShopButton->setVisible(!rich);
    buyButton->setVisible(rich);
    confirmButton->setVisible(false);
    // Above the 86400 seconds of a plain day, so the next update finds a smaller remaining time
    // and fills in the label.
    lastDisplayedTime = 86401;
}

// Runs one twinkle and then calls itself again, so each sparkle keeps its own endless rhythm until
// torn_ stops it.
void vRainbowLake::startSparkle(size_t i, bool) {
    if (i >= sparkles.size() || torn_) return;
    auto s = std::static_pointer_cast<platform::SpriteObject>(sparkles[i]);
    s->setVisible(false);
    std::weak_ptr<vRainbowLake> weak = std::static_pointer_cast<vRainbowLake>(shared_from_this());
    // 800 to 2000 ms hidden, then a twinkle forwards and back (800 ms), then hidden again.
    const double delay = 100 * util::random(1, 13) + 700;
    timers_.push_back(platform::engine().timers.performWithDelay(delay, [weak, i](const Value&) {
        auto self = weak.lock();
        if (!self || self->torn_ || i >= self->sparkles.size()) return;
        const auto& as = AS();
        const double side = (i % 2 == 0) ? -1 : 1;
        // The middle of each area lies 295 from the centre, so with the spread of 119 a sparkle
        // appears 176 to 414 to its side and leaves the middle free.
        const double areaX = as.content.centerX + side * (176 + 119), areaY = as.content.centerY;
        auto sp = std::static_pointer_cast<platform::SpriteObject>(self->sparkles[i]);
        sp->setPosition(areaX + util::random(-119, 119), areaY + util::random(-37, 37));
        sp->setVisible(true);
        sp->play();
        self->timers_.push_back(platform::engine().timers.performWithDelay(800, [weak, i](const Value&) {
            if (auto s2 = weak.lock(); s2 && !s2->torn_) s2->startSparkle(i, false);
        }));
    }));
}

bool vRainbowLake::onStart() {
    if (auto app = game::context()) app->hideLoad();
    return false;
}

void vRainbowLake::update() {
    qvl1000::qvViewBase::update();
    // A value of 0 or less switches the countdown off: startGiftTransition sets 0 while a gift is
    // on offer, and the end of the countdown sets -1.
    if (lastDisplayedTime <= 0 || !countdownLabel) return;
    const double remaining = nextGiftTime - data::models::modelBase::now();
    // The label is written only when the time has gone down. If the clock is set back, the old
    // text stands until the remaining time falls below it again.
    if (remaining < lastDisplayedTime) {
        countdownLabel->setText(lake::countdownText(remaining));
        lastDisplayedTime = std::max(remaining, 0.0);
        // Past zero the text stays at "0s"; the next entry offers the new day's gift.
        if (remaining <= 0) lastDisplayedTime = -1;
    }
}

void vRainbowLake::enable(bool flag) { enabled = flag; }

// Puts a gift on display and returns whether that worked. A stored gift wins over a new draw, so
// one already paid for is shown and not replaced, and paid matters only when something has to be
// drawn.
bool vRainbowLake::setupNextGift(bool paid) {
    Value rec = lakeRecord();
    if (!rec.isTable()) return false;
    if (rec["unclaimedGift"].isTable()) {
        if (loadGift(rec["unclaimedGift"])) return true;
        // The stored gift names an item that is gone (a table changed by a download): it is
        // dropped and drawn again from the pool the day calls for.
        Log::error("Rainbow lake: the stored gift is no longer in its table; drawn again");
        rec.set("unclaimedGift", Value());
        // The caller's choice was made for the stored gift, so it is worked out afresh: the free
        // pool if today's gift is still due, the paid one otherwise.
        paid = !lake::freeGiftDue(rec["lastCollected"].toNumber(0), data::models::modelBase::now());
    }
    const Value entry = lake::selectGift(paid);
    if (!entry.isTable() || !loadGift(entry)) {
        // Saved on failure too, because a stored gift may just have been dropped.
        if (auto user = data::models::sessionUser()) user->save(true);
        return false;
    }
    // Stored only after its picture has loaded, so an entry that cannot be shown is not kept for
    // the next visit.
    rec.set("unclaimedGift", entry);
    if (auto user = data::models::sessionUser()) {
        user->dirty = true;
        user->save(true);
    }
    return true;
}

bool vRainbowLake::loadGift(const Value& entry) {
    std::string loaded;
    const Value def = lake::itemDefinition(entry, &loaded);
    if (!loaded.empty() && unloaddb.empty()) unloaddb = loaded;
    if (!def.isTable()) return false;
    auto pic = comps::propitem::create(Value(def.table()->deepCopy()), std::nullopt, giftGroup);
    if (!pic) {
        Log::error("Rainbow lake: item {} has no picture; no gift is offered", entry["itemid"].toString(""));
        return false;
    }
    const double w = pic->contentWidth(), h = pic->contentHeight();
    if (w > 0 && h > 0) {
        // Fits the picture into 128 by 128 without distorting it: 256 by 64 gets min(0.5, 2) = 0.5
        // and becomes 128 by 32. Small pictures are enlarged by the same rule, and the test above
        // avoids a division by zero.
        const double s = std::min(128 / w, 128 / h);
        pic->setScale(s, s);
    }
    pic->name = "gift";
    // gift and giftItem are set together and only on success, so takeGift can rely on the picture
    // and the entry belonging to each other.
    gift = entry;
    giftItem = pic;
    std::weak_ptr<vRainbowLake> weak = std::static_pointer_cast<vRainbowLake>(shared_from_this());
    pic->addEventListener("tap", [weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->takeGift();
        return true;
    });
    return true;
}

// Gives the item, clears the stored gift and stamps the day, all before one save, so the saved
// record does not hold the gift both as taken and as waiting.
void vRainbowLake::takeGift() {
    // enabled refuses taps during the fades. taken_ outlasts them and refuses a second tap on the
    // same gift until a purchase resets it.
    if (!enabled || taken_ || !giftItem || !gift.isTable()) return;
    auto user = data::models::sessionUser();
    Value rec = lakeRecord();
    if (!user || !rec.isTable() || !rec["unclaimedGift"].isTable()) return;
    enabled = false;
    taken_ = true;
    const Value entry = gift;
    user->adjustItem(tbl({{"id", entry["itemid"]}, {"src", entry["db"]}, {"count", 1}}));
    rec.set("unclaimedGift", Value());
    rec.set("lastCollected", data::models::modelBase::now());
    user->dirty = true;
    user->save(true);
    if (auto app = game::context()) {
        app->AT("viewrainbowlake", tbl({{"item", entry["itemid"]}}));
        if (app->sharesheet) app->sharesheet->hide();
    }
    // Tells teardown that this visit has been reported, so it does not send its own
    // "viewrainbowlake" entry.
    analyticSent = true;
    std::weak_ptr<vRainbowLake> weak = std::static_pointer_cast<vRainbowLake>(shared_from_this());
    timers_.push_back(platform::engine().timers.performWithDelay(kFrameMs, [weak](const Value&) {
        if (auto self = weak.lock(); self && !self->torn_) self->startClaimedScrollTransition();
    }));
}

void vRainbowLake::armPurchase() {
    buyButton->setVisible(false);
    confirmButton->setVisible(true);
}

// The confirm button's action. The order matters: check the charms, settle on a gift that can be
// shown, then charge and store it in the same save.
void vRainbowLake::pay() {
    auto user = data::models::sessionUser();
    Value rec = lakeRecord();
    if (!enabled || !user || !rec.isTable()) return;
    const double cost = lake::price();
    if (user->getCharms() < cost) {
        // Spent elsewhere since the scroll was shown: the way to more charms, nothing taken.
        confirmButton->setVisible(false);
        charmShopButton->setVisible(true);
        return;
    }
    // Drawn and checked before the charm is taken: a broken pool takes nothing.
    const Value entry = rec["unclaimedGift"].isTable() ? rec["unclaimedGift"] : lake::selectGift(true);
    if (!entry.isTable() || !lake::giftDrawable(entry, &unloaddb)) {
        confirmButton->setVisible(false);
        buyButton->setVisible(true);
        return;
    }
    // Switched off before the charge, so a second press cannot pay twice.
    enabled = false;
    user->adjustCharms(tbl({{"charms", -cost}}));
    // The charm and the gift it bought are saved together.
    rec.set("unclaimedGift", entry);
    user->dirty = true;
    user->save(true);
    if (auto app = game::context()) {
        // The user's own eggs, not every egg the manager holds (a visited house's, a peer's copy).
        const double eggs = static_cast<double>(user->numEggs());
        app->AT("purchase", tbl({{"item", "rainbowlakegift"},
                                 {"cost", cost},
                                 {"quantity", 1},
                                 {"playerCharms", user->getCharms()},
                                 {"playerCoins", user->getCoins()},
                                 {"numEggsInHouse", eggs}}));
    }
    // setupNextGift at the end of this transition finds the gift stored above and shows that one,
    // without drawing again.
    startPurchasedGiftTransition();
}

// Runs three fades in a row: the gift comes in with its spinner, the spinner goes, the scroll
// comes in. The player can act only after the last, about three seconds later.
void vRainbowLake::startGiftTransition() {
    enabled = false;
    giftGroup->setAlpha(0);
    giftGroup->setVisible(true);
    platform::TransitionOptions spin;
    spin.time = 4200;
    spin.iterations = 0;
    // The tag lets the end of this chain and teardown stop the spinner without keeping its handle.
    spin.tag = "lakeSpinner";
    spinner->setRotation(0);
    platform::engine().transitions.to(spinner, {{"rotation", 360}}, spin);
    std::weak_ptr<vRainbowLake> weak = std::static_pointer_cast<vRainbowLake>(shared_from_this());
    fade(giftGroup, 1, [weak] {
        auto self = weak.lock();
        if (!self || self->torn_) return;
        // The gift stays where it is while the spinner's group fades away.
        if (self->giftItem) {
            // The place on screen is read before the move, because inserting the picture elsewhere
            // changes what its coordinates refer to. buttonLayer was left at its origin, so the
            // content position can be set there directly.
            const auto p = self->giftItem->localToContent(0, 0);
            const double s = self->giftItem->xScale();
            self->buttonLayer->insert(self->giftItem);
            self->giftItem->setPosition(p.x, p.y);
            self->giftItem->setScale(s, s);
        }
        fade(self->giftGroup, 0, [weak] {
            auto s2 = weak.lock();
            if (!s2 || s2->torn_) return;
            platform::engine().transitions.cancel(std::string("lakeSpinner"));
            s2->spinner->setRotation(0);
            s2->giftGroup->setVisible(false);
            s2->giftText->setVisible(true);
            for (auto* o : {&s2->claimedText}) (*o)->setVisible(false);
            for (auto* o : {&s2->countdownBox, &s2->charmShopButton, &s2->buyButton, &s2->confirmButton})
                (*o)->setVisible(false);
            s2->countdownLabel->setVisible(false);
            // Stops update from writing the hidden countdown while the gift is on offer.
            s2->lastDisplayedTime = 0;
            fade(s2->scrollGroup, 1, [weak] {
                auto s3 = weak.lock();
                if (!s3 || s3->torn_) return;
                s3->enabled = true;
                auto app = game::context();
                if (app && app->sharesheet)
                    app->sharesheet->show(tbl({{"id", "rainbowlake"},
                                               {"hideObjs", platform::arr({Value(std::static_pointer_cast<platform::Object>(s3->exitButton))})},
                                               {"gift", s3->gift}}));
                platform::runtime().dispatchEvent(tbl({{"name", "evtRainbowLakeGift"}, {"gift", s3->gift}}));
            });
        });
    });
}

// Fades the gift and the scroll out together and changes the scroll to its claimed state while it
// is transparent, so the swap is not seen.
void vRainbowLake::startClaimedScrollTransition() {
    enabled = false;
    std::weak_ptr<vRainbowLake> weak = std::static_pointer_cast<vRainbowLake>(shared_from_this());
    if (giftItem) {
        // The fade keeps its own pointer and destroys the picture when it ends. giftItem is
        // cleared at once, so teardown does not destroy the same picture again.
        auto pic = giftItem;
        fade(pic, 0, [pic] { comps::propitem::destroy(std::static_pointer_cast<platform::ImageObject>(pic)); });
        giftItem = nullptr;
    }
    fade(scrollGroup, 0, [weak] {
        auto self = weak.lock();
        if (!self || self->torn_) return;
        self->showClaimed();
        fade(self->scrollGroup, 1, [weak] {
            if (auto s2 = weak.lock(); s2 && !s2->torn_) s2->enabled = true;
        });
    });
}

void vRainbowLake::startPurchasedGiftTransition() {
    enabled = false;
    // Opens takeGift again for the gift that was just bought; otherwise the earlier one would
    // still count as taken.
    taken_ = false;
    blackout->setVisible(true);
    blackout->toFront();
    std::weak_ptr<vRainbowLake> weak = std::static_pointer_cast<vRainbowLake>(shared_from_this());
    fade(blackout, 0.9);
    // The darkening and this fade take the same second, so the way back to light starts once the
    // scroll is gone.
    fade(scrollGroup, 0, [weak] {
        auto self = weak.lock();
        if (!self || self->torn_) return;
        fade(self->blackout, 0, [weak] {
            auto s2 = weak.lock();
            if (!s2 || s2->torn_) return;
            s2->blackout->setVisible(false);
            s2->timers_.push_back(platform::engine().timers.performWithDelay(kFrameMs, [weak](const Value&) {
                auto s3 = weak.lock();
                if (!s3 || s3->torn_) return;
                if (s3->setupNextGift(true)) s3->startGiftTransition();
                else {
                    // The scroll was faded to nothing above, so on failure its alpha has to be
                    // restored by hand before the view takes input again.
                    s3->showClaimed();
                    s3->scrollGroup->setAlpha(1);
                    s3->enabled = true;
                }
            }));
        });
    });
}

void vRainbowLake::teardown() {
    if (!torn_) {
        // Set before anything is released, so a callback that still fires finds it and stops. The
        // block runs once, while the base teardown below runs on each call.
        torn_ = true;
        auto app = game::context();
        if (!analyticSent && app) {
            // With no gift taken, the entry tells a gift left waiting from a visit where none was
            // on offer.
            const Value rec = lakeRecord();
            const bool stored = rec.isTable() && rec["unclaimedGift"].isTable();
            app->AT("viewrainbowlake", tbl({{"item", stored ? "not collected" : "not available"}}));
        }
        for (auto& t : timers_) platform::engine().timers.cancel(t);
        timers_.clear();
        platform::engine().transitions.cancel(std::string("lakeSpinner"));
        if (giftItem) comps::propitem::destroy(std::static_pointer_cast<platform::ImageObject>(giftItem));
        giftItem = nullptr;
        // Holds a name only if this view loaded the table itself, so tables that others had loaded
        // before stay in memory.
        if (!unloaddb.empty())
            if (auto db = comps::dbmanager::instance()) db->unload(unloaddb);
        if (app && app->audio)
            app->audio->fadeOut(tbl({{"channel", 4}, {"time", data::models::tuning("AUDIO_FADE_TIME", 1000)}}));
        if (app && app->sharesheet) app->sharesheet->hide(0);
        // Pairs with the pause at the end of init; without it the weather would stay stopped after
        // leaving the lake.
        addons::addonEnvEffects::resumeWeather();
    }
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
