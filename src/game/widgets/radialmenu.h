#pragma once
// A menu whose items fan out on a circle around the menu's origin when it opens and fold back into
// it when it closes, over a full-screen scrim whose touch closes it. Items are buttons, check-box
// switches or labels described in data (see the description fields in docs/toolkit.md).
//
// Angles are degrees clockwise from straight up; slot i of 0..maxChildIndex lies at
// startAngle + i * (endAngle - startAngle) / maxChildIndex, so the first slot is at startAngle and
// the last at endAngle exactly. A menu with one slot puts it at startAngle.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace widgets {

class radialmenu : public platform::Object {
public:
    static constexpr const char* kModulePath = "widgets.radialmenu";

    struct Item {
        std::string id, type;
        platform::DisplayObjectPtr object;
        int index = 0;
        // The record handed to onInitialize, onOpen, onClose and onActivate: id, index, object,
        // targetalpha (read at each opening).
        platform::Value record;
        platform::Value onOpen, onClose;
    };

    // Made in the stage: the caller inserts the group where it belongs, then calls open.
    static std::shared_ptr<radialmenu> create(const platform::Value& description);
    const char* typeName() const override { return "radialmenu"; }

    void open();
    void close();
    // The item kept under an id, or null.
    Item* item(const std::string& id);
    // The position of slot i (x = sin * radius, y = -cos * radius).
    static std::pair<double, double> slotPosition(double startAngle, double endAngle, int maxChildIndex, int i,
                                                  double radius);

    platform::GroupPtr group;
    platform::RectObjectPtr scrim;
    double scrimTargetAlpha = 0;
    std::vector<Item> items;
    std::string state = "closed";
    double startAngle = 0, endAngle = 360, radius = 0;
    std::string tag = "radialmenu";
    std::map<std::string, int> groupIndexes;
    int maxChildIndex = 0;

private:
    platform::Value description_;
    platform::TimerHandle stateTimer_, orderTimer_;
    double transitionMs() const;
    void readDescription();
    void makeItems(const platform::Value& children);
    platform::Value scrimTouch(const platform::Value& event);
};

}  // namespace widgets
