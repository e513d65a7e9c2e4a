/*
 * Puts one creature record on screen and keeps its picture, hit box and sparkles in step. init
 * builds the box first, then picks the picture: the still one at full resolution, the silhouette
 * on a task, otherwise the animation. getImage makes the same choice for later changes, and
 * refreshImage and getCutout swap the current picture for a new one. The animation stays in its
 * first idle until play sets a switch time; from then on the sprite's own events drive it. The
 * reward and sticker methods read the record and the row without changing them, and a static
 * initialiser hands the create function to the data layer.
 */
#include "game/comps/actor/critter.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/data/actorMakers.h"
#include "game/data/tuning/balancing.h"
#include "game/data/critters/critterData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/util/random.h"
#include "game/vfx/sparkleEffect.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

// Wall-clock seconds, rounded down. Idle switch times are built on it and critterBubble subtracts
// it from a task's end time, so both must use the same unit.
double critter::wallNow() { return std::floor(platform::engine().clock.wallSeconds()); }

bool critter::onTask() const { return data.isTable() && data["onTask"].truthy(); }
bool critter::shiny() const { return data.isTable() && data["shiny"] == Value(true); }

void critter::init(const Value& options) {
    qvl1000::qvSpriteBase::init(options);
    data = options["data"];
    def = options["def"];
    hires = options["hires"].truthy();
    auto g = group();
    hitbox = display::newRect(g, 0, 0, 1, 1);
    // The box is unseen yet takes the touches for the creature, and critterId tells a listener
    // which one was hit.
    hitbox->setVisible(false);
    hitbox->setHitTestable(true);
    hitbox->userData().set("critterId", nid);
    resetHitbox();
    if (hires) {
        sprite = getImage(g);
    } else if (onTask()) {
        sprite = makeCutout(g);
        cutoutHitbox(sprite);
    } else {
        sprite = getImage(g);
    }
    // The picture was added after the box and would otherwise lie above it.
    hitbox->toFront();
    if (shiny()) {
        // Sparkles come last because they need a finished target: the still picture at full
        // resolution, otherwise the hit box, which a silhouette has just resized.
        auto target = hires && sprite ? sprite : std::static_pointer_cast<platform::DisplayObject>(hitbox);
        sparkle = vfx::sparkleEffect::create(g, target, 4, 12, hires ? 3.6 : 2.4);
    }
    // The developer menu's "hitbox" setting shows the touch areas (development builds only).
    auto app = game::context();
    if (app && app->env >= game::Context::ENV_DEV && app->manager && app->manager->getLSItem("hitbox", false).truthy()) {
        hitbox->setFillColor(1, 0, 1, 0.4);
        hitbox->setVisible(true);
    }
}

// create builds the copy's picture at scale 1, so a different imageScale is set afterwards and the
// picture made again. The copy is low resolution even when this creature is not, and it does not
// idle until its own play is called.
std::shared_ptr<critter> critter::clone(const platform::GroupPtr& parent) const {
    Value o = platform::tbl({{"data", data}, {"def", def}, {"hires", false}, {"x", x}, {"y", y}});
    if (parent) o.set("parent", Value(std::static_pointer_cast<platform::Object>(parent)));
    auto c = create(o);
    if (c) c->imageScale = imageScale;
    if (c && c->sprite && imageScale != 1) c->refreshImage();
    return c;
}

void critter::teardown() {
    if (sparkle) sparkle->destroy();
    sparkle.reset();
    animated_.reset();
    sprite.reset();
    qvl1000::qvSpriteBase::teardown();
}

// Clears these members together, since isAnimated, showsCutout and showsStill are answered from
// them.
void critter::removeImage() {
    if (sprite) sprite->removeSelf();
    sprite.reset();
    animated_.reset();
    cutout_ = false;
}

// A new picture lands on top of the group, so the box and then the sparkles are raised again. The
// new animation is not started here; play does that. Unless a silhouette is made, the box keeps
// its size, and resetHitbox brings back the row's.
void critter::refreshImage() {
    removeImage();
    sprite = getImage(group());
    if (hitbox) hitbox->toFront();
    if (sparkle) sparkle->toFront();
}

// Centred means full resolution: the default anchor stays and imageScale is not applied. Otherwise
// the picture stands on its bottom edge, like the animation it replaces.
platform::DisplayObjectPtr critter::makeStill(const platform::GroupPtr& group, bool centred) {
    auto img = display::newImage(group, "art/critters/" + def["img"].toString() + ".png");
    if (img && !centred) img->setAnchor(0.5, 1);
    if (img && !centred) img->setScale(imageScale, imageScale);
    if (img) setShinyHue(img);
    return img;
}

// Gives null when the sheet or its frame is not found, so callers check before fitting the box.
// cutout_ changes only for a silhouette in the creature's own group.
platform::DisplayObjectPtr critter::makeCutout(const platform::GroupPtr& group) {
    auto sheet = art::newSheet(kCutoutSheet);
    auto index = art::getFrameIndex(art::loadTable(kCutoutSheet), "critter_cutout");
    if (!sheet || !index) return nullptr;
    auto img = display::newImage(group, sheet, *index);
    if (!img) return nullptr;
    img->setAnchor(0.5, 1);
    img->setScale(imageScale, imageScale);
    Value hb = def["hitbox"];
    img->setPosition(hb["x"].toNumber(), hb["y"].toNumber());
    if (group == this->group()) cutout_ = true;
    return img;
}

platform::DisplayObjectPtr critter::getImage(const platform::GroupPtr& group) {
    // A picture for a caller's own group leaves what this creature shows alone.
    const bool own = group == this->group();
    if (own) {
        animated_.reset();
        cutout_ = false;
    }
    if (hires) return makeStill(group, true);
    if (onTask()) {
        auto c = makeCutout(group);
        if (c && own) cutoutHitbox(c);
        return c;
    }
    const std::string img = def["img"].toString();
    Value table = data::critters::animationTable(img);
    if (table.isNil()) return makeStill(group, false);  // no table: the still picture, never a crash
    auto sheet = display::newImageSheet("art/critters/animation/" + img + ".png",
                                        platform::tbl({{"frames", table["framedata"]}}));
    platform::SpriteObjectPtr s = sheet ? display::newSprite(group, sheet, table["sequencedata"]) : nullptr;
    if (!s) {
        Log::error("critter: the animation of {} cannot be made; the still picture stands in", img);
        return makeStill(group, false);
    }
    s->setAnchor(0.5, 1);
    s->setScale(imageScale, imageScale);
    setShinyHue(s);
    if (!own) return s;
    // No switch to idle2 can happen before play draws a real time.
    switchIdleTime = kNever;
    std::weak_ptr<critter> weak = std::static_pointer_cast<critter>(shared_from_this());
    // The creature holds the sprite and the sprite holds this listener, so a strong pointer here
    // would keep both alive for good.
    s->addEventListener("sprite", [weak](const Value& e) {
        if (auto self = weak.lock()) self->onSpriteEvent(e);
        return Value();
    });
    animated_ = s;
    return s;
}

// With the fallback limits and a clock of 1000, the result lies between 1020 and 1040. A maximum
// below the minimum, or one that is not a number, is replaced by the minimum.
double critter::nextSwitchTime() {
    Value b = data::balancing::B();
    double lo = b.isTable() ? b["CRITTER_SWITCH_IDLE_TIME_MIN"].toNumber(20) : 20;
    double hi = b.isTable() ? b["CRITTER_SWITCH_IDLE_TIME_MAX"].toNumber(40) : 40;
    if (!(hi >= lo)) hi = lo;
    return wallNow() + util::random(std::floor(lo), std::floor(hi));
}

void critter::onSpriteEvent(const Value& e) {
    if (!animated_ || e["target"].isNil()) return;
    std::string phase = e["phase"].toString();
    if (phase == "loop") {
        // Checked only at the end of a loop, so idle1 is not cut off in mid-movement.
        if (animated_->sequence() == "idle1" && wallNow() > switchIdleTime) {
            animated_->setSequence("idle2");
            animated_->play();
        }
    } else if (phase == "ended") {
        // idle2 has run out: return to idle1 and draw the next switch time, or the very next loop
        // would play idle2 again.
        animated_->setSequence("idle1");
        animated_->play();
        switchIdleTime = nextSwitchTime();
    }
}

// The record is shared and may have gone on a task since the animation was made; then only the
// switch time is renewed and the sprite is not started.
void critter::play() {
    if (!animated_) return;
    switchIdleTime = nextSwitchTime();
    if (!onTask()) animated_->play();
}

void critter::pause() {
    if (!animated_ || onTask()) return;
    animated_->pause();
}

void critter::getCutout(const platform::GroupPtr& g) {
    if (!sprite) return;
    removeImage();
    sprite = makeCutout(g ? g : group());
    if (sprite) cutoutHitbox(sprite);
    if (sparkle) sparkle->toFront();
}

// The row gives the foot point while the box is placed by its centre, hence half the height up: y
// 0 and h 60 put the centre at -30. Sparkles follow the box.
void critter::resetHitbox() {
    if (!hitbox || !def.isTable()) return;
    Value hb = def["hitbox"];
    double w = hb["w"].toNumber(1), h = hb["h"].toNumber(1);
    hitbox->setWidth(w);
    hitbox->setHeight(h);
    hitbox->setScale(1, 1);
    hitbox->setPosition(hb["x"].toNumber(), hb["y"].toNumber() - h / 2);
    if (sparkle) sparkle->updateTarget(hitbox);
}

// Fits the box to nine tenths of the silhouette. One of 100 by 80 at scale 0.5 measures 50 by 40,
// so the box becomes 45 by 36, centred 20 above the silhouette's foot. fabs keeps a mirrored
// picture's size positive.
void critter::cutoutHitbox(const platform::DisplayObjectPtr& s) {
    if (!hitbox || !s) return;
    // In the creature's own units: content sizes would count a zoomed scene's scale, which the hit
    // box, a sibling of the silhouette, gets again from the same parents.
    const double w = s->width() * std::fabs(s->xScale()), h = s->height() * std::fabs(s->yScale());
    hitbox->setScale(1, 1);
    hitbox->setWidth(w * 0.9);
    hitbox->setHeight(h * 0.9);
    hitbox->setY(s->y() - h / 2);
    s->setFillEffect(std::string());
    if (sparkle) sparkle->updateTarget(hitbox);
}

// getImage passes the new picture explicitly because `sprite` is not assigned until it returns.
// Without an image the current one is tinted; force tints an ordinary creature too.
void critter::setShinyHue(const platform::DisplayObjectPtr& image, bool force) {
    auto img = image ? image : sprite;
    if (!img || !(force || shiny())) return;
    auto fx = img->setFillEffect("filter.hue");
    if (fx) fx->params->set("angle", def["shinyhue"].toNumber());
}

// The result is not written back to the record, so two calls for the same creature may differ
// unless a reward is stored. With a chance of 0.25, a draw of 0.1 gives "item" and 0.4 gives
// "coins".
std::string critter::getRewardType(const data::models::modelUser* user) {
    Value stored = data.isTable() ? data["reward"] : Value();
    if (stored.isString() && !stored.str().empty()) return stored.str();
    Value state = user ? user->getStickerState(getSticker()) : Value();
    if (state.isNil()) return "sticker";
    double chance = def[shiny() ? "shinyitem" : "item"]["chance"].toNumber();
    return util::random() < chance ? "item" : "coins";
}

// Any kind but "item", "sticker" included, gets the coin gift.
Value critter::getReward(const std::string& kind) const {
    if (kind == "item") return def[shiny() ? "shinyitem" : "item"];
    return platform::tbl({{"item", "coins"}, {"quantity", def[shiny() ? "shinycoins" : "coins"]}});
}

// The personality is the id without its leading egg type: an id "foxshy" with egg "fox" gives
// "shy". An id that does not start with the egg type is used whole.
Value critter::getSticker() const {
    std::string egg = def["egg"].toString();
    std::string id = def["id"].toString();
    std::string personality = id.rfind(egg, 0) == 0 ? id.substr(egg.size()) : id;
    return platform::tbl({{"eggtype", egg}, {"personality", personality}});
}

void critter::portraitStandAt(double atX, double atY) {
    x = atX;
    y = atY;
    update();
}

namespace {
// The records and the share pictures make the creatures through these makers, set as the game's
// library loads.
[[maybe_unused]] const bool kMakerSet = [] {
    // Assigning the makers here lets the data layer create creatures without depending on this
    // class.
    data::critterMaker() = [](const platform::Value& options) { return critter::create(options); };
    data::critterPortraitMaker() = [](const platform::Value& options) { return critter::create(options); };
    return true;
}();
}  // namespace

}  // namespace comps
