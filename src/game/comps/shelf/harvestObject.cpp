/*
 * Builds a harvest tree in the host's group and runs its cycle of growing, being tapped and paying
 * out. create returns either plain scenery or a live tree whose hidden hit areas lead to tap, and
 * tap either works the time-left bubble or stamps a harvest and calls addReward. Ripeness rests on
 * the stamp in the user's record read against the wall clock; state only holds the last answer.
 * The user, house, sound and analytics handed in are optional, and each is tested before it is
 * used to pay or report.
 */
#include "game/comps/shelf/harvestObject.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "game/art/sheets.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/actor/critterBubble.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/data/harvestData.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/vfx/flyOutAnimation.h"
#include "game/widgets/infobubble.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

namespace {

// Each path serves twice: as the name of a sheet with its frame table, and as a folder of single
// pictures when picture finds no sheet or no frame.
constexpr const char* kYardSheet = "art/backyard/backyard_common";
constexpr const char* kYardWinterSheet = "art/backyard/backyard_winter";

// A frame of a backyard sheet, or the neighbourhood's picture of that name.
platform::DisplayObjectPtr picture(const platform::GroupPtr& g, bool nhood, bool winter, const std::string& name) {
    if (nhood) return display::newImage(g, "art/neighborhood/" + name + ".png");
    // Only names holding "_snow" come from the winter sheet. In winter "harvesttree_1" is still
    // read from the common sheet and "harvesttree_1_snow", laid over it, from the winter one.
    const char* sheetPath = winter && name.find("_snow") != std::string::npos ? kYardWinterSheet : kYardSheet;
    auto sheet = art::newSheet(sheetPath);
    auto index = art::getFrameIndex(art::loadTable(sheetPath), name);
    if (!sheet || !index) return display::newImage(g, std::string(sheetPath) + "/" + name + ".png");
    return display::newImage(g, sheet, *index);
}

}  // namespace

// Whole seconds, so the stamps that tap stores carry no fraction.
double harvestObject::wallNow() { return std::floor(platform::engine().clock.wallSeconds()); }

// With readyHours 24, a stamp of 1000 and now at 4600, 3600 of the 86400 seconds are gone and
// 82800 are left, which is 23 hours. A stamp later than now gives more than the full wait.
double harvestObject::timeLeft(double stamp, double now, double readyHours) { return readyHours * 3600 - (now - stamp); }

// One roll is held against both thresholds in turn, so itemChance includes the charm range. With
// charmChance 5 and itemChance 20, rolls 1 to 4 give charms, 5 to 19 a food and 20 upwards
// nothing.
std::string harvestObject::extraReward(int roll, const Value& s, double itemDraw) {
    if (roll < s["charmChance"].toNumber()) return "charms";
    if (roll < s["itemChance"].toNumber()) {
        Value items = s["items"];
        size_t n = items.length();
        // Must come before the index is worked out, since n - 1 would wrap round for an empty
        // list.
        if (n == 0) return "";
        // With 4 items a draw of 0.6 gives floor(2.4) = 2, read as entry 3 because the table
        // counts from 1. The min keeps a draw of exactly 1 on the last item.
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
    // A visited tree returns before settings, coins, listeners and bubble are made, so coinGroup,
    // info and bubble stay null. The user's record is not touched, and tap turns away on scenery.
    if (o.visiting) {
        t->scenery = true;
        // One of two pictures, chosen afresh at each build, as the settings that name a live
        // tree's picture are not read on this path.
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
    // rec is the user's own table, not a copy, so writing 0 here changes the record itself; the
    // dirty mark gets it saved.
    Value rec = t->stampRecord();
    if (rec.isTable() && !rec["harvestObject"].isNumber()) {
        rec.set("harvestObject", 0);
        if (o.user) o.user->dirty = true;
    }
    t->readyTime = t->settings["readyTime"].toNumber(24);
    // Only the starting state: tap works the time out again before it trusts kGrowing.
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
    // The coins are made for a growing tree too, but fully transparent.
    t->coinGroup->setAlpha(t->state == kReady ? 1 : 0);
    // A narrow area below and a wide one above: the first spans y 45 to 155, the second -155 to
    // 45, so they meet without overlapping.
    for (auto [w, h, y] : {std::tuple{55.0, 110.0, 100.0}, std::tuple{270.0, 200.0, -55.0}}) {
        auto r = display::newRect(t->group, 0, y, w, h);
        r->setVisible(false);
        // Without this an invisible rectangle would get no touches.
        r->setHitTestable(true);
        // The listeners live on objects inside the tree's own group; a strong pointer here would
        // make a cycle and the tree would never be freed.
        std::weak_ptr<harvestObject> weak = t;
        // A tap carries no touch id; the touch that began here names it.
        r->addEventListener("touch", [weak](const Value& e) {
            if (auto self = weak.lock(); self && e["phase"].toString() == "began")
                self->touchBegan_ = platform::tbl({{"id", e["id"]},
                                                   {"x", e["x"]},
                                                   {"y", e["y"]},
                                                   {"ms", platform::engine().clock.platformMs()}});
            // False lets the touch travel on to what lies beneath, while the tap listener returns
            // true and ends the tap here.
            return Value(false);
        });
        r->addEventListener("tap", [weak](const Value&) {
            if (auto self = weak.lock()) self->tap(self->touchBegan_);
            return Value(true);
        });
    }
    // The time-left bubble: hidden until a tap on the growing tree; it closes itself after a while,
    // on a tap on it and on a touch that begins outside it.
    t->info = widgets::InfoBubble::create(platform::tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(o.parent))},
                                                         {"hidden", true},
                                                         {"tooltip", true},
                                                         {"hideWhenFaded", true},
                                                         {"target", Value(std::static_pointer_cast<platform::Object>(t->group))}}));
    t->bubble = t->info->ui();
    t->bubble->name = "harvestBubble";
    t->bubble->setVisible(false);
    // Taps on the bubble end here: the tree beneath listens to taps.
    t->bubble->addEventListener("tap", [](const Value&) { return Value(true); });
    return t;
}

// Picks the picture by kind, puts it in the host's group 250 above the tree's origin and lets it
// fall 225 from there. Being outside the tree's group, it does not take on the neighbourhood
// tree's 1.4 scale. An empty kind or a missing picture ends without any animation.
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
    // The flight waits as long as the fade does, so the icon does not start falling while still
    // unseen.
    if (delay > 0) f.startDelay = delay;
    f.xDelta = 0;
    f.yTarget = icon->y() + 225;
    f.scaleTarget = 0.75;
    f.removeSelf = true;
    vfx::flyOutAnimation::Play(f);
}

// Finds the table that holds the stamp: the user data itself for the neighbourhood, backyard[yard]
// for a yard. It is nil when the user or any step on the way is missing; stamp then reads 0, and
// setStamp does nothing.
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
    // A table here also proves that o_.user is set, which the last line relies on.
    if (!rec.isTable()) return;
    rec.set("harvestObject", t);
    o_.user->dirty = true;  // the stamp reaches the next save with the coins
}

void harvestObject::tap(const Value& touchBegan) {
    if (scenery || !isEnabled) return;
    // Goes one way only, from growing to ready; a ready tree is not judged again before it pays.
    if (state == kGrowing && timeLeft(stamp(), wallNow(), readyTime) <= 0) state = kReady;  // came due meanwhile
    if (state == kGrowing) {
        // The touch that closed the open bubble (it began outside the bubble) only closes it, silently.
        if (info && touchBegan.isTable() &&
            info->closedByTouch(touchBegan["id"], touchBegan["x"].toNumber(), touchBegan["y"].toNumber(), touchBegan["ms"].toNumber()))
            return;
        // Reached when the bubble is still up as the tap arrives; this tap closes it and plays no
        // sound.
        if (bubbleOpen()) {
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

// A bubble that has just begun to fade in still has alpha 0, so fadein counts as open; a second
// quick tap then closes it instead of opening it again.
bool harvestObject::bubbleOpen() const {
    return info && bubble && bubble->isVisible() && !info->fadeout && (bubble->alpha() > 0 || info->fadein);
}

void harvestObject::closeBubble() {
    if (info) info->fadeOut();
}

// The text is set first because it decides the bubble's size, which the placing below reads. A
// running fade-out is cancelled before the fade-in starts.
void harvestObject::displayInfoBubble() {
    if (!info || !bubble) return;
    double left = timeLeft(stamp(), wallNow(), readyTime);
    std::string text = critterBubble::timeText(left, L("NESTARA_DR_HOUR_SUFFIX"), L("NESTARA_DR_MINUTE_SUFFIX"));
    info->setText(platform::tbl({{"text", util::formatv(L("HARVEST_TIME_REMAINING"), text)},
                                 {"fonts", platform::tbl({{"regular", "Andes"}, {"bold", "AndesExtraBold"}})},
                                 {"fontSize", 18},
                                 {"fontColor", platform::arr({0, 0, 0})},
                                 {"strokeWidth", 0},
                                 {"width", 200},
                                 {"align", "center"}}));
    bubbleText = info->text;
    // Above the tree, a quarter of the bubble to the left, never above the screen's top edge. In
    // the host's units (the bubble is not scaled in it); the top edge is the screen's, turned into
    // them, so a scrolled or zoomed host keeps the bubble in view.
    auto parent = group->parent();
    // In a host drawn at half size, 100 screen points cover 200 host units, so k is 2. It stays 1
    // when the two points coincide, which also keeps the division by k below from being one by
    // zero.
    double k = 1;  // host units per screen point
    if (parent) {
        const auto a = parent->contentToLocal(0, 0), b = parent->contentToLocal(0, 100);
        if (b.y != a.y) k = std::fabs(b.y - a.y) / 100;
    }
    const double bw = info->bg->width(), bh = info->bg->height();
    // contentHeight is in screen points and needs k; the bubble's height is in host units already.
    // With the tree at 400, a height of 300, k 1 and a bubble of 80, y is 400 - 150 - 40 = 210.
    double y = group->y() - group->contentHeight() * k / 2 - bh / 2;
    if (parent) y = std::max(y, parent->contentToLocal(0, AS().screen.top + bh / k / 2).y);
    bubble->setPosition(group->x() - bw / 4, y);
    info->cancelFadeOut();
    bubble->toFront();
    info->fadeIn();
}

// Pays without looking at the state or writing the stamp; tap does both before calling it.
std::string harvestObject::addReward() {
    int roll = static_cast<int>(util::random(100));
    double coins = settings["coins"].toNumber();
    if (o_.house) o_.house->adjustCoins(platform::tbl({{"coins", coins}}));
    // This first call only finds the kind of reward. A second random number is drawn just for a
    // food, and the same roll then takes the same branch.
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
    // Both icons start from the same spot, so the extra one waits 600 ms to let the coins get
    // away.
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
