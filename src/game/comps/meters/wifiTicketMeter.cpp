/*
 * Builds and runs a ticket count with a count-down clock, working from the "nestara" table in the
 * session user's data. create lays out the parts, writes the first texts and adds an enterFrame
 * listener that calls step with the whole wall-clock second. step compares the record with what
 * was last written and sets a text when the two differ. The time left comes from seconds; when it
 * falls below zero, step has the user model refresh the tickets and reads the record again.
 */
#include "game/comps/meters/wifiTicketMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/services/namedPopups.h"
#include "game/online/addonNestara.h"
#include "game/data/eggs/eggmanager.h"
#include "game/online/invitationAccept.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/textobject.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

std::shared_ptr<data::models::modelUser> user() {
    auto app = game::context();
    return app && app->manager ? app->manager->sessionUser() : nullptr;
}

// Nil when there is no session user or no data table, so callers have to be ready for a value
// without fields; the counts then read as 0.
Value record() {
    auto u = user();
    return u && u->data.isTable() ? u->data["nestara"] : Value();
}

// Seconds for one ticket. A missing, non-finite or below-1 tuning value falls back to 3600, so
// seconds never clamps to a zero or negative period.
double regen() {
    double d = data::models::tuningValue("ticketRegenTime").toNumber(3600);
    return std::isfinite(d) && d >= 1 ? d : 3600;
}

// Without a record both sides read 0, and 0 >= 0 counts as full.
bool full(const Value& r) { return r["tickets"].toNumber(0) >= r["maximumTickets"].toNumber(0); }

}  // namespace

std::optional<double>& wifiTicketMeter::lastDisplayed() {
    static std::optional<double> v;
    return v;
}

std::string wifiTicketMeter::clockText(double s) {
    // A negative or non-finite time is written as 00:00. For 125 the minutes are 2 and the rest is
    // 125 - 120 = 5, so "02:05".
    if (!std::isfinite(s) || s < 0) s = 0;
    const long long m = static_cast<long long>(std::floor(s / 60));
    const int sec = static_cast<int>(std::floor(s - m * 60.0));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02d", m, sec);
    return buf;
}

// Time left until the next ticket, at most one period. It is not clamped at zero: a negative
// result is how step learns that a ticket is due.
double wifiTicketMeter::seconds(double now) {
    Value next = record()["nextTicketTime"];
    if (!next.isNumber() || !std::isfinite(next.toNumber())) return regen();
    // A clock set back: the user model brings the next ticket within one period (no ticket given),
    // and the clock counts down from there.
    if (next.toNumber() - now > regen()) {
        if (auto u = user()) u->boundTicketWait(now);
        next = record()["nextTicketTime"];
        if (!next.isNumber()) return regen();
    }
    return std::min(next.toNumber() - now, regen());
}

// Clearing showsFull along with the text lets step write the "full" text again when the tickets
// next fill up.
void wifiTicketMeter::showClock(double s) {
    showsFull = false;
    clock->setText(clockText(s));
}

std::shared_ptr<wifiTicketMeter> wifiTicketMeter::create(const Value& options) {
    auto m = std::make_shared<wifiTicketMeter>();
    auto parent = options["parent"].as<platform::Group>();
    m->group = platform::display::newGroup(parent);
    m->box = platform::display::newGroup(m->group);
    m->icons = platform::display::newGroup(m->group);
    auto app = game::context();
    m->online = platform::display::newImage(m->icons, "art/nestara/icon_online.png");
    m->offline = platform::display::newImage(m->icons, "art/nestara/icon_offline.png");
    const bool wasOnline = app && app->lastWifiIconCheck.isBool() && app->lastWifiIconCheck.toBool();
    m->online->setVisible(wasOnline);
    m->offline->setVisible(!wasOnline);

    platform::display::newImage(m->box, "art/nestara/bx_nestara_ticket.png");
    platform::TextOptions t;
    t.font = popups::kit::fontAndesExtraBold();
    t.fontSize = 30;
    t.align = "center";
    Value r = record();
    t.text = std::to_string(static_cast<long long>(r["tickets"].toNumber(0)));
    m->count = platform::display::newText(m->box, t);
    m->count->setPosition(-76, -2);
    m->count->setFillColor(0.36, 0.27, 0.17, 1);
    // Matches the text just set, so step leaves the count alone until the number changes.
    m->shownCount = r["tickets"].toNumber(0);
    t.text = "";
    m->clock = platform::display::newText(m->box, t);
    m->clock->setPosition(8, -4);
    m->clock->setFillColor(0.19, 0.18, 0.46, 1);
    const double now = std::floor(platform::engine().clock.wallSeconds());
    if (full(r)) {
        m->clock->setText(L("nestaraTicketsFull"));
        m->showsFull = true;
    } else {
        double s = m->seconds(now);
        lastDisplayed() = s;
        m->showClock(s + 1);
    }
    m->plus = widgets::Button::create(tbl({{"defaultFile", "art/global_assets/buttons/btn_plus_small.png"},
                                           {"overFile", "art/global_assets/buttons/btn_plus_small.png"},
                                           {"width", 44},
                                           {"height", 44},
                                           {"x", 80},
                                           {"y", -4},
                                           {"parent", Value(m->box)},
                                           {"onRelease", platform::fn([](const platform::Args&) -> Value {
                                                // The popup hands over the tickets and takes the charms; the
                                                // meter shows the new count on its next frame.
                                                util::namedPopups::open(
                                                    "storepurchase",
                                                    tbl({{"iap", tbl({{"id", data::models::modelUser::kTicketsProduct}})},
                                                         {"onComplete", platform::fn([](const platform::Args&) -> Value { return {}; })}}));
                                                return {};
                                            })}}));
    const double bw = m->box->contentWidth(), bh = m->box->contentHeight();
    // With the box at x 0, 200 wide, and icons 40 wide, the icons stand at 100 + 20 + 4 = 124 and
    // the right extent is 144. On a screen from 0 to 320 with an edge of 8, the group goes to 320
    // - 8 - 144 = 168 on the right, or 0 + 8 + 100 = 108 on the left.
    m->icons->setX(m->box->x() + bw / 2 + m->icons->contentWidth() / 2 + 4);
    auto& as = AS();
    const double edge = data::models::tuningValue("edgeBuffer").toNumber(8);
    // Placed as a whole: the box's left edge to the icons' right edge.
    const double leftExtent = bw / 2, rightExtent = m->icons->x() + m->icons->contentWidth() / 2;
    const bool left = options["align"].toString() == "left";
    m->group->setPosition(left ? as.screen.left + edge + leftExtent : as.screen.left + as.screen.width - edge - rightExtent,
                          as.screen.top + bh / 2 + edge - 2);
    std::weak_ptr<wifiTicketMeter> weak = m;
    // This listener holds the meter by a shared pointer and so keeps it alive after the caller
    // lets go. The finalize listener ends that by removing it, and is itself weak so that the
    // group does not own its owner.
    m->frameListener_ = platform::runtime().addEventListener("enterFrame", [m](const Value&) -> Value {
        m->step(std::floor(platform::engine().clock.wallSeconds()));
        return {};
    });
    m->group->addEventListener("finalize", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) platform::runtime().removeEventListener(s->frameListener_);
        return {};
    });
    // The same probe as the online roads': the online world itself when the settings name one.
    if (app && app->nestara)
        online::invitationAccept::probeConnection([weak](bool connected) {
            // The answer may come after the meter is gone: it is kept for the next meter's first
            // icon before the weak pointer is tried.
            if (auto a = game::context()) a->lastWifiIconCheck = connected;
            auto s = weak.lock();
            if (s && connected) {
                s->online->setVisible(true);
                s->offline->setVisible(false);
            }
        });
    return m;
}

void wifiTicketMeter::step(double now) {
    Value r = record();
    if (!r.isTable() || !clock) return;
    auto& last = lastDisplayed();
    if (!full(r)) {
        double s = seconds(now);
        // With nothing written yet, s - 1 makes the comparison below differ, so the clock is
        // written at once.
        if (!last) last = s - 1;
        if (s != *last) {
            // Zero still shows as 00:00. With the next ticket at 500, second 500 gives 0 and
            // second 501 gives -1, which brings the refresh.
            if (s < 0) {
                last.reset();
                if (auto u = user()) u->refreshTickets(now);
                r = record();
                if (full(r)) {
                    clock->setText(L("nestaraTicketsFull"));
                    showsFull = true;
                } else {
                    s = seconds(now);
                    last = s;
                    showClock(s);
                }
            } else {
                last = s;
                showClock(s);
            }
        }
    }
    // Catches tickets that arrive by another way than the refresh above; showsFull keeps the text
    // from being set again on every frame.
    if (full(r) && !showsFull) {
        clock->setText(L("nestaraTicketsFull"));
        showsFull = true;
    }
    const double n = r["tickets"].toNumber(0);
    if (n != shownCount) {
        shownCount = n;
        count->setText(std::to_string(static_cast<long long>(n)));
    }
}

}  // namespace comps
