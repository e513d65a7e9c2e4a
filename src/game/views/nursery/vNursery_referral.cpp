// Referral eggs in the nursery: the offer's schedule, the egg in the highest-numbered unbought
// basket with its descent, the tap that adopts it, the share popup of an adopted one, accepting
// a stored code (through online::referralAccept) and deleting an expired referral egg.
#include <cmath>

#include "game/data/nestara.h"
#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/online/referralAccept.h"
#include "game/online/sharedEggs.h"
#include "game/online/registration.h"
#include "game/online/requests.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/templates.h"
#include "game/util/time/clock.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/views/nursery/nurseryCommon.h"
#include "game/views/nursery/vNursery.h"
#include "game/views/front/vTitle.h"
#include "game/vfx/sparkleEffect.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/native/share.h"
#include "platform/value/json.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace N = nursery;

using namespace nurseryCommon;

namespace {


constexpr const char* kDark = "art/menus/multiplayer/dark_multiply.png";
constexpr const char* kRays = "art/menus/multiplayer/god_rays.png";
constexpr const char* kSpot = "art/menus/multiplayer/spotlight_bottom.png";
constexpr const char* kGlow = "art/menus/multiplayer/gold_egg_glow.png";

using util::clock::wallSeconds;




// Fades an object and runs `then` at the end, which is how the descent chains its steps. With a
// null object it returns at once and `then` does not run.
void fadeTo(const platform::DisplayObjectPtr& o, double alpha, double ms, std::function<void()> then = nullptr) {
    if (!o) return;
    platform::TransitionOptions t;
    t.time = ms;
    if (then) t.onComplete = [then](const platform::TweenablePtr&) { then(); };
    platform::engine().transitions.to(o, {{"alpha", alpha}}, t);
}

// Fades the music channel to the given volume, over one second unless tuned otherwise. The descent
// takes it to 0 and back to 1.
void musicTo(double volume) {
    if (auto a = game::context(); a && a->audio)
        a->audio->fade(tbl({{"channel", kMusicChannel}, {"time", N::tuned("AUDIO_FADE_TIME", 1000)}, {"volume", volume}}));
}

// Raises the first letter, so "coral" becomes "Coral"; an empty string stays empty. The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string capitalised(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// The share popup's layout: the title, the body, the code in its box, share and cancel.
Value shareTemplate() {
    // The button named "share" is built from the stock "ok" one, and the caller's arguments must
    // use the names given here: codeText, share and cancel. The code's text is empty until those
    // arguments fill it.
    static const char* kText = R"({
      "background": {"from": "background"},
      "title": {"from": "title"},
      "body": {"from": "body", "anchorX": {"objects": ["background"], "alignment": "center"},
               "anchorY": {"objects": ["title"], "alignment": "bottom-external", "offset": 20}},
      "codeText": {"type": "text", "layer": 3, "font": "AndesExtraBold", "fontSize": 34, "text": "",
                   "fontColor": [0.392, 0.294, 0.176],
                   "anchorX": {"objects": ["background"], "alignment": "center"},
                   "anchorY": {"objects": ["body", "buttons"], "alignment": "between"}},
      "buttons": {"from": "buttons", "cancel": {"from": "cancel"}, "share": {"from": "ok"}}
    })";
    return popups::templates::resolve(platform::jsonDecode(kText));
}

}  // namespace

// ---- Schedule ----

void vNursery::checkReferralEggsStatus() {
    // Decides whether an egg is offered now. The user's data holds the state: referralEggStart is
    // the time the delays count from, referralEggCount picks the first or the later schedule, and
    // referralEggEntranceShown tells whether this offer has made its descent.
    auto a = app();
    if (!a || !user || !tutAllDone || visiting) return;
    // One egg in a tantrum puts the check off. Nothing has been written yet, so the schedule stays
    // as it was, though its time runs on.
    if (a->manager)
        for (const auto& [id, e] : a->manager->eggs)
            if (e && e->data.isTable() && e->isThrowingTantrum()) return;
    const double t = wallSeconds();
    Value& d = user->data;
    // All in seconds: two days before the first offer, one day on display, one extra day after an
    // offer has passed, and five days before each later offer.
    const double firstDelay = N::tuned("REFERRAL_EGG_FIRST_DELAY", 172800);
    const double display = N::tuned("REFERRAL_EGG_DISPLAY_TIME", 86400);
    const double decline = N::tuned("REFERRAL_EGG_DELAY_1_DECLINE", 86400);
    const double normal = N::tuned("REFERRAL_EGG_NORMAL_DELAY", 432000);
    auto clearType = [&] {
        if (a->manager) a->manager->setLSItem("refEggType", Value());
    };
    // The first check just starts the clock; the offer comes at a later one.
    if (d["referralEggStart"].toNumber(0) == 0) {
        d.set("referralEggStart", t);
        saveUser(user);
        return;
    }
    bool show = false;
    // The debug flag is cleared as it is read, so it forces one offer. It skips the time windows
    // and leaves the start and the count alone.
    if (a->session["debug_forceRefEgg"].truthy()) {
        a->session.set("debug_forceRefEgg", Value());
        show = true;
    } else if (d["referralEggCount"].toNumber(0) == 0) {
        // Started at S, the first offer is open between S + 172800 and S + 259200. At exactly the
        // opening second nothing is shown yet.
        const double w = d["referralEggStart"].toNumber() + firstDelay;
        if (w < t && t < w + display) {
            show = true;
        } else if (t >= w + display) {
            // The offer was seen and its day has passed. The start moves a day ahead and the count
            // becomes 1, so the later schedule applies: the next egg comes 86400 + 432000 = 518400
            // seconds from now, six days.
            if (d["referralEggEntranceShown"].truthy()) {
                clearType();
                d.set("referralEggEntranceShown", false);
                d.set("referralEggStart", t + decline);
                d.set("referralEggCount", d["referralEggCount"].toNumber(0) + 1);
            } else {
                // The window passed without the egg having been seen. Setting the start back by
                // the first delay makes the window open right now, so the player still gets the
                // whole day.
                d.set("referralEggStart", t - firstDelay);
                show = true;
            }
        }
    } else {
        // Later offers open five days after the start. A missed one is put off in the same way
        // whether or not it was seen, and this branch leaves the count as it is.
        const double w = d["referralEggStart"].toNumber() + normal;
        if (w < t && t < w + display) {
            show = true;
        } else if (t >= w + display) {
            d.set("referralEggStart", t + decline);
            d.set("referralEggEntranceShown", false);
            clearType();
        }
    }
    if (show) {
        // The descent plays on the first showing of an offer. Later visits within the same window
        // find the flag set and get the egg in its basket without it. The flag is reset when the
        // window closes.
        const bool descent = !d["referralEggEntranceShown"].truthy();
        d.set("referralEggEntranceShown", true);
        setReferralEgg(descent);
    }
    saveUser(user);
}

// Gives the type of the current offer: fixed for certain counts, else the stored one, else a new
// draw. The placement and the tap both ask here, so the answer must stay the same between them.
std::string vNursery::getReferralEggType(double count) {
    if (count == 0 || count == 4) return "golden";
    auto a = game::context();
    if (a && a->manager) {
        // A stored type holds until checkReferralEggsStatus clears it at the end of an offer, so
        // leaving and coming back cannot change the egg.
        const Value stored = a->manager->getLSItem("refEggType");
        if (stored.isString() && !stored.str().empty()) return stored.str();
    }
    // The numbers are head starts and not shares. Each type adds its own draw of 1 to 100 and the
    // highest sum wins: sprout at 75 + 10 = 85 loses to coral at 15 + 80 = 95. Golden reaches 101
    // at best, so it wins just when the others draw low.
    static const std::pair<const char*, double> kWeights[] = {{"coral", 15}, {"sprout", 75}, {"ember", 75}, {"shadow", 15}, {"golden", 1}};
    std::string best;
    double top = -1;
    for (const auto& [type, base] : kWeights) {
        const double w = base + util::random(1, 100);
        // A tie keeps the earlier type in the list. Starting from -1 makes sure that the first
        // type is taken.
        if (w > top) {
            top = w;
            best = type;
        }
    }
    if (a && a->manager) a->manager->setLSItem("refEggType", best);
    return best;
}

// ---- Placement and descent ----

void vNursery::setReferralEgg(bool descent) {
    if (referralEggActor) return;  // one offered egg a scene
    // Searches from the last slot down and stops at the first hit. The basket must be unbought and
    // hold no egg, actor, ghost or phantom; if there is none, no egg is offered.
    int index = 0;
    for (int i = N::kSlots; i >= 1 && !index; --i)
        if (auto* b = basketAt(i); b && !b->data && !b->actor && !b->owns && !b->ghost && !b->phantom) index = i;
    if (!index) return;
    // The basket is made anew for this slot, so the touch listener has to be attached here. It
    // captures the index and not the reference, and looks the view up through a weak pointer.
    Basket& b = createBasket(index, true, false, false);
    {
        auto weak = weakSelf();
        b.g->addEventListener("touch", [weak, index](const Value& e) -> Value {
            auto s = weak.lock();
            return Value(s && !s->destroyed() && s->onBasketTouch(index, e));
        });
    }
    const std::string type = getReferralEggType(user ? user->data["referralEggCount"].toNumber(0) : 0);
    auto actor = comps::zaririactor::create(tbl({{"eggtype", type}}));
    if (!actor) return;
    referralEggActor = actor;
    // The basket is marked and carries an actor without an egg model. Handlers that ask for both,
    // such as the brawl's, leave it alone.
    b.referralEgg = true;
    b.respondToBackTapOnly = true;
    b.data = nullptr;
    actor->ui->setScale(0.5, 0.5);
    actor->setMood("default");
    actor->setInBasket(true);
    b.g->insert(actor->ui);
    actor->ui->setPosition(0, 40);
    actor->ui->name = "referralEgg";
    actor->update();
    b.actor = actor;
    // The slot travels on the actor, since handleReferralEggTouch is not told which basket was
    // tapped.
    actor->ui->userData().set("isReferral", true);
    actor->ui->userData().set("basketid", index);
    auto weak = weakSelf();
    actor->ui->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed()) return Value(false);
        // A touch that moved too far is a drag of the carousel and not a tap on the egg.
        if (e["phase"].toString() == "ended" && !s->passedmindist) s->handleReferralEggTouch(e);
        return Value(false);  // the basket and the carousel see the touch too
    });
    layout();
    if (descent) referralDescent(b);
}

// Plays the egg's arrival. The dark takes 2000 ms and the rays and spot another 500, which is when
// the fall starts; then come 5000 for the fall, 2000 for the glow and 1000 for the light. That
// makes about 10.5 seconds in all.
void vNursery::referralDescent(Basket& b) {
    auto a = app();
    auto& as = AS();
    auto g = group();
    const int index = b.index;
    auto dark = platform::display::newImage(g, kDark);
    dark->setPosition(as.content.centerX, as.content.centerY);
    // Stretches the picture to the screen with five percent to spare: 512 wide on a screen of 1024
    // gives 2 * 1.05 = 2.1. An image without a width is left unscaled, as it would divide by zero.
    if (dark->width() > 0) dark->setScale(as.screen.width / dark->width() * 1.05, as.screen.height / dark->height() * 1.05);
    dark->setAlpha(0);
    dark->name = "referralDark";
    auto rays = platform::display::newImage(g, kRays);
    rays->setAlpha(0);
    // The light's pool lies under the basket, not in it: inside, its width made the basket a touch
    // target over its neighbour's.
    auto spot = platform::display::newImage(g, kSpot);
    spot->setAlpha(0);
    // Paired with evtReferralEggEnded at the end of the last fade. Between them the session's
    // refEggDescentAnim is set.
    platform::runtime().dispatchEvent(tbl({{"name", "evtReferralEggStarted"}}));
    after(30, [](vNursery&) { musicTo(0); });
    if (a && a->audio) a->audio->play("referral_egg_appears");
    // The carousel must be turned and laid out before the next lines, because the rays and the
    // spot copy the basket's position and do not follow it afterwards.
    rotateToBasket(index);
    vx = 0;
    layout();
    rays->setPosition(b.g->x(), b.g->y() - 60);
    spot->setScale(b.g->xScale(), b.g->yScale());
    spot->setPosition(b.g->x(), b.g->y() + 10 * b.g->yScale());
    // The two calls go in this order to put the spot above the rest of the scene and the basket
    // above the spot.
    spot->toFront();
    b.g->toFront();
    // 2. The egg above the screen, its glow behind it, a cover that swallows every touch.
    auto actor = referralEggActor;
    // The actor's y is in the basket's own units, so the distance on screen is divided by the
    // basket's scale. With the top at 0, the basket at 600 and a scale of 0.8, y is -800 / 0.8 =
    // -1000, which lands 200 above the screen.
    const double scale = b.g->yScale() > 0 ? b.g->yScale() : 1;
    actor->ui->setY((as.screen.top - 200 - b.g->y()) / scale);
    auto actorGroup = std::dynamic_pointer_cast<platform::Group>(actor->ui);
    platform::DisplayObjectPtr glow = platform::display::newImage(actorGroup, kGlow);
    // The glow is a child of the actor, which is scaled by 0.5. Dividing by that gives 1.2 here
    // and 0.6 as seen in the basket.
    glow->setScale(0.6 / 0.5, 0.6 / 0.5);
    glow->toBack();
    auto cover = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    cover->setAlpha(0);
    // The cover is drawn at alpha 0, so hit testing is switched on for it to receive touches at
    // all.
    cover->setHitTestable(true);
    cover->name = "referralTouchCover";
    cover->addEventListener("touch", [](const Value&) -> Value { return Value(true); });
    cover->toFront();
    // Everything made for the descent is listed here, since clearReferralDescent removes just what
    // it finds in this list. A new piece has to be added to it too.
    descentObjects = {dark, rays, spot, glow, platform::DisplayObjectPtr(cover)};
    // 3. Darkening, then the rays and the spotlight.
    fadeTo(dark, 0.75, 2000, [rays, spot] {
        fadeTo(rays, 1, 500);
        fadeTo(spot, 1, 500);
    });
    // 4-6. The sparkles and the fall, the glow out, the light out, then everything goes.
    after(2500, [glow, rays, spot, dark](vNursery& s) {
        // The offered egg may have gone during the wait, and then there is nothing to drop.
        if (!s.referralEggActor) return;
        s.descentSparkles = vfx::sparkleEffect::create(std::dynamic_pointer_cast<platform::Group>(s.referralEggActor->ui), glow, 5, 12, 2.5);
        // Each later step looks the view up again. Between the steps the player may have left, and
        // the chain then ends quietly.
        auto weak = s.weakSelf();
        platform::TransitionOptions fall;
        fall.time = 5000;
        fall.onComplete = [weak, glow, rays, spot, dark](const platform::TweenablePtr&) {
            auto s = weak.lock();
            if (!s || s->destroyed()) return;
            fadeTo(glow, 0, 2000, [weak, rays, spot, dark] {
                auto s = weak.lock();
                if (!s || s->destroyed()) return;
                fadeTo(rays, 0, 750);
                fadeTo(spot, 0, 750);
                // The dark takes longest, 1000 against 750 for the rays and the spot, so its end
                // is the point where all the pieces can go.
                fadeTo(dark, 0, 1000, [weak] {
                    auto s = weak.lock();
                    if (!s || s->destroyed()) return;
                    s->clearReferralDescent();
                    platform::runtime().dispatchEvent(tbl({{"name", "evtReferralEggEnded"}}));
                    musicTo(1);
                });
            });
        };
        // 40 is the resting height that setReferralEgg gave the actor before the descent moved it
        // up.
        platform::engine().transitions.to(s.referralEggActor->ui, {{"y", 40}}, fall);
    });
}

// Can be called at any point of the descent, and again after it: the list is emptied and the
// sparkles set to null, so a second call finds nothing to do.
void vNursery::clearReferralDescent() {
    for (auto& o : descentObjects)
        if (o && !o->isRemoved()) {
            // The transition is cancelled before its object goes, so no fade is left running on a
            // removed picture. A piece removed earlier, as the glow may be along with its actor,
            // is passed over.
            platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(o));
            o->removeSelf();
        }
    descentObjects.clear();
    if (descentSparkles) descentSparkles->destroy();
    descentSparkles = nullptr;
}

void vNursery::evtReferralEggStarted(const Value&) {
    if (auto a = app()) a->session.set("refEggDescentAnim", true);
}

void vNursery::evtReferralEggEnded(const Value&) {
    if (auto a = app()) a->session.set("refEggDescentAnim", Value());
}

// ---- The tap on the offered egg ----

void vNursery::handleReferralEggTouch(const Value&) {
    // A tap leads one of three ways: a notice for a client that is too old, the sign-up for a user
    // without a name, or the connection check followed by the pen.
    auto a = app();
    if (!a || !referralEggActor) return;
    if (clientTooOld(user)) {
        okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
        return;
    }
    const int basket = referralEggActor->ui->userData()["basketid"].toInt(0);
    setLastBasket(basket);
    // Asks for the type again instead of keeping it on the actor. The count and the stored type
    // have not changed since the placement, so the answer is the same egg.
    const std::string type = getReferralEggType(user ? user->data["referralEggCount"].toNumber(0) : 0);
    if (meName(user).empty()) {
        platform::runtime().dispatchEvent(tbl({{"name", "evtReferralNoAccount"}}));
        popups::openTemplate(
            "OkCancel",
            // Titled like the egg's share popup: without a title its frame stood bare of a ribbon.
            tbl({{"title", tbl({{"text", L("REFERRAL_EGG_POPUP_TITLE")}})},
                 {"body", tbl({{"text", util::format(L("ADOPTION_MULTIPLAYER_REFERRAL_NO_PROFILE"), {Value(L(type + "EggType"))})}})},
                 {"buttons", tbl({{"ok", tbl({{"onRelease", platform::fn([type, basket, weak = weakSelf()](const platform::Args&) -> Value {
                                                   // The sign-up leaves this scene, so the way on is
                                                   // stored in the session. The arguments match those
                                                   // of createReferralEgg plus addUserNameToOwner, as
                                                   // the user has no name yet; a change to one set
                                                   // belongs in the other as well.
                                                   auto a = game::context();
                                                   if (!a) return {};
                                                   const std::string code = a->generateReferralUniqueName();
                                                   a->session.set("nextViewAfterRegistration", "views.vAdoptionPen");
                                                   a->session.set("nextViewAfterRegArgs",
                                                                  tbl({{"eggType", type},
                                                                       {"costType", "free"},
                                                                       {"cost", 0},
                                                                       {"ownerList", platform::arr({code})},
                                                                       {"addUserNameToOwner", true},
                                                                       {"isMultiplayer", true},
                                                                       {"isReferral", true},
                                                                       {"basketid", basket}}));
                                                   if (a->audio) a->audio->fadeOut(Value(kMusicChannel));
                                                   platform::runtime().dispatchEvent(tbl({{"name", "evtRegisterFromReferralEgg"}}));
                                                   if (auto s = weak.lock(); s && !s->destroyed()) s->startRegistration("evtReferralEggRegistration");
                                                   return {};
                                               })}})}})}}));
        return;
    }
    // The overlay covers the wait for the connection check. Without a connection it is taken down
    // here; with one, createReferralEgg moves on to the pen.
    a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    auto weak = weakSelf();
    checkConnection([weak, type, basket](bool connected) {
        auto s = weak.lock();
        auto a = app();
        if (!s || s->destroyed() || !a) return;
        if (!connected) {
            okPopup("MP_EGG_CONNECTION_ERROR", "MP_EGG_CONNECTION_ERROR_BODY");
            a->hideLoad();
            return;
        }
        s->createReferralEgg(type, a->generateReferralUniqueName(), basket);
    });
}

void vNursery::startRegistration(const std::string& event) {
    // The sign-up form opens over the nursery; the way on after it is the session's (the pen with
    // the free egg). Backing out of its avatar chooser comes here again, which offers it again.
    online::RegistrationOptions o;
    o.event = event;
    o.backBtnCallBack = platform::fn([](const platform::Args&) -> Value {
        if (auto a = app()) a->gotoView("views.vNursery", tbl({{"showreg", true}}));
        return {};
    });
    online::startRegistration(std::move(o));
}

// Creates nothing itself: it hands the pen a free multiplayer egg whose owner list holds just the
// code. An empty type or code is logged and the player stays in the nursery.
void vNursery::createReferralEgg(const std::string& eggType, const std::string& code, int basket) {
    if (eggType.empty() || code.empty()) {
        Log::error("nursery: a referral egg needs its type and code");
        return;
    }
    Value opts = tbl({{"eggType", eggType},
                      {"costType", "free"},
                      {"cost", 0},
                      {"ownerList", platform::arr({code})},
                      {"isMultiplayer", true},
                      {"isReferral", true},
                      {"basketid", basket}});
    if (auto a = app()) a->gotoView("views.vAdoptionPen", opts);
}

// ---- The share popup ----

void vNursery::showReferralSharePopup(const EggPtr& e) {
    if (!e) return;
    // The code to pass on is the egg's currentOwner. Code and type are copied into the buttons'
    // callbacks, so these do not need the egg while the popup is open.
    const std::string code = e->data["currentOwner"].toString();
    const std::string type = e->data["eggtype"].toString("normal");
    Value templ = shareTemplate();
    Value args = tbl(
        {{"title", tbl({{"text", L("REFERRAL_EGG_POPUP_TITLE")}})},
         {"body", tbl({{"text", L("REFERRAL_EGG_POPUP_BODY")}})},
         {"codeText", tbl({{"text", code}})},
         {"buttons",
          tbl({{"share", tbl({{"onRelease", platform::fn([type, code](const platform::Args&) -> Value {
                                  auto a = game::context();
                                  if (!a) return {};
                                  a->AT("referralegg", tbl({{"share", "sharesheet"}, {"eggtype", type}}));
                                  a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
                                  // Runs once the connection is known. The overlay goes first, so
                                  // neither the notice nor the share sheet opens beneath it.
                                  auto share = [type, code](bool connected) {
                                      auto a = game::context();
                                      if (!a) return;
                                      a->hideLoad();
                                      if (!connected) {
                                          okPopup("NEED_INTERNET_CONNECTION", "NEED_INTERNET_CONNECTION_BODY");
                                          return;
                                      }
                                      const std::string msg =
                                          util::format(L("REFERRAL_EGG_POPUP_MSG"), {Value(capitalised(type)), Value(code)});
                                      a->suspendFromShareSheet = true;  // what the next resume reads
                                      platform::native::share(tbl({{"message", msg}}));
                                  };
                                  // Without the online addon the answer is taken as not connected,
                                  // which ends in the same notice.
                                  if (a->nestara) a->nestara->checkInternetConnection(share);
                                  else share(false);
                                  return {};
                              })}})},
               {"cancel", tbl({{"onRelease", platform::fn([type](const platform::Args&) -> Value {
                                   if (auto a = game::context()) a->AT("referralegg", tbl({{"share", "cancel"}, {"eggtype", type}}));
                                   return {};
                               })}})}})}});
    popups::create(templ, args);
}

// ---- Accepting a stored code ----

void vNursery::acceptStep() {
    // Works in two parts while tryAcceptRefEgg is set: the first puts up the overlay, the second,
    // started by acceptReferralEgg, leads to the attempt itself.
    auto a = app();
    if (!a || !tryAcceptRefEgg) return;
    // The timer's handle doubles as a guard: once it is set, the overlay is not scheduled again.
    if (!acceptRefEggTimer && !visiting && !a->isLoading()) {
        after(1, [](vNursery& s) {
            if (auto a = app(); a && !a->isLoading()) a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
            online::cancelMultiplayerUpdateTimers();
        }, &acceptRefEggTimer);
    }
    if (!acceptReferralEgg) return;
    // Cleared before anything else, so one request gives one attempt however often this step is
    // run.
    acceptReferralEgg = false;
    const bool hasCode = user && !user->data["referralEggInvitedCode"].toString().empty();
    // A code cannot be accepted without a user name. The pending overlay timer is cancelled as
    // well, or it would put the overlay back up after hideLoad.
    if (hasCode && meName(user).empty()) {
        if (acceptRefEggTimer) platform::engine().timers.cancel(acceptRefEggTimer);
        tryAcceptRefEgg = false;
        a->hideLoad();
        return;
    }
    // The conditions are tested again inside the timer, because the user's data or the visit may
    // have changed by then.
    after(1, [](vNursery& s) {
        if (!s.user || s.user->data["referralEggInvitedCode"].toString().empty() || meName(s.user).empty() || s.visiting) return;
        online::cancelMultiplayerUpdateTimers();
        s.after(500, [](vNursery& n) { n.tryToAcceptReferralEgg(); }, &s.tryAcceptTimer);
    });
}

void vNursery::tryToAcceptReferralEgg() {
    // Lets one attempt run at a time. The flag is lowered when the answer arrives, before the
    // endings are handled, so that a later attempt is possible after any of them.
    if (refCheckClosed) return;
    refCheckClosed = true;
    auto weak = weakSelf();
    online::referralAccept::run(house, [weak](const online::referralAccept::Done& d) {
        auto s = weak.lock();
        auto a = app();
        if (!s || s->destroyed() || !a) return;
        using online::referralAccept::Ending;
        s->refCheckClosed = false;
        // Looks up the view and the context anew, because a popup may call it long after this
        // answer, when the scene could be gone.
        auto endWait = [weak] {
            if (auto s = weak.lock(); s && !s->destroyed()) s->tryAcceptRefEgg = false;
            if (auto a = app()) a->hideLoad();
        };
        switch (d.ending) {
            case Ending::Adopted:
                endWait();
                a->gotoView("views.vNursery");
                return;
            case Ending::FullNursery:
                // Here endWait is the popup's own callback, so tryAcceptRefEgg stays set while the
                // notice is open. The other endings clear it at once.
                okPopup("ADOPTION_FULL_NURSERY_ERROR_TITLE", "ADOPTION_FULL_NURSERY_ERROR_BODY", endWait);
                // The overlay must not outlive a popup closed some other way.
                a->hideLoad();
                return;
            case Ending::ContentUpdate: {
                endWait();
                auto& screen = vTitle::downloadScreenHook();
                // With no assets or no download screen set, the ending stops after clearing the
                // wait. Otherwise the check's time and the version are stored in the callback
                // given to the screen.
                if (a->assets && screen)
                    screen([] {
                        if (auto a = app(); a && a->manager) {
                            a->manager->setLSItem("lastUpdateCheck", wallSeconds());
                            a->manager->setLSItem("lastVersion", game::Context::kVersion);
                        }
                    });
                return;
            }
            case Ending::Gone:
                endWait();
                okPopup("REFERRAL_EGG_NOT_EXIST", "REFERRAL_EGG_NOT_EXIST_BODY", [] {
                    if (auto a = app()) a->gotoView("views.vNursery");
                });
                return;
            case Ending::Failed:
                endWait();
                okPopup("EGG_REFERRAL_CONNECTION_ERROR", "EGG_REFERRAL_CONNECTION_ERROR_BODY", [] {
                    // Enters the nursery again with ignoreRefAccept, unlike the ending for a code
                    // that is gone, which enters it plain.
                    if (auto a = app()) a->gotoView("views.vNursery", tbl({{"ignoreRefAccept", true}}));
                });
                return;
            case Ending::MissingData:
                endWait();
                okPopup("EGG_REFERRAL_CONNECTION_ERROR", "EGG_REFERRAL_CONNECTION_ERROR_BODY");
                return;
            case Ending::CreationError:
                endWait();
                okPopup("adoptionErrorTitle", "adoptionErrorBody");
                return;
        }
    });
}

// ---- Deleting an expired referral egg ----

void vNursery::RemoveExpiredReferralEgg() {
    auto a = app();
    cleanupAfterRefresh = false;
    // The common ending: it restarts the multiplayer timers, takes the overlay down and clears the
    // request. Each way out that still has a living view must pass through it, or the overlay
    // would stay up.
    auto done = [](vNursery& s) {
        online::createMultiplayerUpdateTimers();
        if (auto a = app()) a->hideLoad();
        s.needDelRefEgg = false;
    };
    // The house's eggs: the manager may still hold the model of an egg that left the house.
    EggPtr egg;
    if (house)
        for (const auto& e : house->getEggs())
            if (e && e->data.isTable() && e->data["isReferral"].truthy()) {
                egg = e;
                break;
            }
    // 259200 seconds are three days, counted from the egg's creation.
    const double deleteTime = N::tuned("REFERRAL_EGG_DELETE_TIME", 259200);
    // Without a request, without a referral egg or before its time there is nothing to delete, but
    // the ending is still run.
    if (!needDelRefEgg || !egg || !N::referralExpired(wallSeconds(), egg->data["created"].toNumber(), deleteTime)) {
        done(*this);
        return;
    }
    auto weak = weakSelf();
    std::weak_ptr<data::models::modelEgg> we = egg;
    checkConnection([weak, we, done](bool connected) {
        auto s = weak.lock();
        auto egg = we.lock();
        if (!s || s->destroyed()) return;
        // The egg is held weakly during the check, so it may have left in the meantime. That is
        // treated like a missing connection: nothing is deleted.
        if (!connected || !egg) {
            done(*s);
            return;
        }
        const Value key = tbl({{"CEID", egg->data["MultiplayerId"]},
                               {"UN", egg->data["MultiplayerCreator"]},
                               {"localUser", meName(s->user)}});
        // Under the cover the lock waits for the one slot (the entry's own refresh may hold it); left by
        // the back key or unanswered, the egg stays for a later entry.
        online::takeLockWhenFree(key, [weak, we, key, done](const Value& r) {
            auto s = weak.lock();
            auto egg = we.lock();
            if (!s || s->destroyed()) return;
            const bool haveLock = r["haveLock"].truthy();
            const double code = r["resultcode"].toNumber(0);
            if (egg && haveLock) {
                Value del = key;
                del.set("isReferral", true);
                // The answer may come after the scene has gone, so the callback holds on to the
                // user, weakly, and not to the view.
                std::weak_ptr<data::models::modelUser> wu = s->user;
                online::socialActionDeleteMultiplayerEgg(del, [wu, del](const Value& answer) {
                    const double c = answer["resultcode"].toNumber(0);
                    // These two results count as done. Any other puts the request into the user's
                    // MultiEggDeleteList and saves it, so that a failed delete is not lost.
                    if (c == data::nestara::kResultMultiplayerEggDeleted || c == data::nestara::kResultUsersStillInList) return;
                    if (auto u = wu.lock()) {
                        Value list = u->data["MultiEggDeleteList"];
                        if (N::appendDeleteRequest(list, del)) u->data.set("MultiEggDeleteList", list);
                        saveUser(u);
                    }
                });
            }
            // The local removal does not wait for the answer to the delete. With the code -604 the
            // egg goes from the house too, though no delete is sent because there is no lock.
            const bool removed = egg && (haveLock || code == -604);
            if (removed) s->removeReferralEggLocally(egg);
            done(*s);
            // Entered anew on a later frame: the answers may come while this scene is still being built.
            if (removed)
                s->after(1, [](vNursery&) {
                    if (auto a = app()) a->gotoView("views.vNursery");
                });
        }, [weak, done] {
            if (auto s = weak.lock(); s && !s->destroyed()) done(*s);
        });
    });
}

// Takes the egg out of the house and its slot out of the user's lists, then saves user, house and
// manager. The slot is read first, while the egg is still in place.
void vNursery::removeReferralEggLocally(const EggPtr& egg) {
    if (!egg || !user) return;
    const int slot = egg->data["slot"].toInt(0);
    egg->unwatch();
    const bool gone = house && house->removeEggById(tbl({{"id", egg->_id}}));
    // A missing egg is just logged. The lists are cleaned all the same, so they cannot keep a slot
    // for it.
    if (!gone) Log::warn("nursery: the expired referral egg {} was not in the house", egg->_id);
    // Builds a new list without the slot and puts it in place of the old. With slot 2 and the list
    // 1, 2, 2 the result is 1, 2 when one entry is dropped and 1 when all are. An entry that is
    // not a number reads as -1 and is kept.
    auto dropFirst = [&](const char* key, bool all) {
        Value list = user->data[key];
        if (!list.isTable()) return;
        Value kept = platform::arr({});
        bool dropped = false;
        for (size_t i = 1; i <= list.length(); ++i) {
            const Value v = list[static_cast<int>(i)];
            if (v.toInt(-1) == slot && (all || !dropped)) {
                dropped = true;
                continue;
            }
            kept.table()->append(v);
        }
        user->data.set(key, kept);
    };
    // "baskets" loses a single entry, so another one of the same value survives; the two special
    // lists lose every entry for the slot.
    dropFirst("baskets", false);
    dropFirst("referralBaskets", true);
    dropFirst("goldenBaskets", true);
    saveUser(user);
    if (house) {
        house->dirty = true;
        house->save(true);
    }
    if (auto a = app(); a && a->manager) a->manager->saveAll();
}

}  // namespace game::views
