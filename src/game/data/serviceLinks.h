#pragma once
// The services the records report to, as the records see them. Each service implements its face
// here and sets the hook whenever its instance is made or replaced; without the hook the records
// reach nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace data {

// The companion watch: whether one is paired, and one entry of the table it shows.
class WatchLink {
public:
    virtual ~WatchLink() = default;
    virtual bool isSupported() const = 0;
    virtual bool sync(const std::string& key, const platform::Value& value, double delaySeconds) = 0;
};

// The sticker book's count of collected stickers not yet placed (the sticker tracker keeps it).
struct StickerCount {
    double unstuck = 0;
};

template <class T>
using LinkHook = std::function<std::shared_ptr<T>()>;

LinkHook<WatchLink>& watchLinkHook();
LinkHook<StickerCount>& stickerCountHook();

// The service in force; null without its hook.
template <class T>
std::shared_ptr<T> linked(const LinkHook<T>& hook) {
    return hook ? hook() : nullptr;
}
inline std::shared_ptr<WatchLink> watchLink() { return linked(watchLinkHook()); }
inline std::shared_ptr<StickerCount> stickerCount() { return linked(stickerCountHook()); }

}  // namespace data
