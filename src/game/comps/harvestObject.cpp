/*
 * Runs the harvest tree of a backyard or the neighbourhood: it ripens over some hours, pays coins
 * and sometimes an extra when tapped, then grows again. create builds either plain scenery for a
 * visited place or a live tree, whose state comes from a time stamp in the user's data. From then
 * on tap drives everything: a growing tree toggles the time-left bubble, while a ripe one is
 * stamped anew and then paid through addReward. No timer runs here, so a tap on a growing tree
 * works out from the stamp whether it has come due.
 */
#include "game/comps/harvestObject.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "game/art/sheets.h"
#include "game/comps/critterBubble.h"
#include "game/comps/rewardicon.h"
#include "game/data/harvestData.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/vfx/flyOutAnimation.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kYardSheet = "art/backyard/backyard_common";
constexpr const char* kYardWinterSheet = "art/backyard/backyard_winter";

// A frame of a backyard sheet, or the neighbourhood's picture of that name.
platform::DisplayObjectPtr picture(const platform::GroupPtr& g, bool nhood, bool winter, const std::string& name) {
    if (nhood) return display::newImage(g, "art/neighborhood/" + name + ".png");
    // Only the snow overlays come from the winter sheet: in winter harvesttree_1_snow is looked up
    // there, while harvesttree_1 still comes from the common sheet.
    const char* sheetPath = winter && name.find("_snow") != std::string::npos ? kYardWinterSheet : kYardSheet;
    auto sheet = art::newSheet(sheetPath);
    auto index = art::getFrameIndex(art::loadTable(sheetPath), name);
    if (!sheet || !index) return display::newImage(g, std::string(sheetPath) + "/" + name + ".png");
    return display::newImage(g, sheet, *index);
}

}  // namespace

double harvestObject::wallNow() { return std::floor(platform::engine().clock.wallSeconds()); }

// Seconds until the tree is ripe; zero or less means ripe. With 24 hours and a stamp 43200 seconds
// old, 86400 - 43200 leaves 43200, or 12 hours.
double harvestObject::timeLeft(double stamp, double now, double readyHours) { return readyHours * 3600 - (now - stamp); }

// Picks the extra from one roll; both chances are limits on that same roll, so itemChance includes
// charmChance. With 5 and 20, a roll of 3 gives charms, 12 gives an item and 50 gives an empty
// string, meaning no extra.
std::string harvestObject::extraReward(int roll, const Value& s, double itemDraw) {
    if (roll < s["charmChance"].toNumber()) return "charms";
    if (roll < s["itemChance"].toNumber()) {
        Value items = s["items"];
        size_t n = items.length();
        if (n == 0) return "";
        // The empty list has left above, as n - 1 on an unsigned zero would wrap. With 4 items a
        // draw of 0.6 gives floor(2.4) = 2, and a draw of 1 is held at 3. The list counts from 1,
        // hence the added one below.
        size_t i = std::min(n - 1, static_cast<size_t>(std::floor(itemDraw * static_cast<double>(n))));
        return items[static_cast<int>(i + 1)].toString();
    }
    return "";
}

std::shared_ptr<harvestObject> harvestObject::create(const Options& o) {
    if (!o.parent || (!o.isNeighborHood && (o.yard < 1 || o.yard > data::harvestData::kYards))) {
        Log::error("harvestObject: a tree needs a parent and the neighbourhood or a yard 1-{}", data::harvestData::kYards);
        return nullptr;
    }
    auto t = std::make_shared<harvestObject>();
    t->o_ = o;
    t->group = display::newGroup(o.parent);
    const bool nhood = o.isNeighborHood;
    // A visited tree stops here: it reads no settings or stamp and gets no touch areas, coins or
    // bubble.
    if (o.visiting) {
        t->scenery = true;
        std::string img = util::random() < 0.5 ? "harvesttree_1" : "harvesttree_2";
        picture(t->group, nhood, o.winter, img);
        if (o.winter) picture(t->group, nhood, o.winter, img + "_snow")->setPosition(0, -86);
        if (nhood) t->group->setScale(1.4, 1.4);
        return t;
    }
    t->settings = nhood ? data::harvestData::neighborhood() : data::harvestData::backyard(o.yard);
    if (!t->settings.isTable()) {
        Log::error("harvestObject: no settings for {}", nhood ? std::string("the neighbourhood") : "yard " + std::to_string(o.yard));
        return nullptr;
    }
    Value rec = t->stampRecord();
    // A record without a numeric stamp starts at 0, and the user is marked dirty so that the new
    // field gets saved.
    if (rec.isTable() && !rec["harvestObject"].isNumber()) {
        rec.set("harvestObject", 0);
        if (o.user) o.user->dirty = true;
    }
    t->readyTime = t->settings["readyTime"].toNumber(24);
    t->state = timeLeft(t->stamp(), wallNow(), t->readyTime) > 0 ? kGrowing : kReady;

    const std::string img = t->settings["image"].toString();
    picture(t->group, nhood, o.winter, img);
    if (o.winter) picture(t->group, nhood, o.winter, img + "_snow")->setPosition(0, -86);
    if (nhood) t->group->setScale(1.4, 1.4);
    t->coinGroup = display::newGroup(t->group);
    const double spots[5][2] = {{-60, -100}, {-80, -30}, {-10, -60}, {80, -35}, {50, -105}};
    for (const auto& p : spots) {
        auto c = nhood ? display::newImage(t->coinGroup, "art/global_assets/icon/icon_coin_straight.png")
                       : picture(t->coinGroup, false, false, "icon_coin_straight");
        if (!c) continue;
        c->setPosition(p[0], p[1]);
        c->setScale(0.5, 0.5);
    }
    t->coinGroup->setAlpha(t->state == kReady ? 1 : 0);
    // Two unseen rectangles take the taps, a narrow one low and a wide one above it. The listener
    // holds the tree weakly, because the tree owns the group that leads to the listener and a
    // strong pointer would keep both alive.
    for (auto [w, h, y] : {std::tuple{55.0, 110.0, 100.0}, std::tuple{270.0, 200.0, -55.0}}) {
        auto r = display::newRect(t->group, 0, y, w, h);
        r->setVisible(false);
        r->setHitTestable(true);
        std::weak_ptr<harvestObject> weak = t;
        r->addEventListener("tap", [weak](const Value&) {
            if (auto self = weak.lock()) self->tap();
            return Value(true);
        });
    }
    // The time-left bubble: hidden until a tap on the growing tree.
    t->bubble = display::newGroup(o.parent);
    auto bg = display::newRoundedRect(t->bubble, 0, 0, 220, 70, 14);
    bg->setFillColor(1, 0.965, 0.894);
    bg->setStrokeColor(0.231, 0.165, 0.302);
    bg->setStrokeWidth(3);
    // The bubble hangs on the parent, so the neighbourhood's 1.4 scale does not enlarge it. Its
    // text is blank until displayInfoBubble fills it.
    t->bubbleText = util::textBox::createFormattedText(
        platform::tbl({{"text", " "},
                       {"parent", t->bubble},
                       {"width", 200},
                       {"fonts", platform::tbl({{"regular", "Andes"}, {"bold", "AndesExtraBold"}})},
                       {"fontSize", 18},
                       {"fontColor", platform::arr({0, 0, 0})},
                       {"align", "center"}}));
    t->bubble->setAlpha(0);
    t->bubble->setVisible(false);
    return t;
}

// Floats one reward icon down over the tree; it pays nothing. Any name but coins or charms is
// taken as an item id, and an empty name shows nothing.
void harvestObject::showIcon(const std::string& what, double delay) {
    platform::DisplayObjectPtr icon;
    if (what == "coins") {
        icon = o_.isNeighborHood ? display::newImage(o_.parent, "art/global_assets/icon/icon_coin_straight.png")
                                 : picture(o_.parent, false, false, "icon_coin_straight");
    } else if (what == "charms") {
        auto sheet = art::newSheet("art/store/store");
        auto i = art::getFrameIndex(art::loadTable("art/store/store"), "icon_charm_price");
        if (sheet && i) icon = display::newImage(o_.parent, sheet, *i);
    } else if (!what.empty()) {
        // A food: its reward icon, without a backing.
        holder_ = rewardicon::create(Value(platform::tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(o_.parent))},
                                                          {"item", what},
                                                          {"background", false}})));
        if (holder_) icon = holder_->ui;
    }
    if (!icon) return;
    icon->setPosition(group->x(), group->y() - 250);
    icon->setScale(0.5, 0.5);
    icon->setAlpha(0);
    platform::TransitionOptions fade;
    fade.time = 200;
    fade.delay = delay;
    platform::engine().transitions.to(icon, {{"alpha", 1}}, fade);
    vfx::flyOutAnimation::Options f;
    f.displayObject = icon;
    if (delay > 0) f.startDelay = delay;
    f.xDelta = 0;
    // For a tree at y 400 the icon starts at 150 and ends at 375. The fade and the flight share
    // the delay, so a delayed icon stays unseen until it moves.
    f.yTarget = icon->y() + 225;
    f.scaleTarget = 0.75;
    f.removeSelf = true;
    vfx::flyOutAnimation::Play(f);
}

// Finds the table that holds the harvestObject field: the user's data itself for the
// neighbourhood, or data.backyard[yard] for a yard. Without one, stamp reads 0 and setStamp writes
// nothing.
Value harvestObject::stampRecord() const {
    if (!o_.user || !o_.user->data.isTable()) return {};
    if (o_.isNeighborHood) return o_.user->data;
    Value yards = o_.user->data["backyard"];
    Value y = yards.isTable() ? yards[o_.yard] : Value();
    return y.isTable() ? y : Value();
}

double harvestObject::stamp() const {
    Value rec = stampRecord();
    return rec.isTable() ? rec["harvestObject"].toNumber(0) : 0;
}

void harvestObject::setStamp(double t) {
    Value rec = stampRecord();
    if (!rec.isTable()) return;
    rec.set("harvestObject", t);
    o_.user->dirty = true;  // the stamp reaches the next save with the coins
}

void harvestObject::tap() {
    if (scenery || !isEnabled) return;
    if (state == kGrowing && timeLeft(stamp(), wallNow(), readyTime) <= 0) state = kReady;  // came due meanwhile
    if (state == kGrowing) {
        // A tap while the bubble is open only closes it, silently.
        if (bubble && bubble->isVisible() && bubble->alpha() > 0) {
            closeBubble();
            return;
        }
        displayInfoBubble();
        if (o_.sound) o_.sound("uibeep");
        return;
    }
    // The stamp first: whatever happens while paying, the same harvest is never paid twice.
    state = kGrowing;
    setStamp(wallNow());
    addReward();
    if (coinGroup) platform::engine().transitions.to(coinGroup, {{"alpha", 0}}, {});
}

void harvestObject::closeBubble() {
    if (!bubble) return;
    // The fade-in must be stopped first, or it would go on raising the alpha set below.
    platform::engine().transitions.cancel(bubble);
    bubble->setAlpha(0);
    bubble->setVisible(false);
}

void harvestObject::displayInfoBubble() {
    if (!bubble || !bubbleText) return;
    double left = timeLeft(stamp(), wallNow(), readyTime);
    std::string text = critterBubble::timeText(left, L("NESTARA_DR_HOUR_SUFFIX"), L("NESTARA_DR_MINUTE_SUFFIX"));
    bubbleText->text = util::formatv(L("HARVEST_TIME_REMAINING"), text);
    bubbleText->forceRefresh();
    double h = group->contentHeight();
    // Tree and bubble share a parent, so their coordinates match. The y never goes below 35, half
    // the bubble's height: a tree at y 300 and 400 tall gives 65, one at y 200 gives -35 and is
    // held at 35.
    bubble->setPosition(group->x() - 55, std::max(group->y() - h / 2 - 35, 35.0));
    bubble->setVisible(true);
    bubble->toFront();
    platform::engine().transitions.to(bubble, {{"alpha", 1}}, {});
}

// Pays the harvest without checking that it is due; tap does that and stamps the tree first.
// Returns the extra's name, or an empty string.
std::string harvestObject::addReward() {
    int roll = static_cast<int>(util::random(100));
    double coins = settings["coins"].toNumber();
    if (o_.house) o_.house->adjustCoins(platform::tbl({{"coins", coins}}));
    // The first call, with a draw of 0, only tells which kind of extra the roll gives. An item is
    // then picked again with a real draw; the same roll leads to the same branch.
    std::string extra = extraReward(roll, settings, 0);
    if (extra == "charms") {
        if (o_.user) o_.user->adjustCharms(platform::tbl({{"charms", 1}}));
        platform::runtime().dispatchEvent(platform::tbl({{"name", kCharmEvent}}));
    } else if (!extra.empty()) {
        extra = extraReward(roll, settings, util::random());
        if (o_.user) o_.user->adjustItem(platform::tbl({{"id", extra}, {"count", 1}, {"uses", 0}}));
    }
    if (o_.user) o_.user->dirty = true;
    showIcon("coins", 0);
    if (o_.sound) o_.sound("gift_collected");
    // The extra follows the coins by 600 ms, so the two icons don't start on top of each other.
    if (!extra.empty()) showIcon(extra, 600);
    if (o_.analytics)
        o_.analytics("harvesttreegift",
                     platform::tbl({{"location", o_.isNeighborHood ? std::string("neighborhood") : "backyard" + std::to_string(o_.yard)},
                                    {"coinsCollected", coins},
                                    {"rewardCollected", extra.empty() ? std::string("none") : extra},
                                    {"rewardAmount", extra.empty() ? 0 : 1}}));
    return extra;
}

}  // namespace comps
