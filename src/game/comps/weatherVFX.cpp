/*
 * Keeps a copy of the current weather record for comparison and shows one sky event at a time as a
 * still picture that fades in, holds and fades out. Nothing here is stepped per frame: showEvent()
 * starts an engine transition and a timer, the timer starts the fade-out, and the end of that
 * calls removeEvent(). Both handles and the event's group belong to the event on show, so they are
 * always dropped together. The bg and fg groups move between the hidden home and the scenes that
 * borrow them.
 */
#include "game/comps/weatherVFX.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

namespace {

// Where a decor stands: high in the sky, left of the middle for the background ones.
std::pair<double, double> decorPlace(const std::string& decor) {
    // Places are measured from the content area's middle and top, so they follow the screen's
    // shape. With centerX 570 and top 0, lightning stands at (390, 150). An unknown decor gets the
    // last line's place.
    const auto& as = AS();
    const double cx = as.content.centerX, top = as.content.top;
    if (decor == "lightning") return {cx - 180, top + 150};
    if (decor == "rainbow") return {cx + 120, top + 170};
    if (decor == "doorinsky") return {cx + 260, top + 120};
    if (decor == "flyingsaucer") return {cx - 240, top + 110};
    if (decor == "shootingstar") return {cx + 200, top + 90};
    if (decor == "auroraborealis") return {cx, top + 120};
    return {cx, top + 120};
}

}  // namespace

std::shared_ptr<weatherVFX> weatherVFX::create() {
    auto v = std::shared_ptr<weatherVFX>(new weatherVFX());
    v->home = platform::Group::create();
    v->home->setVisible(false);
    v->home->name = "weatherHome";
    v->bg = platform::Group::create();
    v->bg->name = "weatherBG";
    v->fg = platform::Group::create();
    v->fg->name = "weatherFG";
    v->home->insert(v->bg);
    v->home->insert(v->fg);
    return v;
}

weatherVFX::~weatherVFX() { destroy(); }

platform::GroupPtr weatherVFX::addBGEffects(const platform::GroupPtr& parent, const std::string& view, int index) {
    if (!bg) return nullptr;
    if (!view.empty()) lastView_ = view;
    if (!parent) return bg;
    if (index > 0) parent->insert(index, bg);
    else parent->insert(bg);
    return bg;
}

platform::GroupPtr weatherVFX::addFGEffects(const platform::GroupPtr& parent, const std::string& view) {
    if (!fg) return nullptr;
    if (!view.empty()) lastView_ = view;
    if (parent) parent->insert(fg);
    return fg;
}

namespace {

// Only ancestors are compared, so a group passed as its own scope does not match.
bool inside(const platform::DisplayObject& obj, const platform::DisplayObject* scope) {
    for (auto p = obj.parent(); p; p = p->parent())
        if (p.get() == scope) return true;
    return false;
}

}  // namespace

void weatherVFX::releaseEffects(const platform::DisplayObject* scope) {
    if (!home) return;
    for (const auto& g : {bg, fg})
        if (g && (!scope || inside(*g, scope))) home->insert(g);
}

bool weatherVFX::borrowed() const {
    // Comparing with home, not with null, also counts a group that has no parent at all.
    return (bg && bg->parent() != home) || (fg && fg->parent() != home);
}

// Only the flag changes; the fade and the timer of an event on show are not touched.
void weatherVFX::pause() { running_ = false; }

void weatherVFX::resume(const std::string& view) {
    if (!view.empty()) lastView_ = view;
    running_ = true;
}

void weatherVFX::set(const Value& record, const std::string& weather, const std::string& season) {
    // Anything but a table is stored as nil, and isSameData() then answers false for every record,
    // nil included.
    current_ = record.isTable() ? Value(record.table()->deepCopy()) : Value();
    weather_ = weather;
    season_ = season;
}

bool weatherVFX::isSameData(const Value& record) const {
    if (current_.isNil() || !record.isTable()) return false;
    return platform::jsonEncode(current_) == platform::jsonEncode(record);
}

void weatherVFX::removeEvent() {
    // Cancelling matters because the callbacks act on whatever event is current. If B replaced A
    // after 2000 ms and A's timer lived on, it would fire at 5500 ms and fade B out after only
    // 3500 ms.
    if (fade_) platform::engine().transitions.cancel(fade_);
    fade_ = nullptr;
    if (hold_) platform::engine().timers.cancel(hold_);
    hold_ = nullptr;
    if (eventGroup_) eventGroup_->removeSelf();
    eventGroup_ = nullptr;
    eventName_.clear();
}

void weatherVFX::showEvent(const Value& event) {
    if (!bg || !event.isTable()) return;
    // This comes before the new name is stored, since removeEvent() clears eventName_.
    removeEvent();
    const std::string decor = event["decor"].toString("");
    eventName_ = event["name"].toString("");
    auto parent = event["background"].truthy() ? bg : fg;
    eventGroup_ = display::newGroup(parent);
    eventGroup_->name = "skyEvent";
    eventGroup_->setHitTestable(false);
    // If the picture can't be made, the empty group still runs through its fades, and eventShown()
    // reports the name until they end.
    auto pic = display::newImage(eventGroup_, "art/vfx/skyevents/" + decor + ".png");
    const auto [x, y] = decorPlace(decor);
    if (pic) {
        pic->setPosition(x, y);
        pic->setHitTestable(false);
        // The double rainbow and the meteor shower are their decor twice.
        if (event["decor_options"]["double"].truthy() || event["decor_options"]["storm"].truthy())
            if (auto twin = display::newImage(eventGroup_, "art/vfx/skyevents/" + decor + ".png")) {
                // The twin is smaller and sits down and to the left: for lightning at (390, 150)
                // it stands at (330, 200).
                twin->setPosition(x - 60, y + 50);
                twin->setScale(0.8, 0.8);
                twin->setHitTestable(false);
            }
    }
    Log::info("weatherVFX: sky event {}", eventName_);
    // The fade-in runs from the current alpha up to 1, so the group has to start at 0.
    eventGroup_->setAlpha(0);
    // The callbacks hold the layer weakly, so a waiting timer or fade does not keep it alive.
    std::weak_ptr<weatherVFX> weak = weak_from_this();
    platform::TransitionOptions in;
    in.time = kEventFadeMs;
    fade_ = platform::engine().transitions.to(eventGroup_, {{"alpha", 1}}, in);
    // The timer starts together with the fade-in, hence the sum: full alpha is reached at 500 ms,
    // the fade-out begins at 5500 ms and the event is gone at about 6000 ms.
    hold_ = platform::engine().timers.performWithDelay(kEventFadeMs + kEventShowMs, [weak](const Value&) {
        auto self = weak.lock();
        if (!self || !self->eventGroup_) return;
        // This timer has just fired, so its handle is dropped and removeEvent() won't cancel it
        // later.
        self->hold_ = nullptr;
        platform::TransitionOptions out;
        out.time = kEventFadeMs;
        out.onComplete = [weak](const platform::TweenablePtr&) {
            if (auto s = weak.lock()) {
                // The same goes for the finished fade: with fade_ null, removeEvent() only has the
                // group and the name left to clear.
                s->fade_ = nullptr;
                s->removeEvent();
            }
        };
        self->fade_ = platform::engine().transitions.to(self->eventGroup_, {{"alpha", 0}}, out);
    });
}

void weatherVFX::clear() {
    // The event ends along with the record here; running_, lastView_ and the groups stay, so a new
    // set() or showEvent() can follow directly.
    removeEvent();
    current_ = Value();
    weather_.clear();
    season_.clear();
}

void weatherVFX::destroy() {
    // The event's group sits inside bg or fg, so it goes first. With the pointers null afterwards,
    // showEvent() and the group calls return early and destroy() may be repeated.
    removeEvent();
    if (bg) bg->removeSelf();
    if (fg) fg->removeSelf();
    bg = fg = home = nullptr;
    running_ = false;
}

}  // namespace comps
