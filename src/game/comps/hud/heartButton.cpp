/*
 * Carries one heart from the press to the saved record. A release marks the egg's key as pending
 * in the visit, starts the shaking and either sends a request or, when the visit reported no
 * count, plays the success locally after a delay. Both ways end in heartEggCallback, which raises
 * the counts, remembers the key, saves and clears the pending mark. The session and the online
 * record hold the lasting state, so that bookkeeping still runs after the button itself was
 * destroyed.
 */
#include "game/comps/hud/heartButton.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/nestara.h"
#include "game/fx/particles.h"
#include "game/online/requests.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

Value visit() { return data::models::appSession()["visiting"]; }

// Gives nil when no visit is in the session. Otherwise the table is created inside the visit, so
// keys set on the result are seen by later calls.
Value heartingEggs() {
    Value v = visit();
    if (!v.isTable()) return {};
    if (!v["heartingEggs"].isTable()) v.set("heartingEggs", tbl({}));
    return v["heartingEggs"];
}

}  // namespace

Value heartedEggs() {
    Value n = hud::nestara();
    if (!n.isTable()) return {};
    if (!n["heartedEggs"].isTable()) {
        if (!n["heartedEggs"].isNil()) Log::warn("heartButton: heartedEggs is not a map; it starts empty");
        n.set("heartedEggs", tbl({}));
    }
    Value h = n["heartedEggs"];
    // The upper bound keeps sequence numbers where a double can still tell n from n + 1, which the
    // numbering in remember needs.
    for (auto& [k, v] : h.table()->entries())
        if (!k.isString() || !hud::boundedNumber(v, 0, 1e15)) {
            Log::warn("heartButton: a hearted egg without a sequence number is dropped");
            h.set(k, Value());
        }
    return h;
}

// Rounds down, so a count is not overstated: 999 stays "999", 1999 becomes 1 with the thousands
// word below it, and 999999 is still 999 thousands.
std::string heartButton::countText(double n) {
    if (n < 1000) return util::formatv("%d", static_cast<long long>(n));
    if (n < 1000000) return util::formatv("%d\n%s", static_cast<long long>(std::floor(n / 1000)), L("HEARTCOUNT_THOUSANDS"));
    return util::formatv("%d\n%s", static_cast<long long>(std::floor(n / 1000000)), L("HEARTCOUNT_MILLIONS"));
}

// Each key covers the range from its own number up to the next limit: 99 takes the 10 key, 100 the
// 100 key. Counts below 10 share the first key, and 1MIL runs up to 100 million.
const char* heartButton::popupBodyKey(double c) {
    if (c < 100) return "HEARTCOUNT_10_NR_POPUP_BODY";
    if (c < 1000) return "HEARTCOUNT_100_NR_POPUP_BODY";
    if (c < 10000) return "HEARTCOUNT_1K_NR_POPUP_BODY";
    if (c < 100000) return "HEARTCOUNT_10K_NR_POPUP_BODY";
    if (c < 1000000) return "HEARTCOUNT_100K_NR_POPUP_BODY";
    if (c < 100000000) return "HEARTCOUNT_1MIL_NR_POPUP_BODY";
    return "HEARTCOUNT_100MIL_NR_POPUP_BODY";
}

void heartButton::remember(const Value& hearted, const std::string& k) {
    if (!hearted.isTable()) return;
    // One pass finds the highest number, the entry to forget first and the size. With 3, 7 and 9
    // held, the new key gets 10; in an empty map it gets 1.
    double largest = 0, smallest = std::numeric_limits<double>::infinity();
    Value oldest;
    size_t count = 0;
    for (auto& [key, v] : hearted.table()->entries()) {
        const double n = v.toNumber(0);
        ++count;
        if (n > largest) largest = n;
        if (n < smallest) smallest = n, oldest = key;
    }
    // Forget the oldest until there is room (a map grown past the limit elsewhere shrinks too).
    while (count >= kMaxHearted && !oldest.isNil()) {
        hearted.set(oldest, Value());
        --count;
        smallest = std::numeric_limits<double>::infinity();
        oldest = Value();
        for (auto& [key, v] : hearted.table()->entries())
            if (v.toNumber(0) < smallest) smallest = v.toNumber(0), oldest = key;
    }
    hearted.set(k, largest + 1);
}

// No value means the visit reported no count, which is ordinary and not logged. onRelease uses
// this difference to choose between the request and the local success.
std::optional<double> heartButton::basketCount() const {
    Value v = data::models::appSession()[countKey];
    if (v.isNil()) return std::nullopt;
    auto n = hud::boundedNumber(v, 0, 1e12);
    if (!n) {
        Log::warn("heartButton: the visit's heart count {} is not a count; taken as absent", v.toString());
        return std::nullopt;
    }
    return std::floor(*n);
}

std::shared_ptr<heartButton> heartButton::create(const Value& o) {
    auto e = std::dynamic_pointer_cast<data::models::modelEgg>(o["egg"].object());
    if (!e) return nullptr;
    std::shared_ptr<heartButton> h(new heartButton());
    h->egg = e;
    h->gamelayer = std::dynamic_pointer_cast<qvl1000::qv2DLayer>(o["gamelayer"].object());
    // The key names user and egg together, so equal egg ids of two users stay apart. For slot 3
    // countKey is "visitB3H"; without a slot the basket id is used, then "1".
    h->key = data::models::appSession()["visitUN"].toString("") + "#" + e->_id;
    h->countKey = "visitB" + e->data["slot"].toString(e->data["basket_id"].toString("1")) + "H";
    // The heart button object owns the widget, so a strong capture in the widget's handler would
    // tie the two in a cycle.
    std::weak_ptr<heartButton> weak = h;
    h->button = widgets::Button::create(tbl({{"defaultFile", kImage},
                                             {"parent", o["parent"]},
                                             {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                  if (auto s = weak.lock()) s->onRelease();
                                                  return true;
                                              })}}));
    if (!h->button) return nullptr;
    h->button->name = "heartButton";
    auto& as = AS();
    const double eb = data::models::tuning("edgeBuffer", 8);
    const double x = o["x"].toNumber(as.screen.right - eb - h->button->contentWidth() / 2);
    const double y = o["y"].toNumber(as.screen.top + eb + h->button->contentHeight() / 2);
    h->button->setPosition(x, y);
    // The rest position: shaking offsets are taken from it, and the bursts start there.
    h->ox = x, h->oy = y;
    h->label = disp::newText(h->button, "", 0, 0, popups::kit::fontAndes(), 20);
    // A deep plum, read on the red heart and the pale face alike (a pink one vanished on both).
    h->label->setFillColor(0.36, 0.1, 0.25);
    h->label->setAlign("center");
    h->label->name = "heartCount";
    auto count = h->basketCount();
    if (!count) {
        Log::debug("heartButton: the visit reported no heart count for this egg");
        // Without a reported count the label shows only the player's own heart, 1 if given and 0
        // if not.
        count = heartedEggs()[h->key].isNil() ? 0 : 1;
    }
    h->setHeartCount(*count);
    return h;
}

// Only cancels the timer; taking the widget off the screen is left to destroy().
heartButton::~heartButton() { stopShaking(); }

double heartButton::fitScale(const platform::text::Layout& layout, double r) {
    const double lh = layout.lineHeight, top = -lh * static_cast<double>(layout.lines.size()) / 2;
    double far = 0;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        if (layout.lines[i].width <= 0) continue;
        const double y0 = top + lh * static_cast<double>(i), y1 = y0 + lh;
        far = std::max(far, std::hypot(layout.lines[i].width / 2, std::max(std::fabs(y0), std::fabs(y1))));
    }
    return far > r && far > 0 ? r / far : 1.0;
}

// A face 96 across gives 48 - 4 - 4 - 1 = 39; one 60 across uses the least outline of 3 and gives
// 22. Tiny faces stop at 0.
double heartButton::labelRadius() const {
    if (!button) return 0;
    // The outline is about a twenty-fourth of the face wide and stands 4 in from the edge.
    const double d = std::min(button->contentWidth(), button->contentHeight());
    return std::max(0.0, d / 2 - 4 - std::max(3.0, d / 24) - 1);
}

void heartButton::setHeartCount(double n) {
    if (!label) return;
    label->setText(countText(n));
    // Four digits and a word are wider than the face: the label shrinks until it fits.
    const double s = fitScale(label->layout(), labelRadius());
    label->setScale(s, s);
}

void heartButton::onRelease() {
    Value hearted = heartedEggs();
    Value hearting = heartingEggs();
    if (!hearted.isTable() || !hearting.isTable()) return;
    if (!hearting[key].isNil()) return;  // on its way
    if (!hearted[key].isNil()) {
        auto c = basketCount();
        // The player's own heart is known to exist, so an absent count is told as 1.
        const double count = c ? *c : 1;
        auto e = egg.lock();
        const std::string body = util::formatv(L(popupBodyKey(count)), e ? e->getName() : std::string(""), N(Value(count)));
        hud::okPopupText("HEARTCOUNT_POPUP_TITLE", body, "art/menus/icon_nestara.png");
        return;
    }
    // Guards this object, while the pending mark in the visit also stops another button made for
    // the same egg.
    if (wasPressed) return;
    wasPressed = true;
    hearting.set(key, true);
    startShaking();
    std::weak_ptr<heartButton> weak = weak_from_this();
    auto e = egg.lock();
    if (basketCount()) {
        online::socialActionHeartEgg(tbl({{"UN", data::models::appSession()["visitUN"]},
                                          {"B", e ? e->data["slot"] : Value()}}),
                                     [weak](const Value& r) {
                                         if (auto s = weak.lock()) s->heartEggCallback(r);
                                     });
        return;
    }
    platform::runtime().dispatchEvent(
        tbl({{"name", "evtEggHearted"}, {"username", data::models::appSession()["visitUN"]}, {"numHearts", 1}}));
    platform::engine().timers.performWithDelay(500, [weak](const Value&) {
        if (auto s = weak.lock()) {
            // The callback stores a count of 1 under countKey. Clearing it afterwards keeps the
            // visit without a reported count, as it was before the press.
            s->heartEggCallback(tbl({{"name", "nestaraEvent"}, {"request", "heartegg"}, {"resultcode", data::nestara::kResultSuccess}}));
            data::models::appSession().set(s->countKey, Value());
        }
    });
}

void heartButton::heartEggCallback(const Value& result) {
    if (!data::models::isVisiting()) return;
    if (result["resultcode"].toNumber(-1) != data::nestara::kResultSuccess) return;  // stays pending
    // A result can arrive after destroy() while the object is still held. Then the drawing is
    // skipped but the records below are still updated.
    if (!destroyed) {
        heartParticles(ox, oy, true);
        // The big burst gives 10 hearts and this loop 24 single ones, 34 in all.
        for (int i = 1; i < 25; ++i) heartParticles(ox, oy, false);
        popups::kit::playSound("gift_pop");
        stopShaking();
        // Shaking leaves the button at its last offset, so it is put back by hand.
        if (button) button->setPosition(ox, oy);
    }
    Value session = data::models::appSession();
    session.set("visitH", session["visitH"].toNumber(0) + 1);
    const double count = (basketCount() ? *basketCount() : 0) + 1;
    session.set(countKey, count);
    // The key is remembered before the pending mark is cleared below, so onRelease finds the egg
    // either on its way or hearted, with no gap between.
    remember(heartedEggs(), key);
    Value friends = hud::nestara()["friends"];
    if (friends.isTable())
        for (size_t i = 1; i <= friends.length(); ++i) {
            Value f = friends[static_cast<int>(i)];
            if (f.isTable() && f["UN"] == session["visitUN"]) {
                f.set("H", f["H"].toNumber(0) + 1);
                break;
            }
        }
    hud::saveUserNow();
    if (Value hearting = heartingEggs(); hearting.isTable()) hearting.set(key, Value());
    if (!destroyed) setHeartCount(count);
}

// A missing coordinate is picked at random across the screen. Each heart flies away from the
// centre through its jittered start: an offset of (3, -4) at speed 400 gives the impulse (240,
// -320).
void heartButton::heartParticles(std::optional<double> x, std::optional<double> y, bool big) {
    if (!gamelayer) return;
    auto& as = AS();
    const double px = x ? *x : util::random(0, as.width), py = y ? *y : util::random(0, as.height);
    for (int i = 0; i < (big ? 10 : 1); ++i) {
        const double sx = px + util::random(-5, 5), sy = py + util::random(-10, 2.5);
        auto heart = fx::partheart::create(tbl({{"timek", 1.5}, {"x", sx}, {"y", sy}}));
        double dx = sx - px, dy = sy - py, len = std::hypot(dx, dy);
        // A start exactly on the centre has no direction; it goes right, which avoids dividing by
        // zero.
        if (len == 0) dx = 1, dy = 0, len = 1;
        const double speed = util::random(300, 575);
        heart->applyImpulseV(qvl1000::qvVector3(dx / len * speed, dy / len * speed, 0));
        gamelayer->add(heart);
    }
}

// Must run once per button, which wasPressed ensures: a second call would overwrite the handle of
// a timer that is still repeating.
void heartButton::startShaking() {
    std::weak_ptr<heartButton> weak = weak_from_this();
    shakeTimer_ = platform::engine().timers.performWithDelay(
        70,
        [weak](const Value&) {
            auto s = weak.lock();
            if (!s || s->destroyed || !s->button) return;
            // The timer also ends itself once the egg is recorded as hearted.
            if (!heartedEggs()[s->key].isNil()) {
                s->stopShaking();
                return;
            }
            const double a = util::random(1, 6);
            double t = std::tan(a);
            // Keeps 1.2 / t below finite. An angle of 1 gives t = 1.56 and an offset of about
            // (1.9, 0.8).
            if (std::abs(t) < 1e-6) t = 1e-6;
            s->button->setPosition(s->ox + 1.2 * t, s->oy + 1.2 / t);
        },
        -1);
}

// Clearing the handle makes repeated calls harmless; the callback, the timer, destroy() and the
// destructor all come here.
void heartButton::stopShaking() {
    if (shakeTimer_) platform::engine().timers.cancel(shakeTimer_);
    shakeTimer_ = nullptr;
}

// key and countKey are kept, since a late result still needs them.
void heartButton::destroy() {
    if (destroyed) return;
    destroyed = true;
    stopShaking();
    if (button) button->removeSelf();
    button = nullptr;
    label = nullptr;
}

}  // namespace comps
