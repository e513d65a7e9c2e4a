/*
 * Slides a mail button between a place below the screen and one just inside it, driven by runtime
 * events. Configured hide events each add a blocker and their paired show events take one away;
 * the icon comes in only when no blocker is left and the session says there is mail. While it is
 * shown, a repeating timer wiggles it. Listeners and timer are given up together, whether the icon
 * is removed by its owner or with its parent.
 */
#include "game/comps/hud/housemailicon.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/uiservices/navHelpers.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;

// Kept in the session and not in the icon, so an icon made later finds the same state.
bool housemailicon::mailPresent() { return data::models::appSession()["mailIconPresent"].truthy(); }
void housemailicon::setMailPresent(bool on) { data::models::appSession().set("mailIconPresent", on); }

std::shared_ptr<housemailicon> housemailicon::create(const Value& o) {
    std::shared_ptr<housemailicon> m(new housemailicon());
    std::weak_ptr<housemailicon> weak = m;
    m->button = widgets::Button::create(tbl({{"defaultFile", kImage},
                                             {"parent", o["parent"]},
                                             {"onRelease", platform::fn([](const platform::Args&) -> Value {
                                                  util::navHelpers::displayReplayConfirmationAndGotoView(kMailbox);
                                                  return true;
                                              })}}));
    if (!m->button) return nullptr;
    m->button->name = "housemailicon";
    auto& as = AS();
    const double eb = data::models::tuning("edgeBuffer", 8);
    const double w = m->button->contentWidth(), h = m->button->contentHeight();
    m->x = as.screen.left + w / 2 + eb;
    // With the screen's bottom at 768, a height of 60 and a buffer of 8, oy is 798, just out of
    // view, and toY is 730, which puts the lower edge at 760. The icon starts hidden.
    m->oy = std::floor(as.screen.bottom + h / 2);
    m->toY = m->oy - h - eb;
    m->button->setPosition(m->x, m->oy);
    Value ev = o["events"];
    auto& rt = platform::runtime();
    auto listen = [&](const std::string& name, std::function<void(housemailicon&)> fn) {
        m->listeners_.push_back(rt.addEventListener(name, [weak, fn](const Value&) -> Value {
            if (auto s = weak.lock()) fn(*s);
            return {};
        }));
    };
    if (ev.isTable())
        for (size_t i = 1; i <= ev.length(); ++i) {
            const std::string hideName = ev[static_cast<int>(i)]["hide"].toString(""), showName = ev[static_cast<int>(i)]["show"].toString("");
            // A pair lacking either name is skipped, since its blocker could not be both set and
            // lifted.
            if (hideName.empty() || showName.empty()) continue;
            m->events[hideName] = showName;
            listen(hideName, [hideName](housemailicon& s) { s.hide(hideName); });
            listen(showName, [showName](housemailicon& s) { s.show(showName); });
        }
    listen("evtRoomOpened", [](housemailicon& s) { s.roomOpened(); });
    listen("evtMessageInserted", [](housemailicon& s) {
        // The flag goes first, because show() does nothing without mail. Called with no event
        // name, show() lifts no blocker, so new mail waits while the icon is blocked.
        setMailPresent(true);
        s.show();
    });
    // Covers a button removed along with its parent, where remove() is not called.
    m->button->addEventListener("finalize", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->release();
        return {};
    });
    return m;
}

housemailicon::~housemailicon() { release(); }

// May run several times, from remove(), finalize and the destructor: the emptied list and cleared
// handle leave later calls nothing to do.
void housemailicon::release() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    if (timer) platform::engine().timers.cancel(timer);
    timer = nullptr;
}

void housemailicon::slideTo(double y, double time, double delay) {
    if (!button) return;
    platform::TransitionOptions o;
    o.time = time;
    o.delay = delay;
    platform::engine().transitions.to(button, {{"y", y}}, o);
}

// The blocker is lifted before the mail check, so hides and shows stay balanced even while there
// is no mail. Blockers are counted by occurrence: two hides need two shows.
void housemailicon::show(const std::string& event) {
    if (!event.empty()) {
        // One occurrence of the show event's name.
        auto it = std::find(blockers.begin(), blockers.end(), event);
        if (it != blockers.end()) blockers.erase(it);
    }
    if (!blockers.empty() || !mailPresent()) return;
    slideTo(toY, data::models::tuning("BOOK_ICON_SLIDE_IN_TIME", 300));
    // A repeated show slides again but keeps the one running wiggle timer.
    if (timer) return;
    std::weak_ptr<housemailicon> weak = weak_from_this();
    timer = platform::engine().timers.performWithDelay(
        data::models::tuning("MAIL_ICON_WIGGLE_INTERVAL", 4000),
        [weak](const Value&) {
            if (auto s = weak.lock(); s && s->button) util::transitions::wiggle(s->button);
        },
        -1);
}

// Stores the name of the show event that will lift the block. An empty or unknown name slides the
// icon out without blocking it.
void housemailicon::hide(const std::string& event) {
    if (!event.empty())
        if (auto it = events.find(event); it != events.end()) blockers.push_back(it->second);
    slideTo(oy, data::models::tuning("BOOK_ICON_SLIDE_IN_TIME", 300));
    if (timer) platform::engine().timers.cancel(timer);
    timer = nullptr;
}

void housemailicon::roomOpened() {
    if (!blockers.empty() || !mailPresent()) return;
    const double t = data::models::tuning("BOOK_ICON_SLIDE_IN_TIME", 300);
    slideTo(oy, t / 2);
    // Starts as the first slide ends: with 300 ms in all, out during the first 150 and back during
    // the next 150.
    slideTo(toY, t / 2, t / 2);
}

void housemailicon::remove() {
    release();
    if (button) button->removeSelf();
    button = nullptr;
}

}  // namespace comps
