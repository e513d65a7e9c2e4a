#include "framework/qvl1000/ui/qv2DLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/Lumarind/lmLog.h"
#include "platform/display/group.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1000/ui/particles/qv2DPhyParticle.h"
#include "framework/qvl1000/ui/particles/qv3DParticle.h"
#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/particles/qvParticleEngine.h"
#include "framework/qvl1000/ui/particles/qvPlaneParticle.h"
#include "framework/qvl1000/ui/particles/qvPlaneScreenParticle.h"
#include "framework/qvl1000/ui/particles/qvScreenParticle.h"

namespace qvl1000 {

using platform::Value;

namespace {

// NaN sorts after every number, so the default ordering stays a strict weak order.
double sortKey(double y) { return std::isnan(y) ? std::numeric_limits<double>::infinity() : y; }

std::shared_ptr<qvSpriteCommon> spriteOf(const Value& v) {
    if (auto s = v.as<qvSpriteCommon>()) return s;
    if (auto d = v.as<platform::DisplayObject>()) return std::dynamic_pointer_cast<qvSpriteCommon>(ownerOf(*d));
    return nullptr;
}

}  // namespace

// ---- Set-up ----

void qv2DLayer::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    Value cb = options.get("removeCallback");
    if (cb.isFunction()) removeCallback = [cb](const Child& c) { cb.call({Value(c)}); };
    opt::boolean(options, "sort", sort);
    Value sf = options.get("sortfn");
    if (sf.isFunction()) ysort = [sf](const Child& a, const Child& b) { return sf.call({Value(a), Value(b)}).truthy(); };
    auto self = std::static_pointer_cast<qv2DLayer>(shared_from_this());
    PE = qvParticleEngine::create(platform::tbl({{"layer", Value(self)}, {"max", maxparts}}));
    opt::number(options, "timek", timek);
}

bool qv2DLayer::defaultOrder(const qvSpriteCommon& a, const qvSpriteCommon& b) {
    const double ya = sortKey(a.y), yb = sortKey(b.y);
    return ya < yb || (ya == yb && a.nid < b.nid);
}

// ---- The list ----

qv2DLayer::Entry qv2DLayer::makeEntry(const Child& sp) {
    Entry e;
    e.sp = sp;
    e.item = dynamic_cast<qv2DLayerItem*>(sp.get());
    e.particle = dynamic_cast<qvParticleBase*>(sp.get());
    e.y = sortKey(sp->y);
    e.nid = sp->nid;
    return e;
}

bool qv2DLayer::less(const Entry& a, const Entry& b) const {
    if (ysort) return ysort(a.sp, b.sp);
    return a.y < b.y || (a.y == b.y && a.nid < b.nid);
}

size_t qv2DLayer::placeFor(const Entry& e) const {
    size_t lo = 0, hi = entries_.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (less(e, entries_[mid])) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

void qv2DLayer::insertAt(size_t i, Entry e) {
    entries_.insert(entries_.begin() + static_cast<long>(i), std::move(e));
    if (passCursor_ >= 0 && static_cast<long>(i) <= passCursor_) ++passCursor_;
}

void qv2DLayer::eraseAt(size_t i) {
    if (passCursor_ >= 0) keptInPass_.push_back(entries_[i].sp);
    entries_.erase(entries_.begin() + static_cast<long>(i));
    if (passCursor_ >= 0 && static_cast<long>(i) < passCursor_) --passCursor_;
}

qv2DLayer::Child qv2DLayer::child(size_t index) const {
    if (index < 1 || index > entries_.size()) return nullptr;
    return entries_[index - 1].sp;
}

std::vector<qv2DLayer::Child> qv2DLayer::children() const {
    std::vector<Child> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.sp);
    return out;
}

size_t qv2DLayer::indexOf(const qvSpriteCommon* obj) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].sp.get() == obj) return i + 1;
    return 0;
}

void qv2DLayer::add(const platform::DisplayObjectPtr& group) {
    if (destroyed() || !group) return;
    auto sprite = std::dynamic_pointer_cast<qvSpriteCommon>(ownerOf(*group));
    if (!sprite) {
        Log::error("qv2DLayer:add: the display object \"{}\" belongs to no sprite", group->name);
        return;
    }
    add(sprite);
}

void qv2DLayer::add(const Child& sprite) {
    if (destroyed() || !sprite || sprite.get() == this || !sprite->ui) return;
    if (sprite->destroyed()) {
        Log::error("qv2DLayer:add: refusing a destroyed sprite");
        return;
    }
    auto self = std::static_pointer_cast<qv2DLayer>(shared_from_this());
    // One layer at a time: a sprite listed twice would be stepped twice a frame.
    if (auto old = std::dynamic_pointer_cast<qv2DLayer>(sprite->_layer.lock()); old && old != self) {
        old->remove(sprite, true);
    }
    if (size_t at = indexOf(sprite.get())) eraseAt(at - 1);
    Entry e = makeEntry(sprite);
    const size_t pos = sort ? placeFor(e) : entries_.size();
    insertAt(pos, std::move(e));
    if (auto g = group()) placeGroup(*g, pos);
    if (sort) {
        // Whoever looks next (the list, a hit test, the drawing) sees the order a whole sort by
        // the children's current values gives. Inside an update the step orders when it ends.
        if (updating_) pendingSort_ = true;
        else sortNow();
    }
    sprite->wasAdded(self);
}

bool qv2DLayer::remove(const platform::DisplayObjectPtr& group, bool keep) {
    if (!group) return false;
    auto sprite = std::dynamic_pointer_cast<qvSpriteCommon>(ownerOf(*group));
    return sprite ? remove(sprite, keep) : false;
}

bool qv2DLayer::remove(const Child& obj, bool keep) {
    if (!obj) return false;
    const size_t at = indexOf(obj.get());
    if (at) eraseAt(at - 1);
    if (at && !keep) obj->destroy();
    if (at || obj->_layer.lock().get() == this) obj->wasRemoved();
    return at != 0;
}

void qv2DLayer::removeByIndex(size_t index, const Child& obj) {
    if (destroyed() || index < 1 || index > entries_.size()) return;
    if (obj && entries_[index - 1].sp != obj) {
        Log::error("qv2DLayer:removeByIndex: the object is not the child at {}", static_cast<double>(index));
        return;
    }
    takeOut(index - 1);
}

void qv2DLayer::takeOut(size_t i) {
    Child c = entries_[i].sp;
    eraseAt(i);
    if (removeCallback) {
        removeCallback(c);
        c->wasRemoved();
    } else {
        c->destroy();
        c->_layer.reset();
    }
}

// ---- The frame ----

void qv2DLayer::update() {
    // A child that steps its own layer from its step changes nothing.
    if (destroyed() || !enabled || passCursor_ >= 0) return;
    auto hold = shared_from_this();  // a child may drop the layer's last holder
    qvParticleBase::FrameScope frame;
    struct Updating {
        bool& flag;
        explicit Updating(bool& f) : flag(f) { flag = true; }
        ~Updating() { flag = false; }
    } updating(updating_);
    if (PE) PE->update();
    if (destroyed()) return;
    pendingSort_ = false;
    // Children taken out while the pass runs are kept alive until it ends (keptInPass_), so the
    // pass holds them by plain pointers.
    for (passCursor_ = static_cast<long>(entries_.size()) - 1; passCursor_ >= 0; --passCursor_) {
        const size_t i = static_cast<size_t>(passCursor_);
        // The children live all over the heap: ask for the next ones' objects and groups early.
        if (i >= 4) __builtin_prefetch(entries_[i - 4].sp.get());
        if (i >= 2 && entries_[i - 2].sp->ui) __builtin_prefetch(entries_[i - 2].sp->ui.get());
        const Entry& e = entries_[i];
        qvSpriteCommon* sp = e.sp.get();
        qv2DLayerItem* item = e.item;
        if (sp->dead || sp->destroyed()) {
            takeOut(static_cast<size_t>(passCursor_));
            continue;
        }
        sp->update();
        if (destroyed()) break;
        // The y the list is ordered by when the step ends, read while the child is at hand (a read
        // of every child after the pass goes back to memory for each).
        if (passCursor_ >= 0 && static_cast<size_t>(passCursor_) < entries_.size() &&
            entries_[static_cast<size_t>(passCursor_)].sp.get() == sp)
            entries_[static_cast<size_t>(passCursor_)].y = sortKey(sp->y);
        if (item && item->autoshow && !sp->destroyed()) {
            item->autoshow = false;
            sp->ui->setVisible(true);
        }
    }
    passCursor_ = -1;
    keptInPass_.clear();
    if (sort && !destroyed()) {
        // The order of the values the step left: what the emitters added and every child moved,
        // by its step or before it. A child that changed the layer from its step may have moved
        // others after their step: then every y is read again.
        reorder(pendingSort_);
        syncDisplay();
    }
    pendingSort_ = false;
}

void qv2DLayer::sortNow() {
    if (destroyed() || !sort || passCursor_ >= 0) return;  // the step orders when it ends
    reorder();
    syncDisplay();
}

void qv2DLayer::reorder(bool readValues) {
    const size_t n = entries_.size();
    if (n < 2) return;
    if (ysort) {
        reorderBy();
        return;
    }
    size_t descents = 0;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    // The children live all over the heap: their y comes in from memory, so ask for it early.
    constexpr size_t kAhead = 12;
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (readValues) {
            if (i + kAhead < n) __builtin_prefetch(&entries_[i + kAhead].sp->y);
            e.y = sortKey(e.sp->y);
        }
        if (i) {
            // The default ordering without branches: whether a child is out of place is a toss-up.
            const Entry& p = entries_[i - 1];
            descents += static_cast<size_t>((e.y < p.y) | ((e.y == p.y) & (e.nid < p.nid)));
        }
        lo = std::min(lo, e.y);
        hi = std::max(hi, e.y);
    }
    if (!descents) return;
    // The order is worked out on small keys and the list moved once. The old place breaks ties,
    // so equal children keep their order (two sprite libraries may give one nid twice).
    keys_.resize(n);
    // Many children out of place (a falling crowd at speeds of their own passes its neighbours
    // every frame): an insertion pass alone walks back a varying way for each, and the end of each
    // walk is a branch guessed wrong. One counting pass into n slots of the y range first puts
    // each child within a place or two of its own, in the old order inside a slot; the insertion
    // below then settles the ties and the rest exactly.
    // (A range too wide or too narrow for a finite scale goes the plain way.)
    const double scale = hi > lo ? static_cast<double>(n - 1) / (hi - lo) : 0;
    if (descents > n / 16 && std::isfinite(scale) && scale > 0) {
        slot_.resize(n);
        slotStart_.assign(n + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            // Monotone in y, and never past the last slot whatever the rounding.
            const auto b = std::min(static_cast<size_t>((entries_[i].y - lo) * scale), n - 1);
            slot_[i] = static_cast<uint32_t>(b);
            ++slotStart_[b + 1];
        }
        for (size_t b = 0; b < n; ++b) slotStart_[b + 1] += slotStart_[b];
        for (size_t i = 0; i < n; ++i) keys_[slotStart_[slot_[i]]++] = SortKey{yBits(entries_[i].y), i};
    } else {
        for (size_t i = 0; i < n; ++i) keys_[i] = SortKey{yBits(entries_[i].y), i};
    }
    const auto byKey = [this](const SortKey& a, const SortKey& b) { return this->keyLess(a, b); };
    // Insertion for the children that moved a few places (most of them, frame to frame); those
    // that went far (a wrap, a teleport) are set aside, sorted and merged back in. Linear while
    // few go far, n log n at worst.
    constexpr size_t kNear = 32;
    aside_.clear();
    size_t w = 0;
    for (size_t j = 0; j < n; ++j) {
        const SortKey k = keys_[j];
        if (w > kNear && keyLess(k, keys_[w - 1 - kNear])) {
            aside_.push_back(k);
            continue;
        }
        size_t i = w;
        while (i > 0 && keyLess(k, keys_[i - 1])) {
            keys_[i] = keys_[i - 1];
            --i;
        }
        keys_[i] = k;
        ++w;
    }
    if (!aside_.empty()) {
        std::sort(aside_.begin(), aside_.end(), byKey);
        keysTmp_.resize(n);
        std::merge(keys_.begin(), keys_.begin() + static_cast<long>(w), aside_.begin(), aside_.end(),
                   keysTmp_.begin(), byKey);
        keys_.swap(keysTmp_);
    }
    moved_.clear();
    moved_.reserve(n);
    for (auto& e : entries_) moved_.push_back(std::move(e));
    for (size_t i = 0; i < n; ++i) entries_[i] = std::move(moved_[keys_[i].at]);
    moved_.clear();
}

bool qv2DLayer::keyLess(const SortKey& a, const SortKey& b) const {
    if (a.bits != b.bits) return a.bits < b.bits;
    const int64_t na = entries_[a.at].nid, nb = entries_[b.at].nid;
    if (na != nb) return na < nb;
    return a.at < b.at;
}

uint64_t qv2DLayer::yBits(double y) {
    // The bits of a double, turned so that their order as whole numbers is the numbers' order.
    uint64_t b;
    y += 0.0;  // -0 is 0
    std::memcpy(&b, &y, sizeof b);
    return (b >> 63) ? ~b : b ^ (uint64_t(1) << 63);
}

void qv2DLayer::reorderBy() {
    const size_t n = entries_.size();
    auto cmp = [this](const Entry& a, const Entry& b) { return less(a, b); };
    // Insertion by binary search. A caller's ordering may be inconsistent, and the library's
    // sorts may then run out of the list: this pass never does.
    for (size_t j = 1; j < n; ++j) {
        if (!less(entries_[j], entries_[j - 1])) continue;
        auto first = entries_.begin();
        auto at = std::upper_bound(first, first + static_cast<long>(j) - 1, entries_[j], cmp);
        std::rotate(at, first + static_cast<long>(j), first + static_cast<long>(j) + 1);
    }
}

void qv2DLayer::syncDisplay() {
    auto g = group();
    if (!g) return;
    const auto& kids = g->children();
    const size_t n = entries_.size();
    // In order when the children's groups come in list order, whatever else the group holds.
    bool inOrder = true;
    for (size_t i = 0, k = 0; inOrder && i < n; ++i, ++k) {
        const platform::DisplayObject* want = entries_[i].sp->ui.get();
        while (k < kids.size() && kids[k].get() != want) ++k;
        inOrder = k < kids.size();
    }
    if (inOrder) return;

    // One reorder of the group's children, in the places they hold now; a group that its owner
    // took elsewhere comes back first.
    order_.clear();
    order_.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& ui = entries_[i].sp->ui;
        if (!ui) continue;
        if (ui->parentRaw() != g.get()) g->insert(ui);
        order_.push_back(ui.get());
    }
    if (g->reorderChildren(order_)) return;
    // Two children sharing one group: placed one by one.
    for (size_t i = 0; i < n; ++i) placeGroup(*g, i);
}

void qv2DLayer::placeGroup(platform::Group& g, size_t i) {
    const auto& obj = entries_[i].sp->ui;
    if (!obj) return;
    int target = 1;
    if (i > 0) {
        // One walk finds where the child before it and the child itself stand (1-based).
        const auto& kids = g.children();
        const platform::DisplayObject* before = entries_[i - 1].sp->ui.get();
        int prev = 0, cur = 0;
        for (size_t k = 0; k < kids.size() && (!prev || !cur); ++k) {
            if (kids[k].get() == before) prev = static_cast<int>(k) + 1;
            else if (kids[k] == obj) cur = static_cast<int>(k) + 1;
        }
        target = prev ? prev + 1 : static_cast<int>(i) + 1;
        if (prev && cur != 0 && cur < target) --target;  // taking it out moves the one before down
    }
    g.insert(target, obj);
}

// ---- Queries ----

qv2DLayerItem::Bounds qv2DLayer::areaBounds(const qvSpriteCommon& child) {
    if (auto* item = dynamic_cast<const qv2DLayerItem*>(&child))
        if (auto b = item->getbounds()) return *b;
    qv2DLayerItem::Bounds b;
    if (!child.ui) return b;
    const double gx = child.ui->x(), gy = child.ui->y();
    const double w = child.ui->contentWidth(), h = child.ui->contentHeight();
    b.left = gx - 0.35 * w;
    b.right = gx + 0.35 * w;
    b.top = gy - 0.8 * h;
    b.bottom = gy - 0.1 * h;
    return b;
}

std::vector<qv2DLayer::Child> qv2DLayer::hitTestAt(double x, double y, const Filter& filter) const {
    std::vector<Child> out;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const auto& c = it->sp;
        if (c->dead || c->destroyed() || !c->ui || !c->ui->isVisible()) continue;
        if (filter && !filter(c)) continue;
        qv2DLayerItem::Bounds b;
        std::optional<qv2DLayerItem::Bounds> own = it->item ? it->item->getbounds() : std::nullopt;
        if (own) {
            b = *own;
        } else {
            auto box = c->ui->boundsInParent();
            if (box.empty()) continue;
            b = {box.xMin, box.xMax, box.yMin, box.yMax};
        }
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) out.push_back(c);
    }
    return out;
}

std::vector<qv2DLayer::Child> qv2DLayer::getByXYDist(double x, double y, double distance, const Filter& filter) {
    std::vector<Child> out;
    const double limit = distance * distance;
    const auto snapshot = entries_;  // a filter may change the layer
    for (const auto& e : snapshot) {
        if (e.sp->dead) continue;
        if (filter && !filter(e.sp)) continue;
        const double dx = e.sp->x - x, dy = e.sp->y - y;
        const double d = dx * dx + dy * dy;
        if (d <= limit) {
            if (e.item) e.item->lastd = d;
            out.push_back(e.sp);
        }
    }
    return out;
}

std::vector<qv2DLayer::Child> qv2DLayer::getAllInArea(double x, double y, double radius, double chance,
                                                      const Filter& filter) {
    std::vector<Child> out;
    const double sl = x - radius, sr = x + radius, st = y - radius, sb = y + radius;
    const auto snapshot = entries_;
    for (const auto& e : snapshot) {
        if (e.sp->dead) continue;
        if (filter && !filter(e.sp)) continue;
        if (chance < 1 && !(rng().random() < chance)) continue;
        const auto b = areaBounds(*e.sp);
        if (b.bottom < st || sb < b.top || sr < b.left || b.right < sl) continue;
        out.push_back(e.sp);
    }
    return out;
}

// ---- Emitters and particles ----

void qv2DLayer::addRequest(const Value& request) {
    Value sprite = request.get("sprite");
    if (!sprite.isNil()) {
        if (auto s = spriteOf(sprite)) add(s);
        else Log::error("qv2DLayer:addRequest: not a sprite: {}", sprite);
        return;
    }
    Value e = request.get("emit");
    if (!e.isNil()) emit(e);
}

std::shared_ptr<qvParticleEmitterBase> qv2DLayer::emit(const Value& options) {
    if (auto ready = options.as<qvParticleEmitterBase>()) return emit(ready);
    Value rec = options.isTable() ? options : Value(platform::Table::make());
    if (rec.get("timek").isNil()) rec.set("timek", timek);
    return emit(qvParticleEmitterBase::create(rec));
}

std::shared_ptr<qvParticleEmitterBase> qv2DLayer::emit(const std::shared_ptr<qvParticleEmitterBase>& emitter) {
    if (!emitter || !PE) return emitter;
    PE->add(emitter);
    return emitter;
}

std::vector<qv2DLayer::Entry> qv2DLayer::particles() const {
    std::vector<Entry> out;
    for (const auto& e : entries_)
        if (e.particle) out.push_back(e);
    return out;
}

void qv2DLayer::destroyAllParticles(const Value& arg, bool stopEmitters, bool killEmitters) {
    Log::debug("destroyAllParticles");
    if (stopEmitters && PE) {
        for (const auto& e : PE->emitters()) {
            Log::debug("  Found emitter : {}", e->name);
            e->stop();
            if (!e->emitDie && killEmitters) e->die();
        }
    }
    for (const auto& e : particles()) {
        Log::debug("  Found particle : {}", e.particle->idParticle);
        e.sp->ui->setVisible(false);
        if (e.particle->fn.isFunction()) e.particle->fn.call({Value(e.sp), Value(true), arg});
        e.particle->die();
    }
}

void qv2DLayer::completeAllEmitters(const Value& arg) {
    Log::debug("completeAllEmitters");
    if (PE) {
        for (const auto& e : PE->emitters()) {
            Log::debug("  Found emitter : {}", e->name);
            e->stop();
            if (!e->emitDie) e->die();
        }
    }
    for (const auto& e : particles()) {
        Log::debug("  Found particle : {}", e.particle->idParticle);
        e.sp->ui->setVisible(false);
        if (e.particle->fn.isFunction()) e.particle->fn.call({Value(e.sp), Value(true), arg});
    }
}

// ---- Life ----

void qv2DLayer::onEnabled() {
    for (const auto& c : children()) c->enable();
}

void qv2DLayer::onDisabled() {
    for (const auto& c : children()) c->disable();
}

void qv2DLayer::teardown() {
    while (!entries_.empty()) {
        Child c = entries_.back().sp;
        if (passCursor_ >= 0) keptInPass_.push_back(c);  // destroyed from a child's own update
        entries_.pop_back();
        c->destroy();
        c->_layer.reset();
    }
    if (PE) PE->destroy();
    PE.reset();
    qvl1100::qvSpriteBase::teardown();
}

// ---- Registry ----

namespace {
template <class T> void addOnce(const char* path) {
    if (!classes().has(path)) classes().add<T>(path);
}
}  // namespace

void registerLayerClasses() {
    addOnce<qv2DLayer>(qv2DLayer::kModulePath);
    addOnce<qvParticleBase>(qvParticleBase::kModulePath);
    addOnce<qv2DParticle>(qv2DParticle::kModulePath);
    addOnce<qv3DParticle>(qv3DParticle::kModulePath);
    addOnce<qv2DPhyParticle>(qv2DPhyParticle::kModulePath);
    addOnce<qvPlaneParticle>(qvPlaneParticle::kModulePath);
    addOnce<qvScreenParticle>(qvScreenParticle::kModulePath);
    addOnce<qvPlaneScreenParticle>(qvPlaneScreenParticle::kModulePath);
    addOnce<qvParticleEmitterBase>(qvParticleEmitterBase::kModulePath);
    addOnce<qvParticleEngine>(qvParticleEngine::kModulePath);
}

}  // namespace qvl1000
