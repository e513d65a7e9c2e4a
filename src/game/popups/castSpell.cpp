/*
 * Carries each spell from its popup to a single result. open() builds the popup and puts a Spell
 * in composing, confirm() moves it to waiting, pump() moves it on to sending, and sendResult()
 * finishes it and pumps again. These lists live in one shared static Queue, which is the lasting
 * owner of a Spell: listeners, timers and answers hold weak pointers and do nothing once it is
 * gone. A spell must leave its list before its popup closes or its callback runs, because the
 * close handler takes membership of composing to mean "not confirmed".
 */
#include "game/popups/castSpell.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/widgets/pickerSheet.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/widgets/pickerwheel.h"

namespace popups {

using platform::tbl;
using platform::Value;

namespace castSpell {

namespace {

const platform::Color kTextColor{0.2, 0.2, 0.5, 1}, kActiveColor{0.9, 0.2, 0.2, 1};

// One spell on its way to a result. The popups are held weakly, so closing one never waits on the
// spell; greeting and message keep their defaults of 1 until confirm() reads the wheels.
struct Spell {
    std::string spell, egg;
    int greeting = 1, message = 1;
    Completion done;
    bool finished = false;
    std::weak_ptr<Popup> popup, status;
    platform::widgets::PickerWheelPtr greetings, messages;
    // The whole second of the last tap on a text box, compared by panelTap(); -1 matches no clock
    // time.
    double lastBoxTouch = -1;
    platform::ListenerId frame = 0;

    // Can be called repeatedly: the id goes back to 0, which stands for "no listener".
    void stopFrames() {
        if (frame) platform::runtime().removeEventListener(frame);
        frame = 0;
    }
    // The single exit of a spell: the first call wins and later ones return at once, so the
    // callback cannot run twice. The frame listener and the status popup go first, so the callback
    // runs with both already dealt with.
    void finish(const Value& result) {
        if (finished) return;
        finished = true;
        stopFrames();
        if (auto s = status.lock()) s->close(tbl({{"force", true}}));
        // Moved out before the call, so a callback that comes back into this code finds done
        // empty. The explicit null is needed because a moved-from std::function has no specified
        // state.
        auto fn = std::move(done);
        done = nullptr;
        if (fn) fn(result);
    }
};
using SpellPtr = std::shared_ptr<Spell>;

// A spell sits in one of these places at a time, in the order composing, waiting, sending; leaving
// all three releases it.
struct Queue {
    std::vector<SpellPtr> composing;  // popups open
    std::deque<SpellPtr> waiting;     // confirmed, waiting their turn
    SpellPtr sending;                 // awaiting its answer
    platform::TimerHandle retry;
};
Queue& q() {
    static Queue s;
    return s;
}

std::vector<std::string> phrases(const char* prefix, int n, bool twoDigits) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(L(util::formatv(twoDigits ? "%s%02d" : "%s0%d", prefix, i)));
    return out;
}

// Declared early because the calls form a ring: pump() sends, and the answer's sendResult() pumps
// again.
void pump();

// Turns an online answer into the spell's state. A success code alone is not enough: a reason in
// any of the three places makes it "refused", and any other code is "error". An answer without a
// numeric code counts as an invalid parameter.
void sendResult(const SpellPtr& s, const Value& result) {
    const double code = result["resultcode"].toNumber(data::nestara::kResultInvalidParameter);
    std::string state = "error";
    if (code == data::nestara::kResultSuccess) {
        state = result["reason"].isNil() && result["data"]["reason"].isNil() && result["resultdata"]["reason"].isNil() ? "confirmed" : "refused";
        if (state == "confirmed") {
            platform::runtime().dispatchEvent(tbl({{"name", "evtEggSpellCast"}}));
            data::models::analytics("spellsent", tbl({{"recipient", data::models::appSession()["visitUN"]}, {"spell", s->spell}}));
        }
    }
    // The slot is freed before finish(), so a callback that confirms another spell can have it
    // sent right away. The pump() below then finds the slot taken and returns.
    if (q().sending == s) q().sending = nullptr;
    s->finish(tbl({{"state", state}, {"nestaraResult", code}}));
    pump();
}

// Takes the slot before asking, so pump() holds the others back until the answer. The answer holds
// the spell weakly: if answer() or reset() has dropped it meanwhile, a late reply is ignored.
void send(const SpellPtr& s) {
    q().sending = s;
    const std::string to = data::models::appSession()["visitUN"].toString("");
    auto user = data::models::sessionUser();
    // The online user name comes first, then the plain user name; with neither, from stays empty
    // and the send is refused below.
    const std::string from = user ? user->data["nestara"]["userName"].toString(user->data["userName"].toString("")) : "";
    std::weak_ptr<Spell> ws = s;
    auto answer = [ws](const Value& r) {
        if (auto sp = ws.lock()) sendResult(sp, r);
    };
    if (to.empty() || from.empty()) {
        // The client refuses a send without both names.
        Log::warn("castSpell: no {} name; the spell is not sent", to.empty() ? "recipient" : "sender");
        // The refusal comes by timer, like a real answer, and not inside send(). confirm()
        // therefore returns before the result, and a row of refused spells does not nest pump()
        // and send() ever deeper.
        platform::engine().timers.performWithDelay(1, [answer](const Value&) {
            answer(tbl({{"resultcode", data::nestara::kResultInvalidParameter}}));
        });
        return;
    }
    online::socialActionSendEvent(
                        tbl({{"RU", to}, {"SU", from}, {"EID", "SP"}, {"EP1", s->spell}, {"EP2", s->greeting}, {"EP3", s->message},
                             {"EP4", s->egg}, {"TS", std::floor(platform::engine().clock.wallSeconds())}}),
                        answer);
}

// The next spell goes when none awaits its answer and the online slot is free; else one retry
// timer tries again.
void pump() {
    auto& s = q();
    if (s.sending || s.waiting.empty()) return;
    if (online::socialActionIsPending()) {
        // A timer already running is kept, so several confirmed spells share one retry instead of
        // each starting their own.
        if (!s.retry || !s.retry->running())
            s.retry = platform::engine().timers.performWithDelay(kRetryMs, [](const Value&) {
                // The handle is dropped before pumping, so that pump() can start a new timer if
                // the online slot is still taken.
                q().retry = nullptr;
                pump();
            });
        return;
    }
    // Oldest first; the local pointer keeps the spell alive between leaving waiting and entering
    // sending.
    auto next = s.waiting.front();
    s.waiting.pop_front();
    send(next);
}

SpellPtr newest() { return q().composing.empty() ? nullptr : q().composing.back(); }

void setColor(const PopupPtr& p, const char* text, const platform::Color& c) {
    auto sel = p ? p->childNamed("selected") : nullptr;
    auto t = sel ? popups::child(*sel, text) : nullptr;
    if (t) t->setFillColor(c);
}

// Opens or closes one wheel and keeps at most one visible. With the greeting wheel open, a tap on
// the message box hides it and gives its text kTextColor again, then shows the message wheel in
// front and gives its text kActiveColor.
void toggle(const SpellPtr& s, bool greeting) {
    auto p = s->popup.lock();
    if (!p) return;
    auto mine = greeting ? s->greetings : s->messages, other = greeting ? s->messages : s->greetings;
    const char* myText = greeting ? "greetingText" : "messageText";
    const char* otherText = greeting ? "messageText" : "greetingText";
    if (mine && mine->isVisible()) {
        mine->setVisible(false);
        setColor(p, myText, kTextColor);
    } else {
        if (other) other->setVisible(false);
        setColor(p, otherText, kTextColor);
        if (mine) {
            mine->setVisible(true);
            mine->toFront();
        }
        setColor(p, myText, kActiveColor);
    }
    // Remembered so that panelTap() does not close the wheel again should the same tap reach the
    // background too.
    s->lastBoxTouch = std::floor(platform::engine().clock.wallSeconds());
}

// A tap on the panel closes the open wheel, unless a box was tapped within the same whole second:
// a box tap at 100.2 makes panel taps count again from 101.0. One branch is enough, since toggle()
// never leaves both wheels visible.
void panelTap(const SpellPtr& s) {
    auto p = s->popup.lock();
    if (!p || std::floor(platform::engine().clock.wallSeconds()) == s->lastBoxTouch) return;
    if (s->messages && s->messages->isVisible()) {
        s->messages->setVisible(false);
        setColor(p, "messageText", kTextColor);
    } else if (s->greetings && s->greetings->isVisible()) {
        s->greetings->setVisible(false);
        setColor(p, "greetingText", kTextColor);
    }
}

// Builds one wheel inside the popup, centred on the text named by over and hidden until toggle()
// shows it. Returns null if the wheel cannot be created, which the callers allow for.
platform::widgets::PickerWheelPtr makeWheel(const PopupPtr& p, const char* over, const std::vector<std::string>& labels) {
    Value list = tbl({});
    // Labels are stored from index 1, so a selected row is also the number in the phrase's key.
    for (size_t i = 0; i < labels.size(); ++i) list.set(static_cast<int>(i + 1), labels[i]);
    Value o = tbl({{"columns", platform::arr({tbl({{"labels", list}, {"width", 280}, {"startIndex", 1}, {"align", "center"}})})},
                   {"font", kit::fontAndes()},
                   {"fontSize", 22},
                   {"fontColor", platform::arr({49 / 255.0, 47 / 255.0, 117 / 255.0, 0.5})},
                   {"fontColorSelected", platform::arr({49 / 255.0, 47 / 255.0, 117 / 255.0, 1})},
                   {"columnColor", platform::arr({0, 0, 0, 0})},
                   {"parent", Value(std::static_pointer_cast<platform::Object>(std::static_pointer_cast<platform::Group>(p)))}});
    widgets::setPickerWheelSheet(o, "art/nestara/spells/bx_wheelpicker");
    auto w = platform::widgets::PickerWheel::create(o);
    if (!w) return nullptr;
    auto sel = p->childNamed("selected");
    auto text = sel ? popups::child(*sel, over) : nullptr;
    if (text) {
        auto b = text->contentBounds();
        auto local = p->contentToLocal((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        w->setPosition(local.x, local.y);
    }
    // Centred on the short greeting box, the wheel ran out over the popup's left frame: it is
    // moved to lie within the frame's inner edge.
    if (auto bg = p->childNamed("background")) {
        constexpr double kFrame = 20;
        const auto inner = bg->contentBounds();
        const auto wb = w->contentBounds();
        // The smallest move that brings lo..hi inside min..max: a wheel at -10..270 in a frame of
        // 20..500 moves by 30. A wheel wider than the frame cannot fit and stays where it is.
        auto shift = [](double lo, double hi, double min, double max) {
            if (hi - lo > max - min) return 0.0;
            return lo < min ? min - lo : hi > max ? max - hi : 0.0;
        };
        // In content units; the popup may still be growing in from its opening scale.
        const double k = bg->contentBounds().width() / std::max(1.0, bg->width() * bg->xScale());
        // k turns the frame's margin into content units: while the popup is drawn at half size,
        // the 20 units count as 10.
        const double dx = shift(wb.xMin, wb.xMax, inner.xMin + kFrame * k, inner.xMax - kFrame * k);
        const double dy = shift(wb.yMin, wb.yMax, inner.yMin + kFrame * k, inner.yMax - kFrame * k);
        // dx and dy are content distances, but contentToLocal() converts points. Subtracting the
        // converted origin leaves just the distance in the popup's own units.
        const auto o = p->contentToLocal(0, 0), d = p->contentToLocal(dx, dy);
        w->translate(d.x - o.x, d.y - o.y);
    }
    w->setVisible(false);
    return w;
}

// Anything outside 1..n becomes 1, not the nearest row: row 11 of 10 gives 1, and so does a
// missing wheel.
int clampChoice(const platform::widgets::PickerWheelPtr& w, int n, const char* what) {
    const int row = w ? w->selectedRow(1) : 1;
    if (row < 1 || row > n) {
        Log::debug("{}{}", what, row);
        return 1;
    }
    return row;
}

}  // namespace

PopupPtr current() {
    auto s = newest();
    return s ? s->popup.lock() : nullptr;
}

bool pending() {
    auto& s = q();
    return s.sending || !s.waiting.empty() || !s.composing.empty();
}

size_t queued() { return q().waiting.size(); }

// The wheel's row as it stands, without the range check confirm() makes; 0 means there is no
// composing spell or no wheel.
int greeting() {
    auto s = newest();
    return s && s->greetings ? s->greetings->selectedRow(1) : 0;
}
int message() {
    auto s = newest();
    return s && s->messages ? s->messages->selectedRow(1) : 0;
}

bool open(const Value& args, Completion onComplete) {
    const std::string id = args["spell"].toString("");
    if (id.empty()) {
        Log::warn("castSpell: cannot open without a spell");
        return false;
    }
    auto s = std::make_shared<Spell>();
    s->spell = id;
    s->egg = args["egg"].toString("");
    s->done = std::move(onComplete);
    const auto greetings = phrases("NESTARA_SPELL_GREETING_", 5, false), messages = phrases("NESTARA_SPELL_MESSAGE_", 10, true);
    std::weak_ptr<Spell> ws = s;
    // The boxes start with the first phrases, matching the wheels' startIndex of 1; the frame
    // listener changes them only while a wheel is visible.
    Value a = tbl({{"closeOnOutsideTap", false},
                   {"selected", tbl({{"greetingText", tbl({{"text", greetings[0]}})}, {"messageText", tbl({{"text", messages[0]}})}})},
                   {"buttons", tbl({{"ok", tbl({{"onRelease", platform::fn([](const platform::Args&) -> Value {
                                                     confirm();
                                                     return false;  // hidden at once, closed by the confirmation
                                                 })}})},
                                    {"cancel", tbl({{"onRelease", platform::fn([ws](const platform::Args&) -> Value {
                                                         if (auto sp = ws.lock()) {
                                                             // Taken out of composing before the popup closes, so
                                                             // the onClose handler below does not find it. sp
                                                             // keeps the spell alive until finish() returns.
                                                             std::erase(q().composing, sp);
                                                             sp->finish(tbl({{"state", "cancelled"}}));
                                                         }
                                                         return {};
                                                     })}})}})}});
    // Any other close of a composing popup sends nothing and reports "cancelled".
    a.set("onClose", platform::fn([ws](const platform::Args&) -> Value {
        // Being in composing is the test: confirm(), Cancel and answer() remove the spell first,
        // so their closes pass through here without a second result.
        auto sp = ws.lock();
        if (sp && std::find(q().composing.begin(), q().composing.end(), sp) != q().composing.end()) {
            std::erase(q().composing, sp);
            sp->finish(tbl({{"state", "cancelled"}}));
        }
        return {};
    }));
    auto p = openTemplate(kTemplate, a);
    if (!p) return false;
    s->popup = p;
    // From here the queue keeps the spell alive; if the template had failed to open, it would have
    // gone with this function.
    q().composing.push_back(s);
    s->greetings = makeWheel(p, "greetingText", greetings);
    s->messages = makeWheel(p, "messageText", messages);
    auto sel = p->childNamed("selected");
    for (auto [box, isGreeting] : {std::pair<const char*, bool>{"greeting", true}, {"message", false}}) {
        auto b = sel ? popups::child(*sel, box) : nullptr;
        if (!b) continue;
        const bool g = isGreeting;
        b->addEventListener("touch", [ws, g](const Value& e) -> Value {
            if (e["phase"].toString() == "ended")
                if (auto sp = ws.lock()) toggle(sp, g);
            return true;
        });
    }
    if (auto bg = p->childNamed("background"))
        bg->addEventListener("touch", [ws](const Value& e) -> Value {
            if (e["phase"].toString() == "ended")
                if (auto sp = ws.lock()) panelTap(sp);
            return true;
        });
    // The box always shows its wheel's choice.
    s->frame = platform::runtime().addEventListener("enterFrame", [ws](const Value&) -> Value {
        auto sp = ws.lock();
        auto pp = sp ? sp->popup.lock() : nullptr;
        auto sel2 = pp ? pp->childNamed("selected") : nullptr;
        if (!sel2) return {};
        for (auto [wheel, text] : {std::pair{sp->greetings, "greetingText"}, std::pair{sp->messages, "messageText"}}) {
            // Only the open wheel writes to its box; a closed one leaves its last label there.
            if (!wheel || !wheel->isVisible()) continue;
            auto t = popups::child(*sel2, text);
            const std::string label = wheel->selectedLabel(1);
            // Runs every frame, so the text is set only when the label has changed.
            if (t && kit::textOf(*t) != label) kit::setText(*t, label);
        }
        return {};
    });
    return true;
}

// Moves the newest composing spell to the queue. The choices are read and the spell leaves
// composing before the popup closes, or onClose would report "cancelled". pump() comes last, when
// the spell is fully queued and its status popup is known to finish().
bool confirm() {
    auto s = newest();
    auto p = s ? s->popup.lock() : nullptr;
    if (!s || !p) return false;
    s->greeting = clampChoice(s->greetings, 5, "Greeting ID was not valid : ");
    s->message = clampChoice(s->messages, 10, "Message ID was not valid : ");
    std::erase(q().composing, s);
    s->stopFrames();
    s->status = openTemplate("Ok", tbl({{"title", tbl({{"text", ""}})}, {"body", tbl({{"text", L("CHECK_SPELL_STATUS")}})}}));
    q().waiting.push_back(s);
    p->setVisible(false);
    p->close(tbl({{"force", true}}));
    pump();
    return true;
}

// Picks the spell awaiting its answer, else the oldest confirmed, else the oldest composing. With
// A sending, B waiting and C composing, three calls finish A, B and C in that order. The target
// leaves its list before finish() and the close, so onClose adds no second result.
bool answer(const std::string& state, double code) {
    auto& s = q();
    SpellPtr target = s.sending;
    if (!target && !s.waiting.empty()) {
        target = s.waiting.front();
        s.waiting.pop_front();
    }
    if (!target && !s.composing.empty()) {
        target = s.composing.front();
        s.composing.erase(s.composing.begin());
    }
    if (!target) return false;
    if (s.sending == target) s.sending = nullptr;
    auto p = target->popup.lock();
    target->finish(state == "cancelled" ? tbl({{"state", state}}) : tbl({{"state", state}, {"nestaraResult", code}}));
    if (p && !p->destroyed) p->close(tbl({{"force", true}}));
    pump();
    return true;
}

// Drops every spell without running its callback and closes no popup. Just the composing ones need
// their frame listener removed, as confirm() has already stopped it for the others.
void reset() {
    auto& s = q();
    if (s.retry) platform::engine().timers.cancel(s.retry);
    for (auto& sp : s.composing) sp->stopFrames();
    s = Queue{};
}

}  // namespace castSpell

// A missing or non-numeric code is shown as kResultInvalidInitialization.
void openNestaraResultDialog(const Value& code) {
    Log::info("Nestara result {}", code.toString());
    online::openNestaraResultDialog(static_cast<int>(code.toNumber(data::nestara::kResultInvalidInitialization)));
}

}  // namespace popups
