#pragma once
// Tweening of the numeric fields of a Value table, for plain game objects whose state is a record.
//
// Transitions hold their targets weakly, so the adapter must be kept by whoever owns the object
// (typically a member next to the record); the adapter keeps the table alive. Reads follow the
// table's lookup record (a field the object lacks is read from its class), writes go into the
// table itself.

#include <memory>
#include <string_view>

#include "platform/core/tweenable.h"
#include "platform/value/value.h"

namespace platform {

class ValueTweenable : public Tweenable {
public:
    explicit ValueTweenable(Value table) : table_(std::move(table)) {}
    static std::shared_ptr<ValueTweenable> make(Value table) { return std::make_shared<ValueTweenable>(std::move(table)); }

    // Numbers only: a string that looks like a number is not a numeric property.
    bool tweenGet(std::string_view prop, double& out) const override;
    // False (and no write) when the adapter holds no table.
    bool tweenSet(std::string_view prop, double value) override;

    const Value& table() const { return table_; }

private:
    Value table_;
};

}  // namespace platform
