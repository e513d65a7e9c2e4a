#pragma once
// The sprite base of library qvl1100. destroy walks the whole display subtree, so the owners of
// display objects at any depth of plain groups are destroyed.

#include "framework/qvl1000/ui/qvSpriteCommon.h"

namespace qvl1100 {

class qvSpriteBase : public qvl1000::qvSpriteCommon {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1100.ui.qvSpriteBase";

    static std::shared_ptr<qvSpriteBase> create(const platform::Value& options = {}) {
        return make<qvSpriteBase>(options);
    }
    const char* typeName() const override { return "qvSpriteBase"; }

    // This library's running-id counter, apart from qvl1000's.
    static int64_t nextId();
    static void setNextId(int64_t next);

    // For a group, its children from the last to the first: a child's own destroy, else its
    // owner's destroy, else removeNativeSprite of the child; then the object itself is removed.
    static void removeNativeSprite(const platform::DisplayObjectPtr& obj);

protected:
    int64_t takeId() override;
    void teardown() override;
};

}  // namespace qvl1100
