#pragma once
// The sprite base of library qvl1000. destroy reaches only the first level of the group: owners
// of display objects nested inside plain child groups are not destroyed (the group goes whole).

#include "framework/qvl1000/ui/qvSpriteCommon.h"

namespace qvl1000 {

class qvSpriteBase : public qvSpriteCommon {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.qvSpriteBase";

    static std::shared_ptr<qvSpriteBase> create(const platform::Value& options = {}) {
        return make<qvSpriteBase>(options);
    }
    const char* typeName() const override { return "qvSpriteBase"; }

    // This library's running-id counter (tests set it to reach the wrap).
    static int64_t nextId();
    static void setNextId(int64_t next);

protected:
    int64_t takeId() override;
    // Children from the last to the first: a child's own destroy, else its owner's destroy, else
    // the child is removed; then the group itself.
    void teardown() override;
};

}  // namespace qvl1000
