#pragma once
// Declared shapes of the runtime's named events and of the options tables factories take, and the
// checks of debug and test builds against them (docs/ARCHITECTURE.md "Declared seams").
//
// A shape is one line of text: fields separated by spaces, each `name:kind`, `name?:kind` when it
// may be absent, `name:kind=default` for an option's default. Kinds: `num`, `text`, `bool`, `list`,
// `fn`, `any`, `obj` or `obj(Class)` (an object value of that type name), `table` (any fields) or
// `table{...}` (a table with its own declared fields); alternatives join with `|` ("num|text").
//
// With HW_SEAM_CHECKS (every build without NDEBUG):
// - a dispatch whose payload misses a required field, carries an undeclared one or one of the wrong
//   kind, or an event of the game's naming that has no declaration, is a fault;
// - while an event is being dispatched, reading a field its declaration lacks is a fault (the event's
//   table, and its declared inner tables, are watched by Table's reads);
// - an options table naming an option its factory does not declare is a fault, and so is a read of
//   one while the factory runs.
// A fault goes to the fault handler: the test support turns it into a test failure; without one it
// is a fatal log. Without HW_SEAM_CHECKS every check is an empty inline function.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"
#include "platform/value/watch.h"

namespace platform::seams {

// One declaration as written: the event's or factory's name, its fields, and for an event heard only
// outside the game (analytics, the native side, scripted runs) who hears it.
struct Decl {
    const char* name;
    const char* fields;
    const char* outside = nullptr;
};

enum Kind : unsigned { kNum = 1, kText = 2, kBool = 4, kList = 8, kFn = 16, kObj = 32, kTable = 64, kAny = 127 };

struct Field {
    std::string name;
    unsigned kinds = kAny;
    bool required = true;
    std::string cls;                // for obj(Class)
    bool open = true;               // a table without its own field list
    std::vector<Field> fields;      // a table{...}'s fields
    std::string fallback;           // an option's default, as written
};

struct Shape {
    std::string name;
    std::vector<Field> fields;
    std::string outside;  // empty: heard in the game
    std::string where;    // the declaring file
    const Field* field(std::string_view n) const;
};

// A reader that serves any event (a tutorial condition that looks for an egg or a view wherever one
// is carried) probes: the field when the event's declaration has it, nil when not. A plain read of
// a field the event does not declare is a fault.
#if HW_SEAM_CHECKS
Value probe(const Value& event, const char* field);
#else
inline Value probe(const Value& event, const char* field) { return event.get(field); }
#endif

#if HW_SEAM_CHECKS
// Parses one shape; a malformed line is a fault naming it.
Shape parse(const std::string& name, std::string_view fields, const std::string& where);

// Registers declarations (the game's declaration files do, at start). Redeclaring a name is a fault.
bool declareEvents(const char* where, std::initializer_list<Decl> decls);
bool declareOptions(const char* where, std::initializer_list<Decl> decls);

const Shape* event(std::string_view name);
const Shape* options(std::string_view factory);
std::vector<const Shape*> events();
std::vector<const Shape*> optionSets();

// Names of the game's own events (prefix "evt" and an upper-case letter, or one of the older plain
// names): an undeclared one is a fault, other names (a widget's own events) are not checked.
bool isGameEventName(std::string_view name);

// The value's kinds as a mask, and a short text of a mask ("num|text").
unsigned kindOf(const Value& v);
std::string kindText(unsigned kinds);

// The fault handler (empty restores the fatal log). Returns the previous one.
using FaultHandler = std::function<void(const std::string& message)>;
FaultHandler setFaultHandler(FaultHandler handler);
void fault(const std::string& message);

// The first place up the stack outside the bus, the value layer and these checks: "file:line" under
// src/ or tests/ (or the module and offset when the build has no symbolizer). skip frames are
// dropped first, and so are frames in files whose path holds one of alsoSkip (a helper's own).
std::string callerPlace(int skip = 0, std::initializer_list<const char*> alsoSkip = {});

// What a data table that names fields is checked with, at load: the event exists, the field exists
// on it. Both return false (after a fault) when not; true in builds without checks.
bool eventNamed(std::string_view event, const std::string& reader);
bool fieldOf(std::string_view event, std::string_view field, const std::string& reader);
bool optionOf(std::string_view factory, std::string_view option, const std::string& reader);

// Checks a payload and watches its reads until the scope ends (the bus holds one per dispatch).
class Dispatching {
public:
    explicit Dispatching(const Value& event);
    ~Dispatching();
    Dispatching(const Dispatching&) = delete;
    Dispatching& operator=(const Dispatching&) = delete;

private:
    std::vector<const Table*> watched_;
};
// Checks an options table against its factory and watches its reads until the scope ends.
class Options {
public:
    Options(std::string_view factory, const Value& options);
    // A factory whose options also name the parts of a description (a popup's template): each key
    // of parts may be given too, as a table that overrides that part.
    Options(std::string_view factory, const Value& options, const Value& parts);
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

private:
    const Table* watched_ = nullptr;
    std::vector<Field> fields_;  // the factory's with the parts, while watched
};
void checkListen(std::string_view name);
// Whether a factory declares its options (a registry checks only those that do).
bool declaresOptions(std::string_view factory);
#else
inline bool declaresOptions(std::string_view) { return false; }
inline bool declareEvents(const char*, std::initializer_list<Decl>) { return true; }
inline bool declareOptions(const char*, std::initializer_list<Decl>) { return true; }
inline bool eventNamed(std::string_view, const std::string&) { return true; }
inline bool fieldOf(std::string_view, std::string_view, const std::string&) { return true; }
inline bool optionOf(std::string_view, std::string_view, const std::string&) { return true; }
class Dispatching {
public:
    explicit Dispatching(const Value&) {}
};
class Options {
public:
    Options(std::string_view, const Value&) {}
    Options(std::string_view, const Value&, const Value&) {}
};
inline void checkListen(std::string_view) {}
#endif

}  // namespace platform::seams
