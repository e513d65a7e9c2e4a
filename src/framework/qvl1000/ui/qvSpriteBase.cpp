/*
 * Gives sprites of this base their running ids from one shared counter, and on destroy takes down
 * the display group's direct children before the group itself.
 */
#include "framework/qvl1000/ui/qvSpriteBase.h"

namespace qvl1000 {

namespace {
SpriteIdCounter& counter() {
    static SpriteIdCounter c;
    return c;
}
}  // namespace

int64_t qvSpriteBase::nextId() { return counter().next; }
void qvSpriteBase::setNextId(int64_t next) { counter().next = next; }
int64_t qvSpriteBase::takeId() { return counter().take(); }

void qvSpriteBase::teardown() {
    qvSpriteCommon::teardown();
    if (!ui) return;
    auto keep = ui;
    if (auto g = group()) {
        auto kids = g->children();  // destroying an owner takes its group out of ours
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto& child = *it;
            if (callOwnDestroy(*child)) continue;
            if (auto owner = ownerOf(*child)) owner->destroy();
            else child->removeSelf();
        }
    }
    // Unlinked before removal, so ownerOf no longer leads from the group to this dying sprite.
    clearOwner(*keep);
    keep->removeSelf();
}

}  // namespace qvl1000
