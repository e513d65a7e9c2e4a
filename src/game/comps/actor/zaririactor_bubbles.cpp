// The egg actor's request cloud, tantrum bubble and jealousy haze.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEggPrefs.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/stats/stattables.h"
#include "game/util/random.h"
#include "game/data/shell.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {

constexpr const char* kCloudSheet = "art/global_assets/animation/vfx_thought_bubble";
// Side of one square bubble cell. Half of it lifts the layer in getPrefLocation, so a cloud
// centred on the layer's origin has its bottom edge at the egg's top.
constexpr double kImageFadeMs = 400, kTantrumMs = 1000, kBubbleFrame = 256;

using data::balancing::number;
// Paces both the cloud's frame sequences and the layer's fades, which keeps picture and alpha in
// step; 400 ms is the fallback.
double cloudAnimMs() { return number("EGGPREF_CLOUD_ANIM_DURATION", 400); }

void playSound(const std::string& name) {
    // Sound is optional: without an audio service the call does nothing.
    if (auto& a = addons::addonAudio::service()) a->play(name);
}

std::shared_ptr<qvl1100::qvApplicationBase> app() { return qvl1000::global("APP").as<qvl1100::qvApplicationBase>(); }

// Null when there is no application, no current view, or a view that is no ActorHost, so each
// caller tests the result.
ActorHost* host() {
    auto a = app();
    return a ? dynamic_cast<ActorHost*>(a->currentView.get()) : nullptr;
}

// The callback is kept until the transition ends, which may be after the actor is gone; callers
// therefore capture weak pointers in `done`.
platform::TransitionHandle fade(const platform::TweenablePtr& target, platform::TweenProps props, double ms,
                                std::function<void()> done = nullptr) {
    platform::TransitionOptions o;
    o.time = ms;
    if (done) o.onComplete = [done](const platform::TweenablePtr&) { done(); };
    return platform::engine().transitions.to(target, std::move(props), o);
}

// The icon of a minigame or microgame request, by name.
std::string gameIcon(const std::string& kind, const std::string& name) {
    // An empty result means no icon. Among microgames only "tickle" has one; for minigames the
    // table also serves as the list of known names, and only "sleep" changes its word there.
    if (kind == "microgame") return name == "tickle" ? "art/global_assets/icon/icon_tickling.png" : "";
    static const std::map<std::string, std::string> words = {
        {"sleep", "sleeping"},           {"rirevide", "rirevide"},           {"rorarizariz", "rorarizariz"},
        {"eggbalance", "eggbalance"},    {"vuvirezu", "vuvirezu"},           {"dozodaderidav", "dozodaderidav"},
        {"dovovazadev", "dovovazadev"}};
    auto it = words.find(name);
    return it == words.end() ? "" : "art/global_assets/icon/icon_" + it->second + ".png";
}

}  // namespace

// Shrinks a picture evenly to fit w by h; one that fits gets scale 1.
void fitInto(const platform::DisplayObjectPtr& pic, double w, double h) {
    const double pw = pic->width(), ph = pic->height();
    // A picture or box without a size leaves the scale as it was and keeps the divisions below
    // from dividing by zero.
    if (w == 0 || h == 0 || pw == 0 || ph == 0) return;
    double s = 1;
    if (pw > w || ph > h) {
        // With one side too long, that side sets the scale. With both, the larger overshoot in
        // units does: 200 by 120 into 80 by 80 overshoots by 120 and 40, so the scale is 80 / 200
        // = 0.4 and the picture becomes 80 by 48.
        if (pw > w && ph <= h) s = w / pw;
        else if (ph > h && pw <= w) s = h / ph;
        else s = (pw - w > ph - h) ? w / pw : h / ph;
    }
    pic->setScale(s, s);
}

// Builds one hidden layer that request cloud and tantrum bubble share, so fading, scaling or
// moving the layer affects whichever of the two is shown. A sheet that fails to load leaves its
// sprite null, which is why the handlers test each sprite before using it.
void zaririactor::buildBubbles() {
    eggPrefLayer = disp::newGroup(group());
    eggPrefLayer->name = "eggPrefLayer";
    eggPrefLayer->setVisible(false);
    if (auto sheet = art::newSheet(kCloudSheet)) {
        const double anim = cloudAnimMs();
        // Frame ranges follow each other without gaps: 1 to 8 appear, 9 to 16 disappear, 17 and 18
        // idle, 19 to 24 growth. The durations are read here once, so a later change of the tuning
        // values does not reach these sequences.
        Value seqs = platform::arr({
            platform::tbl({{"name", "requestCloudAppear"}, {"start", 1}, {"count", 8}, {"time", anim}, {"loopCount", 1}}),
            platform::tbl({{"name", "requestCloudDisappear"}, {"start", 9}, {"count", 8}, {"time", anim}, {"loopCount", 1}}),
            platform::tbl({{"name", "requestCloudIdle"}, {"start", 17}, {"count", 2},
                           {"time", number("EGGPREF_CLOUD_IDLE_DURATION", 1000)}, {"loopCount", 0}}),
            platform::tbl({{"name", "requestCloudGrowth"}, {"start", 19}, {"count", 6},
                           {"time", number("EGGPREF_GROWTH_ANIM_DURATION", 600)}, {"loopCount", 1}}),
        });
        if (auto cloud = disp::newSprite(eggPrefLayer, sheet, seqs)) {
            cloud->name = "bubbleSprite";
            // The cloud's cells keep wide empty margins: only the drawn cloud is the bubble.
            cloud->setTouchArea(platform::DisplayObject::TouchArea::Drawn);
            // The idle sequence already runs while the sprite is hidden, so making it visible is
            // enough to show a moving cloud.
            cloud->setSequence("requestCloudIdle");
            cloud->setVisible(false);
            cloud->play();
            bubbleSprite = cloud;
        }
    }
    // Two 256 by 256 frames, one above the other, looped as the tantrum bubble.
    auto tantrum = disp::newImageSheet("art/microgames/sibling_rivalry/vfx_tantrum_bubble.png",
                                       platform::tbl({{"frames", platform::arr({platform::tbl({{"x", 0}, {"y", 0}, {"width", 256}, {"height", 256}}),
                                                                                 platform::tbl({{"x", 0}, {"y", 256}, {"width", 256}, {"height", 256}})})}}));
    if (tantrum)
        tantrumSprite = disp::newSprite(eggPrefLayer, tantrum,
                                        platform::tbl({{"name", "tantrumBubbleIdle"}, {"start", 1}, {"count", 2}, {"time", cloudAnimMs()},
                                                       {"loopCount", 0}}));
    if (tantrumSprite) {
        tantrumSprite->name = "tantrumSprite";
        tantrumSprite->setTouchArea(platform::DisplayObject::TouchArea::Drawn);
        tantrumSprite->setVisible(false);
        tantrumSprite->play();
    }
    bubbleText = disp::newText(eggPrefLayer, "egg pref", 0, 0);
    if (bubbleText) {
        bubbleText->name = "bubbleText";
        bubbleText->setFillColor(0, 0, 0);
        bubbleText->setVisible(false);
    }
}

// Works from the stage's scales, with the egg's origin at its bottom and y growing downwards. At
// xScale and yScale 1 and no prefYOffset the result is x = 190, y = -440 - 128 = -568; at 0.5 each
// it is x = 95, y = -220 - 128 = -348. A positive prefYOffset lowers the bubble.
std::pair<double, double> zaririactor::getPrefLocation(int stage) const {
    // The shared table comes first; the actor's own copy serves only when the lookup gives no
    // table.
    Value body = data::stats::stattables::getBody(eggtype);
    if (!body.isTable()) body = edata;
    Value stages = body["stages"];
    // Stages count from 1. A stage outside the list takes the nearest end, and an empty or missing
    // list yields nil, so the defaults below apply.
    Value s = stages.isTable() && stages.length() > 0
                  ? stages[std::clamp(stage, 1, static_cast<int>(stages.length()))]
                  : Value();
    // A missing, non-numeric or non-finite entry falls back to its default, so a bad table cannot
    // put the layer at an undefined position.
    auto f = [&](const char* k, double d) {
        Value v = s[k];
        return v.isNumber() && std::isfinite(v.toNumber()) ? v.toNumber() : d;
    };
    return {380 * 0.5 * f("xScale", 1), -(440 * f("yScale", 1)) - kBubbleFrame * 0.5 + f("prefYOffset", 0)};
}

// Runtime events reach the actors of other eggs too, so the handlers use this to pick out their
// own. An actor without a model, or an event whose eggid is not a string, never matches.
bool zaririactor::forThisEgg(const Value& event) const {
    auto egg = model();
    return egg && event["eggid"].isString() && event["eggid"].str() == egg->data["_id"].toString();
}

// A held stage wins over the record, and showGrowthStage serves when the record has no finite
// number. The bubble thus stands where the egg is drawn, even while the record is already a stage
// ahead.
int zaririactor::modelStage() const {
    if (heldStage > 0) return heldStage;
    auto egg = model();
    Value s = egg ? egg->data["growthStage"] : Value();
    return s.isNumber() && std::isfinite(s.toNumber()) ? static_cast<int>(s.toNumber()) : showGrowthStage;
}

// Precondition: eggPrefLayer exists; the handlers that call this test it first.
void zaririactor::placePrefLayer() {
    const auto [px, py] = getPrefLocation(modelStage());
    eggPrefLayer->setPosition(px, py);
}

// Resets the shared layer, makes the request's picture, then fades in the cloud and, once that is
// done, the picture. The picture is built anew for each request, while the cloud sprite is reused
// and needs its state set each time.
void zaririactor::evtEggPrefActivated(const Value& event) {
    if (destroyedIn("evtEggPrefActivated") || !forThisEgg(event) || !eggPrefLayer) return;
    Value request = event["request"];
    auto& tr = platform::engine().transitions;
    eggPrefLayer->toFront();
    placePrefLayer();
    eggPrefLayer->setVisible(true);
    // The tantrum leaves the layer at a quarter of its size when it expires, so the scale has to
    // be put back as well as the alpha.
    eggPrefLayer->setAlpha(0);
    eggPrefLayer->setScale(1, 1);
    const std::string name = request["name"].toString();
    const std::string kind = request["kind"].toString();
    if (bubbleText) bubbleText->setText(name);
    if (bubbleSprite) bubbleSprite->setVisible(true);
    if (tantrumSprite) tantrumSprite->setVisible(false);
    // A previous request's picture may still be there, possibly in mid-fade; its transition is
    // stopped before the object goes.
    if (eggPrefImage) {
        tr.cancel(eggPrefImage);
        eggPrefImage->removeSelf();
    }
    eggPrefImage = disp::newGroup(eggPrefLayer);
    eggPrefImage->name = "eggPrefImage";

    std::string path;
    platform::DisplayObjectPtr icon, page;
    // Games and the risky request only set a path, loaded further down; item kinds get their icon
    // straight from the database item.
    if (kind == "microgame" || kind == "minigame") {
        path = gameIcon(kind, name);
    } else if (kind == "riskyrequest") {
        path = "art/global_assets/icon/icon_life_threatening.png";
    } else if (kind == "food" || kind == "hygene" || kind == "clothes" || kind == "books" || kind == "medicine") {
        auto db = dbmanager::instance();
        // A tutorial request looks its item up in the "tutorial" table, whatever its kind.
        const std::string table = request["trigger"].toString() == "tutorial" ? "tutorial" : kind;
        auto item = db ? db->getById(name, table) : nullptr;
        if (!item) {
            Log::warn("WARNING: Failed to retrieve item info for {}, maybe the database wasn't loaded?", name);
        } else {
            // The page is created before the icon, so it lies behind it in the group.
            if (item->isType(data::db::DBTypes::STICKER))
                page = disp::newImage(eggPrefImage, "art/menus/inventory/sticker_page.png");
            icon = item->getIcon(eggPrefImage);
        }
    } else if (kind.empty()) {
        Log::warn("WARNING: Requested item {} did not specify a preference kind", name);
    } else {
        Log::warn("WARNING: Failed to find an image for egg preference kind {}", kind);
    }
    if (!path.empty()) icon = disp::newImage(eggPrefImage, path);
    if (path.empty() && !icon) Log::debug("WARNING: Failed to find an image for egg preference item {}", name);

    const double cx = bubbleSprite ? bubbleSprite->x() : 0, cy = bubbleSprite ? bubbleSprite->y() : 0;
    if (page && icon) {
        // The icon is limited to half the page's size, which leaves a border of page around the
        // sticker.
        fitInto(page, 80, 80);
        fitInto(icon, 40, 40);
        eggPrefImage->setPosition(cx, cy - 10);
        eggPrefImage->setAlpha(0);
    } else if (icon) {
        // The longer side becomes exactly 80, and unlike fitInto this also enlarges: 160 by 120
        // gets scale 0.5 and ends as 80 by 60, 40 by 20 gets scale 2 and ends as 80 by 40.
        const double big = std::max(icon->width(), icon->height());
        if (big > 0) icon->setScale(80 / big, 80 / big);
        eggPrefImage->setPosition(cx + 4, cy - 12);
        eggPrefImage->setAlpha(0);
    } else if (auto a = app(); a && a->env >= qvl1100::qvApplicationBase::ENV_DEV && bubbleText) {
        bubbleText->setVisible(true);
    }
    if (bubbleSprite) {
        // The sprite outlives the request, so the white branch is needed to take off the green of
        // an earlier jealousy request.
        if (request["trigger"].toString() == "jealousy") bubbleSprite->setFillColor(0.25, 1, 0.25, 1);
        else bubbleSprite->setFillColor(1, 1, 1, 1);
    }

    auto egg = event["egg"].as<data::models::modelEgg>();
    // A fade still running from a puff or a tantrum would fight the new one and, at its end, hide
    // the layer again.
    tr.cancel(eggPrefLayer);
    // For a sleeping egg the layer stays at alpha 0, where eggPrefTapped ignores it. The picture
    // gets its full alpha at once, so from then on the layer's alpha alone decides whether the
    // request is seen.
    if (egg && egg->getStatus() == "sleeping") {
        fade(eggPrefLayer, {{"alpha", 0}, {"xScale", 1}, {"yScale", 1}}, 1000);
        eggPrefImage->setAlpha(1);
    } else {
        tr.cancel(eggPrefImage);
        if (bubbleSprite) {
            bubbleSprite->setSequence("requestCloudAppear");
            bubbleSprite->play();
        }
        std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
        // Two steps in a row: the cloud over cloudAnimMs, then its picture over 400 ms, so with
        // the default tuning the request is complete after 800 ms.
        fade(eggPrefLayer, {{"alpha", 1}}, cloudAnimMs(), [weak] {
            auto self = weak.lock();
            if (!self || self->destroyed()) return;
            if (self->bubbleSprite) {
                self->bubbleSprite->setSequence("requestCloudIdle");
                self->bubbleSprite->play();
            }
            if (self->eggPrefImage) fade(self->eggPrefImage, {{"alpha", 1}}, kImageFadeMs);
        });
    }
    // Hiding comes last, after the fades are started, so the request is fully set up and needs
    // only its visibility turned on later. It also precedes the sound, which a hidden bubble does
    // not play.
    if (util::shell::currentViewName() == "vGame")
        if (auto* h = host(); h && h->inMinigame()) eggPrefLayer->setVisible(false);
    if (eggPrefLayer->isVisible()) playSound("egg_preference_appears");
}

void zaririactor::evtEggPrefExpired(const Value& event) {
    if (destroyedIn("evtEggPrefExpired") || !forThisEgg(event) || !eggPrefLayer) return;
    puffOut();
}

void zaririactor::evtEggRequestFulfilled(const Value& event) {
    if (destroyedIn("evtEggRequestFulfilled") || !forThisEgg(event) || !eggPrefLayer) return;
    puffOut();
}

// Ends a request in the reverse order of its arrival: the picture fades first, then the cloud
// plays its disappearing frames while the layer fades. Without a picture the cloud goes at once.
void zaririactor::puffOut() {
    std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
    // May run 400 ms after the call, so actor and layer are looked up and tested again.
    auto step2 = [weak] {
        auto self = weak.lock();
        if (!self || self->destroyed() || !self->eggPrefLayer) return;
        if (self->bubbleSprite) {
            self->bubbleSprite->setSequence("requestCloudDisappear");
            self->bubbleSprite->play();
        }
        if (self->eggPrefLayer->isVisible()) playSound("thought_bubble_poof");
        fade(self->eggPrefLayer, {{"alpha", 0}}, cloudAnimMs(), [weak] {
            auto s = weak.lock();
            if (!s || s->destroyed() || !s->eggPrefLayer) return;
            // Hiding the layer also stops it from taking taps. Dropping the picture lets the next
            // puff see that there is none and skip the first step.
            s->eggPrefLayer->setVisible(false);
            if (s->eggPrefImage) s->eggPrefImage->removeSelf();
            s->eggPrefImage.reset();
        });
    };
    if (eggPrefImage) fade(eggPrefImage, {{"alpha", 0}}, kImageFadeMs, step2);
    else step2();
}

// Swaps the cloud for the tantrum bubble in the shared layer and lets it grow from a quarter to
// full size while it fades in.
void zaririactor::evtEggTantrumActivated(const Value& event) {
    if (destroyedIn("evtEggTantrumActivated") || !forThisEgg(event) || !eggPrefLayer) return;
    eggPrefLayer->toFront();
    placePrefLayer();
    eggPrefLayer->setVisible(true);
    eggPrefLayer->setAlpha(0);
    eggPrefLayer->setScale(0.25, 0.25);
    if (bubbleText) bubbleText->setVisible(false);
    if (bubbleSprite) bubbleSprite->setVisible(false);
    if (tantrumSprite) tantrumSprite->setVisible(true);
    // A request fade still acting on this layer would otherwise pull its alpha another way.
    platform::engine().transitions.cancel(eggPrefLayer);
    fade(eggPrefLayer, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, kTantrumMs);
}

void zaririactor::evtEggTantrumExpired(const Value& event) {
    if (destroyedIn("evtEggTantrumExpired") || !forThisEgg(event) || !eggPrefLayer) return;
    std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
    platform::engine().transitions.cancel(eggPrefLayer);
    fade(eggPrefLayer, {{"alpha", 0}, {"xScale", 0.25}, {"yScale", 0.25}}, kTantrumMs, [weak] {
        auto self = weak.lock();
        if (!self || self->destroyed() || !self->eggPrefLayer) return;
        self->eggPrefLayer->setVisible(false);
        // The sprites are swapped back only once the layer is hidden, so the cloud is not seen
        // flashing up in place of the tantrum bubble.
        if (self->bubbleSprite) self->bubbleSprite->setVisible(true);
        if (self->tantrumSprite) self->tantrumSprite->setVisible(false);
    });
}

// A new stage has other scales and thus another bubble position; visibility and running fades are
// left alone.
void zaririactor::evtEggFinishedGrowing(const Value& event) {
    if (destroyedIn("evtEggFinishedGrowing") || !forThisEgg(event) || !eggPrefLayer) return;
    placePrefLayer();
}

void zaririactor::evtViewOpened(const Value&) {
    if (destroyedIn("evtViewOpened")) return;
    // One touch listener per actor: touchPending_ covers the 10 ms until it is registered,
    // touchListener_ the time after. Without both, views opened in quick succession would register
    // it twice and each tap would count double.
    if (util::shell::currentViewName() != "vGame" || touchListener_ || touchPending_) return;
    touchPending_ = true;
    trackTimer("evtViewOpened", 10, [this] {
        touchPending_ = false;
        std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
        // The runtime keeps this listener, so it holds the actor weakly; its result tells the
        // runtime whether the touch was taken.
        touchListener_ = platform::runtime().addEventListener("touch", [weak](const Value& e) {
            auto self = weak.lock();
            return Value(self && !self->destroyed() && self->eggPrefTapped(e));
        });
    });
}

// Judges a touch at its end: the start point is remembered on "began", and "ended" becomes a
// swipe, a tap or nothing. "began" returns false even on the cloud, so the touch stays open to
// others until it is decided.
bool zaririactor::eggPrefTapped(const Value& event) {
    if (data::models::appSession()["intutorial"].truthy()) return false;
    // The alpha test matters for a sleeping egg, whose layer is visible but fully transparent.
    if (!bubbleSprite || !eggPrefLayer || !eggPrefLayer->isVisible() || eggPrefLayer->alpha() == 0) return false;
    const platform::Bounds drawn = bubbleSprite->drawnBox();
    if (drawn.empty()) return false;
    const std::string phase = event["phase"].toString();
    const double x = event["x"].toNumber(0), y = event["y"].toNumber(0);
    // Start and end are both kept in the cloud's own coordinates, so the swipe limits are measured
    // in its units rather than in screen units.
    const auto local = bubbleSprite->contentToLocal(x, y);
    // The cloud as drawn, not its cell's empty margins.
    const bool inside = drawn.contains(local.x, local.y);
    // The runtime hears every touch: only one that nothing in front of the bubble took is its own.
    auto& input = disp::input();
    if (phase == "began") {
        // A touch that starts elsewhere clears the start point, so sliding onto the cloud and
        // letting go there does nothing.
        if (inside && input.isOwnPoint(bubbleSprite, x, y, false)) prefTapStart_ = std::make_pair(local.x, local.y);
        else prefTapStart_.reset();
        return false;
    }
    if (phase == "cancelled") {
        prefTapStart_.reset();
        return false;
    }
    if (phase != "ended" || !prefTapStart_) return false;
    const double dx = std::fabs(prefTapStart_->first - local.x), dy = std::fabs(prefTapStart_->second - local.y);
    prefTapStart_.reset();
    // Runs before the delayed action, while the bubble is still showing; if it is not, the
    // navigation selection is left as it is.
    auto clearNav = [this] {
        if (auto* hh = host(); hh && eggPrefLayer->isVisible() && eggPrefLayer->alpha() > 0) hh->clearNav();
    };
    // The timers below need only the egg, held weakly, and do nothing if it is gone when they
    // fire.
    std::weak_ptr<data::models::modelEgg> weakEgg = model_;
    // With the default limits, 80 across and 10 down is a swipe, even when it ends outside the
    // cloud. 30 across, or 80 across and 50 down, is none and can only count as a tap.
    if (dx >= number("EGGPREF_HORIZONTAL_SWIPE_MIN", 60) && dy <= number("EGGPREF_VERTICAL_SWIPE_MAX", 40)) {
        // The swipe is the bubble's when its start still is.
        if (!input.isOwnPoint(bubbleSprite, event["xStart"].toNumber(x), event["yStart"].toNumber(y))) return false;
        clearNav();
        trackTimer("eggPrefTapped", 100, [weakEgg] {
            auto egg = weakEgg.lock();
            auto owner = data::models::owner();
            if (egg && owner && owner->eggPrefs) owner->eggPrefs->expirePreference(egg, 0, true);
        });
        return true;
    }
    // A tap must end on the cloud as well as start there.
    if (!inside || !input.isOwnPoint(bubbleSprite, x, y)) return false;
    // Input is blocked at once, so nothing else can be pressed during the 100 ms before the event
    // goes out; a swipe does not block it.
    if (auto* hh = host()) hh->enableInputBlock();
    clearNav();
    trackTimer("eggPrefTapped", 100, [weakEgg] {
        auto egg = weakEgg.lock();
        if (!egg) return;
        // The request is read from the record when the timer fires, not when the tap was made.
        platform::runtime().dispatchEvent(
            platform::tbl({{"name", "evtEggPrefTouched"}, {"eggid", egg->_id}, {"request", egg->data["request"]}}));
    });
    return true;
}

// Purely geometric: a point exactly on the edge is outside, and neither visibility nor alpha is
// considered.
bool zaririactor::tapInRequestBubble(double x, double y) const {
    if (!bubbleSprite) return false;
    const auto b = bubbleSprite->contentBounds();
    return x > b.xMin && x < b.xMax && y > b.yMin && y < b.yMax;
}

void zaririactor::hideStatusVisuals() {
    // A second hide would store "hidden" as the state to restore, and the bubble would not come
    // back; the flag keeps the first stored state until showStatusVisuals uses it.
    if (canRestoreStatusVisuals) return;
    if (eggPrefLayer) {
        prefWasVisible_ = eggPrefLayer->isVisible();
        eggPrefLayer->setVisible(false);
    }
    if (jealousyGroup) {
        jealousyWasVisible_ = jealousyGroup->isVisible();
        jealousyGroup->setVisible(false);
    }
    canRestoreStatusVisuals = true;
}

// Restores what was there before, so a bubble that was hidden already stays hidden. Without a
// preceding hide it does nothing.
void zaririactor::showStatusVisuals() {
    if (!canRestoreStatusVisuals) return;
    if (eggPrefLayer) eggPrefLayer->setVisible(prefWasVisible_);
    if (jealousyGroup) jealousyGroup->setVisible(jealousyWasVisible_);
    canRestoreStatusVisuals = false;
}

// ---- Jealousy haze ----

void zaririactor::stopHaze() {
    for (size_t i = 0; i < jealousyHaze.size(); ++i) {
        platform::engine().transitions.cancel(jealousyHaze[i]);
        // Each strip starts the next through its timer, so stopping the moves alone would let the
        // haze begin again. The timer list may be shorter than the strip list, as it only gets its
        // size when a strip is queued.
        if (i < hazeTimers_.size() && hazeTimers_[i]) platform::engine().timers.cancel(hazeTimers_[i]);
        jealousyHaze[i]->setVisible(false);
    }
    hazeTimers_.clear();
}

// index counts from 1. The strip crosses the body from one edge to the other while fading in and
// out, and its timer calls this method for the next strip, which keeps the haze going until
// stopHaze.
void zaririactor::queueJealousyHazeSprite(int index) {
    if (index < 1 || index > static_cast<int>(jealousyHaze.size()) || !body) return;
    const size_t i = static_cast<size_t>(index - 1);
    hazeTimers_.resize(jealousyHaze.size());
    auto& s = jealousyHaze[i];
    auto& tr = platform::engine().transitions;
    // A strip queued again starts over: its old moves would pull at the new ones, and its old
    // timer would start a second chain.
    tr.cancel(s);
    if (hazeTimers_[i]) platform::engine().timers.cancel(hazeTimers_[i]);
    s->setVisible(true);
    s->setAlpha(0);
    const double W = body->width();  // in the body group's own units, as the strips are
    const double from = hazeDirection == 1 ? -W / 2 : W / 2;
    // Flipped for the next strip, so they cross the egg from alternate sides.
    hazeDirection = -hazeDirection;
    s->setX(from);
    s->setY(HAZE_Y_OFFSET_BASE + util::random(HAZE_Y_OFFSET_VARIANCE));
    // All times derive from T. With T = 6000 the strip fades in until 1200, starts fading out at
    // 4800 and triggers its successor at 3000.
    const double T = HAZE_TRAVEL_TIME_BASE + util::random(HAZE_TRAVEL_TIME_VARIANCE);
    const double fin = std::floor(HAZE_FADE_IN_TIME * T), fout = std::floor(HAZE_FADE_OUT_TIME * T);
    fade(s, {{"alpha", 1}}, fin);
    fade(s, {{"x", -from}}, T);
    platform::TransitionOptions out;
    out.time = fout;
    out.delay = T - fout;
    tr.to(s, {{"alpha", 0}}, out);
    std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
    // Wraps round within 1 to the strip count: with three strips 1, 2, 3 and then 1 again.
    const int next = index % static_cast<int>(jealousyHaze.size()) + 1;
    hazeTimers_[i] = platform::engine().timers.performWithDelay(std::floor(T * HAZE_TRIGGER_NEXT_SPRITE_TIME), [weak, i, next](const Value&) {
        auto self = weak.lock();
        if (!self || self->destroyed()) return;
        // The timer has fired, so its handle is dropped before the next strip is queued and is not
        // cancelled later.
        if (i < self->hazeTimers_.size()) self->hazeTimers_[i].reset();
        self->queueJealousyHazeSprite(next);
    });
}

}  // namespace comps
