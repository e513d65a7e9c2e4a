/*
 * Runs visual effects on display objects, with one record per running effect in the active list. A
 * maker such as pulse or hover fills a record, and AddToActive takes a snapshot of the object and
 * gives the record its id. From then on a platform transition or the record's step, called from
 * update, changes the object. Effects end through Cancel, reached by id, group or name, by the
 * object's finalize event, or from update once a record is marked dead.
 */
#include "game/addons/addonDisplayEffects.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "platform/core/easing.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"

namespace addons {

using platform::Value;

// Shared by all instances, so ids and the transition tags made from them do not repeat between two
// engines.
int addonDisplayEffects::IDCOUNTER = 1;

namespace {
platform::TweenablePtr tweenable(const platform::DisplayObjectPtr& o) { return std::static_pointer_cast<platform::Tweenable>(o); }
}  // namespace

void addonDisplayEffects::init(const Value& options) {
    if (initd) return;
    initd = true;
    auto parent = options["parent"].as<platform::Group>();
    ui = platform::display::newGroup(parent);
    active.clear();
    if (auto app = qvl1100::APP())
        app->addUpdater(std::dynamic_pointer_cast<qvl1000::qvUpdater>(shared_from_this()));
}

// Positions are 1-based so that 0 can mean not found: the record at active[1] gives 2. The hint is
// only a shortcut and is checked before use, because cancelling other records may have shifted the
// list.
int addonDisplayEffects::indexOf(const EffectPtr& record, int hint) const {
    if (hint >= 1 && hint <= static_cast<int>(active.size()) && active[hint - 1] == record) return hint;
    for (size_t i = 0; i < active.size(); ++i)
        if (active[i] == record) return static_cast<int>(i) + 1;
    return 0;
}

// Returns null, with nothing registered, when the object option is set but is no display object. A
// nil object is accepted and gives a record without a snapshot.
EffectPtr addonDisplayEffects::AddToActive(const Value& options, EffectPtr record) {
    if (!record) return nullptr;
    Value objv = options["object"];
    platform::DisplayObjectPtr obj;
    if (!objv.isNil()) {
        obj = objv.as<platform::DisplayObject>();
        if (!obj) {
            Log::error("Invalid display object");
            return nullptr;
        }
        record->object = obj;
        record->hasObject = true;
        // The snapshot that Cancel puts back and that pulse and hover calculate from, so it must
        // be taken before the effect changes the object.
        record->x = obj->x();
        record->y = obj->y();
        record->xScale = obj->xScale();
        record->yScale = obj->yScale();
        record->alpha = obj->alpha();
        std::weak_ptr<addonDisplayEffects> weakSelf =
            std::static_pointer_cast<addonDisplayEffects>(shared_from_this());
        // Weak pointers keep the listener on the object from holding the engine or the record
        // alive; once either is gone it does nothing.
        std::weak_ptr<EffectRecord> weakRecord = record;
        record->finalizeListener = obj->addEventListener("finalize", [weakSelf, weakRecord](const Value& e) -> Value {
            auto self = weakSelf.lock();
            auto rec = weakRecord.lock();
            if (self && rec && !self->destroyed()) self->FinalizeListener(e, rec);
            return {};
        });
    }
    record->group = options["group"].toString();
    record->subgroup = options["subgroup"].toString();
    record->parentGroup = options["parentGroup"].as<platform::Group>();
    record->norestore = options["norestore"] == Value(true);
    record->uid = IDCOUNTER;
    // Stamped with the current pass: a record added by a step during pass 8 carries 8, so update
    // skips it until pass 9.
    record->pass = passCounter_;
    if (!record->effectGroup) record->effectGroup = ui;
    if (record->parentGroup && record->parentGroup != record->effectGroup) record->parentGroup->insert(record->effectGroup);
    if (record->effectGroup) record->effectGroup->toFront();
    active.push_back(record);
    ++IDCOUNTER;
    return record;
}

// Uid 7 gives "displayeffect.7". Cancel stops whatever transitions carry this tag in one call.
std::string effectTag(int uid) { return "displayeffect." + std::to_string(uid); }

// Stops the effect, restores the object unless norestore is set, removes what the record owns,
// ends its sub effects and takes it off the list. The position is a hint for indexOf.
void addonDisplayEffects::Cancel(const EffectPtr& record, int position) {
    if (!record) return;
    platform::engine().transitions.cancel(effectTag(record->uid));
    auto obj = record->object.lock();
    if (obj && !record->norestore) {
        platform::engine().transitions.cancel(tweenable(obj));
        if (obj->fillEffect()) obj->setFillEffect(platform::FillEffectPtr());
        obj->setPosition(record->x, record->y);
        obj->setScale(record->xScale, record->yScale);
        obj->setAlpha(record->alpha);
    }
    if (record->image) {
        platform::engine().transitions.cancel(tweenable(record->image));
        record->image->setFillEffect(platform::FillEffectPtr());
        record->image->removeSelf();
        record->image.reset();
    }
    // The shared ui group serves the other effects too, so only a group of the record's own is
    // removed.
    if (record->effectGroup && record->effectGroup != ui) {
        record->effectGroup->removeSelf();
        record->effectGroup.reset();
    }
    // The ids are moved out first, so the loop does not depend on the record's list while nested
    // cancels run. An id that is no longer active is skipped by CancelID.
    auto subs = std::move(record->subEffects);
    record->subEffects.clear();
    for (int id : subs) CancelID(id);
    // Ending sub effects may have moved this record. If it was third and a sub effect before it
    // went, the hint 3 fails and the search finds 2.
    int at = indexOf(record, position);
    if (at) active.erase(active.begin() + (at - 1));
}

std::pair<EffectPtr, int> addonDisplayEffects::GetEffect(int id) const {
    for (size_t i = 0; i < active.size(); ++i)
        if (active[i]->uid == id) return {active[i], static_cast<int>(i) + 1};
    return {nullptr, 0};
}

// Searches from the newest record back; an empty subgroup matches every subgroup. CancelGroup
// therefore ends one record per call, the newest match.
std::pair<EffectPtr, int> addonDisplayEffects::GetGroup(const std::string& group, const std::string& subgroup) const {
    for (size_t i = active.size(); i-- > 0;) {
        const auto& r = active[i];
        if (r->group == group && (subgroup.empty() || r->subgroup == subgroup)) return {r, static_cast<int>(i) + 1};
    }
    return {nullptr, 0};
}

// Only looks up the newest record with this effect name; CancelEffects does the cancelling.
std::pair<EffectPtr, int> addonDisplayEffects::CancelEffectWithName(const std::string& name) const {
    for (size_t i = active.size(); i-- > 0;)
        if (active[i]->effect == name) return {active[i], static_cast<int>(i) + 1};
    return {nullptr, 0};
}

void addonDisplayEffects::CancelID(int id) {
    auto [rec, at] = GetEffect(id);
    if (rec) Cancel(rec, at);
}

void addonDisplayEffects::CancelGroup(const std::string& group, const std::string& subgroup) {
    auto [rec, at] = GetGroup(group, subgroup);
    if (rec) Cancel(rec, at);
}

void addonDisplayEffects::CancelEffects(const std::string& name) {
    auto [rec, at] = CancelEffectWithName(name);
    if (rec) Cancel(rec, at);
}

void addonDisplayEffects::CancelAll() {
    while (!active.empty()) Cancel(active.back(), static_cast<int>(active.size()));
}

void addonDisplayEffects::FinalizeListener(const Value&, const EffectPtr& record) { Cancel(record); }

void addonDisplayEffects::updateEffect(EffectRecord& record, double seconds) {
    if (record.step) record.step(record, seconds);
}

void addonDisplayEffects::update() {
    if (destroyed() || active.empty()) return;
    double seconds = frameSeconds ? frameSeconds() : 0;
    if (!frameSeconds)
        if (auto app = qvl1100::APP()) seconds = app->fdiff;
    // Newest to oldest over the list in place. Cancelling only moves records down the list, so the
    // walk downward still meets every record it has not stepped; the stamp skips the ones it has,
    // and the ones registered during this pass (they wait for the next frame).
    const uint64_t pass = ++passCounter_;
    for (size_t i = active.size(); i-- > 0;) {
        // A step may have cancelled several records. If six shrink to three while i is 5, the next
        // i of 4 is past the end; it is set to 3 and the loop goes on at 2.
        if (i >= active.size()) {
            i = active.size();
            continue;
        }
        EffectRecord* rec = active[i].get();
        if (rec->pass >= pass) continue;
        rec->pass = pass;
        if (rec->step) {
            EffectPtr keep = active[i];  // its step may cancel it
            updateEffect(*rec, seconds);
            if (rec->dead) Cancel(keep, static_cast<int>(i) + 1);
        } else if (rec->dead) {
            // Cancel takes a reference and erases from this list, so it gets a copy that outlives
            // the list's entry.
            Cancel(EffectPtr(active[i]), static_cast<int>(i) + 1);
        }
    }
}

// ---- Makers ----

void addonDisplayEffects::startPulse(const EffectPtr& record) {
    auto obj = record->object.lock();
    if (!obj) return;
    // One looping tween per pulse: up to the factor and back, each half in-out quadratic, so the
    // platform steps it in place instead of a new tween every half.
    platform::TransitionOptions opts;
    opts.time = record->pulseTime;
    // With d = 300, b = 1 and c = 1 the value reaches 2 at t = 150 and is back to 1.5 at t = 225.
    // The check on half avoids dividing by a zero duration.
    opts.easingFn = [](double t, double d, double b, double c) {
        double half = d / 2;
        if (half <= 0) return b;
        return t < half ? platform::easing::inOutQuad(t, half, b, c) : platform::easing::inOutQuad(t - half, half, b + c, -c);
    };
    // A count below 1 still gives one pulse. Without a count the callbacks below are not set, so
    // nothing here marks the record dead and it has to be cancelled.
    opts.iterations = record->numpulses ? std::max(1, *record->numpulses) : 0;
    if (record->numpulses) {
        std::weak_ptr<EffectRecord> weak = record;
        opts.onRepeat = [weak](const platform::TweenablePtr&) {
            if (auto rec = weak.lock()) rec->pulsecount += 1;
        };
        opts.onComplete = [weak](const platform::TweenablePtr&) {
            // Ended by the frame pass that follows.
            if (auto rec = weak.lock()) {
                rec->pulsecount += 1;
                rec->dead = true;
            }
        };
    }
    // The factors apply to the snapshot scale: an object at 0.5 with the default factor 2 grows to
    // 1.
    platform::engine().transitions.to(tweenable(obj),
                                      {{"xScale", record->xScale * record->pulseX}, {"yScale", record->yScale * record->pulseY}},
                                      std::move(opts));
}

std::optional<int> addonDisplayEffects::pulse(const Value& options) {
    const platform::seams::Options checked("effect.pulse", options);
    Value opts = options.isTable() ? options : platform::tbl();
    if (opts["object"].isNil()) return std::nullopt;
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "pulse";
    rec->pulseX = opts["xScale"].toNumber(2);
    rec->pulseY = opts["yScale"].toNumber(2);
    rec->pulseTime = opts["time"].toNumber(300);
    if (opts["numpulses"].isNumber()) rec->numpulses = static_cast<int>(opts["numpulses"].toNumber());
    // Must come before startPulse, which reads the object and its starting scale from the record.
    if (!AddToActive(opts, rec)) return std::nullopt;
    rec->pulsecount = 0;
    startPulse(rec);
    return rec->uid;
}

std::optional<int> addonDisplayEffects::hover(const Value& options) {
    const platform::seams::Options checked("effect.hover", options);
    Value opts = options.isTable() ? options : platform::tbl();
    if (opts["object"].isNil()) return std::nullopt;
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "hover";
    rec->amplitude = opts["amplitude"].toNumber(10);
    rec->frequency = opts["frequency"].toNumber(4);
    rec->time = 0;
    // The height is set from the snapshot y each frame, so errors do not add up, but other changes
    // to y are overwritten. With the defaults and y = 100 it swings between 90 and 110, about once
    // every 1.57 seconds.
    rec->step = [](EffectRecord& r, double seconds) {
        r.time += seconds;
        if (auto obj = r.object.lock()) obj->setY(r.y + r.amplitude * std::sin(r.time * r.frequency));
    };
    if (!AddToActive(opts, rec)) return std::nullopt;
    return rec->uid;
}

void addonDisplayEffects::teardown() {
    if (auto app = qvl1100::APP())
        app->removeUpdater(std::dynamic_pointer_cast<qvl1000::qvUpdater>(shared_from_this()));
    // Runs while ui is still set, because Cancel compares each effect group with it to tell the
    // shared group from a record's own.
    CancelAll();
    if (ui) ui->removeSelf();
    ui.reset();
}

std::shared_ptr<addonDisplayEffects> applyDisplayEffects(const std::shared_ptr<qvl1000::qvClassBase>& app,
                                                         const Value& options) {
    auto engine = addonDisplayEffects::create(options);
    std::string key = options["key"].isString() ? options["key"].str() : addonDisplayEffects::kDefaultKey;
    qvl1000::setAppField(app, key, Value(engine));
    return engine;
}

}  // namespace addons
