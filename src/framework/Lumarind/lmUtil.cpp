/*
 * Turns script values into log text, cleans bytes that come from outside and registers per-frame
 * steps. prints() cuts the format at its placeholders and fills the gaps through argumentText(),
 * which sends tables to serialize() and everything else to tostring(). Serializer walks nested
 * tables recursively, appending to one string, and stops at maxSerializeDepth, a global that is
 * read during each walk.
 */
#include "framework/Lumarind/lmUtil.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/Lumarind/lmLog.h"
#include "platform/text/utf8.h"

namespace Lumarind::lmUtil {

using platform::Args;
using platform::Table;
using platform::Value;
using platform::ValueKind;

// Whole numbers come out without a decimal point: 3.0 gives "3", 0.1 + 0.2 gives "0.3", and 1e15
// gives "1e+15".
std::string numberText(double n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

namespace {

// The text holds the object's address, so it tells live objects apart within one run but differs
// between runs.
std::string identity(const char* kind, const void* p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s: %p", kind, p);
    return buf;
}

}  // namespace

std::string tostring(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Nil: return "nil";
        case ValueKind::Boolean: return v.toBool() ? "true" : "false";
        case ValueKind::Number: return numberText(v.toNumber());
        case ValueKind::String: return v.str();
        case ValueKind::Table: return identity("table", v.table().get());
        case ValueKind::Function: return identity("function", v.function().get());
        case ValueKind::Object: return identity("object", v.object().get());
    }
    return "?";
}

// " 12 " and "0x1F" read as numbers; "12a" does not, since strtod stops at the "a", and neither
// does an empty or blank text.
bool readsAsNumber(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    if (b == e) return false;
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    std::string t(s.substr(b, e - b));
    // strtod also takes "inf", "nan" and "infinity", which the game's number reading does not.
    for (char c : t)
        if (c == 'n' || c == 'N' || c == 'i' || c == 'I') return false;
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

std::string argumentText(const Value& v) {
    if (v.isTable()) return serialize(v);
    return tostring(v);
}

// n placeholders give n + 1 pieces, and argument i - 1 goes before piece i. "a {} b {}" with the
// single argument 1 becomes "a 1 b nil". Because the format is cut before anything is filled in, a
// "{}" inside an argument is left as it is.
std::string prints(const Value& fmt, const Args& args) {
    if (!fmt.isString()) return argumentText(fmt);
    const std::string& f = fmt.str();
    std::vector<std::string> pieces = split(f, "{}");
    if (pieces.size() <= 1) return f;
    std::string out = pieces[0];
    for (size_t i = 1; i < pieces.size(); ++i) {
        out += i - 1 < args.size() ? argumentText(args[i - 1]) : std::string("nil");
        out += pieces[i];
    }
    return out;
}

void printo(const Value& fmt, const Args& args) { lmLog::console(prints(fmt, args)); }

namespace {

struct Serializer {
    const SerializeOptions& opt;
    std::string out;

    bool numericKey(const Value& k) const { return k.isNumber() || (k.isString() && readsAsNumber(k.str())); }

    // Quoted, so that the marker stands as an ordinary string value in the output.
    void marker() {
        out += "\"<reached max depth of ";
        out += std::to_string(maxSerializeDepth);
        out += ">\"";
    }

    // A value inside a record (or the record handed in).
    void nested(const Value& v, int depth) {
        // Applies to values of every kind, not just tables, and also ends the walk through a table
        // that contains itself. The outermost table has depth 0.
        if (depth >= maxSerializeDepth) return marker();
        switch (v.kind()) {
            case ValueKind::String:
                out += '"';
                out += v.str();
                out += '"';
                return;
            case ValueKind::Table: return record(v, depth);
            case ValueKind::Function:
                out += '"';
                out += tostring(v);
                out += '"';
                return;
            default: out += tostring(v); return;
        }
    }

    void record(const Value& v, int depth) {
        const Table& t = *v.table();
        if (!opt.skipSerializeFunc) {
            // A table may supply its own text: its serialize function gets the table as sole
            // argument, and a string result is inserted without added quotes.
            Value custom = t.lookup(Value("serialize"));
            if (custom.isFunction()) {
                Value r = custom.call({v});
                out += r.isString() ? r.str() : tostring(r);
                return;
            }
        }
        // The bracket depends on every key, left-out entries included, so it is set after the walk.
        bool allNumeric = true;
        // Remembers where the bracket stands so it can be overwritten. Keys 1 and 2 holding "a"
        // and "b" give ["a","b"], key x holding 5 gives {"x":5}, and an empty table gives [].
        size_t open = out.size();
        out += '[';
        bool first = true;
        t.forEach([&](const Value& k, const Value& val) {
            bool numeric = numericKey(k);
            if (!numeric) allNumeric = false;
            std::string name = tostring(k);
            // Compared by the key's text, so the number key 1 matches the name "1".
            if (opt.ignore.count(name)) return;
            if (val.isFunction() && opt.skipFunctions) return;
            if (!first) out += ',';
            first = false;
            // Numeric keys are not written, only their values; a table with the single key 10
            // comes out as a list of one.
            if (!numeric) {
                out += '"';
                out += name;
                out += "\":";
            }
            if (opt.skip.count(name)) out += "\"<skipped>\"";
            else nested(val, depth + 1);
        });
        out[open] = allNumeric ? '[' : '{';
        out += allNumeric ? ']' : '}';
    }

    // Differs from nested() for plain values: a number on its own is quoted, so 5 gives "5" with
    // quotes, whereas inside a table it stays bare.
    void top(const Value& v) {
        if (v.isTable()) return nested(v, 0);
        if (0 >= maxSerializeDepth) return marker();
        switch (v.kind()) {
            case ValueKind::String:
            case ValueKind::Number:
                out += '"';
                out += tostring(v);
                out += '"';
                return;
            case ValueKind::Nil: out += "null"; return;
            case ValueKind::Function:
                if (opt.skipFunctions) out += "null";
                else out += '"' + tostring(v) + '"';
                return;
            default: out += tostring(v); return;
        }
    }
};

// {"a", "b"} adds both names, {a = true} adds a, and {a = false} adds nothing.
void readNameSet(const Value& v, std::set<std::string>& into) {
    if (!v.isTable()) return;
    v.table()->forEach([&](const Value& k, const Value& val) {
        // A list of names, or a set of names mapped to a true value.
        if (k.isNumber() && val.isString()) into.insert(val.str());
        else if (val.truthy()) into.insert(tostring(k));
    });
}

}  // namespace

std::string serialize(const Value& v) { return serialize(v, SerializeOptions{}); }

std::string serialize(const Value& v, const SerializeOptions& options) {
    Serializer s{options, {}};
    s.top(v);
    // A member is not moved implicitly on return, so std::move avoids copying the text.
    return std::move(s.out);
}

std::string serialize(const Value& v, const Value& options) {
    SerializeOptions o;
    if (options.isTable()) {
        Value sf = options.get("skipFunctions");
        // A missing field or a value of another type leaves skipping on.
        o.skipFunctions = !(sf.isBool() && !sf.toBool());
        o.skipSerializeFunc = options.get("skipSerializeFunc").truthy();
        readNameSet(options.get("ignore"), o.ignore);
        readNameSet(options.get("skip"), o.skip);
    }
    return serialize(v, o);
}

std::vector<std::string> split(std::string_view text, std::string_view separator, int max) {
    std::vector<std::string> out;
    // An empty separator must leave here: it would be found at every start without moving it
    // forward, and the loop would not end. The result always has at least one piece, which
    // prints() relies on.
    if (separator.empty() || text.find(separator) == std::string_view::npos) {
        out.emplace_back(text);
        return out;
    }
    bool limited = max >= 1;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        out.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
        // With max 2, "a,b,c" gives "a" and "b"; the tail is not added.
        if (limited && out.size() >= static_cast<size_t>(max)) return out;
    }
    out.emplace_back(text.substr(start));
    return out;
}

std::string formatSeconds(const Value& seconds) {
    double s = seconds.isNumber() ? seconds.toNumber() : 0;
    if (!(s > 0)) s = 0;  // negative and NaN read as 0
    // Checked before the cast to long, so infinity and huge values do not reach it.
    if (s >= 100.0 * 3600) return "99:99:99+";
    // Fractions are cut off: 3725.9 becomes 3725 and prints as "01:02:05".
    long total = static_cast<long>(std::floor(s));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
    return buf;
}

std::string validUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[pos]);
        if (c < 0x80) {  // the common case, byte for byte
            out.push_back(static_cast<char>(c));
            ++pos;
            continue;
        }
        // nextCodepoint has to move pos forward, as nothing else does on this path.
        platform::text::appendUtf8(out, platform::text::nextCodepoint(bytes, pos));
    }
    return out;
}

// ESC becomes "\x1B" and a newline "\x0A", so the result stays on one line. Bytes from 0x80 up
// belong to valid UTF-8 sequences after the first pass and are kept.
std::string printable(std::string_view bytes) {
    std::string text = validUtf8(bytes);
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // As a signed char, bytes above 0x7F would be negative and be taken for control
        // characters.
        auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// When a step is already registered, the new one is discarded and the first keeps running.
// Updating has no destructor that unregisters, so its owner must call stopUpdating() before going
// away.
void startUpdating(Updating& object, platform::EventFn step) {
    if (object._updating) return;
    object.listener = platform::runtime().addEventListener("enterFrame", std::move(step));
    object._updating = true;
}

void stopUpdating(Updating& object) {
    if (!object._updating) return;
    platform::runtime().removeEventListener(object.listener);
    object.listener = 0;
    object._updating = false;
}

}  // namespace Lumarind::lmUtil
