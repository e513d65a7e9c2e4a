/*
 * Puts a risky request to the player with the care scene's own egg standing in the popup, and
 * settles it by a roll. create gathers the state in one Borrow record that lives in the popup's
 * user data; timers, transitions and button handlers reach it through weak references. OK runs
 * grant, which leads to resolve after a short timer or after fade, pause and sweep; cancel and
 * other closes skip the roll. These paths meet in Borrow::finish, which lets only the first result
 * through.
 */
#include "game/popups/riskyRequest.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/careScene.h"
#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"
#include "platform/widgets/widget.h"

namespace popups::riskyRequest {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

std::shared_ptr<addons::addonEggPrefs> requests() {
    auto app = game::context();
    return app && app->manager ? app->manager->eggPrefs : nullptr;
}

// One open popup's borrowed egg and its single ending.
struct Borrow {
    std::string request, risk;
    Value info;
    std::weak_ptr<game::CareScene> host;
    std::shared_ptr<comps::zaririactor> actor;
    // The actor's place and its ui's scale from before create moved it; giveBack writes them back.
    double x = 0, y = 0, sx = 1, sy = 1;
    // borrowed: the actor stands in the popup and giveBack owes it to the layer. resumed: the
    // pause has been lifted. granted: OK was pressed, so cancel is refused from then on. done: a
    // result is out, and later endings are ignored.
    bool borrowed = false, resumed = false, done = false, granted = false;
    Value onComplete, callerOk, callerCancel;
    std::weak_ptr<Popup> popup;
    platform::ListenerId frame = 0;
    platform::TimerHandle timer;
    platform::TransitionHandle sweep;
    platform::GroupPtr line;

    // Undoes what create did to the actor, then lifts the pause. Each half has its own flag, so a
    // popup that opened without an egg still resumes the requests.
    void giveBack() {
        if (frame) platform::runtime().removeEventListener(frame);
        frame = 0;
        if (borrowed && actor) {
            borrowed = false;
            auto h = host.lock();
            // With the host or its layer gone there is nowhere to return the actor to, so its ui
            // is merely taken out of the popup's group.
            if (auto layer = h ? h->careGameLayer() : nullptr; layer && !layer->destroyed()) layer->insert(actor);
            else if (actor->ui) actor->ui->removeSelf();
            actor->x = x;
            actor->y = y;
            if (actor->ui) {
                actor->ui->setScale(sx, sy);
                actor->ui->setPosition(x, y - actor->z);
            }
            actor->showStatusVisuals();
            actor->requestImage.reset();
        }
        if (!resumed) {
            resumed = true;
            if (auto r = requests()) r->resumeRequests();
        }
    }
    // done is set before the rest because the work below can come back here: onComplete may close
    // the popup, and its onClose calls finish again. That second call returns at once, so a
    // success is not followed by "cancelled".
    void finish(const Value& result) {
        if (done) return;
        done = true;
        if (timer) platform::engine().timers.cancel(timer);
        if (sweep) platform::engine().transitions.cancel(sweep);
        timer = nullptr;
        sweep = nullptr;
        giveBack();
        if (onComplete.isFunction()) onComplete.call({result});
    }
};

std::weak_ptr<Popup>& currentRef() {
    static std::weak_ptr<Popup> p;
    return p;
}
std::weak_ptr<Borrow>& currentBorrow() {
    static std::weak_ptr<Borrow> b;
    return b;
}

void enableButtons(const PopupPtr& p, bool on) {
    for (const char* n : {"ok", "cancel"})
        if (auto w = std::dynamic_pointer_cast<platform::widgets::Widget>(p ? p->button(n) : nullptr)) {
            w->setEnabled(on);
            popups::setStartDisabled(*w, !on);
        }
}

void show(const PopupPtr& p, const char* name, bool on) {
    if (auto d = p ? p->childNamed(name) : nullptr) d->setVisible(on);
}

// Roll and report; the popup closes after.
void resolve(const std::shared_ptr<Borrow>& b) {
    if (b->done) return;
    const double roll = std::floor(util::random(100));
    Value result;
    if (succeeds(b->risk, roll)) {
        result = tbl({{"state", "success"}, {"eggDied", false}});
    } else {
        // A failure kills the egg only at medium or high level. The level comes from the egg's
        // active request, with the popup's request as the fallback name, or from the stored risk
        // when the host has no egg. With the fallback threshold of 65, a medium request rolling 65
        // succeeds; 66 fails, and eggDied is true if the active request is medium too.
        bool died = false;
        auto h = b->host.lock();
        if (auto egg = h ? h->careEgg() : nullptr) {
            Value active = egg->getActiveRequest();
            const std::string lvl = data::RiskyRequestData::levelOf(active["name"].toString(b->request));
            died = lvl == "medium" || lvl == "high";
        } else {
            died = b->risk == "medium" || b->risk == "high";
        }
        result = tbl({{"state", "failure"}, {"eggDied", died}});
    }
    Log::info("riskyRequest: {} ({}) rolled {}: {}", b->request, b->risk, roll, result["state"].toString());
    // The strong reference holds the popup through finish, whose onComplete is the caller's code.
    // finish must come before baseClose: closing first would let onClose report "cancelled" in
    // place of the roll's result.
    auto p = b->popup.lock();
    b->finish(result);
    if (p) p->baseClose(tbl({{"force", true}}));
}

// The heart-monitor line: seven pieces from the screen's left edge under a mask that uncovers
// them from left to right.
platform::GroupPtr buildLine(const PopupPtr& p) {
    auto line = display::newGroup(p);
    line->name = "heartLine";
    const char* const pieces[] = {"flat", "flat", "pulse", "flat", "flat", "pulse", "flat"};
    auto& content = display::content();
    double x = content.screenOriginX() - p->x();
    for (const char* piece : pieces) {
        auto img = display::newImage(line, std::string("art/menus/preference/heartbeat_") + piece + ".png");
        if (!img) continue;
        // Images are placed by their centre, so each piece stands half its width right of the
        // running edge: two pieces 100 wide land at x + 50 and x + 150. A piece that fails to load
        // leaves no gap.
        img->setPosition(x + img->width() / 2, 0);
        x += img->width();
    }
    if (auto heart = p->childNamed("heartIcon")) line->setY(heart->y() - 10);
    if (auto mask = display::newMask("art/menus/preference/mask_heartbeat.png")) {
        line->setMask(mask);
        // Taken as the mask's width, half of it to either side of its centre. The two w50 cancel
        // out, so with the popup at x 0 the mask starts at -438, and grant moves it to the
        // screen's width plus 438. The sweep there repeats the 876, so both must change together.
        const double w = 876;
        line->tweenSet("maskX", AS().w50 - (AS().w50 + w / 2) - p->x());
    }
    return line;
}

void grant(const std::shared_ptr<Borrow>& b) {
    auto p = b->popup.lock();
    if (!p || b->granted || b->done) return;
    // Set before the caller's OK handler runs, so a second press or a cancel during it does
    // nothing.
    b->granted = true;
    if (b->callerOk.isFunction()) b->callerOk.call({});
    enableButtons(p, false);
    std::weak_ptr<Borrow> wb = b;
    // Low risk has nothing to reveal but still resolves from a timer, so the popup closes after
    // the button's release handler has returned, not inside it.
    if (b->risk == "low") {
        b->timer = platform::engine().timers.performWithDelay(kLowRiskMs, [wb](const Value&) {
            if (auto s = wb.lock()) resolve(s);
        });
        return;
    }
    platform::TransitionOptions fade;
    fade.time = kit::tuning("POPUP_TRANSITION_TIME");
    for (const char* n : {"revealBackground", "heartIcon"}) {
        if (auto d = p->childNamed(n)) {
            d->setVisible(true);
            d->setAlpha(0);
            platform::engine().transitions.to(d, {{"alpha", 1}}, fade);
        }
    }
    if (auto heart = p->childNamed("heartIcon")) heart->toFront();
    if (!b->line) b->line = buildLine(p);
    b->line->setVisible(true);
    b->line->setAlpha(0);
    b->line->toFront();
    // Set only after the background and heart fades have started, so the line's fade alone carries
    // it; otherwise the beat would be started once per fade. The fade is not kept in the record
    // for finish to cancel, hence the check of done.
    fade.onComplete = [wb](const platform::TweenablePtr&) {
        auto s = wb.lock();
        if (!s || s->done) return;
        // Kept in the record so that finish can cancel it. From the end of the fade, the roll is
        // 800 + 4000 = 4800 ms away.
        s->timer = platform::engine().timers.performWithDelay(kBeatDelayMs, [wb](const Value&) {
            auto t = wb.lock();
            if (!t || t->done || !t->line) return;
            kit::playSound("risky_heartbeat");
            auto p2 = t->popup.lock();
            platform::TransitionOptions o;
            o.time = kSweepMs;
            o.onComplete = [wb](const platform::TweenablePtr&) {
                if (auto u = wb.lock()) resolve(u);
            };
            const double to = AS().width + 876 / 2.0 - (p2 ? p2->x() : 0);
            t->sweep = platform::engine().transitions.to(t->line, {{"maskX", to}}, o);
        });
    };
    platform::engine().transitions.to(b->line, {{"alpha", 1}}, fade);
}

}  // namespace

// Any name other than "low" and "medium" counts as high. The tuned value is clamped, so a setting
// of 120 acts as 100 and one of -5 as 0.
double threshold(const std::string& risk) {
    const char* key = risk == "low"      ? "EGGPREF_LOW_RISK_SUCCESS_THRESHOLD"
                      : risk == "medium" ? "EGGPREF_MEDIUM_RISK_SUCCESS_THRESHOLD"
                                         : "EGGPREF_HIGH_RISK_SUCCESS_THRESHOLD";
    const double fallback = risk == "low" ? 85 : risk == "medium" ? 65 : 45;
    return std::clamp(data::models::tuning(key, fallback), 0.0, 100.0);
}

bool succeeds(const std::string& risk, double roll) { return roll <= threshold(risk); }

PopupPtr current() { return currentRef().lock(); }

void update() {
    auto b = currentBorrow().lock();
    if (b && b->borrowed && b->actor && !b->actor->destroyed()) b->actor->update();
}

PopupPtr create(const Value& a) {
    Value args = a.isTable() ? a : Value(platform::Table::make());
    for (const char* k : {"body", "cautionText", "buttons"})
        if (!args[k].isTable()) args.table()->set(k, tbl({}));
    for (const char* k : {"ok", "cancel"})
        if (!args["buttons"][k].isTable()) args["buttons"].set(k, tbl({}));
    const std::string request = args["request"].toString("");
    if (request.empty()) {
        Log::error("Missing request identifier for popup!");
        return nullptr;
    }
    Value info = data::RiskyRequestData::getRequestInfoByName(request);
    if (!info.isTable()) {
        Log::error("riskyRequest: \"{}\" is no risky request; nothing opens", request);
        return nullptr;
    }
    auto b = std::make_shared<Borrow>();
    b->request = request;
    b->info = info;
    b->risk = data::RiskyRequestData::levelOf(request);
    b->onComplete = args["onComplete"];
    // Read before the handlers below take over the same onRelease slots; read later, grant would
    // find the popup's own ok handler here instead of the caller's.
    b->callerOk = args["buttons"]["ok"]["onRelease"];
    b->callerCancel = args["buttons"]["cancel"]["onRelease"];
    b->host = std::dynamic_pointer_cast<game::CareScene>(args["host"].as<platform::Object>());
    const std::string riskText = b->risk == "medium" ? L("RISK_MED_HEADER") : b->risk == "high" ? L("RISK_HIGH_HEADER") : "";
    if (!args["body"]["text"].isString()) args["body"].set("text", info["requestText"]);
    if (!args["cautionText"]["text"].isString()) args["cautionText"].set("text", riskText);
    args.table()->set("requestImage", tbl({{"filename", info["requestImage"]}}));
    args.table()->set("closeOnOutsideTap", false);
    std::weak_ptr<Borrow> wb = b;
    args["buttons"]["ok"].set("onRelease", platform::fn([wb](const platform::Args&) -> Value {
        if (auto s = wb.lock()) grant(s);
        return false;  // open until the roll
    }));
    args["buttons"]["cancel"].set("onRelease", platform::fn([wb](const platform::Args& x) -> Value {
        auto s = wb.lock();
        // False keeps the popup up while the sweep runs. Otherwise the cancel is reported here,
        // before the close, and the onClose handler below finds done already set.
        if (!s || s->granted || s->done) return false;
        if (s->callerCancel.isFunction()) s->callerCancel.call(x);
        s->finish(tbl({{"state", "cancelled"}}));
        return {};
    }));
    // Any close ends it: the egg goes back and "cancelled" is reported when no result came.
    Value callerClose = args["onClose"];
    args.table()->set("onClose", platform::fn([wb, callerClose](const platform::Args& x) -> Value {
        if (callerClose.isFunction()) callerClose.call(x);
        if (auto s = wb.lock()) s->finish(tbl({{"state", "cancelled"}}));
        return {};
    }));

    // Paused from building to closing, also while queued.
    if (auto r = requests()) r->pauseRequests();
    auto p = openTemplate(kTemplate, args);
    if (!p) {
        // No popup means no close to end the pause, so it is lifted here.
        b->resumed = true;
        if (auto r = requests()) r->resumeRequests();
        return nullptr;
    }
    b->popup = p;
    // The popup keeps its record alive.
    struct Holder : platform::Object {
        std::shared_ptr<Borrow> b;
        const char* typeName() const override { return "riskyBorrow"; }
    };
    auto holder = std::make_shared<Holder>();
    holder->b = b;
    p->userData().set("_borrow", Value(std::static_pointer_cast<platform::Object>(holder)));
    currentRef() = p;
    currentBorrow() = b;

    // Borrow the egg.
    auto h = b->host.lock();
    // Place and scale are noted before the steps below overwrite them. Without a host, an actor or
    // its ui the popup simply opens without the egg.
    if (auto actor = h ? h->careActor() : nullptr; actor && actor->ui) {
        b->actor = actor;
        b->x = actor->x;
        b->y = actor->y;
        b->sx = actor->ui->xScale();
        b->sy = actor->ui->yScale();
        if (auto layer = h->careGameLayer()) layer->remove(actor, true);
        auto bounds = p->childNamed("actorBounds");
        // Children count from 1. The egg goes right above actorBounds: with the box as child 3 it
        // is inserted at 4, so later children still cover it. Without the box it goes to 2.
        int at = 2;
        if (bounds)
            for (int i = 1; i <= p->numChildren(); ++i)
                if (p->child(i) == bounds) at = i + 1;
        p->insert(at, actor->ui);
        actor->hideStatusVisuals();
        actor->ui->setScale(0.75, 0.75);
        if (bounds) {
            // The box is centred on its position: the egg stands on its bottom edge.
            actor->x = bounds->x();
            actor->y = bounds->y() + layoutBox(*bounds).height() / 2;
        }
        actor->z = 0;
        actor->ui->setPosition(actor->x, actor->y);
        // The risky-request face looks at the request's picture.
        actor->requestImage = p->childNamed("requestImage");
        b->borrowed = true;
        std::weak_ptr<Borrow> w2 = b;
        b->frame = platform::runtime().addEventListener("enterFrame", [w2](const Value&) -> Value {
            auto s = w2.lock();
            if (!s || !s->borrowed || !s->actor || s->actor->destroyed()) return {};
            s->actor->update();
            // The mood aims the eyes once; the popup keeps them on the picture while it grows in.
            if (auto picture = s->actor->requestImage.lock(); picture && s->actor->getMood() == "expRequestRisky") {
                const auto at = picture->localToContent(0, 0);
                s->actor->trackTarget2D(at.x, at.y);
            }
            return {};
        });
    }

    // Low risk: no caution, no reveal.
    if (b->risk == "low") {
        for (const char* n : {"cautionBanner", "cautionHeader", "cautionText"}) show(p, n, false);
    }
    show(p, "revealBackground", false);
    show(p, "heartIcon", false);
    return p;
}

// The copy keeps onComplete out of the caller's own table. A missing or unknown request gives
// false, and onComplete is then not called.
bool open(const Value& args, Completion onComplete) {
    Value a = args.isTable() ? Value(args.table()->shallowCopy()) : tbl({});
    a.set("onComplete", platform::fn([onComplete](const platform::Args& x) -> Value {
        if (onComplete) onComplete(x.empty() ? Value() : x[0]);
        return {};
    }));
    return create(a) != nullptr;
}

}  // namespace popups::riskyRequest
