#include "platform/value/json.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_set>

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
size_t utf8Length(const std::string& s, size_t i) {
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

void encodeNumber(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[40];
    if (d == std::floor(d) && std::fabs(d) < 1e17) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
        if (d == 0 && std::signbit(d)) std::snprintf(buf, sizeof buf, "0");
    } else {
        for (int prec = 15; prec <= 17; ++prec) {
            std::snprintf(buf, sizeof buf, "%.*g", prec, d);
            if (std::strtod(buf, nullptr) == d) break;
        }
    }
    out += buf;
}

void encodeString(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // Bytes that aren't UTF-8 would make the whole document unreadable: they become U+FFFD.
            size_t n = utf8Length(s, i);
            if (n == 0) {
                out += "\\ufffd";
            } else {
                out.append(s, i, n);
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void newline(std::string& out, bool indent, int level) {
    if (!indent) return;
    out += '\n';
    out.append(static_cast<size_t>(level) * 2, ' ');
}

void encode(std::string& out, const Value& v, bool indent, int level, std::unordered_set<const Table*>& active) {
    switch (v.kind()) {
        case ValueKind::Nil:
        case ValueKind::Function:
        case ValueKind::Object: out += "null"; return;
        case ValueKind::Boolean: out += v.toBool() ? "true" : "false"; return;
        case ValueKind::Number: encodeNumber(out, v.toNumber()); return;
        case ValueKind::String: encodeString(out, v.str()); return;
        case ValueKind::Table: break;
    }
    const Table& t = *v.table();
    if (!active.insert(&t).second) {  // a cycle can't be written; cut it
        out += "null";
        return;
    }
    if (t.keyedSize() == 0) {
        out += '[';
        size_t n = t.arraySize();
        for (size_t i = 1; i <= n; ++i) {
            if (i > 1) out += ',';
            newline(out, indent, level + 1);
            encode(out, t.get(static_cast<int64_t>(i)), indent, level + 1, active);
        }
        if (n) newline(out, indent, level);
        out += ']';
    } else {
        out += '{';
        bool first = true;
        t.forEach([&](const Value& k, const Value& val) {
            if (!first) out += ',';
            first = false;
            newline(out, indent, level + 1);
            encodeString(out, k.isString() ? k.str() : k.toString(k.describe(0)));
            out += indent ? ": " : ":";
            encode(out, val, indent, level + 1, active);
        });
        newline(out, indent, level);
        out += '}';
    }
    active.erase(&t);
}

}  // namespace

bool jsonDecode(std::string_view text, Value& out, JsonError* err) {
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

Value jsonDecode(std::string_view text) {
    Value v;
    jsonDecode(text, v, nullptr);
    return v;
}

std::string jsonEncode(const Value& v, bool indent) {
    std::string out;
    std::unordered_set<const Table*> active;
    encode(out, v, indent, 0, active);
    return out;
}

}  // namespace platform
