/*
 * Display objects are built up front, then handed out and taken back through a free list. A simple
 * pool keeps parallel arrays (object, next free index, free flag) in creation order, and a hash
 * table that turns an object's address into its index when it comes back. A multi-pool wraps
 * several simple pools, remembers which one owns each address and passes returns on to it. An
 * object can also go back through a function stored in its user data, which reaches its simple
 * pool directly.
 */
#include "game/uiservices/objectPool.h"

#include <cstdint>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "game/widgets/popups/toolkit.h"

namespace util {

namespace disp = platform::display;
using Object = ObjectPool::Object;

std::shared_ptr<ObjectPool> ObjectPool::create(Options o) {
    // Folding a list of one into the single fields is needed because a simple pool never reads the
    // lists. With one entry in both lists the image entry is the one folded.
    if (o.images.size() > 1 || o.frames.size() > 1) return std::make_shared<MultiPool>(std::move(o));
    if (o.images.size() == 1) {
        o.image = o.images[0].first;
        o.count = o.images[0].second;
        o.images.clear();
    } else if (o.frames.size() == 1) {
        o.frame = o.frames[0].first;
        o.count = o.frames[0].second;
        o.frames.clear();
    }
    return std::make_shared<SimplePool>(std::move(o));
}

// ---- Simple pool ----

bool returnSelf(const ObjectPool::Object& object) {
    if (!object) return false;
    // An object without the key gives a value that is no function, which ends as false.
    const platform::Value f = object->userData()[kReturnSelf];
    return f.isFunction() && f.call({}).truthy();
}

// The weak handle must exist before the body runs, since makeOne copies it into each object. It
// holds this pool's address, so a pool must not be copied or moved.
SimplePool::SimplePool(Options options) : opts_(std::move(options)), alive_(std::make_shared<SimplePool*>(this)) {
    const int n = std::max(0, opts_.count);
    objects_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) makeOne();
    // All free, handed out in list order.
    for (int i = 0; i < n; ++i) {
        // For a count of 3, next_ becomes 1, 2, -1 and first_ is 0, so the first three calls give
        // objects 0, 1 and 2. makeOne left each flag at 0 (in use), hence the change to 1 here.
        next_[static_cast<size_t>(i)] = i + 1 < n ? i + 1 : -1;
        free_[static_cast<size_t>(i)] = 1;
    }
    first_ = n > 0 ? 0 : -1;
}

Object SimplePool::makeOne() {
    Object obj;
    const auto& o = opts_;
    // The order decides when several kinds are set: maker, sprite, frame, image file, text. Frame
    // 0 means no frame was chosen.
    if (o.make) {
        obj = o.make(o.parent);
    } else if (o.sheet && !o.info.isNil()) {
        obj = disp::newSprite(o.parent, o.sheet, o.info);
    } else if (o.sheet && o.frame > 0) {
        obj = disp::newImage(o.parent, o.sheet, o.frame);
    } else if (!o.image.empty()) {
        obj = disp::newImage(o.parent, o.image);
    } else if (o.hasText) {
        platform::TextOptions t;
        t.text = o.text;
        t.font = o.font.empty() ? popups::kit::fontAndes() : o.font;
        t.fontSize = o.fontSize;
        auto text = disp::newText(o.parent, t);
        if (text) text->setFillColor(o.color[0], o.color[1], o.color[2]);
        obj = text;
    }
    if (!obj) {
        // A missing picture still gives the user an object to show and hide.
        obj = disp::newGroup(o.parent);
    }
    obj->setVisible(false);
    // The object can give itself back; the pool is held weakly, so an object outliving its pool
    // (in a group still on the screen) answers false instead of reaching a pool that is gone.
    std::weak_ptr<SimplePool*> pool = alive_;
    // A plain pointer, because the function lives in the object's own user data: a shared one
    // would make the object keep itself alive.
    const platform::DisplayObject* raw = obj.get();
    obj->userData().set(kReturnSelf, platform::fn([pool, raw](const platform::Args&) -> platform::Value {
        auto p = pool.lock();
        if (!p) return false;
        const int i = (*p)->indexOf(raw);
        return i >= 0 && (*p)->returnObject((*p)->objects_[static_cast<size_t>(i)]);
    }));
    // The index is taken before the push, so it is the place the object is about to get. The three
    // arrays must grow together, as one index serves them all.
    indexAdd(obj.get(), static_cast<int>(objects_.size()));
    objects_.push_back(obj);
    next_.push_back(-1);
    free_.push_back(0);
    if (o.onInit) o.onInit(obj);
    return obj;
}

Object SimplePool::getObject() {
    int i = first_;
    if (i < 0) {
        Log::debug("Object pool exhausted! Adding extra object to pool...");
        // The extra object is made as in use and never linked into the free list; it joins the
        // list when it is first returned.
        makeOne();
        i = static_cast<int>(objects_.size()) - 1;
    } else {
        first_ = next_[static_cast<size_t>(i)];
    }
    next_[static_cast<size_t>(i)] = -1;
    free_[static_cast<size_t>(i)] = 0;
    const Object& obj = objects_[static_cast<size_t>(i)];
    if (opts_.onGet) opts_.onGet(obj);
    return obj;
}

namespace {
size_t slotOf(const platform::DisplayObject* p, size_t mask) {
    // The low four bits are dropped because alignment makes them much alike between objects. The
    // mask works only for a table size that is a power of two: 0x12340 gives 0x1234 ^ 0x12 =
    // 0x1226, which is slot 6 of 16.
    auto v = reinterpret_cast<uintptr_t>(p);
    return static_cast<size_t>((v >> 4) ^ (v >> 12)) & mask;
}
}  // namespace

int SimplePool::indexOf(const platform::DisplayObject* p) const {
    if (!p || slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    // The probe wraps round the table and stops at the first empty slot. That is sound because
    // entries are never removed, so no gap can open between an object and its home slot.
    for (size_t k = slotOf(p, mask);; k = (k + 1) & mask) {
        if (slots_[k].first == p) return slots_[k].second;
        if (!slots_[k].first) return -1;
    }
}

void SimplePool::indexAdd(const platform::DisplayObject* p, int i) {
    // At most half full, so a probe always meets an empty slot.
    if ((static_cast<size_t>(i) + 1) * 2 > slots_.size()) {
        // The new size leaves room to spare: the first object makes 16 slots, the ninth (18 > 16)
        // makes 64. Entries are added again since their slots depend on the mask; their smaller
        // indices already fit, so this never grows the table a second time.
        size_t n = 16;
        while (n < (static_cast<size_t>(i) + 1) * 4) n *= 2;
        std::vector<std::pair<const platform::DisplayObject*, int>> old(n, {nullptr, -1});
        old.swap(slots_);
        for (const auto& [q, j] : old)
            if (q) indexAdd(q, j);
    }
    const size_t mask = slots_.size() - 1;
    size_t k = slotOf(p, mask);
    while (slots_[k].first) k = (k + 1) & mask;
    slots_[k] = {p, i};
}

bool SimplePool::returnObject(const Object& object) {
    // A null object has no index either, so it is refused here as well.
    const int i = indexOf(object.get());
    if (i < 0) {
        Log::warn("Object pool: an object of another pool was returned; ignored");
        return false;
    }
    if (free_[static_cast<size_t>(i)]) {
        Log::warn("Object pool: an object that is already free was returned; ignored");
        return false;
    }
    // The hook runs before the object is linked in, so a getObject call made inside it cannot hand
    // out this same object.
    if (opts_.onReturn) opts_.onReturn(object);
    free_[static_cast<size_t>(i)] = 1;
    next_[static_cast<size_t>(i)] = first_;
    first_ = i;
    return true;
}

// The hook runs for objects that were already free too, so it must bear being called on them.
void SimplePool::returnAll() {
    for (const auto& obj : objects_)
        if (opts_.onReturn) opts_.onReturn(obj);
    // Each object free once, the last made first.
    first_ = -1;
    // The list is rebuilt from nothing rather than added to, so none is linked twice. With three
    // objects next_ becomes -1, 0, 1 and first_ is 2.
    for (size_t i = 0; i < objects_.size(); ++i) {
        free_[i] = 1;
        next_[i] = first_;
        first_ = static_cast<int>(i);
    }
}

bool SimplePool::isFree(const Object& object) const {
    const int i = indexOf(object.get());
    return i >= 0 && free_[static_cast<size_t>(i)];
}

// ---- Multi-pool ----

MultiPool::MultiPool(Options options) {
    auto sub = [&](Options o) {
        o.images.clear();
        o.frames.clear();
        auto pool = std::make_unique<SimplePool>(std::move(o));
        const int k = static_cast<int>(subpools_.size());
        // One copy at construction is enough: getObject below asks only sub-pools that have a free
        // object, so it never makes them grow.
        for (const auto& obj : pool->objects()) {
            objects_.push_back(obj);
            owner_[obj.get()] = k;
        }
        subpools_.push_back(std::move(pool));
    };
    // Only the parent, the sheet, the maker and the hooks pass to the sub-pools.
    Options base;
    base.parent = options.parent;
    base.onInit = options.onInit;
    base.onGet = options.onGet;
    base.onReturn = options.onReturn;
    base.make = options.make;
    for (const auto& [path, count] : options.images) {
        Options o = base;
        o.image = path;
        o.count = count;
        sub(std::move(o));
    }
    for (const auto& [frame, count] : options.frames) {
        Options o = base;
        o.sheet = options.sheet;
        o.frame = frame;
        o.count = count;
        sub(std::move(o));
    }
    candidates_.reserve(subpools_.size());
}

Object MultiPool::getObject() {
    candidates_.clear();
    for (size_t k = 0; k < subpools_.size(); ++k)
        if (subpools_[k]->hasFree()) candidates_.push_back(static_cast<int>(k));
    if (candidates_.empty()) {
        Log::warn("Object pool: every sub-pool of a multi-pool is empty; nothing handed out");
        return nullptr;
    }
    // The draw counts from 1, hence the 1 taken off. With sub-pools 0 and 2 free, a draw of 2
    // picks sub-pool 2. Each candidate counts once, however many free objects it has.
    const auto pick = static_cast<size_t>(qvl1000::rng().random(static_cast<double>(candidates_.size()))) - 1;
    return subpools_[static_cast<size_t>(candidates_[pick])]->getObject();
}

bool MultiPool::returnObject(const Object& object) {
    auto it = object ? owner_.find(object.get()) : owner_.end();
    if (it == owner_.end()) {
        Log::warn("Object pool: an object of another pool was returned; ignored");
        return false;
    }
    return subpools_[static_cast<size_t>(it->second)]->returnObject(object);
}

void MultiPool::returnAll() {
    for (auto& p : subpools_) p->returnAll();
}

bool MultiPool::isFree(const Object& object) const {
    auto it = object ? owner_.find(object.get()) : owner_.end();
    return it != owner_.end() && subpools_[static_cast<size_t>(it->second)]->isFree(object);
}

}  // namespace util
