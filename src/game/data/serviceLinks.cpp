/*
 * Holds one hook per service in a function-local static, empty until a service sets it.
 */
#include "game/data/serviceLinks.h"

namespace data {

LinkHook<WatchLink>& watchLinkHook() {
    static LinkHook<WatchLink> hook;
    return hook;
}

LinkHook<StickerCount>& stickerCountHook() {
    static LinkHook<StickerCount> hook;
    return hook;
}

}  // namespace data
