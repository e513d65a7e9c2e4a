/*
 * Checks event payloads and factory options against their declarations when HW_SEAM_CHECKS is set.
 * Declarations are parsed from a small text grammar into Shapes, kept in one locked registry. A
 * Dispatching or Options object compares a table with its Shape and then watches it until
 * destroyed; meanwhile the value layer's reads arrive in read, where asking for a field that is
 * neither declared nor present is a fault. Faults end in fault, which calls the installed handler
 * or logs and aborts. Watches nest and belong to one thread, so each guard must be destroyed on
 * the thread that made it.
 */
#include "platform/core/seams.h"

#if HW_SEAM_CHECKS

#include <execinfo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/core/log.h"
#include "platform/value/watch.h"

// The sanitizers' symbolizer, when the build has one (the debug builds do): file and line of a
// return address.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* fmt, char* out, size_t size) __attribute__((weak));

namespace platform::seams {

namespace {

// Lookups hand out const Shape pointers that are used after the lock is released. That works
// because map nodes stay in place when others are added and nothing here erases or overwrites one.
// std::less<> lets a string_view be looked up without building a string.
struct Registry {
    std::mutex m;
    std::map<std::string, Shape, std::less<>> events, options;
};
// A function-local static exists from its first use, even when a declaration runs during another
// file's static initialisation.
Registry& registry() {
    static Registry r;
    return r;
}

FaultHandler& handler() {
    static FaultHandler h;
    return h;
}

// Game events that lack the evt prefix, matched exactly and with case. An undeclared name that is
// neither here nor in the evt form passes unreported when sent or listened for.
const char* const kPlainNames[] = {"coinupdate", "forcehatch", "forcegrow", "clearNav", "eggStatus", "eggWakeupEvent",
                                   "bookread", "newrewardtouched", "pzError", "ZaririSpecial", "DataRollback"};

// Reads fields separated by blanks, each name[?]:kind[|kind][=fallback]. For example "hp:num
// who?:obj(A,B) pos:table{x:num} n:num=3" gives a required number hp, an optional object who, a
// closed table pos with one inner field, and n, which its fallback "3" makes optional. Blanks are
// skipped only before a field, so none may stand around the colon or the bar.
struct Parser {
    std::string_view s;
    size_t i = 0;
    std::string error;
    void space() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    std::string word() {
        size_t b = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '.')) ++i;
        return std::string(s.substr(b, i - b));
    }
    bool eat(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // fields up to the end or a closing brace
    std::vector<Field> fields(bool inner) {
        std::vector<Field> out;
        for (;;) {
            space();
            if (i >= s.size() || (inner && s[i] == '}')) return out;
            Field f;
            if (eat('+')) {  // the fields of another option set, declared before this one
                // The parser does not know the registry, so the reference stays in the list as a
                // marker named "+set" with no kinds, and declare replaces it with the real fields.
                f.name = "+" + word();
                f.kinds = 0;
                out.push_back(std::move(f));
                continue;
            }
            f.name = word();
            if (f.name.empty()) return fail("a field name", out);
            f.required = !eat('?');
            if (!eat(':')) return fail("':' after " + f.name, out);
            f.kinds = 0;
            // Kinds add up as bits. A list also gets the table bit because kindOf reports every
            // table as kTable, and without it no list value would pass fits.
            do {
                const std::string k = word();
                if (k == "num") f.kinds |= kNum;
                else if (k == "text") f.kinds |= kText;
                else if (k == "bool") f.kinds |= kBool;
                else if (k == "list") f.kinds |= kList | kTable;
                else if (k == "fn") f.kinds |= kFn;
                else if (k == "any") f.kinds |= kAny;
                else if (k == "obj") {
                    f.kinds |= kObj;
                    if (eat('(')) {
                        const size_t close = s.find(')', i);
                        if (close == std::string_view::npos) return fail("')' after obj(", out);
                        f.cls = std::string(s.substr(i, close - i));
                        i = close + 1;
                    }
                } else if (k == "table") {
                    f.kinds |= kTable;
                    if (eat('{')) {
                        // Braces close the table: only a closed one has its inner fields checked
                        // and its reads watched.
                        f.open = false;
                        f.fields = fields(true);
                        if (!eat('}')) return fail("'}' closing " + f.name, out);
                    }
                } else return fail("a kind for " + f.name + " (not '" + k + "')", out);
            } while (eat('|'));
            if (eat('=')) {
                size_t b = i;
                while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '}') ++i;
                f.fallback = std::string(s.substr(b, i - b));
                f.required = false;
            }
            out.push_back(std::move(f));
            if (!error.empty()) return out;
        }
    }
    // Keeps the first error and moves to the end of the text, so the enclosing levels stop too. An
    // inner failure makes the caller's test for the closing brace fail as well, but that later
    // message is dropped.
    std::vector<Field> fail(const std::string& what, std::vector<Field>& out) {
        if (error.empty()) error = "expected " + what + " at " + std::to_string(i);
        i = s.size();
        return std::move(out);
    }
};

bool declare(std::map<std::string, Shape, std::less<>>& into, const char* what, const char* where,
             std::initializer_list<Decl> decls) {
    bool ok = true;
    // These faults wait until the lock is released, since the mutex is not recursive and a handler
    // may look up a declaration.
    std::vector<std::string> faults;
    {
        std::lock_guard lock(registry().m);
        for (const auto& d : decls) {
            Shape s = parse(d.name, d.fields, where);
            std::vector<Field> expanded;
            for (auto& f : s.fields) {
                if (f.name.empty() || f.name[0] != '+') {
                    expanded.push_back(std::move(f));
                    continue;
                }
                // Only the map being filled is searched, so events extend events and option sets
                // extend option sets. Shapes are stored already expanded, so a base may itself
                // have been built from another.
                auto base = into.find(std::string_view(f.name).substr(1));
                if (base == into.end()) {
                    faults.push_back(std::string(what) + " \"" + d.name + "\" takes the fields of \"" + f.name.substr(1) + "\", declared nowhere before it");
                    continue;
                }
                // A field written before the + wins over the base's field of the same name: "a:num
                // +base", where base has a:text and b:num, gives a:num and b:num.
                for (const auto& b : base->second.fields)
                    if (!std::any_of(expanded.begin(), expanded.end(), [&](const Field& x) { return x.name == b.name; })) expanded.push_back(b);
            }
            s.fields = std::move(expanded);
            if (d.outside) s.outside = d.outside;
            // emplace leaves an existing entry alone, so the first declaration stays in force and
            // pointers to it remain good. The message below is built from d and the stored entry
            // because s may have been moved from.
            auto [it, added] = into.emplace(s.name, std::move(s));
            if (!added) {
                faults.push_back(std::string(what) + " \"" + d.name + "\" is declared twice: " + it->second.where + " and " + where);
                ok = false;
            }
        }
    }
    for (const auto& f : faults) fault(f);
    return ok;
}

std::string describeField(const Field& f) {
    std::string k = kindText(f.kinds);
    if (!f.cls.empty()) k += "(" + f.cls + ")";
    return k;
}

// Nil has no kind bit and never fits. An object fits on its kind alone when no class is listed or
// the Value holds a null object.
bool fits(const Field& f, const Value& v) {
    if (!(kindOf(v) & f.kinds)) return false;
    if (!v.isObject() || f.cls.empty() || !v.object()) return true;
    // obj(A,B): the object's type name is one of those listed
    const std::string type = v.object()->typeName();
    // With cls "A,Bc" the first round compares "A" (b 0, e 1), the second "Bc" (b 2, e 4), and
    // then b is 5 and the loop ends. Blanks are not trimmed, so "A, B" would ask for a type named
    // " B".
    for (size_t b = 0, e = 0; b <= f.cls.size(); b = e + 1) {
        e = std::min(f.cls.find(',', b), f.cls.size());
        if (f.cls.compare(b, e - b, type) == 0) return true;
    }
    return false;
}

// A payload's fields against a declaration; each fault named by its path.
void checkFields(const std::vector<Field>& fields, const Table& t, const std::string& event, const std::string& prefix,
                 const std::string& places, bool top) {
    // The first pass goes over what was sent, to find undeclared fields and wrong kinds; the
    // second, below, goes over the declaration, to find what is missing. Closed inner tables
    // recurse with a longer prefix, so a fault reads "pos.x" and not just "x".
    t.forEach([&](const Value& k, const Value& v) {
        if (!k.isString()) return;
        // The event's own name needs no declaration, but only at the top level; an inner table has
        // to declare a field called name.
        if (top && k.str() == "name") return;
        const Field* f = nullptr;
        for (const auto& d : fields)
            if (d.name == k.str()) f = &d;
        if (!f) fault("event \"" + event + "\" carries the undeclared field \"" + prefix + k.str() + "\" (" + kindText(kindOf(v)) +
                      ")" + places);
        else if (!fits(*f, v))
            fault("event \"" + event + "\" field \"" + prefix + k.str() + "\" is sent as " +
                  (v.isObject() && v.object() ? std::string("obj(") + v.object()->typeName() + ")" : kindText(kindOf(v))) +
                  ", declared " + describeField(*f) + places);
        else if (v.isTable() && !f->open && !(f->kinds & kList))
            checkFields(f->fields, *v.table(), event, prefix + f->name + ".", places, false);
    });
    for (const auto& f : fields)
        if (f.required && t.get(f.name).isNil())
            fault("event \"" + event + "\" is sent without its required field \"" + prefix + f.name + "\"" + places);
}

// What each watched table may be read for, innermost last.
struct Watch {
    const Table* table;
    std::string name;  // the event or the factory
    const std::vector<Field>* fields;
    bool event;
    std::string place;  // sender or giver
    std::string where;  // the declaration
};
// Per thread, so a read on another thread is not matched against the watches of this one.
thread_local std::vector<Watch> tWatches;
thread_local int tInCheck = 0;

// The fields pointer must stay good until unwatch. Events point into the registry, and Options
// into its own fields_. The counter rises and falls with the list, so every watch needs exactly
// one unwatch.
void watch(const Table* t, std::string name, const std::vector<Field>* fields, bool event, std::string place,
           std::string where) {
    tWatches.push_back({t, std::move(name), fields, event, std::move(place), std::move(where)});
    ++value_watch::watched;
}

// Searches from the back, so when one table is watched twice, as in a nested dispatch of the same
// event, the inner watch goes first and the outer one stays.
void unwatch(const Table* t) {
    for (size_t i = tWatches.size(); i-- > 0;)
        if (tWatches[i].table == t) {
            tWatches.erase(tWatches.begin() + static_cast<std::ptrdiff_t>(i));
            --value_watch::watched;
            return;
        }
}

// Each closed inner table gets a watch with its own field list, as a read of pos.z reaches read
// with the inner table and not the event. Open tables and lists have no fixed fields to hold a
// read to. The tables go into out so the destructor can unwatch them.
void watchInner(const std::vector<Field>& fields, const Table& t, const Shape& s, const std::string& place,
                std::vector<const Table*>& out) {
    for (const auto& f : fields) {
        if (f.open || (f.kinds & kList)) continue;
        const Value v = t.get(f.name);
        if (!v.isTable()) continue;
        watch(v.table().get(), s.name, &f.fields, true, place, s.where);
        out.push_back(v.table().get());
        watchInner(f.fields, *v.table(), s, place, out);
    }
}

// Cuts at the last occurrence of a root, keeping the root itself: "/home/me/src/game/a.cpp:12"
// becomes "src/game/a.cpp:12". A path with no known root is returned whole.
std::string relative(std::string file) {
    for (const char* root : {"/src/", "/tests/", "/bench/"}) {
        const size_t at = file.rfind(root);
        if (at != std::string::npos) return file.substr(at + 1);
    }
    return file;
}

// Frames in these files are the machinery between a read or a dispatch and the code that asked for
// it, so naming them would not help. The match is on any part of the path.
bool skipped(const std::string& file) {
    static const char* const kSkip[] = {"platform/value/", "platform/core/runtime.", "platform/core/seams.",
                                        "platform/core/modules.", "framework/qvl1000/ClassRegistry.", "framework/qvl1000/qvOptions.h",
                                        "/usr/", "<null>"};
    for (const char* s : kSkip)
        if (file.find(s) != std::string::npos) return true;
    return file.empty();
}

}  // namespace

namespace value_watch_impl {
// Called by the value layer's reads while a table is watched.
void read(const Table* t, const Value& key) {
    // While tInCheck is raised the reads come from the checks themselves and must not be judged.
    // Keys that are not strings cannot be declared, so they pass.
    if (tInCheck || !key.isString()) return;
    // The innermost watch on this table decides, and names the event or factory in the message;
    // the loop returns after the first match.
    for (size_t i = tWatches.size(); i-- > 0;) {
        const Watch& w = tWatches[i];
        if (w.table != t) continue;
        const std::string& k = key.str();
        bool known = w.event && k == "name";
        for (const auto& f : *w.fields) known = known || f.name == k;
        // an options table passed through inner factories may be read for any of them
        for (size_t j = i; !known && j-- > 0;)
            if (tWatches[j].table == t && !tWatches[j].event)
                if (tWatches[j].fields)
                    for (const auto& f : *tWatches[j].fields) known = known || f.name == k;
        if (known) return;
        // The get below comes back into this function, so the guard has to be up first.
        ++tInCheck;
        // A field there now was either flagged at the dispatch or written by a listener (the reply
        // a listener leaves in the event): only a read of what nobody put is a fault.
        const bool there = !t->get(key).isNil();
        // Walking and symbolizing the stack is slow, so the reader's place is worked out only when
        // there is a fault to report.
        const std::string reader = there ? std::string() : callerPlace();
        --tInCheck;
        if (there) return;
        if (w.event)
            fault("event \"" + w.name + "\" has no field \"" + k + "\": read at " + reader + ", sent at " + w.place + " (declared in " +
                  w.where + ")");
        else
            fault("options of \"" + w.name + "\" have no \"" + k + "\": read at " + reader + ", given at " + w.place + " (declared in " +
                  w.where + ")");
        return;
    }
}
}  // namespace value_watch_impl

const Field* Shape::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// If the fault handler returns, the shape still holds the fields read before the error.
Shape parse(const std::string& name, std::string_view fields, const std::string& where) {
    Shape s;
    s.name = name;
    s.where = where;
    Parser p;
    p.s = fields;
    s.fields = p.fields(false);
    if (!p.error.empty()) fault("the declaration of \"" + name + "\" in " + where + " does not parse: " + p.error);
    return s;
}

bool declareEvents(const char* where, std::initializer_list<Decl> decls) {
    return declare(registry().events, "event", where, decls);
}
bool declareOptions(const char* where, std::initializer_list<Decl> decls) {
    return declare(registry().options, "option set", where, decls);
}

const Shape* event(std::string_view name) {
    std::lock_guard lock(registry().m);
    auto it = registry().events.find(name);
    return it == registry().events.end() ? nullptr : &it->second;
}

const Shape* options(std::string_view factory) {
    std::lock_guard lock(registry().m);
    auto it = registry().options.find(factory);
    return it == registry().options.end() ? nullptr : &it->second;
}

std::vector<const Shape*> events() {
    std::lock_guard lock(registry().m);
    std::vector<const Shape*> out;
    for (const auto& [n, s] : registry().events) out.push_back(&s);
    return out;
}

std::vector<const Shape*> optionSets() {
    std::lock_guard lock(registry().m);
    std::vector<const Shape*> out;
    for (const auto& [n, s] : registry().options) out.push_back(&s);
    return out;
}

bool isGameEventName(std::string_view s) {
    // "evtOpen" counts as a game event, while "evt", "evtopen" and "event" do not; the size test
    // keeps s[3] in range.
    if (s.size() > 3 && s.substr(0, 3) == "evt" && std::isupper(static_cast<unsigned char>(s[3]))) return true;
    for (const char* n : kPlainNames)
        if (s == n) return true;
    return false;
}

// Never gives kList, since a list is an ordinary table here.
unsigned kindOf(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Number: return kNum;
        case ValueKind::String: return kText;
        case ValueKind::Boolean: return kBool;
        case ValueKind::Function: return kFn;
        case ValueKind::Object: return kObj;
        case ValueKind::Table: return kTable;
        case ValueKind::Nil: return 0;
    }
    return 0;
}

// Hides the table bit that comes along with a list, so kList|kTable reads "list" and kNum|kText
// reads "num|text". No bits at all reads "nil".
std::string kindText(unsigned k) {
    if (k == kAny) return "any";
    std::string out;
    const std::pair<unsigned, const char*> names[] = {{kNum, "num"}, {kText, "text"}, {kBool, "bool"}, {kList, "list"},
                                                      {kFn, "fn"},   {kObj, "obj"},   {kTable, "table"}};
    for (const auto& [bit, n] : names)
        if ((k & bit) && !(bit == kTable && (k & kList))) out += (out.empty() ? "" : "|") + std::string(n);
    return out.empty() ? "nil" : out;
}

// Hands back the previous handler so a caller can restore it later. An empty handler brings back
// the log and abort.
FaultHandler setFaultHandler(FaultHandler h) {
    FaultHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

// Returns when a handler is installed, so callers must be able to carry on after a fault; without
// one the process ends here.
void fault(const std::string& message) {
    if (handler()) {
        handler()(message);
        return;
    }
    platform::log(LOG_FATAL, "seam: " + message);
    std::abort();
}

// Names the nearest interesting place and its caller, as "src/a.cpp:12 (from src/b.cpp:40)". Frame
// 0 is this function, so skip 1 also leaves out the function that called it. At most 48 frames are
// looked at; when only one place is found, it stands alone.
std::string callerPlace(int skip, std::initializer_list<const char*> alsoSkip) {
    void* frames[48];
    const int n = backtrace(frames, 48);
    std::string module, first;
    for (int i = 1 + skip; i < n; ++i) {
        // a return address points after its call
        void* pc = static_cast<char*>(frames[i]) - 1;
        // The symbol is weak, so its address is null in a build without the sanitizer runtime. The
        // fallback then keeps the module text of the first frame examined.
        if (__sanitizer_symbolize_pc) {
            char buf[2048] = {0};
            __sanitizer_symbolize_pc(pc, "%s:%l", buf, sizeof buf);
            // One place for each function at the address, those inlined there first, then an empty
            // one: an optimised build inlines a value read into the function that made it.
            for (const char* p = buf; *p && p < buf + sizeof buf; p += std::strlen(p) + 1) {
                const std::string at = p;
                if (skipped(at) || std::any_of(alsoSkip.begin(), alsoSkip.end(), [&](const char* f) { return at.find(f) != std::string::npos; }))
                    continue;
                // the place and its caller: a dispatch helper or a factory names who used it
                if (first.empty()) {
                    first = relative(at);
                    continue;
                }
                return first + " (from " + relative(at) + ")";
            }
            continue;
        }
        if (module.empty()) {
            // backtrace_symbols returns one malloc'd block holding the strings too, so the text is
            // copied before the single free.
            char** names = backtrace_symbols(&frames[i], 1);
            if (names) {
                module = names[0];
                std::free(names);
            }
        }
    }
    if (!first.empty()) return first;
    return module.empty() ? "an unknown place" : module;
}

// Lets code that handles several events ask for a field only some of them declare. When the event
// is declared without it, the answer is nil and the table is not read, so no fault arises. An
// undeclared event is read directly.
Value probe(const Value& ev, const char* field) {
    const Shape* s = event(ev.get("name").toString());
    if (s && !s->field(field)) return {};
    return ev.get(field);
}

bool eventNamed(std::string_view e, const std::string& reader) {
    if (event(e)) return true;
    fault("\"" + std::string(e) + "\" is no declared event (named by " + reader + ")");
    return false;
}

// For "pos.x" with pos declared as table{x:num}, head is first "pos"; the loop cuts f to "x",
// finds x among the inner fields and stops because head now covers all of f. An open table ends
// the walk at once and accepts whatever follows.
bool fieldOf(std::string_view e, std::string_view f, const std::string& reader) {
    const Shape* s = event(e);
    if (!s) return eventNamed(e, reader);
    std::string_view head = f.substr(0, f.find('.'));
    const Field* d = s->field(head);
    // a dotted path walks into declared inner tables
    while (d && head.size() < f.size() && !d->open) {
        f = f.substr(head.size() + 1);
        head = f.substr(0, f.find('.'));
        const Field* inner = nullptr;
        for (const auto& x : d->fields)
            if (x.name == head) inner = &x;
        d = inner;
    }
    if (d) return true;
    fault("event \"" + std::string(e) + "\" has no field \"" + std::string(f) + "\" (named by " + reader + ", declared in " + s->where + ")");
    return false;
}

bool optionOf(std::string_view factory, std::string_view o, const std::string& reader) {
    const Shape* s = options(factory);
    if (!s) {
        fault("\"" + std::string(factory) + "\" declares no options (named by " + reader + ")");
        return false;
    }
    if (s->field(o)) return true;
    fault("options of \"" + std::string(factory) + "\" have no \"" + std::string(o) + "\" (named by " + reader + ", declared in " +
          s->where + ")");
    return false;
}

// Validates the payload once, before any listener runs, so those faults point at the sender. The
// raised tInCheck keeps the validation's own reads from being taken for a listener's. Without a
// table, or inside another check, nothing is watched and the destructor has nothing to undo.
Dispatching::Dispatching(const Value& ev) {
    const TablePtr& t = ev.table();
    if (!t || tInCheck) return;
    ++tInCheck;
    const std::string name = t->get("name").toString();
    const Shape* s = event(name);
    if (!s) {
        --tInCheck;
        // Undeclared names that are not game events, such as "enterFrame", pass without a check or
        // a watch.
        if (isGameEventName(name)) fault("\"" + name + "\" is sent but declared nowhere: sent at " + callerPlace(1));
        return;
    }
    const std::string place = callerPlace(1);
    checkFields(s->fields, *t, name, "", ": sent at " + place + ", declared in " + s->where, true);
    watch(t.get(), name, &s->fields, true, place, s->where);
    watched_.push_back(t.get());
    watchInner(s->fields, *t, *s, place, watched_);
    --tInCheck;
}

Dispatching::~Dispatching() {
    // Undone in reverse, inner tables before the event itself.
    for (auto it = watched_.rbegin(); it != watched_.rend(); ++it) unwatch(*it);
}

Options::Options(std::string_view factory, const Value& options) : Options(factory, options, Value()) {}

Options::Options(std::string_view factory, const Value& options, const Value& parts) {
    const TablePtr& t = options.table();
    const Shape* s = seams::options(factory);
    ++tInCheck;
    const std::string place = callerPlace(1);
    --tInCheck;
    if (!s) {
        fault("\"" + std::string(factory) + "\" declares no options: given at " + place);
        return;
    }
    if (!t) return;
    // A copy, because the names found in parts are added for this one call and the registered
    // shape is shared. Each string key of parts that is not declared becomes an optional table
    // field.
    fields_ = s->fields;
    if (parts.isTable())
        parts.table()->forEach([&](const Value& k, const Value&) {
            if (!k.isString() || s->field(k.str())) return;
            Field f;
            f.name = k.str();
            f.kinds = kTable;
            f.required = false;
            fields_.push_back(std::move(f));
        });
    const auto field = [&](const std::string& n) -> const Field* {
        for (const auto& f : fields_)
            if (f.name == n) return &f;
        return nullptr;
    };
    // If an outer factory declares a and b and passes the same table to an inner one that declares
    // only b, a is no fault here: the outer Options has already checked what was given. read
    // likewise accepts the outer factory's fields.
    bool inner = false;  // passed on by an outer factory: its options are its own
    for (const auto& w : tWatches) inner = inner || (w.table == t.get() && !w.event);
    if (!inner)
        t->forEach([&](const Value& k, const Value& v) {
            if (!k.isString()) return;
            const Field* f = field(k.str());
            if (!f) fault("options of \"" + s->name + "\" have no \"" + k.str() + "\": given at " + place + " (declared in " + s->where + ")");
            else if (!fits(*f, v))
                fault("option \"" + k.str() + "\" of \"" + s->name + "\" is given as " + kindText(kindOf(v)) + ", declared " +
                      describeField(*f) + ": given at " + place + " (declared in " + s->where + ")");
        });
    // The watch keeps the address of fields_, so this object must stay where it is until its
    // destructor runs.
    watch(t.get(), s->name, &fields_, false, place, s->where);
    watched_ = t.get();
}

Options::~Options() {
    if (watched_) unwatch(watched_);
}

bool declaresOptions(std::string_view factory) { return options(factory) != nullptr; }

void checkListen(std::string_view name) {
    // With no events declared at all, as in a program that does not use declarations, listening to
    // a game event is not a fault.
    if (!isGameEventName(name) || event(name) || events().empty()) return;
    fault("\"" + std::string(name) + "\" is listened for but declared nowhere: listened at " + callerPlace(1));
}

}  // namespace platform::seams

#endif
