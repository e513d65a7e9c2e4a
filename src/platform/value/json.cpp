#include "platform/value/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/text/utf8.h"

namespace platform {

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
    Writer(std::string& out, bool indent) : out_(out), indent_(indent) {}

    void value(const Value& v, int level) {
        switch (v.kind()) {
            case ValueKind::Nil:
            case ValueKind::Function:
            case ValueKind::Object: out_.append("null", 4); return;
            case ValueKind::Boolean:
                if (v.toBool()) out_.append("true", 4);
                else out_.append("false", 5);
                return;
            case ValueKind::Number: number(v.toNumber()); return;
            case ValueKind::String: string(v.str()); return;
            case ValueKind::Table: table(*v.table(), level); return;
        }
    }

private:
    void table(const Table& t, int level) {
        // A cycle can't be written; it is cut where a table comes round again. Records are a few
        // levels deep, so a look along the open tables costs less than a set would.
        for (const Table* open : open_)
            if (open == &t) {
                out_.append("null", 4);
                return;
            }
        open_.push_back(&t);
        const auto& items = t.arrayPart();
        if (t.keyedSize() == 0) {
            out_ += '[';
            for (size_t i = 0; i < items.size(); ++i) {
                if (i) out_ += ',';
                newline(level + 1);
                value(items[i], level + 1);
            }
            if (!items.empty()) newline(level);
            out_ += ']';
        } else {
            out_ += '{';
            bool first = true;
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i].isNil()) continue;
                if (!first) out_ += ',';
                first = false;
                newline(level + 1);
                char buf[24];
                out_ += '"';
                auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(i + 1));
                out_.append(buf, static_cast<size_t>(r.ptr - buf));
                out_ += '"';
                colon();
                value(items[i], level + 1);
            }
            for (const auto& [k, val] : t.keyedPart()) {
                if (val.isNil()) continue;
                if (!first) out_ += ',';
                first = false;
                newline(level + 1);
                if (k.isString()) string(k.str());
                else string(k.toString(k.describe(0)));
                colon();
                value(val, level + 1);
            }
            newline(level);
            out_ += '}';
        }
        open_.pop_back();
    }

    void colon() {
        if (indent_) out_.append(": ", 2);
        else out_ += ':';
    }

    void newline(int level) {
        if (!indent_) return;
        out_ += '\n';
        out_.append(static_cast<size_t>(level) * 2, ' ');
    }

    // Whole numbers without a fraction; others in the shortest digits that read back, laid out as
    // printf's "%.Ng" lays them out (N the larger of 15 and the digits' count).
    void number(double d) {
        if (!std::isfinite(d)) {
            out_.append("null", 4);
            return;
        }
        char buf[40];
        if (d == std::floor(d) && std::fabs(d) < 1e17) {
            if (d == 0) {
                out_ += '0';
                return;
            }
            auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(d));
            out_.append(buf, static_cast<size_t>(r.ptr - buf));
            return;
        }
        auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
        // "-d.ddde+XX": sign, digits, exponent.
        const char* p = buf;
        const char* end = r.ptr;
        if (*p == '-') {
            out_ += '-';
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
            out_ += digits[0];
            if (nd > 1) {
                out_ += '.';
                out_.append(digits + 1, static_cast<size_t>(nd - 1));
            }
            out_ += 'e';
            out_ += exp < 0 ? '-' : '+';
            int e = exp < 0 ? -exp : exp;
            if (e < 10) out_ += '0';
            auto er = std::to_chars(buf, buf + sizeof buf, e);
            out_.append(buf, static_cast<size_t>(er.ptr - buf));
        } else if (exp >= 0) {
            const int whole = exp + 1;
            if (nd <= whole) {
                out_.append(digits, static_cast<size_t>(nd));
                out_.append(static_cast<size_t>(whole - nd), '0');
            } else {
                out_.append(digits, static_cast<size_t>(whole));
                out_ += '.';
                out_.append(digits + whole, static_cast<size_t>(nd - whole));
            }
        } else {
            out_.append("0.", 2);
            out_.append(static_cast<size_t>(-exp - 1), '0');
            out_.append(digits, static_cast<size_t>(nd));
        }
    }

    void string(std::string_view s) {
        out_ += '"';
        size_t run = 0;  // start of the bytes that go out as they are
        const size_t n = s.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) continue;
            if (c >= 0x80) {
                // Bytes that aren't UTF-8 would make the whole document unreadable: U+FFFD.
                size_t len = utf8Length(s, i);
                if (len) {
                    i += len - 1;
                    continue;
                }
                out_.append(s.data() + run, i - run);
                out_.append("\\ufffd", 6);
                run = i + 1;
                continue;
            }
            out_.append(s.data() + run, i - run);
            run = i + 1;
            switch (c) {
                case '"': out_.append("\\\"", 2); break;
                case '\\': out_.append("\\\\", 2); break;
                case '\n': out_.append("\\n", 2); break;
                case '\r': out_.append("\\r", 2); break;
                case '\t': out_.append("\\t", 2); break;
                case '\b': out_.append("\\b", 2); break;
                case '\f': out_.append("\\f", 2); break;
                default: {
                    static const char hex[] = "0123456789abcdef";
                    const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                    out_.append(esc, 6);
                }
            }
        }
        out_.append(s.data() + run, n - run);
        out_ += '"';
    }

    std::string& out_;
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
        if (!value(out)) return false;
        skip();
        return p_ == end_;
    }

private:
    struct Level {
        std::vector<Value> items;
        std::vector<std::pair<std::string, Value>> members;
        std::vector<size_t> holes;
    };

    void skip() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    bool value(Value& out) {
        skip();
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out);
            case '[': return array(out);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = Value(std::move(s));
                return true;
            }
            case 't':
                if (!literal("true", 4)) return false;
                out = Value(true);
                return true;
            case 'f':
                if (!literal("false", 5)) return false;
                out = Value(false);
                return true;
            case 'n':
                if (!literal("null", 4)) return false;
                out = Value();
                return true;
            default: return number(out);
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool number(Value& out) {
        const char* start = p_;
        const char* p = p_;
        if (p < end_ && *p == '-') ++p;
        if (p == end_ || !digit(*p)) return false;
        bool simple = true;
        if (*p == '0') ++p;
        else
            while (p < end_ && digit(*p)) ++p;
        if (p < end_ && *p == '.') {
            simple = false;
            ++p;
            if (p == end_ || !digit(*p)) return false;
            while (p < end_ && digit(*p)) ++p;
        }
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            simple = false;
            ++p;
            if (p < end_ && (*p == '+' || *p == '-')) ++p;
            if (p == end_ || !digit(*p)) return false;
            while (p < end_ && digit(*p)) ++p;
        }
        p_ = p;
        const bool negative = *start == '-';
        const char* d = start + (negative ? 1 : 0);
        if (simple && p - d <= 15) {
            // Up to 15 digits are exact in a double.
            int64_t n = 0;
            for (; d < p; ++d) n = n * 10 + (*d - '0');
            out = Value(negative ? (n ? -static_cast<double>(n) : -0.0) : static_cast<double>(n));
            return true;
        }
        double v = 0;
        auto r = std::from_chars(start, p, v);
        if (r.ec != std::errc() || r.ptr != p || !std::isfinite(v)) return false;
        out = Value(v);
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

    // At the opening quote.
    bool string(std::string& s) {
        ++p_;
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

    bool array(Value& out) {
        if (++depth_ > kMaxDepth) return false;
        ++p_;
        const size_t first = level().items.size();  // this array's items start here
        skip();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                Value v;
                if (!value(v)) return false;
                levels_[depth_ - 1].items.push_back(std::move(v));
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
        Table& table = *t;
        table.reserve(l.items.size() - first, 0);
        // A null is held by a stand-in until the end, so later items stay in the array part and
        // the null becomes a hole there (written back as null).
        for (size_t i = first; i < l.items.size(); ++i) {
            if (l.items[i].isNil()) {
                table.append(Value(false));
                l.holes.push_back(i - first + 1);
            } else {
                table.append(std::move(l.items[i]));
            }
        }
        for (size_t i : l.holes) table.set(static_cast<int64_t>(i), Value());
        l.items.resize(first);
        l.holes.clear();
        --depth_;
        out = Value(std::move(t));
        return true;
    }

    bool object(Value& out) {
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
                std::string key;
                if (!string(key)) return false;
                skip();
                if (p_ == end_ || *p_ != ':') return false;
                ++p_;
                Value v;
                if (!value(v)) return false;
                if (!v.isNil()) levels_[depth_ - 1].members.emplace_back(std::move(key), std::move(v));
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
        t->reserve(0, l.members.size() - first);
        for (size_t i = first; i < l.members.size(); ++i)
            t->set(Value(std::move(l.members[i].first)), std::move(l.members[i].second));
        l.members.resize(first);
        --depth_;
        out = Value(std::move(t));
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
    {
        Reader reader(text);
        Value v;
        if (reader.document(v)) {
            out = std::move(v);
            return true;
        }
    }
    return jsonDecodeReference(text, out, err);
}

Value jsonDecode(std::string_view text) {
    Value v;
    jsonDecode(text, v, nullptr);
    return v;
}

std::string jsonEncode(const Value& v, bool indent) {
    std::string out;
    out.reserve(256);
    Writer(out, indent).value(v, 0);
    return out;
}

}  // namespace platform
