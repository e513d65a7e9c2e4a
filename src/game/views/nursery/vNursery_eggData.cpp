// The front egg's panel in the nursery: its name banner at the top and, at the bottom centre, the
// growth meter with the insta-hatch button, the grow or hatch button, or the countdown of the
// player's own invitation still waiting for the partner.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/comps/hud/ButtonInstaHatch.h"
#include "game/comps/meters/CareGrowth.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/hud/countdownTimer.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelUser.h"
#include "game/online/requests.h"
#include "game/online/sharedEggSync.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/util/profanityfilter.h"
#include "game/views/nursery/nurseryCommon.h"
#include "game/views/nursery/vNursery.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;

using namespace nurseryCommon;

namespace {


constexpr double kSlide = 250;
// Distance past the screen edge where panel parts start or end a slide: bottom controls park at
// screen.bottom + 200, the name banner at screen.top - 200.
constexpr double kAway = 200;
// Shared resting height of the bottom controls. With screen.bottom at 320 they rest at y 260 and
// park at 520, so a full slide covers 260.
constexpr double kBottomOffset = 60;
constexpr const char* kGrowImage = "art/menus/meters/btn_grow.png";
constexpr const char* kHatchImage = "art/menus/meters/btn_hatch.png";
constexpr const char* kInviteBox = "art/menus/multiplayer/bx_invite_timer.png";
constexpr const char* kCancelImage = "art/menus/loading/btn_cancel_download.png";
// The banner stands left of centre, between the shelf button and the wallet at the top right, so
// the open wallet never covers the egg's name.
constexpr double kBannerShiftX = -81;



// Slides an object by dy in 250 ms; `then` runs when it arrives.
void slideBy(const platform::DisplayObjectPtr& o, double dy, std::function<void()> then = nullptr) {
    // A null object is skipped and `then` does not run, so nothing that must happen may depend on
    // it for an object that could be null.
    if (!o) return;
    platform::TransitionOptions t;
    t.time = kSlide;
    if (then) t.onComplete = [then](const platform::TweenablePtr&) { then(); };
    // The target is worked out from the y at the time of the call. Callers therefore pass "wanted
    // place minus current y", which lands on the wanted place even if the object stands elsewhere
    // than usual.
    platform::engine().transitions.to(o, {{"y", o->y() + dy}}, t);
}

// Compares the growth level with the target of the current stage; stages count from 1. With a
// target of 100, a level of 100 is full and 99.5 is not. Level and target both fall back to 0, and
// 0 >= 0 counts as full.
bool stageFull(const data::models::modelEgg& e) {
    const Value stages = e.bodydata["stages"];
    const int stage = e.data["growthStage"].toInt(1);
    const double target = stages[stage]["growth"].toNumber(0);
    return e.data["growthLevel"].toNumber(0) >= target;
}

// Uses >= so that a stage number beyond the list still counts as the last one. With three stages,
// stage 2 gives false, and 3 or 4 gives true.
bool lastStage(const data::models::modelEgg& e) {
    return e.data["growthStage"].toNumber(1) >= static_cast<double>(e.bodydata["stages"].length());
}

// The grow button, or the hatch button on the last stage, at the bottom centre.
platform::DisplayObjectPtr stageButton(vNursery& scene, const std::shared_ptr<data::models::modelEgg>& e, bool last, double y) {
    // The button hangs in the scene's own group, so its handler holds the scene weakly; a strong
    // pointer would let the scene keep itself alive through its own button.
    auto weak = scene.weakSelf();
    auto b = widgets::Button::create(tbl({{"defaultFile", last ? kHatchImage : kGrowImage},
                                          {"parent", Value(std::static_pointer_cast<platform::Object>(scene.group()))},
                                          {"x", AS().w50},
                                          {"y", y},
                                          {"onRelease", platform::fn([weak, e, last](const platform::Args&) -> Value {
                                               // `last` was fixed when the button was made, so an
                                               // egg that moves on to another stage needs a new
                                               // button. A release after the scene's end does
                                               // nothing.
                                               auto s = weak.lock();
                                               if (!s || s->destroyed()) return {};
                                               if (last) s->onHatchTouch(e);
                                               else s->onGrowTouch(e);
                                               return {};
                                           })}}));
    b->name = last ? "nurseryHatchButton" : "nurseryGrowButton";
    return b;
}

}  // namespace

// Growth controls belong to the player who holds the egg. An egg that is not shared counts as the
// player's own, a shared one must name the player as current owner, and feral or dead eggs get
// none. Visitors see none at all.
bool vNursery::mayShowGrowthControls(const EggPtr& e) const {
    if (!e || !e->data.isTable() || visiting) return false;
    const bool mine = !e->data["isMultiplayer"].truthy() || e->data["currentOwner"].toString() == meName(user);
    const std::string status = e->getStatus();
    return mine && status != "feral" && status != "dead";
}

// Swaps the panel over to another egg: the old parts slide out and remove themselves on arrival,
// while the new ones are built and slide in at the same time. A call with the egg already shown
// returns at once, so repeated calls do not restart the slides; hideDialog resets showingegg,
// after which the same egg can be shown again.
void vNursery::showEggData(const EggPtr& e, int basket) {
    if (!e || e == showingegg) return;
    (void)basket;
    showingegg = e;
    auto& as = AS();
    auto g = group();
    auto weak = weakSelf();
    // The previous egg's bottom controls leave downwards and go.
    auto sendAway = [weak](platform::DisplayObjectPtr o) {
        if (!o) return;
        // With screen.bottom at 320 and the button at 260, dy is 520 - 260 = 260, which ends at
        // 520, below the edge.
        slideBy(o, AS().screen.bottom + kAway - o->y(), [weak, o] {
            if (auto s = weak.lock(); s && !s->destroyed()) o->removeSelf();
        });
    };
    if (hatchmeter) {
        auto m = hatchmeter;
        // The member is cleared before the slide starts, so updateEggPanel stops updating the
        // leaving meter and a new one can take its place below. The local copy captured by the
        // callback keeps the old meter alive until it arrives.
        hatchmeter = nullptr;
        slideBy(m->group(), as.screen.bottom + kAway - m->group()->y(), [weak, m] {
            if (auto s = weak.lock(); s && !s->destroyed()) m->destroy();
        });
    }
    if (instahatch) {
        sendAway(instahatch->button);
        // Must be null before createHatchMeter runs, since that builds an insta-hatch button only
        // when there is none. The leaving button itself stays alive in the slide's callback.
        instahatch = nullptr;
    }
    sendAway(growButton);
    growButton = nullptr;

    const double bottomY = as.screen.bottom - kBottomOffset;
    if (mayShowGrowthControls(e)) {
        // A full stage shows the grow or hatch button, an unfinished one the meter with the
        // insta-hatch button.
        if (stageFull(*e)) {
            const bool last = lastStage(*e);
            // A referral egg or one in limbo gets no grow button for its middle stages, but a full
            // last stage offers hatching regardless of both flags.
            if (last || (!e->data["isReferral"].truthy() && !e->data["inLimbo"].truthy())) {
                auto b = stageButton(*this, e, last, as.screen.bottom + kAway);
                growButton = b;
                // The button was placed at bottom + 200 and rests at bottom - 60, so this moves it
                // up by 260.
                slideBy(b, bottomY - b->y());
            }
        } else if (!hatchmeter) {
            createHatchMeter(e);
        }
    }

    if (eggtitle) {
        auto t = eggtitle;
        eggtitle = nullptr;
        MPBubble = nullptr;
        // Goes out over the top. With screen.top at -20 and the banner at 30, dy is -200 - 50 =
        // -250, ending at -220, which is 200 above the edge.
        slideBy(t->ui, -kAway - (t->ui->y() - as.screen.top), [weak, t] {
            if (auto s = weak.lock(); s && !s->destroyed()) t->destroy();
        });
    }

    const Value rec = e->data;
    const bool shared = rec["isMultiplayer"].truthy();
    // Stays false while the banner of a shared egg is still sliding in; the banner's arrival
    // further down sets it to true.
    if (shared && !rec["inLimbo"].truthy()) mp_btn_animDone = false;
    // Needs a shared egg in limbo whose current owner is someone else, and no invitation group on
    // screen yet. hideDialog clears the group, so a later call can build a fresh one.
    if (shared && rec["inLimbo"].truthy() && rec["currentOwner"].toString() != meName(user) && !multiplayerInviteGroup) {
        multiplayerInviteGroup = platform::display::newGroup(g);
        multiplayerInviteGroup->name = "multiplayerInvite";
        multiplayerInviteGroup->setPosition(as.w50, as.screen.bottom + kAway);
        platform::display::newImage(multiplayerInviteGroup, kInviteBox);
        // A referral invitation shows its countdown without a cancel button.
        if (!rec["isReferral"].truthy()) {
            auto c = widgets::Button::create(tbl({{"defaultFile", kCancelImage},
                                                  {"parent", Value(std::static_pointer_cast<platform::Object>(multiplayerInviteGroup))},
                                                  {"x", 150},
                                                  {"y", 0},
                                                  {"onRelease", platform::fn([weak, e](const platform::Args&) -> Value {
                                                       if (auto s = weak.lock(); s && !s->destroyed()) s->showCancelInvitePopup(e);
                                                       return {};
                                                   })}}));
            c->setScale(0.8, 0.8);
            c->name = "inviteCancel";
            multiplayerInviteCancel = c;
        }
        // The countdown ends a tunable span after the egg's creation. With the fallback of 259200,
        // an egg created at 1000 gives an endTime of 260200.
        const double end = rec["created"].toNumber(0) + nursery::tuned("REFERRAL_EGG_DELETE_TIME", 259200);
        multiplayerInviteTimer = comps::countdownTimer::create(
            tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(multiplayerInviteGroup))},
                 {"endTime", end},
                 {"fontColor", platform::arr({1, 1, 1})}}));
        // Slid as one group after its children are in, so box, cancel button and timer move
        // together.
        slideBy(multiplayerInviteGroup, bottomY - multiplayerInviteGroup->y());
    }

    std::string name = rec["name"].toString();
    // While visiting, the name was chosen by another player, so it goes through the profanity
    // filter; at home it is shown as stored.
    if (visiting) name = util::profanityfilter::censorWord(name);
    Value opts = tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                      {"x", as.w50 + kBannerShiftX},
                      {"text", name},
                      {"isMultiplayer", shared},
                      {"isReferral", rec["isReferral"].truthy()},
                      {"hideButton", rec["inLimbo"].truthy()},
                      {"egg", Value(std::static_pointer_cast<platform::Object>(e))},
                      {"btn_callback", platform::fn([weak](const platform::Args& a) -> Value {
                           if (auto s = weak.lock(); s && !s->destroyed()) s->onSendTakePress(a.empty() ? Value() : a[0]);
                           return {};
                       })}});
    eggtitle = comps::EggNameBanner::create(opts);
    if (eggtitle && eggtitle->ui) {
        // The banner comes with a y counted from 0, so the screen's top is added. With y 30 and
        // top -20 it rests at 10, starts at -190 and slides down 200 to 10.
        const double restY = eggtitle->ui->y() + as.screen.top;
        eggtitle->ui->setY(restY - kAway);
        auto t = eggtitle;
        slideBy(eggtitle->ui, kAway, [weak, t] {
            // If another egg came to the front during the slide, eggtitle is already a different
            // banner. The comparison stops the old one's arrival from marking the new one as
            // settled.
            if (auto s = weak.lock(); s && !s->destroyed() && s->eggtitle == t) s->mp_btn_animDone = true;
        });
    }
    if (enableTutorialEvents) {
        std::weak_ptr<data::models::modelEgg> we = e;
        // Sent a little later and with a weak pointer, so the delayed event does not keep the egg
        // alive and is dropped if the egg has gone by then.
        after(50, [we](vNursery&) {
            if (auto egg = we.lock())
                platform::runtime().dispatchEvent(tbl({{"name", "evtEggRotatedToFront"}, {"egg", Value(egg)}}));
        });
    }
}

// Takes the whole panel off the screen, including the invitation, which showEggData leaves
// standing. The members are cleared at once and the objects die at the end of their slides, so
// showEggData may build new ones while the old are still leaving.
void vNursery::hideDialog() {
    auto& as = AS();
    auto weak = weakSelf();
    if (hatchmeter) {
        auto m = hatchmeter;
        hatchmeter = nullptr;
        slideBy(m->group(), as.screen.bottom + kAway - m->group()->y(), [weak, m] {
            if (auto s = weak.lock(); s && !s->destroyed()) m->destroy();
        });
    }
    // The list holds its own copies of the pointers, which lets both members be cleared right
    // after the loop while the slides go on.
    for (platform::DisplayObjectPtr o : {instahatch ? platform::DisplayObjectPtr(instahatch->button) : nullptr, growButton}) {
        if (!o) continue;
        slideBy(o, as.screen.bottom + kAway - o->y(), [weak, o] {
            if (auto s = weak.lock(); s && !s->destroyed()) o->removeSelf();
        });
    }
    instahatch = nullptr;
    growButton = nullptr;
    if (multiplayerInviteGroup) {
        auto grp = multiplayerInviteGroup;
        auto timer = multiplayerInviteTimer;
        multiplayerInviteGroup = nullptr;
        multiplayerInviteTimer = nullptr;
        multiplayerInviteCancel = nullptr;
        slideBy(grp, as.screen.bottom + kAway - grp->y(), [weak, grp, timer] {
            if (auto s = weak.lock(); s && !s->destroyed()) {
                // The timer lives inside the group, so it is destroyed before the group is
                // removed.
                if (timer) timer->destroy();
                grp->removeSelf();
            }
        });
    }
    showingegg = nullptr;
    mp_btn_animDone = false;
    if (eggtitle) {
        auto t = eggtitle;
        eggtitle = nullptr;
        MPBubble = nullptr;
        slideBy(t->ui, -kAway - (t->ui->y() - as.screen.top), [weak, t] {
            if (auto s = weak.lock(); s && !s->destroyed()) t->destroy();
        });
    }
}

// Builds the meter at its resting place, invisible, with the insta-hatch button to its right. Once
// the game-start tutorial is done both are made visible and slide in from below; until then they
// stay in place with alpha 0.
void vNursery::createHatchMeter(const EggPtr& e) {
    auto& as = AS();
    auto g = group();
    hatchmeter = comps::CareGrowth::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                 {"x", as.w45},
                                                 {"y", as.screen.bottom - kBottomOffset},
                                                 {"egg", Value(std::static_pointer_cast<platform::Object>(e))},
                                                 {"noinstahatch", true}}));
    auto mg = hatchmeter->group();
    mg->setAlpha(0);
    mg->setScale(0.8, 0.8);
    hatchmeterEgg = e;
    if (!instahatch) {
        // Right edge of the meter at its scale of 0.8: with x 216 and a back 200 wide, 216 + 200 *
        // 0.8 / 2 = 296.
        const double right = mg->x() + hatchmeter->meterBack->width() * 0.8 / 2;
        instahatch = comps::ButtonInstaHatch::create(
            tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                 {"egg", Value(std::static_pointer_cast<platform::Object>(e))},
                 {"x", right + 10},
                 {"y", mg->y()},
                 {"alpha", 0}}));
        // The button's width is known only after it is created, so it is moved again by half of
        // it. With the edge at 296 and a width of 50, the centre goes to 331, leaving a gap of 10.
        if (instahatch && instahatch->button) instahatch->button->setX(right + 10 + instahatch->button->width() / 2);
    }
    if (isGameStartTutorialDone) {
        mg->setAlpha(1);
        hatchmeter->update();
        const double from = as.screen.bottom + kAway - mg->y();
        // Meter and button are lowered by the same amount and raised by it again, so they stay
        // level during the slide.
        mg->setY(mg->y() + from);
        slideBy(mg, -from);
        if (instahatch && instahatch->button) {
            instahatch->button->setAlpha(1);
            instahatch->button->setY(instahatch->button->y() + from);
            slideBy(instahatch->button, -from);
        }
    }
}

// Refreshes whatever is up at the moment. Parts sliding out have already left these members and
// are not touched any more.
void vNursery::updateEggPanel() {
    if (hatchmeter && !hatchmeter->destroyed()) hatchmeter->update();
    if (multiplayerInviteTimer) multiplayerInviteTimer->update();
}

namespace {

// The shared egg's connection and server lock before a grow or a hatch; `go` when both hold.
void sharedEggGate(vNursery& scene, const std::shared_ptr<data::models::modelEgg>& e, bool hideBeforeLock,
                   std::function<void()> go) {
    auto a = game::context();
    if (!a) return;
    a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    std::weak_ptr<data::models::modelEgg> we = e;
    auto user = scene.user;
    // The callback holds the user and not the scene, because the answer may come after the scene
    // has gone. An action that needs the scene has to check for it itself, as the one in
    // onGrowTouch does.
    scene.checkConnection([we, go, hideBeforeLock, user](bool connected) {
        auto a = game::context();
        auto e = we.lock();
        if (!a || !e) return;
        if (clientTooOld(user)) {
            a->hideLoad();
            okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
        }
        if (!connected) {
            a->hideLoad();
            okPopup("MULTIPLAYER_NO_INTERNET", "MULTIPLAYER_NO_INTERNET_BODY");
            return;
        }
        // Hatching takes the loading screen down before waiting for the lock, growing keeps it up
        // until the answer comes. The answer hides it in both cases.
        if (hideBeforeLock) a->hideLoad();
        // Waits for the one slot as every road to the world does; the back key leaves it before it is out.
        online::takeLockWhenFree(tbl({{"CEID", e->data["MultiplayerId"]},
                                      {"UN", e->data["MultiplayerCreator"]},
                                      {"localUser", meName(user)}}),
                                 [go](const Value& r) {
                                     auto a = game::context();
                                     if (a) a->hideLoad();
                                     // An answer without a resultcode counts as -1 and so as a
                                     // failure; 0 and above let the action go on.
                                     const double code = r["resultcode"].toNumber(-1);
                                     if (code < 0) {
                                         if (code == -5 || code == -10)
                                             okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
                                         else
                                             okPopup("MULTIPLAYER_NO_INTERNET", "MULTIPLAYER_NO_INTERNET_BODY");
                                         return;
                                     }
                                     go();
                                 },
                                 nullptr, true);  // quiet: the gate says what went wrong itself
    });
}

}  // namespace

// An egg that is not shared hatches at once. A shared one first passes the connection check and
// the server lock, so the event goes out only after both succeed.
void vNursery::onHatchTouch(const EggPtr& e) {
    if (!senabled || !e) return;
    auto hatch = [e] {
        platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", e->_id}, {"skipGrow", true}}));
    };
    if (!e->data["isMultiplayer"].truthy()) {
        hatch();
        return;
    }
    sharedEggGate(*this, e, true, hatch);
}

void vNursery::onGrowTouch(const EggPtr& e) {
    if (!senabled || !e) return;
    auto a = app();
    auto weak = weakSelf();
    // For a shared egg this runs after the server's answer, when the scene may be gone, hence the
    // fresh check before the event is sent.
    auto grow = [weak, e] {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        platform::runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", e->_id}}));
        if (s->growButton) s->growButton->removeSelf();
        s->growButton = nullptr;
        // Leaves time for the growth before the new stage's meter appears. By then another egg may
        // be in front, or showEggData may have built a meter already; in both cases nothing is
        // added.
        s->after(2000, [e](vNursery& n) {
            if (!n.hatchmeter && n.showingegg == e) n.createHatchMeter(e);
        });
    };
    if (!e->data["isMultiplayer"].truthy()) {
        if (clientTooOld(user)) {
            if (a) a->hideLoad();
            okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
        }
        grow();
        return;
    }
    sharedEggGate(*this, e, false, grow);
}

// Swaps the meter for the stage button when the egg in front fills its stage; events for other
// eggs are ignored.
void vNursery::evtEggGrowthStageCompleted(const Value& ev) {
    if (!showingegg || ev["eggid"].toString() != showingegg->_id) return;
    auto e = showingegg;
    auto& as = AS();
    if (mayShowGrowthControls(e) && stageFull(*e)) {
        const bool last = lastStage(*e);
        // The check for an existing button keeps a repeated event from stacking a second one or
        // playing the sound again.
        if (!growButton && (last || (!e->data["isReferral"].truthy() && !e->data["inLimbo"].truthy()))) {
            growButton = stageButton(*this, e, last, as.screen.bottom - kBottomOffset);
            if (auto a = app(); a && a->audio) a->audio->play("growth_button_ready");
        }
    }
    // The meter and its insta-hatch button go at once, without a slide, even when the egg gets no
    // stage button.
    if (hatchmeter) hatchmeter->destroy();
    hatchmeter = nullptr;
    if (instahatch && instahatch->button) instahatch->button->removeSelf();
    instahatch = nullptr;
    // Also puts a button made earlier, for instance by showEggData, at the resting place.
    if (growButton) growButton->setPosition(as.w50, as.screen.bottom - kBottomOffset);
}

}  // namespace game::views
