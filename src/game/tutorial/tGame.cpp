/*
 * Runs the first care lessons in the care scene: clean the egg, feed it, grow it, tickle it and
 * insta-hatch it. build() registers the steps; a step names its follower in nextstate, which the
 * base enters on a later frame, or stays the current state and waits. What it waits for is the
 * scene's room, the egg's condition or a flag that the listeners from listen() set. A feeding is
 * the exception, as its listener enters the chewing step directly. Some steps write a step name to
 * the session's "tutGame", so that a later start can resume there. install() hands the scene the
 * maker of this machine.
 */
#include "game/tutorial/tGame.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/meters/CareFunnel.h"
#include "game/comps/hud/ButtonInstaHatch.h"
#include "game/comps/meters/CareGrowth.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/shelf/invitem.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/hud/superNav.h"
#include "game/widgets/popups/base.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/microgames/microBase.h"
#include "game/microgames/mgTickle2.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/data/shell.h"
#include "game/views/care/careInventory.h"
#include "game/views/care/vGame.h"
#include "game/util/textBox.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"

namespace tutorial {

using platform::tbl;
using platform::Value;

namespace {

using data::models::tuning;

// A tuning value that is missing or not a string gives the fallback, so callers get a usable item
// id.
std::string tuningText(const char* key, const char* fallback) {
    const Value v = data::models::tuningValue(key);
    return v.isString() ? v.str() : std::string(fallback);
}

// Hints are not kept by handle. They carry the group "tutorial" and often a subgroup, and are
// ended by those names; without display effects nothing happens.
void cancel(const std::string& sub = "") {
    if (auto fx = displayEffects()) fx->CancelGroup("tutorial", sub);
}
// Seconds, because the hint delays that these frame times are added up against are in seconds too.
double frameSeconds() { return platform::engine().frames.frameMs() / 1000.0; }
void dispatch(Value e) { platform::runtime().dispatchEvent(e); }
Value obj(const std::shared_ptr<platform::Object>& o) { return o ? Value(o) : Value(); }

std::shared_ptr<addons::addonEggPrefs> prefs() {
    auto app = game::context();
    return app && app->manager ? app->manager->eggPrefs : nullptr;
}

// Null when the scene has no meters or their funnel is of another type, so callers test the
// result.
std::shared_ptr<comps::CareFunnel> funnelOf(const game::views::vGame& g) {
    return g.meters() ? std::dynamic_pointer_cast<comps::CareFunnel>(g.meters()->careFunnel) : nullptr;
}

// The scene's steps need it; every step gets it again (the scene may close meanwhile).
struct Host {
    std::shared_ptr<tGame> t;
    std::shared_ptr<game::views::vGame> g;
    // True only while the machine, the scene and the egg are all there. Once a step has passed
    // this test it uses g->egg without asking again, and the two shared pointers keep machine and
    // scene alive until the step returns.
    explicit operator bool() const { return t && g && !t->destroyed && g->egg; }
};

}  // namespace

// init(), build() and listen() use shared_from_this(), so they run here on the finished object and
// not in a constructor. A null host still gives a machine, but its steps do nothing because Host
// tests false.
std::shared_ptr<tGame> tGame::create(const std::shared_ptr<game::views::vGame>& host) {
    auto t = std::make_shared<tGame>();
    t->name = "tGame";
    t->game_ = host;
    t->init(host);
    t->build();
    t->listen();
    if (host) {
        if (host->mui) host->mui->setAlpha(0);
        if (auto p = prefs(); p && host->egg) {
            // Ends the egg's current request and pauses further ones; the lessons later activate
            // their own, the food request in setFoodRequest() and the tickle request in
            // startTickle.
            p->expirePreference(host->egg, 0, false);
            p->pauseRequests();
        }
        if (auto g = host->group()) {
            auto& as = AS();
            // Made once and kept invisible. burst() reuses it for every message, starting from
            // this height of 0.3 of the screen.
            t->tutorialBurstImage = platform::display::newImage(g, "art/menus/preference/bx_request_successful.png");
            if (t->tutorialBurstImage) {
                t->tutorialBurstImage->setAlpha(0);
                t->tutorialBurstImage->setPosition(as.width * 0.5, as.height * 0.3);
            }
        }
    }
    return t;
}

void tGame::install() {
    game::views::vGame::tutorialMaker() = [](game::views::vGame& host) -> std::optional<game::views::vGame::Tutorial> {
        auto self = std::static_pointer_cast<game::views::vGame>(host.shared_from_this());
        auto t = tGame::create(self);
        game::views::vGame::Tutorial seam;
        // The two functions own the machine, while the machine holds the scene weakly, so scene
        // and machine don't keep each other alive.
        seam.start = [t](const std::string& state) { t->start(state); };
        seam.destroy = [t] { t->destroy(); };
        return seam;
    };
}

void tGame::onStart(const std::string& id) {
    auto g = game_.lock();
    if (auto app = game::context(); app && app->items) {
        // The tutorial's items are loaded before the first step is entered, since the steps ask
        // for the sponge and the apple by id.
        app->items->unload("");
        app->items->load(std::vector<std::string>{"tutorial"}, true);
    }
    std::string s = id.empty() ? "intro" : id;
    // An insta-hatch paid for whose hatch never ended (the game was left during it): it ends now.
    if (g && g->egg && g->egg->data[comps::ButtonInstaHatch::kPaidMark].truthy()) s = "startHatch";
    if (!hasStep(s)) {
        // A stored step that no longer exists starts the lessons again, so the room bar never
        // stays shut for good.
        Log::warn(unknownIdWarning(), id);
        enter("intro");
    } else {
        enter(s);
    }
    // The room bar starts disabled; endCleaning and endGrowing later enable it for one room each.
    if (g && g->nav) g->nav->disable();
}

// With clean false the egg keeps its present cleanliness, which startCleaning needs because the
// lesson that follows is to clean it. The other values go to their maximum either way.
void tGame::fillEgg(bool clean) {
    auto g = game_.lock();
    if (!g || !g->egg) return;
    auto& egg = *g->egg;
    const Value body = egg.bodydata;
    // A body that gives no maximum leaves the egg's present value, and 0 stands in only when that
    // is missing too.
    for (const char* k : {"food", "mood", "energy"}) egg.data.set(k, body[k]["max"].toNumber(egg.data[k].toNumber(0)));
    if (clean) egg.set("clean", body["clean"]["max"].toNumber(100), true);
    egg.data.set("hp", body["maxhp"].toNumber(egg.data["hp"].toNumber(0)));
    egg.data.set("sickness", "none");
    egg.data.set("sicknessTime", 0);
    egg.data.set("sicknessCheckTime", util::clock::wallSeconds());
    egg.setStatus("idle", true);
}

// The waiting steps call this on every frame. One item is added only when the user has none, so a
// used sponge or an eaten apple is replaced and the stock doesn't grow. The id comes from the
// tuning, with the fallback when it holds no string.
void tGame::keepInStock(const char* key, const char* fallback) {
    auto house = data::models::sessionHouse();
    if (!house) return;
    const std::string id = tuningText(key, fallback);
    auto user = data::models::sessionUser();
    const bool has = user && user->hasItem(id);
    if (!has) house->updateItem(tbl({{"id", id}, {"src", "tutorial"}, {"count", 1}}));
}

void tGame::setFoodRequest() {
    auto g = game_.lock();
    auto p = prefs();
    if (!g || !g->egg || !p) return;
    // The old request goes first, so that the tutorial's food request replaces it.
    p->expirePreference(g->egg, 0, false);
    if (auto app = game::context(); app && app->items) app->items->load(std::vector<std::string>{"tutorial"});
    p->activatePreference(g->egg,
                          tbl({{"item", tuningText("tutEatingBubbleItem", "fdtutorialapple")}, {"category", "food"},
                               {"trigger", "tutorial"}}),
                          util::clock::wallSeconds());
    // continueCleaning makes the request ahead of the kitchen. This flag keeps startEating from
    // making it again, while a start directly at startEating finds it false and makes the request
    // there.
    foodPrefActivated = true;
}

void tGame::listenToShelfDrags() {
    auto g = game_.lock();
    auto shelf = g && g->inv ? g->inv->group() : nullptr;
    // Both startCleaning and startEating call this, so an existing listener is kept. A shelf that
    // has no group yet is passed over, and a later call can still attach.
    if (!shelf || dragListener_) return;
    std::weak_ptr<tGame> weak = std::static_pointer_cast<tGame>(shared_from_this());
    dragListener_ = shelf->addEventListener("drag", [weak](const Value& e) -> Value {
        auto t = weak.lock();
        if (!t || t->destroyed) return {};
        // Drag activity of any phase restarts the wait for the travelling finger in
        // inventoryHints().
        t->waitTimer = 0;
        // The shelf marks a drag's start and end with flags; its touch carries the phase.
        std::string phase = e["phase"].toString(e["ev"]["phase"].toString(""));
        // The flags win over a phase in the event: one with started true and the phase "moved"
        // counts as "began".
        if (e["started"].truthy()) phase = "began";
        else if (e["ended"].truthy()) phase = "ended";
        Value item = e["item"];
        if (phase == "began" || phase == "start") {
            t->dragging = true;
            dispatch(tbl({{"name", "evtInvPickSuccess"}, {"item", item}}));
        } else if (phase == "ended" || phase == "cancelled" || phase == "end") {
            t->dragging = false;
            // Judged a frame later, once the room has taken the drop: a meal eats the last apple
            // (the house no longer owns it), and a drop that fed the egg is no failed one.
            if (t->dropTimer_) platform::engine().timers.cancel(t->dropTimer_);
            // If the egg was already chewing at the drop, finding it chewing a frame later proves
            // nothing about this item, so the drop is still relayed. Only a change from another
            // state into chewing marks the drop as the meal.
            const bool fedBefore = t->state == "continueEatingWhileChewing";
            t->dropTimer_ = platform::engine().timers.performWithDelay(1, [weak, item, fedBefore](const Value&) {
                auto tt = weak.lock();
                if (!tt || tt->destroyed) return;
                tt->dropTimer_ = nullptr;
                if (!fedBefore && tt->state == "continueEatingWhileChewing") return;
                tt->relayDrop(item);
            });
        }
        return {};
    });
}

void tGame::relayDrop(const Value& item) {
    // Only an item the house still owns, and not while the shop-keeper's bubble says the sparkle
    // line or the failed feeding.
    auto proxy = item.as<comps::InventoryItem>();
    // Three cases: a shelf item is asked itself and counts as not owned when it has no data item;
    // a value that is no table counts as owned; a plain table goes by its "owns" entry.
    const bool owns = proxy ? proxy->item && proxy->item->owns() : !item.isTable() || item["owns"].truthy();
    auto objects = tutorialobjects::load();
    auto b = objects ? objects->zaruBubble : nullptr;
    bool showing = false;
    // A bubble that exists but is hidden or fully transparent says nothing to the player, so it
    // doesn't hold the event back.
    if (b && b->ui() && b->ui()->isVisible() && b->ui()->alpha() != 0 && b->text) {
        const std::string text = b->text->text;  // the bubble's options hold no text
        showing = text == L("TUT_ZARU_SPARKLE") || text == L("TUT_ZARU_FEED_FAILED");
    }
    if (owns && !showing) dispatch(tbl({{"name", "evtInvItemDropped"}, {"item", item}}));
}

// Called once per frame by the waiting steps. Three timers run separately: pulseWaitTimer while
// the shelf is closed, waitTimer while it is open, gestureTimer while something is dragged over
// the closed shelf. scrubbing turns on the last one, and firstStep limits what is cancelled before
// the shelf opens by itself.
void tGame::inventoryHints(bool scrubbing, bool firstStep) {
    auto g = game_.lock();
    if (!g || !g->inv) return;
    const double dt = frameSeconds();
    const std::string st = g->inv->state();
    // The first tab pulses after a while, and opens by itself a while later.
    if (st == "closed" && !dragging) {
        pulseWaitTimer += dt;
        // With the fallback values the tab starts pulsing after 4 s of a closed shelf, and the
        // shelf opens after 12 s. A drag or a shelf that is no longer closed sets the count back
        // to 0.
        if (pulseWaitTimer > tuning("tutGameInventoryOpenDelay", 12)) {
            // Cancelled before the opening: a cancelled effect stops every tween of what it moved.
            cancel(firstStep ? "tabpulse" : "");
            pulseWaitTimer = 0;
            hinting = false;
            g->inv->selectIdx(1);
        } else if (pulseWaitTimer > tuning("tutGameInventoryHintDelay", 4) && !hinting) {
            hinting = true;
            // The tab pulses, not the shelf: cancelling a pulse on the shelf would stop its slide.
            platform::DisplayObjectPtr tab;
            // Looks through the shelf's child groups for the first child whose name starts with
            // "tab:". The break leaves the inner loop only, so the test of tab makes the outer one
            // pass over the remaining groups.
            if (auto shelf = g->inv->group())
                for (const auto& side : shelf->children())
                    if (side->isGroup() && !tab)
                        for (const auto& c : std::static_pointer_cast<platform::Group>(side)->children())
                            if (c->name.rfind("tab:", 0) == 0) {
                                tab = c;
                                break;
                            }
            if (auto fx = displayEffects(); fx && tab) {
                const double s = tuning("tutPulseScale", 1.15);
                fx->pulse(tbl({{"object", obj(tab)}, {"xScale", s}, {"yScale", s}, {"group", "tutorial"}, {"subgroup", "tabpulse"}}));
            }
        }
    } else {
        pulseWaitTimer = 0;
        if (hinting) cancel("tabpulse");
        hinting = false;
    }
    // From the open shelf to the egg: a travelling finger each time the wait runs out.
    if (st == "open" && !dragging) {
        waitTimer += dt;
        // The tuning may be in milliseconds or in seconds: a value above 100 is divided by 1000,
        // so 5000 means 5 s and 3 means 3 s.
        if (waitTimer >= tuning("tutGameInventoryPullHintDelay", 5000) / (tuning("tutGameInventoryPullHintDelay", 5000) > 100 ? 1000 : 1)) {
            cancel();
            waitTimer = 0;
            // From the first item the shelf shows; no finger when it shows none.
            auto shelf = std::dynamic_pointer_cast<game::views::careInventory>(g->inv);
            platform::DisplayObjectPtr icon;
            if (shelf && shelf->panel)
                for (const auto& item : shelf->panel->list)
                    if (item && item->ui && item->ui->isVisible()) {
                        icon = item->ui;
                        break;
                    }
            if (auto fx = displayEffects(); fx && icon && g->actor && g->actor->ui)
                fx->travel(tbl({{"source", obj(icon)}, {"target", obj(g->actor->ui)}, {"time", 600}, {"group", "tutorial"},
                                {"subgroup", "fingerhint"}, {"useTapAnimation", true}, {"useLineTrail", true},
                                {"sourceoffsetx", 30}, {"sourceoffsety", 50}, {"targetoffsetx", 60}, {"targetoffsety", -80},
                                {"xScale", 1}, {"yScale", 1}}));
        }
    } else {
        // Reached on each frame in which the shelf isn't open or a drag is on, so the finger goes
        // as soon as the player picks something up.
        waitTimer = 0;
        cancel("fingerhint");
    }
    // Scrubbing: a finger rubs the egg while the sponge is held on it.
    if (scrubbing && st == "closed" && dragging) {
        gestureTimer += dt;
        if (gestureTimer >= tuning("tutCleaningHintDelay", 4)) {
            gestureTimer = 0;
            cancel("gesture");
            auto& as = AS();
            Value pts = platform::arr();
            // The points are percentages of the screen: on a width of 400, the first one lies at x
            // = 200. Each carries a time of 200.
            const double path[][2] = {{50, 40}, {30, 50}, {65, 50}, {35, 60}, {60, 70}, {40, 75}};
            for (const auto& p : path) pts.table()->append(tbl({{"x", as.width * p[0] / 100}, {"y", as.height * p[1] / 100}, {"time", 200}}));
            if (auto fx = displayEffects())
                fx->follow(tbl({{"path", pts}, {"offsety", 150}, {"group", "tutorial"}, {"subgroup", "gesture"}}));
        }
    } else {
        gestureTimer = 0;
        // Only the scrubbing lesson shows this finger, so other callers skip the cancelling.
        if (scrubbing) cancel("gesture");
    }
}

void tGame::giveMeterInstaHatch() {
    auto g = game_.lock();
    auto f = g ? funnelOf(*g) : nullptr;
    auto meter = f ? f->careGrowth : nullptr;
    // Nothing is made when the meter already has a button, when its front isn't on the display, or
    // when this machine made one before.
    if (!meter || meter->instahatch || !meter->meterFront || !meter->meterFront->parent() || instaHatch_) return;
    // Beside the meter's front, see-through until the meter's bubble opens (the meter fades it).
    // The purchase moves the lessons on to the hatch in the same save: a game killed during the
    // hatch finishes it on the next start instead of asking for the charms again.
    Value onPaid = platform::fn([](const platform::Args&) -> Value {
        if (auto u = data::models::sessionUser()) {
            u->sess("tutGame", "startHatch");
            u->persistChange();
        }
        return {};
    });
    instaHatch_ = comps::ButtonInstaHatch::create(tbl({{"parent", obj(meter->meterFront->parent())}, {"egg", Value(g->egg)},
                                                       {"x", 0}, {"y", 0}, {"alpha", 0}, {"onPaid", onPaid}}));
    if (!instaHatch_ || !instaHatch_->button) return;
    auto b = instaHatch_->button;
    // The button goes to the right of the front: a front at x = 100 with width 60 and a button 40
    // wide give 100 + 30 + 20 = 150.
    b->setPosition(meter->meterFront->x() + meter->meterFront->width() / 2 + b->width() / 2, meter->meterFront->y());
    // The meter gets the same button to handle. destroy() takes it back, but only if the meter
    // still holds this one.
    meter->instahatch = b;
}

void tGame::showGrowButton(bool fade) {
    auto g = game_.lock();
    if (!g) return;
    // The lesson steps set the meters' group to alpha 0, and the button would stay unseen inside
    // it without this.
    if (g->mui) g->mui->setAlpha(1);
    if (auto f = funnelOf(*g)) {
        f->tutorialHideUI();
        f->tutorialShowButton(tbl({{"time", fade ? 500 : 0}}));
    }
    // The ruler leaves with the funnel's parts: the grow button stands alone.
    if (g->meters() && g->meters()->growthRuler) g->meters()->growthRuler->setVisible(false);
    // Tells endEating() and the chewing step not to show the button again, and lets
    // continueGrowing start counting towards its pointing finger.
    fadedInGrowthButton = true;
}

void tGame::burst(const std::string& key) {
    auto g = game_.lock();
    auto parent = g ? g->group() : nullptr;
    if (!parent) return;
    auto& as = AS();
    auto& tr = platform::engine().transitions;
    if (tutorialBurstImage) {
        ++burstAlive;
        // One image serves all bursts, so the tweens of the previous burst are stopped; otherwise
        // its rise and fade would go on against the new ones. The text is new for each burst.
        tr.cancel(std::static_pointer_cast<platform::Tweenable>(tutorialBurstImage));
        tutorialBurstImage->setY(as.height * 0.3);
        platform::TransitionOptions in;
        in.time = 100;
        tr.to(tutorialBurstImage, {{"alpha", 0.9}}, in);
    }
    platform::TextOptions o;
    o.text = L(key);
    o.font = "BangoPro";
    o.fontSize = 40;
    auto text = platform::display::newText(parent, o);
    if (!text) return;
    text->setFillColor(0.19, 0.18, 0.46);
    text->setPosition(as.width * 0.5 - 3, as.height * 0.3 - 3);
    std::weak_ptr<tGame> weak = std::static_pointer_cast<tGame>(shared_from_this());
    std::weak_ptr<platform::DisplayObject> wt = text;
    platform::TransitionOptions rise;
    // The text stands still for 200 ms, then rises 100 points until 2000 ms. Its fade runs from
    // 900 to 1800 ms, so it is already invisible when the end of the rise removes it.
    rise.delay = 200;
    rise.time = 1800;
    rise.onComplete = [wt](const platform::TweenablePtr&) {
        if (auto x = wt.lock()) x->removeSelf();
    };
    const double up = text->y() - 100;
    tr.to(text, {{"y", up}}, rise);
    platform::TransitionOptions fade;
    fade.delay = 900;
    fade.time = 900;
    tr.to(text, {{"alpha", 0}}, fade);
    if (tutorialBurstImage) {
        // The image takes over the delay and time of the text's rise, but needs its own end: the
        // copied one would remove the text.
        auto ir = rise;
        ir.onComplete = [weak](const platform::TweenablePtr&) {
            auto t = weak.lock();
            if (!t || !t->tutorialBurstImage) return;
            if (--t->burstAlive <= 0) {
                t->burstAlive = 0;
                t->tutorialBurstImage->setY(AS().height * 0.3);
            }
        };
        const double top = text->y() - 100;
        tr.to(tutorialBurstImage, {{"y", top}}, ir);
        tr.to(tutorialBurstImage, {{"alpha", 0}}, fade);
    }
}

void tGame::endEating(bool) {
    auto g = game_.lock();
    if (!g || destroyed) return;
    // takeOver() clears nextstate, so the follower is set after it. No step is registered as
    // "endEating"; the name only marks the moment until the next update enters startGrowing.
    takeOver("endEating");
    nextstate = "startGrowing";
    // If the egg's request was not reported fulfilled during the meal, the button has not come
    // yet. It then appears at once, without a fade, because the growing lesson can't go on without
    // it.
    if (!fadedInGrowthButton) showGrowButton(false);
}

void tGame::listen() {
    std::weak_ptr<tGame> weak = std::static_pointer_cast<tGame>(shared_from_this());
    // Wraps a handler so that it runs only while the machine exists and isn't destroyed, and keeps
    // the listener's id for destroy().
    auto on = [this, weak](const char* ev, std::function<void(tGame&, const Value&)> fn) {
        listeners_.push_back(platform::runtime().addEventListener(ev, [weak, fn](const Value& e) -> Value {
            if (auto t = weak.lock(); t && !t->destroyed) fn(*t, e);
            return {};
        }));
    };
    on("evtInventoryOpened", [](tGame& t, const Value&) { t.waitTimer = 0; });
    on("evtInventoryClosed", [](tGame& t, const Value&) { t.waitTimer = 0; });
    on("evtStickerCollected", [](tGame& t, const Value&) { t.collectedSticker = true; });
    on("evtSupernavOpened", [](tGame& t, const Value&) {
        // Once the room bar is open the hints have done their work, but only in the step that
        // waits for it.
        if (t.state == "continueSuperNav") cancel();
    });
    on("evtEggFeedingSuccess", [](tGame& t, const Value&) {
        // A further feeding during the meal runs the step as a later frame, so the growth that
        // entering adds is not added twice.
        if (t.state == "continueEatingWhileChewing") {
            t.enter("continueEatingWhileChewing", false);
            return;
        }
        if (t.state != "continueEating") return;
        // Entered at once rather than through nextstate: the drop timer of the shelf listener
        // looks a frame later for exactly this state to know that the drop was a meal.
        t.enter("continueEatingWhileChewing", true);
        // The kitchen's end of the meal comes 5 s after the feeding.
        std::weak_ptr<tGame> w = std::static_pointer_cast<tGame>(t.shared_from_this());
        t.endEatingTimer_ = platform::engine().timers.performWithDelay(5000, [w](const Value&) {
            // The state is tested again after the 5 s, so a lesson that has moved on meanwhile
            // isn't pulled back to the end of the meal.
            if (auto tt = w.lock(); tt && !tt->destroyed && tt->state == "continueEatingWhileChewing") tt->endEating(true);
        });
    });
    on("evtEggRequestFulfilled", [](tGame& t, const Value&) {
        // Fulfilled requests outside the meal are ignored; startEating clears the flag before each
        // meal.
        if (t.state == "continueEatingWhileChewing") t.requestFulfilled = true;
    });
    // Noted in whatever state it comes; continueGrowing reads it on its next frame.
    on("forcegrow", [](tGame& t, const Value&) { t.grew = true; });
    on("evtEggTickled", [](tGame& t, const Value&) {
        if (t.state == "continueTickle") t.eggTickleCompleted = true;
    });
    for (const char* quiet : {"evtEggCleaned", "evtSupernavClosed", "evtEggGrowthStageCompleted", "evtItemUsed", "forcehatch"})
        on(quiet, [](tGame&, const Value&) {});
}

void tGame::build() {
    std::weak_ptr<tGame> weak = std::static_pointer_cast<tGame>(shared_from_this());
    // The steps are stored in the machine itself, so they capture it weakly through this function;
    // a shared pointer would keep the machine alive for good.
    auto host = [weak] {
        Host h;
        h.t = weak.lock();
        h.g = h.t ? h.t->game_.lock() : nullptr;
        return h;
    };
    auto session = [](const char* key, const char* value) {
        if (auto u = data::models::sessionUser()) {
            u->sess(key, value);
            u->save(true);
        }
    };
    // Writes the wanted room to the application's session. The steps that use it then compare the
    // scene's curroom on each frame and go on only when it matches.
    auto room = [](const char* r) {
        if (auto app = game::context()) app->session.set("room", r);
    };
    auto hideMeters = [](game::views::vGame& g) {
        if (g.mui) g.mui->setAlpha(0);
    };

    addStep("intro", [host, room, hideMeters](bool) {
        auto h = host();
        if (!h) return;
        h.t->takeOver("intro");
        // A dialog left from an earlier run of the lessons is forced closed before they begin
        // again.
        if (h.t->dialog && h.t->dialog->close) h.t->dialog->close(tbl({{"force", true}}));
        h.t->dialog = nullptr;
        hideMeters(*h.g);
        room("bathroom");
        h.t->nextstate = "startCleaning";
    });
    addStep("startCleaning", [host, session, hideMeters](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("startCleaning");
            h.t->fillEgg(false);
        }
        // The entering call falls through to here, so a scene already in the bathroom goes on in
        // the same frame. Otherwise the step stays current and this test ends each frame until the
        // room changes; what follows runs once, as it sets nextstate.
        if (h.g->curroom != "bathroom") return;
        hideMeters(*h.g);
        if (h.g->inv) h.g->inv->setMenu(platform::arr({"hygene"}));
        h.g->showInv();
        if (h.g->nav) h.g->nav->disable();
        h.t->listenToShelfDrags();
        auto u = data::models::sessionUser();
        // A sticker state above 1 counts as collected and skips the sticker lesson; a missing user
        // or a missing state reads as not collected.
        const bool collected = u && u->getStickerState(Value("normal")).toNumber(0) > 1;
        if (collected) {
            h.t->nextstate = "continueCleaning";
        } else {
            h.t->collectedSticker = false;
            h.t->nextstate = "continueStickerCollecting";
        }
        session("tutIntro", "done");
    });
    addStep("continueStickerCollecting", [host](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("continueStickerCollecting");
            h.t->waitTimer = 0;
            h.t->hinting = false;
            return;
        }
        h.t->waitTimer += frameSeconds();
        if (h.t->collectedSticker) {
            cancel("finger");
            h.t->nextstate = "continueCleaning";
            return;
        }
        // With the fallback the finger comes after more than 3 s, and hinting keeps it from being
        // started again on later frames.
        if (h.t->waitTimer <= tuning("tutCollectStickerHintDelay", 3) || h.t->hinting) return;
        h.t->hinting = true;  // shown even when there is no sticker to point at
        // The first object marked as a sticker, at any depth of the scene's group.
        std::function<platform::DisplayObjectPtr(const platform::GroupPtr&)> find =
            [&find](const platform::GroupPtr& g) -> platform::DisplayObjectPtr {
            // Goes depth first: a marked object inside an earlier group is found before a marked
            // sibling that follows the group. The function calls itself through the variable that
            // holds it, which lives until the step returns.
            for (const auto& c : g->children()) {
                if (c->userData()["iamasticker"].truthy()) return c;
                if (c->isGroup())
                    if (auto d = find(std::static_pointer_cast<platform::Group>(c))) return d;
            }
            return nullptr;
        };
        platform::DisplayObjectPtr sticker = h.g->group() ? find(h.g->group()) : nullptr;
        if (!sticker) {
            // No sticker lies in the scene to collect: the lesson goes on to the cleaning.
            h.t->nextstate = "continueCleaning";
            return;
        }
        // The finger points at the sticker's "bg" object when it carries one, else at the sticker
        // itself.
        auto target = sticker->userData()["bg"].isObject() ? sticker->userData()["bg"] : obj(sticker);
        if (auto fx = displayEffects())
            fx->pointto(tbl({{"target", target}, {"radius", 100}, {"angle", 90}, {"offsetx", 0}, {"offsety", -20},
                             {"group", "tutorial"}, {"subgroup", "finger"}}));
    });
    addStep("continueCleaning", [host](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("continueCleaning");
            h.t->waitTimer = h.t->pulseWaitTimer = h.t->gestureTimer = 0;
            h.t->hinting = false;
            return;
        }
        h.t->inventoryHints(true, true);
        h.t->keepInStock("tutSpongeId", "cltutorialsponge");
        // Null entries and other types are passed over, so the cleaning ends when no entry of type
        // "dirt" is left.
        bool dirty = false;
        if (h.g->actor)
            for (const auto& z : h.g->actor->dirts) dirty = dirty || (z && z->type == "dirt");
        if (dirty) return;
        h.t->nextstate = "endCleaning";
        if (auto fx = displayEffects(); fx && h.g->actor && h.g->actor->bodybgui)
            fx->sparkle(tbl({{"target", obj(h.g->actor->bodybgui)},
                             {"parent", obj(h.g->actor->clothui)},
                             {"rate", 10}, {"rotatevel", 12}, {"group", "tutorial"}, {"usetargetbounds", true}}));
        // The food request is made here, while the egg is still in the bathroom, so that it is
        // already active when the kitchen opens.
        h.t->setFoodRequest();
    });
    addStep("endCleaning", [host](bool) {
        auto h = host();
        if (!h) return;
        h.t->takeOver("endCleaning");
        // Only the pointing hints are ended, each by its name. The sparkle that continueCleaning
        // has just started has no subgroup and isn't among them.
        for (const char* sub : {"tabpulse", "fingerhint", "gesture"}) cancel(sub);
        h.t->waitTimer = 0;
        if (h.g->nav) h.g->nav->enable({"kitchen"});
        // continueSuperNav serves two changes of room, and nextnav tells it which one is meant.
        h.t->nextnav = "kitchen";
        h.t->nextstate = "continueSuperNav";
    });
    addStep("continueSuperNav", [host](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("continueSuperNav");
            h.t->waitTimer = 0;
        }
        const std::string r = h.g->curroom;
        // After the growing lesson the egg still stands in the kitchen. With nextnav "playroom"
        // that room is no arrival, or the meal would start over; the step waits until the playroom
        // is reached. With nextnav "kitchen" the kitchen leads to startEating, and the playroom
        // leads to startTickle in both cases.
        if ((r == "kitchen" && h.t->nextnav != "playroom") || r == "playroom") {
            h.t->nextstate = r == "kitchen" ? "startEating" : "startTickle";
            h.t->waitTimer = 0;
            cancel();
            if (h.g->nav) {
                h.g->nav->disable();
                h.g->nav->preventclosing = false;
            }
            return;
        }
        // Set again on each frame while the bar is showing, so that it stays open until a room is
        // chosen; the arrival above lifts it.
        if (h.g->nav && h.g->nav->showing) h.g->nav->preventclosing = true;
    });
    addStep("startEating", [host, session, room, hideMeters](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("startEating");
            h.t->fillEgg(true);
            h.g->egg->tutorialResetGrowth();
            // Cleared so that a request fulfilled in an earlier meal doesn't bring up the grow
            // button as soon as this one begins.
            h.t->requestFulfilled = false;
            room("kitchen");
            hideMeters(*h.g);
            if (h.g->nav) h.g->nav->disable();
            if (!h.t->foodPrefActivated) h.t->setFoodRequest();
        }
        if (h.g->curroom != "kitchen") return;
        cancel();
        if (h.g->nav) h.g->nav->disable();  // the room's opening may have opened the bar
        if (h.g->inv) h.g->inv->setMenu(platform::arr({"food"}));
        h.g->showInv();
        h.t->listenToShelfDrags();
        h.t->nextstate = "continueEating";
        // Written only once the kitchen is reached. A start with this stored id enters the meal
        // again with a filled egg and reset growth.
        session("tutGame", "startEating");
    });
    addStep("continueEating", [host](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("continueEating");
            h.t->waitTimer = h.t->pulseWaitTimer = h.t->gestureTimer = 0;
            h.t->hinting = false;
            return;
        }
        // This step has no exit of its own: the feeding event moves it on. Until then an apple
        // must be at hand, so one is put back whenever the user has none.
        h.t->keepInStock("tutFoodId", "fdtutorialapple");
        h.t->inventoryHints(false, false);
    });
    addStep("continueEatingWhileChewing", [host](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("continueEatingWhileChewing");
            cancel("fingerhint");
            cancel();
            // A new meal hides the fact that the button was shown before, so that this meal's end
            // can show it again.
            h.t->fadedInGrowthButton = false;
            // The whole growth amount of the current stage is added for this one meal: a stage
            // with growth 300 adds 300. A missing stage number is read as 1.
            const Value stage = h.g->egg->bodydata["stages"][static_cast<int>(h.g->egg->data["growthStage"].toNumber(1))];
            h.g->egg->addToGrowth(stage["growth"].toNumber(0));
            Log::info("finished eating");
        }
        // Tested on entering and on each later frame, because the fulfilled request may be
        // reported before or after this step begins. The flag set by showGrowButton() makes it
        // happen once.
        if (h.t->requestFulfilled && !h.t->fadedInGrowthButton) h.t->showGrowButton(true);
    });
    addStep("startGrowing", [host](bool) {
        auto h = host();
        if (!h) return;
        h.t->takeOver("startGrowing");
        h.t->nextstate = "continueGrowing";
    });
    addStep("continueGrowing", [host](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("continueGrowing");
            return;
        }
        // Time counts only while the grow button is shown and no finger points at it; with the
        // fallback the finger comes after more than 4 s.
        if (!h.t->hinting && h.t->fadedInGrowthButton) {
            h.t->waitTimer += frameSeconds();
            if (h.t->waitTimer > tuning("tutHatchHintDelay", 4)) {
                h.t->hinting = true;
                auto f = funnelOf(*h.g);
                if (auto fx = displayEffects(); fx && f && f->growButton)
                    fx->pointto(tbl({{"target", obj(f->growButton)}, {"radius", 100}, {"angle", 45}, {"offsetx", 15},
                                     {"offsety", 50}, {"group", "tutorial"}}));
            }
        }
        if (h.t->grew) {
            cancel();
            h.t->hinting = false;
            h.t->nextstate = "endGrowing";
        }
    });
    addStep("endGrowing", [host, hideMeters](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("endGrowing");
            cancel();
            if (h.g->nav) h.g->nav->enable({"playroom"});
            if (auto f = funnelOf(*h.g)) f->tutorialShowUI();
            hideMeters(*h.g);
        }
        // The entering part has already run, so the step simply waits here while a dialog is open.
        // The growth event and the change of lesson come on the first frame without one.
        if (addons::addonDialog::topDialog()) return;
        dispatch(tbl({{"name", "evtEggGrowthAnimCompleted"}, {"egg", Value(h.g->egg)}}));
        if (auto p = prefs()) p->expirePreference(h.g->egg, 0, false);
        if (h.g->ticklemg) h.g->ticklemg->enable(false);
        // Set before continueSuperNav is entered, which would otherwise take the present kitchen
        // for the arrival and start the meal again.
        h.t->nextnav = "playroom";
        h.t->nextstate = "continueSuperNav";
    });
    addStep("startTickle", [host, session, room, hideMeters](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("startTickle");
            room("playroom");
            hideMeters(*h.g);
            if (h.g->nav) h.g->nav->disable();
            // Cleared before the waiting step is entered, as a flag left from before would end the
            // tickling lesson at once.
            h.t->eggTickleCompleted = false;
        }
        // As in the other room lessons, the rest runs once, in the first frame in which the scene
        // has reached the room.
        if (h.g->curroom != "playroom") return;
        if (h.g->nav) h.g->nav->disable();  // the room's opening may have opened the bar
        if (auto p = prefs()) {
            p->expirePreference(h.g->egg, 0, false);
            p->activatePreference(h.g->egg,
                                  tbl({{"item", tuningText("tutTicklingBubbleItem", "tickle")}, {"category", "microgame"},
                                       {"trigger", "tutorial"}}),
                                  util::clock::wallSeconds());
        }
        h.g->hideInv();
        if (h.g->ticklemg) h.g->ticklemg->enable(true);
        // The mood is put 500 below the body's base value: a base of 300 gives -200.
        h.g->egg->data.set("mood", h.g->egg->bodydata["mood"]["base"].toNumber(0) - 500);
        h.t->lasttr = 0;
        h.t->nextstate = "continueTickle";
        session("tutGame", "startTickle");
    });
    addStep("continueTickle", [host](bool entering) {
        auto h = host();
        if (!h) return;
        if (entering) {
            h.t->takeOver("continueTickle");
            return;
        }
        auto mg = std::dynamic_pointer_cast<microgames::mgTickle2>(h.g->ticklemg);
        const bool tickling = mg && mg->tickling;
        if (tickling || h.t->eggTickleCompleted) {
            // -1 means that no idle time is running; the first frame without tickling stamps the
            // current time.
            h.t->lasttickle = -1;
            // Without the tickle game or with a maximum of 0 the progress counts as 0, which also
            // avoids the division by zero.
            const double progress = mg && mg->tickleMax > 0 ? mg->tickles / mg->tickleMax : 0;
            if (h.t->eggTickleCompleted) {
                // The praise goes in order, and lasttr holds the last one given: above 0.2 it goes
                // from 0 to 1, above 0.5 from 1 to 2, above 0.7 from 2 to 3. A burst therefore
                // appears once per stretch of tickling and only after the one before it. The
                // finished tickling is tested first and leaves the step whatever the progress is.
                ++h.t->lasttr;
                h.t->nextstate = "endTickle";
            } else if (progress > 0.7) {
                if (h.t->lasttr == 2) {
                    h.t->lasttr = 3;
                    h.t->burst("tutAlmostThere");
                }
            } else if (progress > 0.5) {
                if (h.t->lasttr == 1) {
                    h.t->lasttr = 2;
                    h.t->burst("tutDoingGreat");
                }
            } else if (progress > 0.2 && h.t->lasttr == 0) {
                if (h.t->dialog && h.t->dialog->close) h.t->dialog->close(Value());
                h.t->lasttr = 1;
                h.t->burst("tutKeepGoing");
            }
            return;
        }
        // A frame without tickling starts the order of praise from the beginning.
        h.t->lasttr = 0;
        const double now = util::clock::gameMs();
        if (h.t->lasttickle < 0) h.t->lasttickle = now;
        if (now - h.t->lasttickle <= tuning("tutTickleTimeout", 4000)) return;
        // Renewed before the dialog is tested, so with a dialog open the next attempt comes a full
        // timeout later (4000 ms with the fallback), not on the next frame.
        h.t->lasttickle = now;
        if (h.t->dialog) return;
        cancel();
        auto& as = AS();
        Value pts = platform::arr();
        // Percentages of the screen again; on a width of 400 the finger starts at x = 180 and
        // swings from side to side while it moves down.
        const double path[][2] = {{45, 40}, {50, 40}, {55, 40}, {55, 40}, {40, 40}, {55, 45},
                                  {45, 50}, {55, 55}, {40, 60}, {55, 60}, {45, 65}};
        for (const auto& p : path) pts.table()->append(tbl({{"x", as.width * p[0] / 100}, {"y", as.height * p[1] / 100}, {"time", 100}}));
        if (auto fx = displayEffects())
            fx->follow(tbl({{"path", pts}, {"offsety", 150}, {"group", "tutorial"},
                            {"xScale", tuning("tutTickleFingerScale", 0.8)}, {"yScale", tuning("tutTickleFingerScale", 0.8)}}));
    });
    addStep("endTickle", [host, hideMeters](bool) {
        auto h = host();
        if (!h) return;
        h.t->takeOver("endTickle");
        hideMeters(*h.g);
        if (h.g->nav) h.g->nav->disable();
        dispatch(tbl({{"name", "TutHatchEgg"}}));
        h.t->nextstate = "startInstaHatch";
    });
    addStep("startInstaHatch", [host, session, hideMeters](bool entering) {
        auto h = host();
        if (!h) return;
        if (h.g->nav) h.g->nav->disable();
        h.t->nextstate = "continueInstaHatching";
        if (!entering) return;
        h.t->takeOver("startInstaHatch");
        // Needed a second time because takeOver() has just cleared it. The first assignment serves
        // the calls that return before this point.
        h.t->nextstate = "continueInstaHatching";
        // The charms that buy the insta-hatch, given once: a later visit that comes back to this
        // step (the flag below already written) gets none.
        if (auto u = data::models::sessionUser(); u && u->sess("tutGameFlag").toString("") != "endGrow")
            u->adjustCharms(tbl({{"charms", tuning("tutCharms", 200)}}));
        h.t->fillEgg(true);
        hideMeters(*h.g);
        // Written after the charms are given: the test above reads this flag, and setting it
        // earlier would withhold them on the first visit too.
        session("tutGameFlag", "endGrow");
        const Value stage = h.g->egg->bodydata["stages"][static_cast<int>(h.g->egg->data["growthStage"].toNumber(1))];
        // Half of the stage's growth: a stage with growth 300 sets the level to 150.
        h.g->egg->data.set("growthLevel", stage["growth"].toNumber(0) / 2);
        if (h.g->ticklemg) h.g->ticklemg->enable(false);
        if (h.g->mui) {
            std::weak_ptr<tGame> w = h.t;
            platform::TransitionOptions t;
            t.time = 200;
            t.onComplete = [w](const platform::TweenablePtr&) {
                // The purchase event waits until the meters have faded in. The state still reads
                // "startInstaHatch" then, because continueInstaHatching doesn't take over; any
                // other step that did so meanwhile suppresses the event.
                if (auto tt = w.lock(); tt && !tt->destroyed && tt->state == "startInstaHatch")
                    dispatch(tbl({{"name", "TutBuyInstaHatch"}}));
            };
            platform::engine().transitions.to(h.g->mui, {{"alpha", 1}}, t);
        }
        // The meter's button is the insta-hatch the shop-keeper points at; nothing else makes one
        // while the first care runs.
        h.t->giveMeterInstaHatch();
        Log::debug("tGame: the insta-hatch step");
        dispatch(tbl({{"name", "evtInstaHatchBegin"}}));
    });
    addStep("startHatch", [host, hideMeters](bool entering) {
        auto h = host();
        // Nothing is left to do on later frames and no follower is set, so the machine rests in
        // this step after the hatch dialog is opened.
        if (!h || !entering) return;
        h.t->takeOver("startHatch");
        hideMeters(*h.g);
        if (h.g->nav) h.g->nav->disable();
        if (h.g->ticklemg) h.g->ticklemg->enable(false);
        // The purchase made the egg ready to hatch and saved it so. While the egg still carries the
        // paid mark the hatch's end takes the mark, not the price; once the mark is gone the price
        // was settled, and the hatch ends without any.
        const bool paid = h.g->egg->data[comps::ButtonInstaHatch::kPaidMark].truthy();
        Log::info("tGame: the paid insta-hatch ends now");
        util::shell::openDialog("dialogHatch", tbl({{"egg", Value(h.g->egg)}, {"fromHouse", false}, {"instahatch", paid}}));
    });
    addStep("continueInstaHatching", [host](bool) {
        auto h = host();
        if (!h) return;
        // Re-entered every frame; the step's name stays "startInstaHatch".
        h.t->nextstate = "continueInstaHatching";
        auto f = funnelOf(*h.g);
        auto b = f && f->careGrowth ? f->careGrowth->instahatch : nullptr;
        if (b && h.g->actor) {
            // The button's own origin is converted to content coordinates on each frame, so the
            // egg keeps looking at the button even when it moves.
            const auto p = b->localToContent(0, 0);
            h.g->actor->trackTarget2D(p.x, p.y);
        }
    });
}

// Undoes what the machine attached to the runtime, the shelf, the timers and the meter, then lets
// the base finish. The base's part comes last because it sets destroyed, which the test at the top
// would take as work already done.
void tGame::destroy() {
    if (destroyed) return;
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    // The shelf may be gone already; the id is cleared in either case.
    if (auto g = game_.lock(); g && g->inv && g->inv->group() && dragListener_)
        g->inv->group()->removeEventListener(dragListener_);
    dragListener_ = 0;
    // Both timers would find the machine destroyed and do nothing, but cancelling them leaves none
    // waiting.
    for (auto* timer : {&endEatingTimer_, &dropTimer_}) {
        if (*timer) platform::engine().timers.cancel(*timer);
        *timer = nullptr;
    }
    // The hints end before the button and the image they may run beside are removed.
    cancel();
    if (instaHatch_ && instaHatch_->button) {
        auto g = game_.lock();
        auto f = g ? funnelOf(*g) : nullptr;
        // The meter lets go of the button before it is removed, so it isn't left fading one that
        // is off the display. A button that came from elsewhere stays with the meter.
        if (f && f->careGrowth && f->careGrowth->instahatch == instaHatch_->button) f->careGrowth->instahatch = nullptr;
        instaHatch_->button->removeSelf();
    }
    instaHatch_ = nullptr;
    if (tutorialBurstImage) {
        // A burst may still be moving the image; its tweens stop before the image goes.
        platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(tutorialBurstImage));
        tutorialBurstImage->removeSelf();
    }
    tutorialBurstImage = nullptr;
    tBase::destroy();
}

}  // namespace tutorial
