#pragma once
// qv2DLayer: the depth-sorted sprite layer. Its children's display groups sit in the layer's own
// group, drawn back to front by y (at equal y the sprite made first behind), updated once per
// call of update and removed when dead. Each layer owns a particle engine whose emitters put
// their particles into the same layer, so particles and sprites share one depth order.
//
// update:
//   1. nothing when destroyed or disabled;
//   2. the engine steps its emitters (their particles come into the layer now and are updated in
//      this same call);
//   3. from the last child to the first: a dead or destroyed child is removed (removeByIndex),
//      any other is updated (and its y taken as it stands after its step), and an autoshow child
//      shown;
//   4. with sort on, the children are put in order by the y values the step left;
//   5. with sort on, the display order of the children's groups is made to follow the list.
//
// Keeping the order is incremental: one pass counts the children out of place; with many of them
// a counting pass by y puts each near its place first; an insertion pass then moves only the
// children that went past a neighbour (those that went far are set aside, sorted and merged), and
// the display groups follow the list in one reorder of the layer's group (linear). A frame in
// which nothing moved costs a walk of the list and of the group. A sortfn ordering
// is used as given, even an inconsistent one: the insertion pass never leaves the list.
//
// With sort on, add leaves the list and the groups in the order a whole sort by the children's
// current values gives (inside update, when the step ends). Hit tests (hitTestAt) go front to
// back, as touches do.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/object.h"
#include "platform/value/value.h"
#include "framework/qvl1000/ui/qv2DLayerItem.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1000 {

class qvParticleBase;
class qvParticleEngine;
class qvParticleEmitterBase;

class qv2DLayer : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.qv2DLayer";

    using Child = std::shared_ptr<qvSpriteCommon>;
    // True when a belongs before (behind) b.
    using Order = std::function<bool(const Child& a, const Child& b)>;
    using Filter = std::function<bool(const Child& child)>;
    using RemoveCallback = std::function<void(const Child& child)>;

    static std::shared_ptr<qv2DLayer> create(const platform::Value& options = {}) {
        return make<qv2DLayer>(options);
    }
    const char* typeName() const override { return "qv2DLayer"; }

    std::string name = "2D Layer";
    double maxparts = 200;  // the engine's max
    bool sort = true;
    Order ysort;                    // empty: by y, then by nid
    RemoveCallback removeCallback;  // takes children removed by index instead of their destroy
    std::shared_ptr<qvParticleEngine> PE;
    double timek = 1;  // given to the emitters the layer makes

    // Options (besides the sprite's): removeCallback, sort, sortfn (functions of the children as
    // object values), timek.
    void init(const platform::Value& options) override;

    // The default ordering: a before b when a's y is smaller, or equal with a smaller nid.
    static bool defaultOrder(const qvSpriteCommon& a, const qvSpriteCommon& b);

    size_t numChildren() const { return entries_.size(); }
    // 1-based; null out of range.
    Child child(size_t index) const;
    std::vector<Child> children() const;
    // 1-based position of the first occurrence, 0 when it is not a child.
    size_t indexOf(const qvSpriteCommon* obj) const;

    // Puts the sprite into the layer (a display group stands for the sprite that owns it; one
    // without an owner is refused and logged) and shows it. A sprite already in the layer is
    // placed again, one in another layer leaves that one first. Nothing once destroyed.
    void add(const Child& sprite);
    void add(const platform::DisplayObjectPtr& group);
    void insert(const Child& sprite) { add(sprite); }
    void insert(const platform::DisplayObjectPtr& group) { add(group); }
    // Takes out the first occurrence and destroys it unless keep (its group then stays where it
    // is, for the caller to move). True when found; the object's layer link is cleared when it
    // named this layer.
    bool remove(const Child& obj, bool keep = false);
    bool remove(const platform::DisplayObjectPtr& group, bool keep = false);
    // Takes out the child at the 1-based index and hands it to removeCallback, or destroys it.
    // Nothing when destroyed or out of range, or (logged) when obj is given and is not that child.
    void removeByIndex(size_t index, const Child& obj = nullptr);

    void update() override;
    // Steps 4 and 5 now, without stepping anyone: for a caller that moved children and asks where
    // they stand (a hit test) before the next update. Nothing with sort off.
    void sortNow();

    // An empty hook.
    void hitTest() {}
    // The children whose bounds hold the point (layer coordinates), front to back: visible, not
    // dead, accepted by the filter. Bounds: the child's getbounds, else its group's box.
    std::vector<Child> hitTestAt(double x, double y, const Filter& filter = nullptr) const;
    // Children (not dead, accepted by the filter) whose model position lies within the distance
    // of the point, in list order; each one's lastd (when it offers one) is the squared distance.
    std::vector<Child> getByXYDist(double x, double y, double distance, const Filter& filter = nullptr);
    // Children (not dead, accepted, and when chance < 1 passing a fresh draw) whose bounds meet the
    // square of half-side radius around the point; touching edges count. Bounds: getbounds, else
    // from the group (its foot at its origin): x -/+ 0.35 of its content width, from y - 0.8 to
    // y - 0.1 of its content height.
    std::vector<Child> getAllInArea(double x, double y, double radius, double chance = 1,
                                    const Filter& filter = nullptr);
    // {sprite = ...} adds the sprite; else {emit = ...} emits that value.
    void addRequest(const platform::Value& request);
    // Starts an emitter in this layer: a ready emitter (an object value) is used as it is; else a
    // new one is built from the record, into which the layer's timek is written when it has none.
    std::shared_ptr<qvParticleEmitterBase> emit(const platform::Value& options);
    std::shared_ptr<qvParticleEmitterBase> emit(const std::shared_ptr<qvParticleEmitterBase>& emitter);
    // Optionally stops the emitters (those that outlive a stop die too with killEmitters); every
    // particle is hidden, told (fn with the particle, true and arg) and killed.
    void destroyAllParticles(const platform::Value& arg = {}, bool stopEmitters = false, bool killEmitters = false);
    // Every emitter ends (stopped and dead); every particle is hidden and told, but left to end by
    // its own rules.
    void completeAllEmitters(const platform::Value& arg = {});

    // The bounds area tests use for a child (see getAllInArea).
    static qv2DLayerItem::Bounds areaBounds(const qvSpriteCommon& child);

protected:
    void onEnabled() override;
    void onDisabled() override;
    // Children from the last to the first, then the engine, then the sprite.
    void teardown() override;

private:
    struct Entry {
        Child sp;
        qv2DLayerItem* item = nullptr;     // the child's extras, when it has them
        qvParticleBase* particle = nullptr;
        double y = 0;  // the y the list is ordered by (default ordering)
        int64_t nid = 0;
    };

    static Entry makeEntry(const Child& sp);
    bool less(const Entry& a, const Entry& b) const;
    // Position (0-based) where the entry goes: after every child not behind it.
    size_t placeFor(const Entry& e) const;
    void insertAt(size_t i, Entry e);
    void eraseAt(size_t i);
    // Out of the list, to removeCallback or destroyed.
    void takeOut(size_t i);
    std::vector<Entry> particles() const;
    // Step 4: the children in order (reorderBy: by a caller's ordering); by the y each entry keeps
    // unless readValues (every child's y read now).
    void reorder(bool readValues = true);
    void reorderBy();
    // Step 5: the display order of the groups follows the list.
    void syncDisplay();
    // Puts the group of child i just in front of the group of the child before it (the first
    // child's at the back of the layer's group).
    void placeGroup(platform::Group& g, size_t i);

    std::vector<Entry> entries_;
    long passCursor_ = -1;  // the child step 4 is at; -1 outside it
    std::vector<Child> keptInPass_;  // taken out during step 4, alive until it ends
    bool updating_ = false;     // inside update
    bool pendingSort_ = false;  // a sprite came in during the step: a whole sort when it ends
    std::vector<platform::DisplayObject*> order_;  // reused by syncDisplay
    // Sixteen bytes, so the insertion moves little; equal y (rare) looks the nids up by place.
    struct SortKey {
        uint64_t bits;  // of y, in the order of y
        uint64_t at;    // place before the sort
    };
    bool keyLess(const SortKey& a, const SortKey& b) const;
    static uint64_t yBits(double y);
    std::vector<SortKey> keys_, keysTmp_, aside_;  // reused by reorder
    std::vector<uint32_t> slot_, slotStart_;       // reorder's counting pass
    std::vector<Entry> moved_;
};

// Registers the layer, the particle kinds, the emitter and the engine under their module paths.
void registerLayerClasses();

}  // namespace qvl1000
