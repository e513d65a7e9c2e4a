/*
 * Keeps a list of object and target pairs and, on each enterFrame event, writes the target's
 * values onto the object. instance() makes the shared tracker and its frame listener on first use;
 * add() and remove() edit the list, and onEvent() hands the frame to _update(), which also
 * discards pairs that are off the display.
 */
#include "game/addons/addonObjectTracking.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"

namespace addons {

using platform::Value;

namespace {
std::shared_ptr<addonObjectTracking>& slot() {
    static std::shared_ptr<addonObjectTracking> s;
    return s;
}
// On the display: not removed and inside a tree (the stage is the only root).
bool onDisplay(const platform::DisplayObjectPtr& o) { return o && !o->isRemoved() && o->parentRaw(); }
double centreX(const platform::Bounds& b) { return (b.xMin + b.xMax) / 2; }
double centreY(const platform::Bounds& b) { return (b.yMin + b.yMax) / 2; }
}  // namespace

std::shared_ptr<addonObjectTracking> addonObjectTracking::instance() {
    auto& s = slot();
    if (!s) {
        s = std::make_shared<addonObjectTracking>();
        s->listener_ = platform::runtime().addEventListener("enterFrame", std::shared_ptr<platform::EventListener>(s));
    }
    return s;
}

void addonObjectTracking::resetInstance() {
    auto& s = slot();
    // The listener's id is stored in the instance, so it has to be used before the slot is
    // emptied.
    if (s && s->listener_) platform::runtime().removeEventListener(s->listener_);
    s.reset();
}

Value addonObjectTracking::onEvent(const std::string&, const Value&) {
    _update();
    return {};
}

bool addonObjectTracking::add(Entry entry) {
    if (!entry.object || !entry.target || entry.properties.empty()) {
        Log::fatal("assertion failed: a tracking entry needs object, target and properties");
        platform::engine().fail("assertion failed: a tracking entry needs object, target and properties");
        return false;
    }
    trackingList.push_back(std::move(entry));
    return true;
}

bool addonObjectTracking::add(const Value& entry) {
    Entry e;
    e.object = entry["object"].as<platform::DisplayObject>();
    e.target = entry["target"].as<platform::DisplayObject>();
    Value props = entry["properties"];
    // Value lists count from 1. Items that are not strings are skipped, so a list without strings
    // ends up empty and is refused by the other add().
    for (size_t i = 1; i <= props.length(); ++i)
        if (props[static_cast<int>(i)].isString()) e.properties.push_back(props[static_cast<int>(i)].str());
    e.offset = entry["offset"];
    return add(std::move(e));
}

void addonObjectTracking::remove(const platform::DisplayObjectPtr& object) {
    std::erase_if(trackingList, [&](const Entry& e) { return e.object == object; });
}

void addonObjectTracking::_update() {
    // Walking from the back lets an entry be erased without skipping its neighbour. If two entries
    // write the same property of one object, the one added first runs last and wins.
    for (size_t i = trackingList.size(); i-- > 0;) {
        Entry& e = trackingList[i];
        if (!onDisplay(e.object) || !onDisplay(e.target)) {
            trackingList.erase(trackingList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        for (const auto& prop : e.properties) {
            double d = e.offset.isTable() ? e.offset[prop.c_str()].toNumber(0) : 0;
            double value = 0;
            // A property the target cannot supply is skipped. For x and y the value read here
            // serves only as that test: bounds of 100 to 140 give centre 120, and an offset of 10
            // sets x to 130.
            if (!e.target->tweenGet(prop, value)) continue;
            if (prop == "x") {
                e.object->setX(centreX(e.target->contentBounds()) + d);
            } else if (prop == "y") {
                e.object->setY(centreY(e.target->contentBounds()) + d);
            } else {
                e.object->tweenSet(prop, value + d);
            }
        }
    }
}

}  // namespace addons
