#pragma once
// Value: the dynamic value of records, options, data tables, templates and event payloads.
//
// Kinds: nil, boolean, number (double), string (bytes), table, function, object reference.
// Tables have reference semantics (copying a Value copies the reference), a 1-based array part and
// an insertion-ordered keyed part, so every walk over a table is deterministic. A table may carry a
// lookup record: where names it lacks are looked up (an object's record points at its class).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Table;
class Value;

// Where tables and their parts live. Each block carries a small head naming its source: the heap,
// or a record's arena while a reader builds the record (one run of memory for thousands of
// blocks, handed back when the record's last block is). Growth after the build goes to the heap.
namespace parts {
void* allocate(size_t bytes);
void deallocate(void* p, size_t bytes) noexcept;

// Blocks of the calling thread go to a new arena until the builder ends (small documents take
// no arena). Builders do not nest.
class Builder {
public:
    explicit Builder(size_t expectedBytes);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

private:
    void* arena_ = nullptr;
};

template <class T> struct Allocator {
    static_assert(alignof(T) <= 16);
    using value_type = T;
    using is_always_equal = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    Allocator() noexcept = default;
    template <class U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(parts::allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { parts::deallocate(p, n * sizeof(T)); }
    template <class U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};
template <class T> using Vector = std::vector<T, Allocator<T>>;
}  // namespace parts

using TablePtr = std::shared_ptr<Table>;
using Args = std::vector<Value>;
using NativeFunction = std::function<Value(const Args&)>;
using FunctionPtr = std::shared_ptr<NativeFunction>;

// Base of anything a Value can refer to as an object (display objects, game objects, handles).
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    virtual const char* typeName() const { return "object"; }
};
using ObjectPtr = std::shared_ptr<Object>;

enum class ValueKind : uint8_t { Nil, Boolean, Number, String, Table, Function, Object };

const char* kindName(ValueKind k);

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(unsigned n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(unsigned long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(unsigned long long n) : v_(static_cast<double>(n)) {}
    Value(double n) : v_(n) {}
    Value(float n) : v_(static_cast<double>(n)) {}
    Value(const char* s) : v_(std::in_place_type<std::string>, s ? s : "") {}
    Value(std::string s) : v_(std::move(s)) {}
    // Made in place: no string made first and then moved in.
    Value(std::string_view s) : v_(std::in_place_type<std::string>, s) {}
    Value(TablePtr t);
    Value(FunctionPtr f);
    Value(NativeFunction f);
    Value(ObjectPtr o);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>>>
    Value(std::shared_ptr<T> o) : Value(std::static_pointer_cast<Object>(std::move(o))) {}

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    const char* typeName() const { return kindName(kind()); }
    bool isNil() const { return kind() == ValueKind::Nil; }
    bool isBool() const { return kind() == ValueKind::Boolean; }
    bool isNumber() const { return kind() == ValueKind::Number; }
    bool isString() const { return kind() == ValueKind::String; }
    bool isTable() const { return kind() == ValueKind::Table; }
    bool isFunction() const { return kind() == ValueKind::Function; }
    bool isObject() const { return kind() == ValueKind::Object; }
    // Whole number that fits an int64 exactly.
    bool isInteger() const;

    // Truthiness as the game expects it: only nil and false are false.
    bool truthy() const { return !(isNil() || (isBool() && !std::get<bool>(v_))); }
    explicit operator bool() const { return truthy(); }

    // Accessors with fallbacks; a number-looking string converts for toNumber.
    bool toBool(bool fallback = false) const { return isBool() ? std::get<bool>(v_) : fallback; }
    double toNumber(double fallback = 0) const;
    int64_t toInt(int64_t fallback = 0) const;
    // String of a string or a number (numbers as the game prints them); fallback otherwise.
    std::string toString(std::string_view fallback = "") const;
    // The string, or an empty string. On a temporary Value (event.get("type").str()) these give a
    // copy, so a reference bound to the result never dangles.
    const std::string& str() const&;
    std::string str() &&;
    const TablePtr& table() const&;  // the table, or a null pointer
    TablePtr table() &&;
    const FunctionPtr& function() const&;
    FunctionPtr function() &&;
    const ObjectPtr& object() const&;
    ObjectPtr object() &&;
    template <class T> std::shared_ptr<T> as() const { return std::dynamic_pointer_cast<T>(object()); }

    // Table conveniences: on a non-table value, reads give nil and writes do nothing.
    Value get(const Value& key) const;
    Value operator[](const Value& key) const { return get(key); }
    Value operator[](const char* key) const { return get(Value(key)); }
    Value operator[](int index) const { return get(Value(index)); }
    void set(const Value& key, Value v) const;
    // Walks a dotted path of string keys ("a.b.c"); nil when any step is missing.
    Value path(std::string_view dotted) const;
    size_t length() const;  // border of a table, byte length of a string, 0 otherwise

    // Calls a function value; nil for anything else.
    Value call(const Args& args = {}) const;

    // Raw equality: numbers by value, strings by content, tables/functions/objects by identity.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

    // A readable one-line form for logs ("table: {a=1, ...}" shallow, numbers as the game prints).
    std::string describe(int depth = 1) const;

    size_t hash() const;

private:
    std::variant<std::monostate, bool, double, std::string, TablePtr, FunctionPtr, ObjectPtr> v_;
};

struct ValueHash {
    size_t operator()(const Value& v) const { return v.hash(); }
};

// A table: array part [1..n] plus keyed part in insertion order. Nothing asks a table for a pointer
// to itself, so it carries no weak self-reference (a decoded record makes thousands of tables).
class Table {
public:
    // Provided, so make_shared does not zero the whole block before the members set themselves.
    Table() noexcept {}
    static TablePtr make() { return std::allocate_shared<Table>(parts::Allocator<Table>()); }
    static TablePtr array(std::initializer_list<Value> items);
    static TablePtr object(std::initializer_list<std::pair<std::string, Value>> fields);

    // Raw access: the lookup record is not consulted.
    Value get(const Value& key) const;
    Value get(std::string_view key) const;
    Value get(int64_t index) const;
    Value get(const char* key) const { return get(std::string_view(key)); }
    Value get(const std::string& key) const { return get(std::string_view(key)); }
    Value get(int index) const { return get(static_cast<int64_t>(index)); }
    // Setting nil removes the key.
    void set(Value key, Value v);
    void set(std::string_view key, Value v) { set(Value(key), std::move(v)); }
    void set(int64_t index, Value v) { set(Value(static_cast<double>(index)), std::move(v)); }
    void set(const char* key, Value v) { set(Value(key), std::move(v)); }
    void set(const std::string& key, Value v) { set(Value(key), std::move(v)); }
    void set(int index, Value v) { set(static_cast<int64_t>(index), std::move(v)); }
    bool has(const Value& key) const { return !get(key).isNil(); }
    bool has(std::string_view key) const { return !get(key).isNil(); }
    bool has(const char* key) const { return !get(key).isNil(); }
    bool has(const std::string& key) const { return !get(key).isNil(); }

    // Follows the lookup record chain where this table lacks the key.
    Value lookup(const Value& key) const;
    const TablePtr& lookupRecord() const { return lookup_; }
    void setLookupRecord(TablePtr t) { lookup_ = std::move(t); }

    // Border: n with t[n] non-nil and t[n+1] nil (0 for an empty array part).
    size_t length() const;
    void append(Value v) { set(static_cast<int64_t>(length() + 1), std::move(v)); }
    // table.insert / table.remove at a 1-based position.
    void insert(size_t pos, Value v);
    Value remove(size_t pos);
    void clear();
    // Room for arrayN items in the array part and keyedN keyed entries, so a table of known size
    // is built without regrowing.
    void reserve(size_t arrayN, size_t keyedN);

    // Number of non-nil entries.
    size_t size() const;
    bool empty() const { return size() == 0; }
    size_t arraySize() const { return arr_.size(); }
    size_t keyedSize() const { return hashLive_; }

    // Visits entries: array part in order, then keyed part in insertion order. Return false to stop.
    // Entries may be set (including to nil) during the walk; keys added during it may or may not be seen.
    template <class F> void forEach(F&& f) const {
        // The keyed part is not compacted during a walk, so removals can't shift entries past it.
        struct Walk {
            const Table* t;
            explicit Walk(const Table* t) : t(t) { ++t->walking_; }
            ~Walk() { --t->walking_; }
        } walk(this);
        for (size_t i = 0; i < arr_.size(); ++i) {
            if (arr_[i].isNil()) continue;
            Value k(static_cast<double>(i + 1));
            Value v = arr_[i];
            if (!callVisit(f, k, v)) return;
        }
        for (size_t i = 0; i < hash_.size(); ++i) {
            if (hash_[i].second.isNil()) continue;
            Value k = hash_[i].first;
            Value v = hash_[i].second;
            if (!callVisit(f, k, v)) return;
        }
    }
    std::vector<std::pair<Value, Value>> entries() const;
    std::vector<Value> keys() const;
    // The parts as stored, for readers that walk many tables (the JSON writer): the array part
    // with nil in its holes, and the keyed part in insertion order with nil values where entries
    // were removed. Valid until the table changes.
    const parts::Vector<Value>& arrayPart() const { return arr_; }
    const parts::Vector<std::pair<Value, Value>>& keyedPart() const { return hash_; }

    // A new table with the same entries (shallow); deep copies nested tables, keeping shared ones shared.
    TablePtr shallowCopy() const;
    TablePtr deepCopy() const;

private:
    template <class F> static bool callVisit(F& f, const Value& k, const Value& v) {
        if constexpr (std::is_same_v<decltype(f(k, v)), bool>) return f(k, v);
        else { f(k, v); return true; }
    }
    static bool arrayIndex(const Value& key, size_t& idx);
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    // Position in hash_ of the live entry with this key, or kNotFound.
    size_t findKeyed(const Value& key) const;
    size_t findKeyed(std::string_view key) const;
    template <class Eq> size_t probe(size_t h, Eq&& same) const;
    void addKeyed(Value&& key, Value&& v, size_t h);
    void placeSlot(size_t h, size_t pos);
    void rebuildIndex(size_t room);
    void migrateFromHash();
    void compactHash();
    friend struct TableBuilder;

    // The record layout: the array part, the keyed entries in insertion order (a removed entry
    // keeps its place with a nil value until the part is compacted) and, once the keyed part
    // outgrows a short scan, an open-addressing index of it: each slot holds a hash tag in its
    // upper half and an entry's position in its lower half. Most records have a handful of
    // fields, so they cost no index at all.
    parts::Vector<Value> arr_;
    parts::Vector<std::pair<Value, Value>> hash_;
    std::vector<uint64_t> slots_;
    size_t hashLive_ = 0;
    mutable uint32_t walking_ = 0;  // forEach calls in progress
    TablePtr lookup_;
};

// Builds a table value in place: tbl({{"a", 1}, {"b", "x"}}), arr({1, 2, 3}).
Value tbl(std::initializer_list<std::pair<std::string, Value>> fields = {});
Value arr(std::initializer_list<Value> items = {});
Value fn(NativeFunction f);

// Number formatting as the game prints numbers: whole numbers without a fraction, others with up
// to 14 significant digits ("0.1", "1e+20", "inf", "nan").
std::string numberToString(double n);

}  // namespace platform
