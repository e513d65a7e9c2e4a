/*
 * Builds the full-screen show of an egg reaching a new growth stage and runs it on timers. init
 * builds the scene around a separate actor held at the previous stage, and begin queues the growth
 * animation and later the explosion. Both the timer and the back key reach the explosion through
 * burst, and the exploded flag keeps the late one from repeating it. update drives the actor,
 * spinner and particles each frame, while onContinue takes what it needs, closes the dialog,
 * tallies the egg and announces the end. Timers and callbacks reach the dialog through weak
 * pointers, so they do nothing once it is gone.
 */
#include "game/comps/dialogs/dialogGrow.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

// About 100, 75 and 45 out of 255, the brown of both title lines.
constexpr double kTextR = 0.392, kTextG = 0.294, kTextB = 0.176;
constexpr const char* kContinue = "art/global_assets/buttons/btn_continue.png";

// The spark schedule is both set and compared through this function, so the two readings come from
// the same clock. Without a running app the platform clock stands in.
double gameTime() {
    auto app = qvl1100::APP();
    return app ? app->gtime : platform::engine().clock.platformMs();
}

// Plain objects (the coins) lowest, then confetti, then sparkles, then smoke on top.
int layerRank(const qvl1000::qv2DLayer::Child& c) {
    // A partfx of any kind but confetti and sparkle lands on rank 3, so a new effect kind draws
    // with the smoke until it gets a rank here.
    if (auto p = std::dynamic_pointer_cast<fx::partfx>(c)) return p->kind == "confetti" ? 1 : p->kind == "sparkle" ? 2 : 3;
    return 0;
}

// Moves alpha to 1 from whatever it is now, so callers set it to 0 first. An empty done is left
// out of the options, because calling an empty std::function would throw.
void fadeIn(const platform::DisplayObjectPtr& obj, double time, double delay = 0, std::function<void()> done = {}) {
    platform::TransitionOptions o;
    o.time = time;
    o.delay = delay;
    if (done) o.onComplete = [done](const platform::TweenablePtr&) { done(); };
    platform::engine().transitions.to(obj, {{"alpha", 1}}, o);
}

// Null while there is no owner; init and onContinue check for that before they pause or resume.
std::shared_ptr<addons::addonEggPrefs> requests() {
    auto o = data::models::owner();
    return o ? o->eggPrefs : nullptr;
}

}  // namespace

void dialogGrow::init(const Value& options) {
    name = "dgrow";
    dialogBase::init(options);
    // A failed build stops here, before the session's room is cleared and requests are paused; no
    // continue button would exist to resume them.
    if (!built) return;
    double oy = platform::display::content().screenOriginY();
    gui->setY(gui->y() - oy / 2);  // cancels the popup layer's own offset
    data::models::appSession().set("room", Value());
    if (auto r = requests()) r->pauseRequests();
}

// The egg's actor in the scene, as opposed to the dialog's own copy in the actor field. It can be
// null, so callers check it and its ui.
std::shared_ptr<zaririactor> dialogGrow::sceneActor() const { return egg ? egg->actor : nullptr; }

// The text goes into tui, which has to exist by then. It is created at 0, 0 because callers need
// its measured size before they can place it.
platform::TextObjectPtr dialogGrow::makeText(const std::string& text, double size) {
    auto t = platform::display::newText(tui, text, 0, 0, popups::kit::fontBangoPro(), size);
    t->setFillColor(kTextR, kTextG, kTextB, 1);
    return t;
}

bool dialogGrow::createBody(const Value& options) {
    auto& as = AS();
    auto& content = platform::display::content();
    const double ch = content.contentHeight();
    bg->setAlpha(0);  // invisible, still catching every touch
    // The option only switches fin on. With it the actor fades in and the growth starts 700 ms
    // later instead of almost at once.
    if (options["fromHouse"].truthy()) fin = true;
    auto back = platform::display::newImage(gui, "art/menus/hatch/bghatch.png");
    back->name = "bghatch";
    // Centred 40 above the middle of the content: a height of 1000 gives y = 460.
    back->setPosition(as.w50, (ch - 80) / 2);
    back->setAlpha(0);
    fadeIn(back, 1500);

    // The opener's egg wins and the session's egg is the fallback; the house below follows the
    // same order.
    egg = options["egg"].as<data::models::modelEgg>();
    if (!egg) egg = data::models::appSession()["egg"].as<data::models::modelEgg>();
    house = options["house"].as<data::models::modelHouse>();
    if (!house) house = data::models::sessionHouse();
    // The title, the actor and onContinue use the egg without checking it, so a dialog without one
    // must not be built.
    if (!egg) {
        Log::error("dialogGrow: no egg to show");
        return false;
    }

    // The spinner already turns but is tiny and transparent; explode makes it opaque and grows it
    // to full scale in 300 ms.
    spin = std::make_unique<fx::raySpinner>(gui);
    spin->ui->setPosition(as.w50, 0.55 * (ch - 80));
    spin->ui->setScale(0.001, 0.001);
    spin->ui->setAlpha(0);
    spin->play();

    emitCoins = true;
    gamelayer = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))}}));
    gamelayer->timek = 2.5;
    // Draw order follows the kind of particle instead of its y: a coin with nid 9 still sorts
    // below smoke with nid 4. Equal ranks fall back to nid, which keeps their order steady from
    // frame to frame.
    gamelayer->ysort = [](const qvl1000::qv2DLayer::Child& a, const qvl1000::qv2DLayer::Child& b) {
        int ra = layerRank(a), rb = layerRank(b);
        return ra != rb ? ra < rb : a->nid < b->nid;
    };

    // The title, hidden until the explosion.
    tui = platform::display::newGroup(gui);
    tui->name = "tui";
    auto box = platform::display::newImage(tui, "art/nestara/spells/bx_spell_message.png");
    box->setPosition(0, 0);
    // The box is centred on the group's origin, so its top edge lies half its height above zero.
    // Texts are placed by their centres too, hence the half heights added below.
    double boxTop = -box->height() / 2;
    auto t1 = makeText(L("hatchCongrats"), 60);
    t1->setPosition(0, boxTop + 30 + t1->height() / 2);
    auto t2 = makeText(util::formatv(L("grownInto"), egg->getName()), 40);
    t2->setPosition(0, t1->y() + t1->height() / 2 + 20);
    // A long egg name is shrunk to 60% of the box. With a box 500 wide the limit is 300, so a text
    // 400 wide gets scale 0.75.
    if (t2->width() > 0.6 * box->width()) {
        double s = 0.6 * box->width() / t2->width();
        t2->setScale(s, s);
    }
    tui->setPosition(as.content.centerX, as.screen.top + popups::kit::tuning("edgeBuffer") + box->height() / 2);
    tui->setVisible(false);

    // A fresh actor of its own draws the previous stage until the explosion; the egg's record keeps
    // the stage it grew to, so every save meanwhile (and a dialog that never explodes) holds it.
    if (auto own = sceneActor(); own && own->ui) own->ui->setVisible(false);
    originalGrowthStage = static_cast<int>(egg->data["growthStage"].toNumber(1));
    // With growthStage 3 in the record the actor is held at stage 2, while the record itself is
    // left alone.
    actor = egg->getActor(true, tbl({{"heldStage", originalGrowthStage - 1}}));
    if (actor) {
        actor->x = as.w50;
        actor->y = ch - 30;
        actor->update();
        // Taken before the growth animation is queued, so it describes the actor from before the
        // animation; burst hands it back as the restore value.
        actor->saveRestoreInfo(originalRestore);
        actor->update();
        gui->insert(actor->ui);
        actor->busy = true;
        if (fin) {
            actor->ui->setAlpha(0);
            fadeIn(actor->ui, 500, 300);
        }
    }
    // Loaded during the build so the pictures are at hand when the explosion needs them.
    for (const char* k : {"smoke", "sparkle", "confetti"}) fx::preload(k);

    // The back key finds this one button: before the new stage shows it brings it on with the
    // continue button usable at once; after, it is the continue. The player never waits on the show.
    std::weak_ptr<dialogGrow> weakSelf = std::static_pointer_cast<dialogGrow>(shared_from_this());
    auto hidden = popups::kit::GameButton::create(tbl({{"defaultFile", kContinue},
                                                      {"overFile", kContinue},
                                                      {"onRelease", platform::fn([weakSelf](const platform::Args&) -> Value {
                                                           // The dialog owns this button, so a strong pointer
                                                           // in the handler would make the two keep each other
                                                           // alive.
                                                           if (auto d = weakSelf.lock()) d->hurry();
                                                           return {};
                                                       })}}));
    if (hidden) {
        hidden->key = "ok";
        hidden->setVisible(false);
        gui->insert(hidden);
        buttons = {hidden};
    }
    // Counted from here the explosion comes after about 700 + 2800 = 3500 ms with fin set, and
    // after about 2801 ms without it.
    begin(fin ? 700 : 0);
    return true;
}

// Runs two timers in a row: the first queues the growth animation, the second, explodetime later,
// calls burst. Each checks exploded again because hurry may have set off the explosion in the
// meantime. A delay of 0 is raised to 1 ms, so the animation starts after the build has returned.
void dialogGrow::begin(double delay) {
    std::weak_ptr<dialogGrow> weak = std::static_pointer_cast<dialogGrow>(shared_from_this());
    platform::engine().timers.performWithDelay(std::max(1.0, delay), [weak](const Value&) {
        auto d = weak.lock();
        if (!d || d->destroyed() || d->exploded) return;
        if (d->actor) d->actor->queueAnimFile(GROWTH_ANIM);
        platform::engine().timers.performWithDelay(explodetime, [weak](const Value&) {
            auto d = weak.lock();
            if (!d || d->destroyed() || d->exploded) return;
            d->burst();
        });
    });
}

// Gives up the held stage before exploding, so the new look is in place when explode makes the
// body visible. The callers check exploded beforehand; there is no check in here.
void dialogGrow::burst() {
    if (actor) {
        actor->cannedAnim = tbl({{"restore", originalRestore}});
        actor->holdStage(0);
    }
    explode();
}

void dialogGrow::hurry() {
    if (destroyed()) return;
    // Once the new stage is shown the key is the continue.
    if (exploded) {
        onContinue();
        return;
    }
    burst();
    if (!bback) return;
    // explode has just queued a fade that waits 3000 ms before it enables the button. It is
    // cancelled and its end state set by hand, so the button can be pressed at once.
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(bback));
    bback->setAlpha(1);
    bback->setEnabled(true);
}

void dialogGrow::explode() {
    auto& as = AS();
    // Set first, since the timers in begin, hurry and update all decide by this flag.
    exploded = true;
    spin->ui->setAlpha(1);
    platform::TransitionOptions grow;
    grow.time = spinontime;
    platform::engine().transitions.to(spin->ui, {{"xScale", 1}, {"yScale", 1}}, grow);
    // The smoke starts from the actor's mouth, converted to content coordinates; without a body to
    // measure it starts from the middle of the screen.
    double bx = as.w50, by = as.h50;
    if (actor && actor->bodybgui) {
        auto p = actor->bodybgui->localToContent(0, actor->getMouthY());
        bx = p.x;
        by = p.y;
    }
    popups::kit::playSound("explosion");
    if (actor && actor->bodybgui) actor->bodybgui->setVisible(true);
    tui->setVisible(true);
    // Two clouds 200 above that point: six puffs scattered widely by up to 80, and ten packed
    // within 8.
    explodeSmoke(bx, by - 200, 6, 80);
    explodeSmoke(bx, by - 200, 10, 8);
    // The first sparkle is due 500 plus or minus 400 from now, so between 100 and 900.
    sparktime = gameTime() + sparktimer + util::random(-sparkrange, sparkrange);

    std::weak_ptr<dialogGrow> weak = std::static_pointer_cast<dialogGrow>(shared_from_this());
    bback = popups::kit::GameButton::create(tbl({{"defaultFile", kContinue},
                                                 {"overFile", kContinue},
                                                 {"scale", 1},
                                                 {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                      if (auto d = weak.lock()) d->onContinue();
                                                      return {};
                                                  })}}));
    if (bback) {
        bback->name = "continue";
        gui->insert(bback);
        // Disabled as well as transparent, so that a tap in this corner during the show doesn't
        // press a button the player can't see yet.
        bback->setEnabled(false);
        bback->setAlpha(0);
        double edge = popups::kit::tuning("edgeBuffer");
        const auto& screen = as.screen;
        bback->setPosition(screen.left + screen.width - bback->width() / 2 - 2 * edge,
                           screen.top + screen.height - bback->height() / 2 - edge);
        // The callback holds the button itself and so doesn't depend on the dialog still being
        // there after the three seconds.
        auto b = bback;
        fadeIn(bback, 300, 3000, [b] { b->setEnabled(true); });
    }
    if (emitCoins) rewardCoin(50);
}

// Ends the show. The own actor goes before the dialog closes, and the tally and the event come
// after it, so listeners run when closing has already been asked for. Requests resume last, once
// all of that is done.
void dialogGrow::onContinue() {
    if (destroyed()) return;
    // Everything the finish needs is taken first: closing destroys the dialog.
    auto self = std::static_pointer_cast<dialogGrow>(shared_from_this());
    auto theEgg = egg;
    auto theHouse = house;
    if (auto own = sceneActor(); own && own->ui) own->ui->setVisible(true);
    if (actor) actor->destroy();
    actor = nullptr;
    addons::addonDialog::closeDialog(Value(id));
    data::models::appSession().set("egg", Value(theEgg));
    auto user = data::models::sessionUser();
    if (user && theHouse) user->setHouse(theHouse);
    // The stage's coins were paid with the growth itself (the stat engine's forcegrow).
    theEgg->tallyGrades(true);
    platform::runtime().dispatchEvent(
        tbl({{"name", FINISHED_EVENT}, {"egg", Value(theEgg)}, {"eggid", theEgg->_id}}));
    if (auto r = requests()) r->resumeRequests();
}

// A particle arriving after teardown has cleared the layer is dropped. timek is set per particle:
// confetti passes 1.5, the other callers here use the default.
void dialogGrow::addParticle(const std::shared_ptr<qvl1000::qvParticleBase>& p, double timek) {
    if (!p || !gamelayer) return;
    p->timek = timek;
    gamelayer->add(p);
}

void dialogGrow::rewardCoin(int count) {
    if (count <= 0 || destroyed()) return;
    auto& content = platform::display::content();
    const double cx = content.contentWidth() / 2, cy = content.contentHeight() / 2 + 160 - 0.1 * content.screenOriginY();
    std::weak_ptr<dialogGrow> weak = std::static_pointer_cast<dialogGrow>(shared_from_this());
    // One timer per coin, 80 ms apart: the first of 50 appears after 1 ms, the last after 1 + 80 *
    // 49 = 3921 ms. Coins still due when the dialog closes are skipped by the check inside.
    for (int i = 0; i < count; ++i) {
        platform::engine().timers.performWithDelay(1 + 80.0 * i, [weak, cx, cy](const Value&) {
            auto d = weak.lock();
            if (!d || d->destroyed()) return;
            auto coin = fx::partrewardcoin::create(tbl({
                {"x", cx},
                {"y", cy},
                {"gravity", -600},
                {"pargs", tbl({{"notouch", true}, {"usespincoin", true}, {"spinsetting", "fast"},
                               {"fn", platform::fn([weak](const platform::Args& a) -> Value {
                                    auto d = weak.lock();
                                    // The coin passes itself when it is done, and onCoinDone turns
                                    // it into confetti.
                                    if (d && !a.empty()) d->onCoinDone(a[0].as<fx::partrewardcoin>());
                                    return {};
                                })}})},
            }));
            coin->applyImpulseV(qvl1000::qvVector3(util::random(-400, 400), 20, 700));
            d->addParticle(coin);
            popups::kit::playSound("coinpickup");
        });
    }
}

// Shrinks the finished coin to a tenth within 300 ms, then puts two pieces of confetti in its
// place and lets it die. The coin is held weakly because it may disappear before the transition
// ends.
void dialogGrow::onCoinDone(const std::shared_ptr<fx::partrewardcoin>& coin) {
    if (destroyed() || !coin || !coin->ui) return;
    std::weak_ptr<dialogGrow> weak = std::static_pointer_cast<dialogGrow>(shared_from_this());
    std::weak_ptr<fx::partrewardcoin> weakCoin = coin;
    platform::TransitionOptions o;
    o.time = 300;
    o.onComplete = [weak, weakCoin](const platform::TweenablePtr&) {
        auto d = weak.lock();
        auto c = weakCoin.lock();
        if (!d || d->destroyed() || !c) return;
        // z is the height above the ground, so subtracting it from y gives the spot where the coin
        // is seen.
        d->confetti(c->x, c->y - c->z, false);
        d->confetti(c->x, c->y - c->z, false);
        c->die();
    };
    platform::engine().transitions.to(coin->ui, {{"xScale", 0.1}, {"yScale", 0.1}}, o);
}

// Without x or y that coordinate is picked at random once, so all ten pieces of a burst share one
// centre. Each piece is pushed away from that centre.
void dialogGrow::confetti(std::optional<double> x, std::optional<double> y, bool burst) {
    auto& content = platform::display::content();
    double px = x ? *x : util::random() * (content.contentWidth() - 2 * content.screenOriginX());
    double py = y ? *y : util::random() * (content.contentHeight() - content.screenOriginY());
    for (int i = 0, n = burst ? 10 : 1; i < n; ++i) {
        double sx = px + util::random(-5, 5), sy = py + util::random(-10, 3);
        auto piece = fx::partconfetti(tbl({{"x", sx}, {"y", sy}}));
        // The offset is made one unit long and multiplied by the force: an offset of 3, -4 has
        // length 5, and a force of 500 gives an impulse of 300, -400. A piece exactly on the
        // centre has no direction and gets no push, which also avoids dividing by zero.
        double dx = sx - px, dy = sy - py, len = std::hypot(dx, dy);
        double f = util::random(300, 700);
        if (len > 0) piece->applyImpulseV(qvl1000::qvVector3(dx / len * f, dy / len * f, 0));
        addParticle(piece, 1.5);
    }
}

void dialogGrow::explodeSmoke(double x, double y, int count, double spread) {
    for (int i = 0; i < count; ++i) {
        // The cloud reaches further up than down: a spread of 80 scatters puffs from 80 above the
        // point to 20 below it.
        double sx = x + util::random(-spread, spread), sy = y + util::random(-spread, spread / 4);
        auto puff = fx::partsmoke(tbl({{"x", sx}, {"y", sy}}));
        double dx = sx - x, dy = sy - y, len = std::hypot(dx, dy);
        double f = util::random(50, 800);
        if (len > 0) puff->applyImpulseV(qvl1000::qvVector3(dx / len * f, dy / len * f, 0));
        addParticle(puff);
    }
}

void dialogGrow::spark(double x, double y) { addParticle(fx::parthatchsparkle(tbl({{"x", x}, {"y", y}}))); }

void dialogGrow::update() {
    dialogBase::update();
    if (actor) actor->update();
    if (gamelayer) gamelayer->update();
    auto app = qvl1100::APP();
    // Without an app the spinner advances as if at 30 frames a second.
    if (spin) spin->update(app ? app->fdiff : 1.0 / 30);
    // sparktime is 0 until explode sets it, so without the exploded check sparkles would start
    // during the growth animation.
    if (actor && exploded && sparktime < gameTime()) {
        // The next sparkle follows after 500 - 400 = 100 at the least and 500 + 600 = 1100 at the
        // most.
        sparktime = gameTime() + sparktimer + util::random(-400, 600);
        // A random point on a circle of radius 300 around the spinner; 90 degrees lies straight
        // below its centre, as y grows downward.
        double a = util::random(0, 360) * M_PI / 180;
        spark(spin->ui->x() + 300 * std::cos(a), spin->ui->y() + 300 * std::sin(a));
    }
}

void dialogGrow::teardown() {
    fx::unload("smoke");
    fx::unload("sparkle");
    // Already null after onContinue; this covers a dialog closed in another way.
    if (actor) actor->destroy();
    actor = nullptr;
    if (gamelayer) gamelayer->destroy();
    gamelayer = nullptr;
    dialogBase::teardown();
}

void registerGrowDialog() {
    auto& reg = qvl1000::classes();
    // The check lets the function run repeatedly without registering the class twice.
    if (!reg.has(dialogGrow::kModulePath)) reg.add<dialogGrow>(dialogGrow::kModulePath);
}

namespace {
// A static object, so the registration function is handed over during start-up without a call from
// elsewhere.
const DialogKind kKind(registerGrowDialog);
}  // namespace

}  // namespace comps
