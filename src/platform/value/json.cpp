#include "platform/value/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <nlohmann/json.hpp>

#include "platform/text/utf8.h"

namespace platform {

// Builds a decoded table at its final size in one step, without the checks of a general write.
struct TableBuilder {
    static constexpr size_t kMarked = 64;  // names checked by their marks; longer objects look each one up

    // The reader's buffer of one level becomes the table's part when it holds about as many as
    // it should keep; the level then starts a buffer of the size just seen for its next table.
    template <class T> static bool take(parts::Vector<T>& part, parts::Vector<T>& buffer) {
        const size_t n = buffer.size();
        if (buffer.capacity() > n + n / 2 + 2) return false;
        part = std::move(buffer);
        buffer = parts::Vector<T>();
        buffer.reserve(n);
        return true;
    }
    static void takeArray(Table& t, parts::Vector<Value>& items) {
        if (take(t.arr_, items)) {
            while (!t.arr_.empty() && t.arr_.back().isNil()) t.arr_.pop_back();
            return;
        }
        setArray(t, items.data(), items.data() + items.size());
        items.clear();
    }
    // Items in order, nil for null: the nulls stay holes of the array part, trailing ones vanish.
    static void setArray(Table& t, Value* first, Value* last) {
        t.arr_.assign(std::make_move_iterator(first), std::make_move_iterator(last));
        while (!t.arr_.empty() && t.arr_.back().isNil()) t.arr_.pop_back();
    }
    // Members in order without nulls; a repeated name keeps its first place and takes the last value.
    static void setMembers(Table& t, std::pair<std::string, Value>* first, std::pair<std::string, Value>* last) {
        t.reserve(0, static_cast<size_t>(last - first));
        for (auto* m = first; m != last; ++m) {
            const size_t pos = t.findKeyed(std::string_view(m->first));
            if (pos != Table::kNotFound) {
                t.hash_[pos].second = std::move(m->second);
                continue;
            }
            const size_t h = t.slots_.empty() ? 0 : std::hash<std::string_view>()(m->first);
            t.addKeyed(Value(std::move(m->first)), std::move(m->second), h);
        }
    }
    // A name's mark: from its length and first and last bytes.
    static uint8_t markOf(std::string_view k) {
        if (k.empty()) return 0;
        return static_cast<uint8_t>((static_cast<unsigned>(k.size()) * 7u + static_cast<unsigned char>(k.front()) * 3u +
                                     static_cast<unsigned char>(k.back())) &
                                    255u);
    }
    // Whether a name is repeated. That is rare: the names' marks (made as the reader read them, or
    // here) find the few earlier names a name could equal. Long objects count as repeating, so they
    // take the lookup per name.
    static bool repeats(const std::pair<Value, Value>* first, size_t n, const uint8_t* given = nullptr) {
        if (n > kMarked) return true;
        uint64_t seen[4] = {0, 0, 0, 0};
        uint8_t made[kMarked];
        const uint8_t* marks = given;
        if (!marks) {
            for (size_t i = 0; i < n; ++i) made[i] = markOf(first[i].first.str());
            marks = made;
        }
        for (size_t i = 0; i < n; ++i) {
            const unsigned mark = marks[i];
            if ((seen[mark >> 6] >> (mark & 63)) & 1u) {
                const std::string& k = first[i].first.str();
                for (size_t j = 0; j < i; ++j)
                    if (marks[j] == mark && first[j].first.str() == k) return true;
            }
            seen[mark >> 6] |= uint64_t{1} << (mark & 63);
        }
        return false;
    }
    // The same from members whose names are Values already.
    static void setMembers(Table& t, std::pair<Value, Value>* first, std::pair<Value, Value>* last,
                           const uint8_t* marks = nullptr) {
        setMembers(t, first, last, repeats(first, static_cast<size_t>(last - first), marks));
    }
    static void setMembers(Table& t, std::pair<Value, Value>* first, std::pair<Value, Value>* last, bool repeated) {
        const size_t n = static_cast<size_t>(last - first);
        if (repeated) {
            t.reserve(0, n);
            for (auto* m = first; m != last; ++m) {
                const size_t pos = t.findKeyed(std::string_view(m->first.str()));
                if (pos != Table::kNotFound) {
                    t.hash_[pos].second = std::move(m->second);
                    continue;
                }
                const size_t h = t.slots_.empty() ? 0 : std::hash<std::string_view>()(m->first.str());
                t.addKeyed(std::move(m->first), std::move(m->second), h);
            }
            return;
        }
        // Distinct names: the part is the members as they are, and an index where it is long.
        t.hash_.assign(std::make_move_iterator(first), std::make_move_iterator(last));
        t.hashLive_ = n;
        t.rebuildIndex(n);
    }
    static void takeMembers(Table& t, parts::Vector<std::pair<Value, Value>>& members, const uint8_t* marks) {
        const bool repeated = repeats(members.data(), members.size(), marks);
        if (!repeated && take(t.hash_, members)) {
            t.hashLive_ = t.hash_.size();
            t.rebuildIndex(t.hash_.size());
            return;
        }
        setMembers(t, members.data(), members.data() + members.size(), repeated);
        members.clear();
    }
};

namespace {

// Builds Values straight from the parser's events, without an intermediate document.
class ValueSax : public nlohmann::json_sax<nlohmann::json> {
public:
    static constexpr size_t kMaxDepth = 512;
    Value root;
    JsonError error;
    bool failed = false;
    bool tooDeep = false;

    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t n) override { return put(Value(static_cast<double>(n))); }
    bool number_unsigned(number_unsigned_t n) override { return put(Value(static_cast<double>(n))); }
    bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return put(Value()); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& k) override {
        stack_[depth_ - 1].key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        failed = true;
        error.position = position == 0 ? 0 : position - 1;
        std::string what = ex.what();
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 4: <reason>"
        // or "[json.exception.out_of_range.406] number overflow parsing '1e400'".
        auto col = what.find("column");
        auto colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
        if (colon != std::string::npos) error.message = what.substr(colon + 2);
        else if (!what.empty() && what[0] == '[' && what.find("] ") != std::string::npos) error.message = what.substr(what.find("] ") + 2);
        else error.message = what;
        return false;
    }

private:
    // Members are gathered per level and the table built at its close, at its final size; the
    // frames and their buffers are kept for reuse by the next table at the same depth.
    struct Frame {
        TablePtr table;
        bool isArray = false;
        std::string key;
        std::vector<Value> items;                            // array items, nil for null
        std::vector<std::pair<std::string, Value>> members;  // object members without nulls
        std::vector<size_t> holes;
    };
    std::vector<Frame> stack_;
    size_t depth_ = 0;

    bool put(Value v) {
        if (depth_ == 0) {
            root = std::move(v);
            return true;
        }
        Frame& f = stack_[depth_ - 1];
        if (f.isArray) f.items.push_back(std::move(v));
        else if (!v.isNil()) f.members.emplace_back(std::move(f.key), std::move(v));
        return true;
    }
    bool open(bool isArray) {
        if (depth_ >= kMaxDepth) {
            failed = true;
            tooDeep = true;
            error.message = "nesting too deep";
            return false;
        }
        auto t = Table::make();
        put(Value(t));
        if (depth_ == stack_.size()) stack_.emplace_back();
        Frame& f = stack_[depth_++];
        f.table = std::move(t);
        f.isArray = isArray;
        return true;
    }
    bool close() {
        Frame& f = stack_[depth_ - 1];
        Table& t = *f.table;
        if (f.isArray) {
            t.reserve(f.items.size(), 0);
            // A null is held by a stand-in until the end, so later items stay in the array part
            // and the null becomes a hole there (written back as null).
            for (size_t i = 0; i < f.items.size(); ++i) {
                if (f.items[i].isNil()) {
                    t.append(Value(false));
                    f.holes.push_back(i + 1);
                } else {
                    t.append(std::move(f.items[i]));
                }
            }
            for (size_t i : f.holes) t.set(static_cast<int64_t>(i), Value());
            f.items.clear();
            f.holes.clear();
        } else {
            t.reserve(0, f.members.size());
            for (auto& [k, v] : f.members) t.set(Value(std::move(k)), std::move(v));
            f.members.clear();
        }
        f.table.reset();
        --depth_;
        return true;
    }
};

// Offset of the bracket that opens level kMaxDepth + 1 (the parser's events carry no position).
size_t tooDeepPosition(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            if (depth) --depth;
        }
    }
    return text.size();
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8Length(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    size_t n;
    unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;       // overlong
        else if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        else if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

// ---- Writing: text straight from the tables ----

class Writer {
public:
    Writer(std::string& out, bool indent) : out_(out), indent_(indent) {
        out_.resize(std::max<size_t>(out_.capacity(), 256));
        p_ = out_.data();
        end_ = p_ + out_.size();
    }
    // Cuts the text to what was written.
    void finish() { out_.resize(static_cast<size_t>(p_ - out_.data())); }

    void value(const Value& v, int level) {
        switch (v.kind()) {
            case ValueKind::Nil:
            case ValueKind::Function:
            case ValueKind::Object: put("null", 4); return;
            case ValueKind::Boolean:
                if (v.toBool()) put("true", 4);
                else put("false", 5);
                return;
            case ValueKind::Number: number(v.toNumber()); return;
            case ValueKind::String: string(v.str()); return;
            case ValueKind::Table: table(*v.table(), level); return;
        }
    }

private:
    // The text is written through a cursor into room made ahead, so a byte costs a store, not a
    // check of the string's size and capacity.
    void room(size_t n) {
        if (static_cast<size_t>(end_ - p_) >= n) return;
        const size_t used = static_cast<size_t>(p_ - out_.data());
        out_.resize(std::max(out_.size() * 2, used + n));
        p_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    void put(const char* s, size_t n) {
        room(n);
        std::memcpy(p_, s, n);
        p_ += n;
    }
    void put(char c) {
        room(1);
        *p_++ = c;
    }

    void table(const Table& t, int level) {
        // A cycle can't be written; it is cut where a table comes round again. Records are a few
        // levels deep, so a look along the open tables costs less than a set would.
        for (const Table* open : open_)
            if (open == &t) {
                put("null", 4);
                return;
            }
        open_.push_back(&t);
        const auto& items = t.arrayPart();
        if (t.keyedSize() == 0) {
            put('[');
            for (size_t i = 0; i < kAhead && i < items.size(); ++i) ahead(items[i]);
            for (size_t i = 0; i < items.size(); ++i) {
                if (i + kAhead < items.size()) ahead(items[i + kAhead]);
                if (i + kAhead / 2 < items.size()) aheadParts(items[i + kAhead / 2]);
                if (i) put(',');
                newline(level + 1);
                value(items[i], level + 1);
            }
            if (!items.empty()) newline(level);
            put(']');
        } else {
            put('{');
            bool first = true;
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i].isNil()) continue;
                if (!first) put(',');
                first = false;
                newline(level + 1);
                room(24);
                *p_++ = '"';
                p_ = std::to_chars(p_, end_, static_cast<uint64_t>(i + 1)).ptr;
                *p_++ = '"';
                colon();
                value(items[i], level + 1);
            }
            const auto& keyed = t.keyedPart();
            for (size_t e = 0; e < kAhead && e < keyed.size(); ++e) ahead(keyed[e].second);
            for (size_t e = 0; e < keyed.size(); ++e) {
                if (e + kAhead < keyed.size()) ahead(keyed[e + kAhead].second);
                if (e + kAhead / 2 < keyed.size()) aheadParts(keyed[e + kAhead / 2].second);
                const auto& [k, val] = keyed[e];
                if (val.isNil()) continue;
                if (!first) put(',');
                first = false;
                newline(level + 1);
                if (k.isString()) string(k.str());
                else string(k.toString(k.describe(0)));
                colon();
                value(val, level + 1);
            }
            newline(level);
            put('}');
        }
        open_.pop_back();
    }

    // Tables lie wherever they were made: the next few are fetched while this one is written.
    static constexpr size_t kAhead = 8;
    static void ahead(const Value& next) {
        if (!next.isTable()) return;
        const char* t = reinterpret_cast<const char*>(next.table().get());
        __builtin_prefetch(t);
        __builtin_prefetch(t + 64);
    }
    // Then the parts of one fetched a while ago.
    static void aheadParts(const Value& next) {
        if (!next.isTable()) return;
        const Table& t = *next.table();
        if (!t.arrayPart().empty()) __builtin_prefetch(t.arrayPart().data());
        if (!t.keyedPart().empty()) __builtin_prefetch(t.keyedPart().data());
    }

    void colon() {
        if (indent_) put(": ", 2);
        else put(':');
    }

    void newline(int level) {
        if (!indent_) return;
        const size_t n = static_cast<size_t>(level) * 2;
        room(n + 1);
        *p_++ = '\n';
        std::memset(p_, ' ', n);
        p_ += n;
    }

    // Whole numbers without a fraction; others in the shortest digits that read back, laid out as
    // printf's "%.Ng" lays them out (N the larger of 15 and the digits' count).
    void number(double d) {
        if (!std::isfinite(d)) {
            put("null", 4);
            return;
        }
        room(40);
        if (d == std::floor(d) && std::fabs(d) < 1e17) {
            if (d == 0) {
                *p_++ = '0';
                return;
            }
            p_ = std::to_chars(p_, end_, static_cast<int64_t>(d)).ptr;
            return;
        }
        if (shortDecimal(d)) return;
        char buf[40];
        auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
        // "-d.ddde+XX": sign, digits, exponent.
        const char* p = buf;
        const char* end = r.ptr;
        if (*p == '-') {
            *p_++ = '-';
            ++p;
        }
        char digits[24];
        int nd = 0;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.') digits[nd++] = *p;
        int exp = 0;
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
        const int precision = nd > 15 ? nd : 15;
        if (exp < -4 || exp >= precision) {
            *p_++ = digits[0];
            if (nd > 1) {
                *p_++ = '.';
                p_ = std::copy(digits + 1, digits + nd, p_);
            }
            *p_++ = 'e';
            *p_++ = exp < 0 ? '-' : '+';
            int e = exp < 0 ? -exp : exp;
            if (e < 10) *p_++ = '0';
            p_ = std::to_chars(p_, end_, e).ptr;
        } else if (exp >= 0) {
            const int whole = exp + 1;
            if (nd <= whole) {
                p_ = std::copy(digits, digits + nd, p_);
                p_ = std::fill_n(p_, whole - nd, '0');  // at most 16 with fewer than 17 digits
            } else {
                p_ = std::copy(digits, digits + whole, p_);
                *p_++ = '.';
                p_ = std::copy(digits + whole, digits + nd, p_);
            }
        } else {
            *p_++ = '0';
            *p_++ = '.';
            p_ = std::fill_n(p_, -exp - 1, '0');  // at most 3: smaller exponents are written as such
            p_ = std::copy(digits, digits + nd, p_);
        }
    }

    // Values of a few decimal places (most of a record's fractions) without the search for the
    // shortest digits: the first k whose k-place decimal reads back is the shortest form, and it is
    // taken only when exactly one k-place decimal reads back (then it is also the nearest, the one
    // the search would give). Within 1e-4 .. 1e9 such a number is written plainly, as %g would.
    bool shortDecimal(double d) {
        const double a = std::fabs(d);
        if (!(a >= 1e-4 && a < 1e9)) return false;
        static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
        static constexpr uint64_t kPow10i[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        for (int k = 1; k <= 6; ++k) {
            const double c = std::nearbyint(a * kPow10[k]);
            int found = 0;
            double m = 0;
            for (double cand : {c - 1, c, c + 1})
                if (cand > 0 && cand / kPow10[k] == a) {
                    ++found;
                    m = cand;
                }
            if (found == 0) continue;
            if (found > 1) return false;
            const uint64_t n = static_cast<uint64_t>(m);
            if (d < 0) *p_++ = '-';
            p_ = std::to_chars(p_, end_, n / kPow10i[k]).ptr;
            *p_++ = '.';
            uint64_t frac = n % kPow10i[k];
            for (int i = k - 1; i >= 0; --i) {
                p_[i] = static_cast<char>('0' + frac % 10);
                frac /= 10;
            }
            p_ += k;
            return true;
        }
        return false;
    }

    void string(std::string_view s) {
        const size_t n = s.size();
        // Room for the quotes and the bytes as they are; an escape makes its own.
        room(n + 2);
        *p_++ = '"';
        size_t run = 0;  // start of the bytes that go out as they are
        auto flush = [&](size_t upto, size_t extra) {
            room(upto - run + extra + (n - upto) + 1);
            std::memcpy(p_, s.data() + run, upto - run);
            p_ += upto - run;
        };
        for (size_t i = 0; i < n; ++i) {
            // Eight plain bytes at a time (no control byte, quote, backslash or high bit).
            while (i + 8 <= n) {
                uint64_t x;
                std::memcpy(&x, s.data() + i, 8);
                constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
                const uint64_t q = x ^ (ones * '"'), b = x ^ (ones * '\\');
                const uint64_t special = ((x - ones * 0x20) | (q - ones) | (b - ones) | x) & highs;
                if (special) break;
                i += 8;
            }
            if (i >= n) break;
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) continue;
            if (c >= 0x80) {
                // Bytes that aren't UTF-8 would make the whole document unreadable: U+FFFD.
                size_t len = utf8Length(s, i);
                if (len) {
                    i += len - 1;
                    continue;
                }
                flush(i, 6);
                std::memcpy(p_, "\\ufffd", 6);
                p_ += 6;
                run = i + 1;
                continue;
            }
            flush(i, 6);
            run = i + 1;
            switch (c) {
                case '"': *p_++ = '\\', *p_++ = '"'; break;
                case '\\': *p_++ = '\\', *p_++ = '\\'; break;
                case '\n': *p_++ = '\\', *p_++ = 'n'; break;
                case '\r': *p_++ = '\\', *p_++ = 'r'; break;
                case '\t': *p_++ = '\\', *p_++ = 't'; break;
                case '\b': *p_++ = '\\', *p_++ = 'b'; break;
                case '\f': *p_++ = '\\', *p_++ = 'f'; break;
                default: {
                    static const char hex[] = "0123456789abcdef";
                    const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                    std::memcpy(p_, esc, 6);
                    p_ += 6;
                }
            }
        }
        flush(n, 1);
        *p_++ = '"';
    }

    std::string& out_;
    char* p_;
    char* end_;
    const bool indent_;
    std::vector<const Table*> open_;
};

// ---- Reading: one pass straight into Values ----
//
// Takes the whole grammar strictly. Whatever it does not take (bad input, and the few things it
// leaves to the reference reader: a byte-order mark, numbers out of range) goes to the reference
// reader, which decides and gives the position and reason of a fault.
class Reader {
public:
    static constexpr size_t kMaxDepth = 512;

    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool document(Value& out) {
        if (!value([&](auto&& x) { out = Value(std::forward<decltype(x)>(x)); })) return false;
        skip();
        return p_ == end_;
    }

private:
    struct Level {
        parts::Vector<Value> items;
        parts::Vector<std::pair<Value, Value>> members;
        std::vector<uint8_t> marks;  // of the members' names
    };

    void skip() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // Reads one value and hands it to emit as what a Value is made from (a string, a number, a
    // table, nullptr for null), so it is built once in its place instead of moved there.
    template <class Emit> bool value(Emit&& emit) {
        skip();
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': {
                TablePtr t;
                if (!object(t)) return false;
                emit(std::move(t));
                return true;
            }
            case '[': {
                TablePtr t;
                if (!array(t)) return false;
                emit(std::move(t));
                return true;
            }
            case '"': {
                std::string_view s;
                std::string scratch;
                if (!string(s, scratch)) return false;
                if (s.data() == scratch.data()) emit(std::move(scratch));
                else emit(s);
                return true;
            }
            case 't':
                if (!literal("true", 4)) return false;
                emit(true);
                return true;
            case 'f':
                if (!literal("false", 5)) return false;
                emit(false);
                return true;
            case 'n':
                if (!literal("null", 4)) return false;
                emit(nullptr);
                return true;
            default: {
                double d;
                if (!number(d)) return false;
                emit(d);
                return true;
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Digits are gathered as they are checked. A significand up to 2^53 with a power of ten up
    // to 22 is exact in a double on both sides, so one multiplication or division rounds it
    // correctly, as the full conversion would; everything else takes the full conversion.
    bool number(double& out) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char* start = p_;
        const char* p = p_;
        const bool negative = p < end_ && *p == '-';
        if (negative) ++p;
        if (p == end_ || !digit(*p)) return false;
        // Digits go into m as they are checked; past 19 of them m wraps and is not used.
        uint64_t m = 0;
        size_t digits = 0;  // gathered into m, leading zeros of a fraction included
        if (*p == '0') {
            ++p;
        } else {
            const char* first = p;
            while (p < end_ && digit(*p)) m = m * 10 + static_cast<uint64_t>(*p++ - '0');
            digits = static_cast<size_t>(p - first);
        }
        int exp10 = 0;
        if (p < end_ && *p == '.') {
            ++p;
            if (p == end_ || !digit(*p)) return false;
            const char* f = p;
            while (p < end_ && digit(*p)) m = m * 10 + static_cast<uint64_t>(*p++ - '0');
            digits += static_cast<size_t>(p - f);
            exp10 = -static_cast<int>(std::min<ptrdiff_t>(p - f, 100000));
        }
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            ++p;
            bool down = false;
            if (p < end_ && (*p == '+' || *p == '-')) down = *p++ == '-';
            if (p == end_ || !digit(*p)) return false;
            int e = 0;
            while (p < end_ && digit(*p)) {
                if (e < 100000) e = e * 10 + (*p - '0');
                ++p;
            }
            exp10 += down ? -e : e;
        }
        p_ = p;
        if (digits <= 19 && m <= (uint64_t{1} << 53) && exp10 >= -22 && exp10 <= 22) {
            double v = static_cast<double>(m);
            v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
            out = negative ? -v : v;
            return true;
        }
        double v = 0;
        auto r = std::from_chars(start, p, v);
        if (r.ec != std::errc() || r.ptr != p || !std::isfinite(v)) return false;
        out = v;
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(unsigned& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hexDigit(p_[i]);
            if (h < 0) return false;
            out = out * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        return true;
    }

    // At the opening quote. A string without escapes is given as a view of the text, so its
    // Value is made once, in its place; one with escapes is built in scratch.
    bool string(std::string_view& out, std::string& scratch) {
        const char* start = ++p_;
        for (;;) {
            if (end_ - p_ >= 8) {
                // Eight bytes at a time: a control byte, quote, backslash or high bit marks its
                // byte. A mark's borrow can only mark later bytes too, so the lowest mark is a
                // true one: the scan goes straight to it.
                uint64_t x;
                std::memcpy(&x, p_, 8);
                constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
                const uint64_t q = x ^ (ones * '"'), b = x ^ (ones * '\\');
                const uint64_t marks = ((x - ones * 0x20) | (q - ones) | (b - ones) | x) & highs;
                if (!marks) {
                    p_ += 8;
                    continue;
                }
                p_ += __builtin_ctzll(marks) >> 3;
            } else {
                while (p_ < end_) {
                    const unsigned char c = static_cast<unsigned char>(*p_);
                    if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
                    ++p_;
                }
                if (p_ == end_) return false;
            }
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, static_cast<size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c == '\\') break;
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const size_t n = utf8Length(std::string_view(p_, static_cast<size_t>(end_ - p_)), 0);
                if (!n) return false;
                p_ += n;
                continue;
            }
            ++p_;  // never reached: the lowest mark is a true one
        }
        scratch.assign(start, static_cast<size_t>(p_ - start));
        if (!escaped(scratch)) return false;
        out = scratch;
        return true;
    }

    // The rest of a string from its first escape, appended to s.
    bool escaped(std::string& s) {
        for (;;) {
            const char* run = p_;
            while (p_ < end_) {
                const unsigned char c = static_cast<unsigned char>(*p_);
                if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
                ++p_;
            }
            s.append(run, static_cast<size_t>(p_ - run));
            if (p_ == end_) return false;
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                size_t n = utf8Length(std::string_view(p_, static_cast<size_t>(end_ - p_)), 0);
                if (!n) return false;
                s.append(p_, n);
                p_ += n;
                continue;
            }
            // An escape.
            if (++p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case '/': s += '/'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low half alone
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned lo;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    text::appendUtf8(s, cp);
                    break;
                }
                default: return false;
            }
        }
    }

    Level& level() {
        if (depth_ > levels_.size()) levels_.resize(depth_);
        return levels_[depth_ - 1];
    }

    bool array(TablePtr& out) {
        if (++depth_ > kMaxDepth) return false;
        ++p_;
        const size_t first = level().items.size();  // this array's items start here
        skip();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                const size_t at = depth_ - 1;  // the level list may grow meanwhile
                if (!value([&](auto&& x) { levels_[at].items.emplace_back(std::forward<decltype(x)>(x)); }))
                    return false;
                skip();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ != ']') return false;
                ++p_;
                break;
            }
        }
        Level& l = levels_[depth_ - 1];
        auto t = Table::make();
        if (first == 0) {
            TableBuilder::takeArray(*t, l.items);
        } else {
            TableBuilder::setArray(*t, l.items.data() + first, l.items.data() + l.items.size());
            l.items.resize(first);
        }
        --depth_;
        out = std::move(t);
        return true;
    }

    bool object(TablePtr& out) {
        if (++depth_ > kMaxDepth) return false;
        ++p_;
        const size_t first = level().members.size();
        skip();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                skip();
                if (p_ == end_ || *p_ != '"') return false;
                std::string_view key;
                std::string keyScratch;
                if (!string(key, keyScratch)) return false;
                skip();
                if (p_ == end_ || *p_ != ':') return false;
                ++p_;
                const size_t at = depth_ - 1;  // the level list may grow meanwhile
                bool ok = value([&](auto&& x) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(x)>, std::nullptr_t>) {
                        levels_[at].marks.push_back(TableBuilder::markOf(key));
                        levels_[at].members.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                                                         std::forward_as_tuple(std::forward<decltype(x)>(x)));
                    }
                });
                if (!ok) return false;
                skip();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ != '}') return false;
                ++p_;
                break;
            }
        }
        Level& l = levels_[depth_ - 1];
        auto t = Table::make();
        if (first == 0) {
            TableBuilder::takeMembers(*t, l.members, l.marks.data());
            l.marks.clear();
        } else {
            TableBuilder::setMembers(*t, l.members.data() + first, l.members.data() + l.members.size(), l.marks.data() + first);
            l.members.resize(first);
            l.marks.resize(first);
        }
        --depth_;
        out = std::move(t);
        return true;
    }

    const char* p_;
    const char* end_;
    size_t depth_ = 0;
    std::vector<Level> levels_;
};

}  // namespace

bool jsonDecodeReference(std::string_view text, Value& out, JsonError* err) {
    ValueSax sax;
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true, false);
    if (!ok || sax.failed) {
        if (sax.tooDeep) sax.error.position = tooDeepPosition(text, ValueSax::kMaxDepth);
        if (err) *err = sax.error;
        out = Value();
        return false;
    }
    out = std::move(sax.root);
    return true;
}

bool jsonDecode(std::string_view text, Value& out, JsonError* err) {
    Value v;
    bool ok;
    {
        // The record's tables and parts are built in one arena of their own.
        parts::Builder building(text.size());
        Reader reader(text);
        ok = reader.document(v);
    }
    if (ok) {
        out = std::move(v);
        return true;
    }
    v = Value();
    return jsonDecodeReference(text, out, err);
}

Value jsonDecode(std::string_view text) {
    Value v;
    jsonDecode(text, v, nullptr);
    return v;
}

std::string jsonEncode(const Value& v, bool indent) {
    // Written into a buffer kept by the thread, so a large record does not grow its text step by
    // step (each step a copy and fresh pages); the result is one allocation of the exact size.
    thread_local std::string scratch;
    Writer w(scratch, indent);
    w.value(v, 0);
    w.finish();
    std::string out(scratch);
    if (scratch.capacity() > (8u << 20)) std::string().swap(scratch);  // keep no more than 8 MB
    return out;
}

}  // namespace platform
