/*
 * Takes down a sprite's display tree from the leaves up, letting owners destroy their own objects,
 * and keeps this library's id counter.
 */
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1100 {

using qvl1000::callOwnDestroy;
using qvl1000::clearOwner;
using qvl1000::ownerOf;

namespace {
qvl1000::SpriteIdCounter& counter() {
    // Created on first use, so it is ready for calls made during static initialisation.
    static qvl1000::SpriteIdCounter c;
    return c;
}
}  // namespace

int64_t qvSpriteBase::nextId() { return counter().next; }
void qvSpriteBase::setNextId(int64_t next) { counter().next = next; }
int64_t qvSpriteBase::takeId() { return counter().take(); }

void qvSpriteBase::removeNativeSprite(const platform::DisplayObjectPtr& obj) {
    if (!obj) return;
    if (obj->isGroup()) {
        // Iterates over a copy, because destroying a child takes it out of the group.
        auto kids = static_cast<platform::Group&>(*obj).children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto& child = *it;
            if (callOwnDestroy(*child)) continue;
            if (auto owner = ownerOf(*child)) owner->destroy();
            else removeNativeSprite(child);
        }
    }
    clearOwner(*obj);
    obj->removeSelf();
}

void qvSpriteBase::teardown() {
    qvSpriteCommon::teardown();
    // The common teardown runs first; the tree is removed only if ui is still set.
    if (ui) removeNativeSprite(ui);
}

}  // namespace qvl1100
