/*
 * Stores dynamic values and 1-based tables, and supplies the memory that table parts live in. A
 * Builder routes its thread's blocks into one arena; once it ends, an atomic count of surviving
 * blocks decides when that arena goes. Table::set chooses between a dense array part and an
 * insertion-ordered keyed part, and entries move across when the array grows up to them. The keyed
 * part is scanned while short and gets a hash index when longer. A removed keyed entry keeps its
 * place with a nil value until compaction, so code that reads the keyed part has to skip nil
 * values.
 */
#include "platform/value/value.h"
#include "platform/value/watch.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer, marked memory is reported when touched, so arena space has to be
// unmarked before it is handed out.
#define HW_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define HW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define HW_POISON(p, n) ((void)(p), (void)(n))
#define HW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

namespace parts {
namespace {

struct Arena;
// Sits directly before each block; its size of 16 keeps the offset to the block a multiple of 16.
// deallocate reads it to learn where the block came from.
struct alignas(16) Head {
    Arena* arena;  // null for a block of the heap
};

constexpr size_t kChunk = 64 * 1024;
constexpr size_t kLargestBlock = kChunk / 4;     // larger blocks go to the heap
constexpr size_t kSmallestDocument = 4 * 1024;   // smaller documents are built on the heap
constexpr size_t kSpareChunks = 48;              // chunks kept for the next build (3 MB)

// A bump allocator: p moves toward end, and freed blocks are counted but not reused one by one. A
// single surviving block therefore keeps all of the arena's chunks, until release takes them
// together.
struct Arena {
    char* p = nullptr;
    char* end = nullptr;
    std::vector<char*> chunks;
    size_t handed = 0;             // blocks out while building, counted by the building thread
    std::atomic<size_t> live{0};   // blocks out once built
    bool building = true;
};

// The arena that allocate draws from on this thread; while null, blocks come from the heap.
thread_local Arena* tBuilding = nullptr;

// Chunks of released arenas wait here for the next build, so a reload reuses warm memory instead
// of growing the heap again. Never destroyed: records may outlive static destruction.
struct Spare {
    std::mutex mutex;
    std::vector<char*> chunks;
};
Spare& spare() {
    static Spare* s = new Spare;
    return *s;
}

char* newChunk() {
    char* c = nullptr;
    {
        // The lock covers just the pop. malloc runs after it is dropped, so other threads don't
        // wait on the heap.
        Spare& s = spare();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.chunks.empty()) {
            c = s.chunks.back();
            s.chunks.pop_back();
        }
    }
    if (!c) c = static_cast<char*>(std::malloc(kChunk));
    if (!c) throw std::bad_alloc();
    HW_POISON(c, kChunk);
    return c;
}

// Requires that no block of the arena is in use any more: callers get here when handed or live has
// reached zero.
void release(Arena* a) {
    Spare& s = spare();
    for (char* c : a->chunks) {
        HW_POISON(c, kChunk);  // a block read after its arena went is caught
        bool kept = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.chunks.size() < kSpareChunks) {
                s.chunks.push_back(c);
                kept = true;
            }
        }
        if (kept) continue;
        HW_UNPOISON(c, kChunk);
        std::free(c);
    }
    delete a;
}

}  // namespace

void* allocate(size_t bytes) {
    // Refused before any arithmetic, so adding the head and rounding up can't wrap around to a
    // small size.
    if (bytes > (size_t{1} << 60)) throw std::bad_alloc();
    // Rounding to 16 keeps the next head aligned: 40 bytes take 16 + 48 = 64. The limit is
    // compared with this sum, so the largest payload an arena serves is 16368 bytes.
    const size_t need = sizeof(Head) + (bytes + 15) / 16 * 16;
    if (Arena* a = tBuilding; a && need <= kLargestBlock) {
        // The tail of the old chunk is given up when the block doesn't fit, which costs less than
        // kLargestBlock. A new arena has p equal to end, so its first block takes this path too.
        if (static_cast<size_t>(a->end - a->p) < need) {
            char* c = newChunk();
            a->chunks.push_back(c);
            a->p = c;
            a->end = c + kChunk;
        }
        HW_UNPOISON(a->p, need);
        Head* h = reinterpret_cast<Head*>(a->p);
        a->p += need;
        h->arena = a;
        ++a->handed;
        return h + 1;
    }
    Head* h = static_cast<Head*>(std::malloc(sizeof(Head) + bytes));
    if (!h) throw std::bad_alloc();
    h->arena = nullptr;
    return h + 1;
}

void deallocate(void* p, size_t bytes) noexcept {
    if (!p) return;
    // p must come from allocate, as the head is read right in front of it. The head decides the
    // path, not tBuilding, so a heap block freed during a build still goes back to the heap.
    Head* h = static_cast<Head*>(p) - 1;
    Arena* a = h->arena;
    if (!a) {
        std::free(h);
        return;
    }
    HW_POISON(p, bytes);
    // While building, only the building thread holds the arena's blocks.
    if (a->building) {
        --a->handed;
        return;
    }
    // fetch_sub returns the count before the decrement, so 1 means this was the last block.
    // acq_rel makes what other threads wrote before their frees visible to the thread that
    // releases.
    if (a->live.fetch_sub(1, std::memory_order_acq_rel) == 1) release(a);
}

Builder::Builder(size_t expectedBytes) {
    // When an arena is already active on this thread, arena_ stays null: the inner builder's
    // destructor then does nothing and the outer arena stays in use.
    if (expectedBytes < kSmallestDocument || tBuilding) return;
    auto* a = new Arena;
    a->chunks.reserve(16);
    tBuilding = a;
    arena_ = a;
}

Builder::~Builder() {
    auto* a = static_cast<Arena*>(arena_);
    if (!a) return;
    // Has to run on the thread that made the builder, since tBuilding is per thread. handed and
    // building are plain fields, so blocks may pass to other threads only after this destructor is
    // done and live has taken over the count.
    tBuilding = nullptr;
    a->building = false;
    if (a->handed == 0) release(a);
    else a->live.store(a->handed, std::memory_order_release);
}

}  // namespace parts

namespace {
// The const& accessors return references to these when the kind doesn't match, so they need
// storage that outlives the call.
const std::string kEmptyString;
const TablePtr kNullTable;
const FunctionPtr kNullFunction;
const ObjectPtr kNullObject;
}  // namespace

const char* kindName(ValueKind k) {
    switch (k) {
        case ValueKind::Nil: return "nil";
        case ValueKind::Boolean: return "boolean";
        case ValueKind::Number: return "number";
        case ValueKind::String: return "string";
        case ValueKind::Table: return "table";
        case ValueKind::Function: return "function";
        case ValueKind::Object: return "object";
    }
    return "?";
}

std::string numberToString(double n) {
    if (std::isnan(n)) return "nan";
    if (std::isinf(n)) return n > 0 ? "inf" : "-inf";
    // Whole numbers below 1e15 print in full, and -0 prints as 0. 1e15 itself falls through to
    // %.14g and gives "1e+15".
    if (n == std::floor(n) && std::fabs(n) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

// A null pointer leaves the value nil, so a value built here as a table has a pointer that get and
// set can dereference unchecked. The next three constructors do the same for their kinds.
Value::Value(TablePtr t) {
    if (t) v_ = std::move(t);
}
Value::Value(FunctionPtr f) {
    if (f) v_ = std::move(f);
}
Value::Value(NativeFunction f) {
    if (f) v_ = std::make_shared<NativeFunction>(std::move(f));
}
Value::Value(ObjectPtr o) {
    if (o) v_ = std::move(o);
}

bool Value::isInteger() const {
    if (!isNumber()) return false;
    double d = std::get<double>(v_);
    // The bound is 2^53, up to which a double holds each whole number exactly. NaN fails the first
    // test, infinity the second.
    return d == std::floor(d) && std::fabs(d) <= 9007199254740992.0;
}

double Value::toNumber(double fallback) const {
    if (isNumber()) return std::get<double>(v_);
    if (isString()) {
        const std::string& s = std::get<std::string>(v_);
        if (s.empty()) return fallback;
        // "nan" and "inf" are names, not numbers (an overflowing "1e999" still reads as inf).
        size_t p = s.find_first_not_of(" \t\n\r\f\v+-");
        if (p != std::string::npos && (s[p] == 'n' || s[p] == 'N' || s[p] == 'i' || s[p] == 'I')) return fallback;
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
        // Apart from trailing whitespace the whole string must be used up: "12 " gives 12, "12px"
        // gives the fallback.
        if (end && *end == '\0' && end != s.c_str()) return d;
    }
    return fallback;
}

int64_t Value::toInt(int64_t fallback) const {
    double d = toNumber(std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(d)) return fallback;
    // The limits lie slightly inside the int64 range, because casting a double outside it is
    // undefined. The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

std::string Value::toString(std::string_view fallback) const {
    if (isString()) return std::get<std::string>(v_);
    if (isNumber()) return numberToString(std::get<double>(v_));
    return std::string(fallback);
}

const std::string& Value::str() const& { return isString() ? std::get<std::string>(v_) : kEmptyString; }
std::string Value::str() && { return isString() ? std::move(std::get<std::string>(v_)) : std::string(); }
const TablePtr& Value::table() const& { return isTable() ? std::get<TablePtr>(v_) : kNullTable; }
TablePtr Value::table() && { return isTable() ? std::move(std::get<TablePtr>(v_)) : TablePtr(); }
const FunctionPtr& Value::function() const& { return isFunction() ? std::get<FunctionPtr>(v_) : kNullFunction; }
FunctionPtr Value::function() && { return isFunction() ? std::move(std::get<FunctionPtr>(v_)) : FunctionPtr(); }
const ObjectPtr& Value::object() const& { return isObject() ? std::get<ObjectPtr>(v_) : kNullObject; }
ObjectPtr Value::object() && { return isObject() ? std::move(std::get<ObjectPtr>(v_)) : ObjectPtr(); }

Value Value::get(const Value& key) const {
    if (!isTable()) return {};
    return std::get<TablePtr>(v_)->get(key);
}

void Value::set(const Value& key, Value v) const {
    if (isTable()) std::get<TablePtr>(v_)->set(key, std::move(v));
}

Value Value::path(std::string_view dotted) const {
    Value cur = *this;
    size_t start = 0;
    // start may equal the size, so an empty part is looked up as an empty key: "a." reads a, then
    // the key "" inside it.
    while (start <= dotted.size()) {
        size_t dot = dotted.find('.', start);
        std::string_view part = dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!cur.isTable()) return {};
        cur = cur.table()->get(part);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return cur;
}

size_t Value::length() const {
    if (isTable()) return std::get<TablePtr>(v_)->length();
    if (isString()) return std::get<std::string>(v_).size();
    return 0;
}

Value Value::call(const Args& args) const {
    if (!isFunction()) return {};
    const auto& f = std::get<FunctionPtr>(v_);
    // A FunctionPtr can point to an empty std::function, which would throw when called; that case
    // gives nil.
    return (*f) ? (*f)(args) : Value();
}

bool operator==(const Value& a, const Value& b) {
    // Kinds don't mix, so the number 1 and the string "1" are different keys.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case ValueKind::Nil: return true;
        case ValueKind::Boolean: return std::get<bool>(a.v_) == std::get<bool>(b.v_);
        case ValueKind::Number: return std::get<double>(a.v_) == std::get<double>(b.v_);
        case ValueKind::String: return std::get<std::string>(a.v_) == std::get<std::string>(b.v_);
        case ValueKind::Table: return std::get<TablePtr>(a.v_) == std::get<TablePtr>(b.v_);
        case ValueKind::Function: return std::get<FunctionPtr>(a.v_) == std::get<FunctionPtr>(b.v_);
        case ValueKind::Object: return std::get<ObjectPtr>(a.v_) == std::get<ObjectPtr>(b.v_);
    }
    return false;
}

size_t Value::hash() const {
    switch (kind()) {
        case ValueKind::Nil: return 0;
        case ValueKind::Boolean: return std::get<bool>(v_) ? 1 : 2;
        case ValueKind::Number: {
            double d = std::get<double>(v_);
            if (d == 0) d = 0;  // -0 and 0 are one key
            return std::hash<double>()(d);
        }
        case ValueKind::String: return std::hash<std::string>()(std::get<std::string>(v_));
        // Tables, functions and objects hash by address, in line with the identity test of
        // operator==. Changing a table's contents therefore doesn't disturb its use as a key.
        case ValueKind::Table: return std::hash<const void*>()(std::get<TablePtr>(v_).get());
        case ValueKind::Function: return std::hash<const void*>()(std::get<FunctionPtr>(v_).get());
        case ValueKind::Object: return std::hash<const void*>()(std::get<ObjectPtr>(v_).get());
    }
    return 0;
}

std::string Value::describe(int depth) const {
    switch (kind()) {
        case ValueKind::Nil: return "nil";
        case ValueKind::Boolean: return std::get<bool>(v_) ? "true" : "false";
        case ValueKind::Number: return numberToString(std::get<double>(v_));
        case ValueKind::String: return std::get<std::string>(v_);
        case ValueKind::Function: return "function";
        case ValueKind::Object: return std::string("object: ") + std::get<ObjectPtr>(v_)->typeName();
        case ValueKind::Table: {
            // depth drops by one per nested table, so a table that contains itself still ends; at
            // depth 1 its inner tables print as "table".
            if (depth <= 0) return "table";
            std::string out = "{";
            size_t n = 0;
            std::get<TablePtr>(v_)->forEach([&](const Value& k, const Value& v) {
                if (n++) out += ", ";
                // n already counts this entry: 20 are printed, and the 21st becomes "..." and
                // stops the walk.
                if (n > 20) { out += "..."; return false; }
                if (k.isString()) {
                    out += k.str();
                } else {
                    out += '[';
                    out += k.describe(0);
                    out += ']';
                }
                out += "=";
                out += v.isString() ? "\"" + v.str() + "\"" : v.describe(depth - 1);
                return true;
            });
            return out + "}";
        }
    }
    return "?";
}

// ---- Table ----

TablePtr Table::array(std::initializer_list<Value> items) {
    auto t = make();
    int64_t i = 1;
    // i advances over nil items too. For {1, nil, 3} the nil stores nothing and 3 goes to the
    // keyed part under key 3, so length() is 1.
    for (const auto& v : items) t->set(i++, v);
    return t;
}

TablePtr Table::object(std::initializer_list<std::pair<std::string, Value>> fields) {
    auto t = make();
    // A repeated name keeps its first place and takes the later value; a nil value adds no entry.
    for (const auto& [k, v] : fields) t->set(Value(k), v);
    return t;
}

bool Table::arrayIndex(const Value& key, size_t& idx) {
    if (!key.isNumber()) return false;
    double d = key.toNumber();
    // NaN gets past the first test but fails the second, as it is unequal to its own floor.
    // Whatever is refused here belongs in the keyed part.
    if (d < 1 || d != std::floor(d) || d > 4294967295.0) return false;
    idx = static_cast<size_t>(d);
    return true;
}

namespace {
constexpr size_t kScanLimit = 16;  // keyed entries found by a scan up to here; an index beyond
constexpr uint64_t kEmptySlot = ~uint64_t(0);

// Folds both halves of the hash into the 32 bits kept in a slot, so probe can reject nearly all
// foreign entries without comparing keys.
inline uint32_t tagOf(size_t h) { return static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h); }
inline size_t stringHash(std::string_view s) { return std::hash<std::string_view>()(s); }
// Value::hash, with strings hashed as string_view so both lookups agree.
inline size_t keyHash(const Value& k) { return k.isString() ? stringHash(k.str()) : k.hash(); }
}  // namespace

// Needs a non-empty index whose size is a power of two, so that & mask wraps around. The loop ends
// because the index is kept at least half empty. The slot of a removed entry is stepped over and
// doesn't end the search, since keys placed after it may lie further on.
template <class Eq> size_t Table::probe(size_t h, Eq&& same) const {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = tagOf(h);
    for (size_t s = h & mask;; s = (s + 1) & mask) {
        const uint64_t slot = slots_[s];
        if (slot == kEmptySlot) return kNotFound;
        const size_t pos = static_cast<uint32_t>(slot);
        if (static_cast<uint32_t>(slot >> 32) == tag && !hash_[pos].second.isNil() && same(hash_[pos].first))
            return pos;
    }
}

size_t Table::findKeyed(std::string_view key) const {
    // A record's field names are short: lengths settle most comparisons, and the bytes of the
    // rest are compared in place rather than through a call.
    auto same = [key](const Value& k) {
        if (!k.isString()) return false;
        const std::string& s = k.str();
        const size_t n = key.size();
        if (s.size() != n) return false;
        if (n > 16) return std::memcmp(s.data(), key.data(), n) == 0;
        for (size_t i = 0; i < n; ++i)
            if (s[i] != key[i]) return false;
        return true;
    };
    if (slots_.empty()) {
        for (size_t i = 0; i < hash_.size(); ++i)
            if (!hash_[i].second.isNil() && same(hash_[i].first)) return i;
        return kNotFound;
    }
    return probe(stringHash(key), same);
}

size_t Table::findKeyed(const Value& key) const {
    if (key.isString()) return findKeyed(std::string_view(key.str()));
    if (hashLive_ == 0) return kNotFound;
    auto same = [&key](const Value& k) { return k == key; };
    if (slots_.empty()) {
        for (size_t i = 0; i < hash_.size(); ++i)
            if (!hash_[i].second.isNil() && same(hash_[i].first)) return i;
        return kNotFound;
    }
    return probe(key.hash(), same);
}

// Doesn't look for duplicates: the key must have no live entry in the index yet.
void Table::placeSlot(size_t h, size_t pos) {
    const size_t mask = slots_.size() - 1;
    for (size_t s = h & mask;; s = (s + 1) & mask) {
        // A slot of a removed entry is free again: lookups skip it either way.
        if (slots_[s] == kEmptySlot || hash_[static_cast<uint32_t>(slots_[s])].second.isNil()) {
            slots_[s] = (static_cast<uint64_t>(tagOf(h)) << 32) | pos;
            return;
        }
    }
}

// room is the number of entries to plan for. Up to 16 the index is dropped and scans take over; 17
// ask for 34 slots and get 64, the next power of two.
void Table::rebuildIndex(size_t room) {
    if (room <= kScanLimit) {
        slots_.clear();
        return;
    }
    size_t n = 16;
    while (n < room * 2) n *= 2;
    slots_.assign(n, kEmptySlot);
    for (size_t i = 0; i < hash_.size(); ++i)
        if (!hash_[i].second.isNil()) placeSlot(keyHash(hash_[i].first), i);
}

void Table::addKeyed(Value&& key, Value&& v, size_t h) {
    hash_.emplace_back(std::move(key), std::move(v));
    ++hashLive_;
    // h matters just when an index already exists. The 17th entry creates one, and rebuildIndex
    // hashes the stored keys itself.
    if (slots_.empty()) {
        if (hash_.size() > kScanLimit) rebuildIndex(hash_.size());
    } else if (slots_.size() < hash_.size() * 2) {
        // hash_.size() includes removed entries, since their positions can still occupy slots.
        rebuildIndex(hash_.size());
    } else {
        placeSlot(h, hash_.size() - 1);
    }
}

#if HW_SEAM_CHECKS
thread_local int value_watch::watched = 0;
#endif

Value Table::get(const Value& key) const {
#if HW_SEAM_CHECKS
    if (value_watch::watched) seams::value_watch_impl::read(this, key);
#endif
    size_t i;
    // An index inside the array part is answered here even if it is a hole; the keyed part is
    // searched for indexes beyond it.
    if (arrayIndex(key, i) && i <= arr_.size()) return arr_[i - 1];
    const size_t pos = findKeyed(key);
    return pos == kNotFound ? Value() : hash_[pos].second;
}

Value Table::get(std::string_view key) const {
#if HW_SEAM_CHECKS
    if (value_watch::watched) seams::value_watch_impl::read(this, Value(key));
#endif
    if (hashLive_ == 0) return {};
    const size_t pos = findKeyed(key);
    return pos == kNotFound ? Value() : hash_[pos].second;
}

Value Table::get(int64_t index) const {
    // The sign is tested first, as a negative index would become a huge size_t.
    if (index >= 1 && static_cast<size_t>(index) <= arr_.size()) return arr_[index - 1];
    return get(Value(static_cast<double>(index)));
}

void Table::set(Value key, Value v) {
    if (key.isNil()) return;
    // NaN is unequal to itself, so an entry under it could never be found again.
    if (key.isNumber() && std::isnan(key.toNumber())) return;
    Value k = std::move(key);
    if (k.isNumber() && k.toNumber() == 0) k = Value(0.0);
    size_t i;
    if (arrayIndex(k, i)) {
        if (i <= arr_.size()) {
            arr_[i - 1] = std::move(v);
            // Clearing the last item also drops the holes before it, so length() can return the
            // array size: [1, nil, 3] with 3 cleared shrinks to [1]. Clearing an inner item leaves
            // a hole.
            if (i == arr_.size()) {
                while (!arr_.empty() && arr_.back().isNil()) arr_.pop_back();
            }
            return;
        }
        if (i == arr_.size() + 1 && !v.isNil()) {
            // Appending: the key may sit in the keyed part from an earlier out-of-order write.
            if (hashLive_ != 0) {
                const size_t pos = findKeyed(k);
                if (pos != kNotFound) {
                    hash_[pos].second = Value();
                    --hashLive_;
                }
            }
            arr_.push_back(std::move(v));
            migrateFromHash();
            return;
        }
    }
    const size_t pos = findKeyed(k);
    if (v.isNil()) {
        if (pos == kNotFound) return;
        // The entry keeps its position, so index slots and running walks stay valid. If the key is
        // set again later, it goes to the end of the order.
        hash_[pos].second = Value();
        --hashLive_;
        // Compacts once fewer than half of the entries are live: with 18 stored, 9 live ones stay
        // as they are and 8 trigger it. Moving entries during a walk would make forEach skip some.
        if (walking_ == 0 && hash_.size() > 16 && hashLive_ * 2 < hash_.size()) compactHash();
        return;
    }
    if (pos != kNotFound) {
        hash_[pos].second = std::move(v);
        return;
    }
    // Taken before k is moved away. Without an index the hash isn't needed, so 0 is passed.
    const size_t h = slots_.empty() ? 0 : keyHash(k);
    addKeyed(std::move(k), std::move(v), h);
}

// Pulls in entries that now continue the array. With 2 and 3 set first, both are keyed; setting 1
// makes the array [1], then 2 and 3 follow and length() is 3.
void Table::migrateFromHash() {
    while (hashLive_ != 0) {
        const size_t pos = findKeyed(Value(static_cast<double>(arr_.size() + 1)));
        if (pos == kNotFound) return;
        arr_.push_back(std::move(hash_[pos].second));
        // Needed after the move: a moved-from variant keeps its kind, so the entry would still
        // count as live.
        hash_[pos].second = Value();
        --hashLive_;
    }
}

void Table::compactHash() {
    parts::Vector<std::pair<Value, Value>> kept;
    kept.reserve(hashLive_);
    for (auto& e : hash_)
        if (!e.second.isNil()) kept.push_back(std::move(e));
    hash_ = std::move(kept);
    // Positions have changed, so the old slots point at the wrong entries.
    rebuildIndex(hash_.size());
}

Value Table::lookup(const Value& key) const {
    const Table* t = this;
    // The guard ends the search when lookup records form a cycle; it also limits a chain to 64
    // tables, this one included.
    for (int guard = 0; t && guard < 64; ++guard) {
        Value v = t->get(key);
        if (!v.isNil()) return v;
        t = t->lookup_.get();
    }
    return {};
}

size_t Table::length() const { return arr_.size(); }

void Table::insert(size_t pos, Value v) {
    if (v.isNil()) return;
    if (pos < 1) pos = 1;
    // Positions past the end append instead of leaving a gap: inserting at 10 into 3 items stores
    // at 4.
    if (pos > arr_.size()) {
        append(std::move(v));
        return;
    }
    arr_.insert(arr_.begin() + static_cast<std::ptrdiff_t>(pos - 1), std::move(v));
    // The array grew by one and may now touch a keyed index: with items 1 to 3 and key 5, an
    // insert makes 4 items and key 5 joins as the fifth.
    migrateFromHash();
}

Value Table::remove(size_t pos) {
    if (pos < 1 || pos > arr_.size()) return {};
    Value out = std::move(arr_[pos - 1]);
    // Later items move down by one, while number keys in the keyed part stay as they are.
    arr_.erase(arr_.begin() + static_cast<std::ptrdiff_t>(pos - 1));
    while (!arr_.empty() && arr_.back().isNil()) arr_.pop_back();
    return out;
}

void Table::clear() {
    // The lookup record is kept; it is not part of the contents.
    arr_.clear();
    hash_.clear();
    slots_.clear();
    hashLive_ = 0;
}

void Table::reserve(size_t arrayN, size_t keyedN) {
    if (arrayN > arr_.capacity()) arr_.reserve(arrayN);
    if (keyedN > hash_.capacity()) hash_.reserve(keyedN);
    // Sizes the index in advance: for 100 entries it gets 256 slots, so adding them causes no
    // rebuild.
    if (keyedN > kScanLimit && slots_.size() < keyedN * 2) rebuildIndex(keyedN);
}

size_t Table::size() const {
    size_t n = hashLive_;
    // Holes have to be left out, so this walks the array part: [1, nil, 3] has size 2 but length
    // 3.
    for (const auto& v : arr_)
        if (!v.isNil()) ++n;
    return n;
}

std::vector<std::pair<Value, Value>> Table::entries() const {
    std::vector<std::pair<Value, Value>> out;
    out.reserve(size());
    forEach([&](const Value& k, const Value& v) { out.emplace_back(k, v); });
    return out;
}

std::vector<Value> Table::keys() const {
    std::vector<Value> out;
    forEach([&](const Value& k, const Value&) { out.push_back(k); });
    return out;
}

TablePtr Table::shallowCopy() const {
    auto t = make();
    t->arr_ = arr_;
    // Going through set leaves removed entries behind and gives the copy an index of its own.
    for (const auto& e : hash_)
        if (!e.second.isNil()) t->set(e.first, e.second);
    t->lookup_ = lookup_;
    return t;
}

namespace {
TablePtr deepCopyImpl(const Table& src, std::unordered_map<const Table*, TablePtr>& seen) {
    // Starting from a shallow copy keeps the layout: holes stay in the array part, order stays.
    auto out = src.shallowCopy();
    // Recorded before the nested tables are visited, so a table that contains itself maps to its
    // copy instead of recursing forever. Lookup records stay shared with the source.
    seen[&src] = out;
    out->forEach([&](const Value& k, const Value& v) {
        if (!v.isTable()) return;
        auto it = seen.find(v.table().get());
        // The key already exists in out, so this replaces a value in place and the walk isn't
        // disturbed.
        out->set(k, it != seen.end() ? it->second : deepCopyImpl(*v.table(), seen));
    });
    return out;
}
}  // namespace

TablePtr Table::deepCopy() const {
    std::unordered_map<const Table*, TablePtr> seen;
    return deepCopyImpl(*this, seen);
}

Value tbl(std::initializer_list<std::pair<std::string, Value>> fields) { return Value(Table::object(fields)); }
Value arr(std::initializer_list<Value> items) { return Value(Table::array(items)); }
Value fn(NativeFunction f) { return Value(std::move(f)); }

}  // namespace platform
