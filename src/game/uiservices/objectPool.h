#pragma once
// Display objects kept for reuse (`objectPool`): a minigame that shows many short-lived things
// makes them once, hidden, in a parent group, and then only takes them out and gives them back.
// The pool never shows, hides, moves or reorders an object after making it: the onGet and onReturn
// hooks do what the game needs.
//
// A simple pool makes all its objects alike (an animated sprite of a sheet, a frame of a sheet, an
// image file or a text) and hands free ones out last in, first out; when none is free it makes one
// more (a DEBUG line) and never refuses. A multi-pool holds one simple pool per image or frame of a
// list and hands out from a sub-pool with a free object, picked at random; it never grows.
//
// Returning an object that is already free is refused with a log line: it would go on the free
// list twice and be handed out to two users at once. A multi-pool whose sub-pools are all empty
// answers nothing (a log line); its callers keep fewer objects out than it holds.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace util {

class SimplePool;

// Each object a pool makes carries, in its user data under this key, a function that gives it back
// to the simple pool that made it (false when that pool is gone or the object is already free).
constexpr const char* kReturnSelf = "returnSelf";
// The object's own way back to its pool; false for an object no pool made.
bool returnSelf(const platform::DisplayObjectPtr& object);

class ObjectPool {
public:
    using Object = platform::DisplayObjectPtr;
    using Hook = std::function<void(const Object&)>;

    struct Options {
        platform::GroupPtr parent;
        // One kind: sheet and info (sprites), sheet and frame, image, or text (hasText).
        platform::ImageSheetPtr sheet;
        platform::Value info;
        int frame = 0;
        std::string image;
        bool hasText = false;
        std::string text, font;      // font: empty takes the game's regular font
        double fontSize = 24;
        std::array<double, 3> color{1, 1, 1};
        int count = 0;
        // Instead of image/frame and count: {path, count} or {frame, count} per sub-pool.
        std::vector<std::pair<std::string, int>> images;
        std::vector<std::pair<int, int>> frames;
        Hook onInit, onGet, onReturn;
        // Makes one object in the parent (takes the place of the kind; used where a game makes
        // its own objects).
        std::function<Object(const platform::GroupPtr&)> make;
    };

    virtual ~ObjectPool() = default;
    // A multi-pool for a list of more than one entry, else a simple pool (a list of one entry is
    // that entry's image or frame and count).
    static std::shared_ptr<ObjectPool> create(Options options);

    virtual Object getObject() = 0;
    // Gives an object back to the pool that made it; an object the pool does not know, or one
    // already free, is refused with a log line (answers false).
    virtual bool returnObject(const Object& object) = 0;
    virtual void returnAll() = 0;
    // Every object made, in order of creation (a multi-pool: sub-pool by sub-pool).
    virtual const std::vector<Object>& objects() const = 0;
    virtual bool isFree(const Object& object) const = 0;
    size_t size() const { return objects().size(); }
};

class SimplePool final : public ObjectPool {
public:
    explicit SimplePool(Options options);
    Object getObject() override;
    bool returnObject(const Object& object) override;
    void returnAll() override;
    const std::vector<Object>& objects() const override { return objects_; }
    bool isFree(const Object& object) const override;
    bool hasFree() const { return first_ >= 0; }
    bool owns(const Object& object) const { return indexOf(object.get()) >= 0; }

private:
    Object makeOne();
    // The object's place in the list (-1 when not the pool's): an open-addressed table on the
    // object's address, so a return costs a probe or two and allocates nothing.
    int indexOf(const platform::DisplayObject* p) const;
    void indexAdd(const platform::DisplayObject* p, int i);
    std::vector<std::pair<const platform::DisplayObject*, int>> slots_;
    Options opts_;
    std::vector<Object> objects_;
    std::vector<int> next_;      // the free list through object indices; -1 ends it
    std::vector<char> free_;
    int first_ = -1;
    std::shared_ptr<SimplePool*> alive_;  // what the objects' way back holds weakly
};

class MultiPool final : public ObjectPool {
public:
    explicit MultiPool(Options options);
    Object getObject() override;
    bool returnObject(const Object& object) override;
    void returnAll() override;
    const std::vector<Object>& objects() const override { return objects_; }
    bool isFree(const Object& object) const override;
    const std::vector<std::unique_ptr<SimplePool>>& subpools() const { return subpools_; }

private:
    std::vector<std::unique_ptr<SimplePool>> subpools_;
    std::vector<Object> objects_;
    std::unordered_map<const platform::DisplayObject*, int> owner_;
    std::vector<int> candidates_;
};

}  // namespace util
