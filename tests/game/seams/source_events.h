#pragma once
// Reads the game's sources for the names of its runtime events: where each is sent and where each
// is heard. A reader of the code's own forms, not of C++ at large:
// - sent: a table whose first field is "name" ({"name", "evtX"}, also through a ternary or a
//   constant), or a name handed to a helper that sends it (dispatch, eventFields, ...);
// - heard: a name handed to a listener call (addEventListener, listen, subscribe, on, ...), a
//   name in the list a range-for walks to register listeners, or a name an event is compared with;
// - a constant (`constexpr const char* kX = "evtX";`, also a local `const char* e = c ? "A" : "B";`)
//   counts where its identifier is used.
// Only the game's event names are taken, by the checks' own rule (platform::seams::isGameEventName:
// the prefix "evt" and a few older plain names).

#include <map>
#include <string>
#include <vector>

namespace seams {

struct Place {
    std::string file;  // relative to the scanned root
    int line = 0;
};

struct EventUse {
    std::map<std::string, std::vector<Place>> sent, heard;
};

// One source text: comments blanked, string and character literals blanked inside their quotes
// (so brackets in texts never count), the literals kept aside with their positions.
struct Source {
    std::string file;
    std::string code;
    struct Literal {
        size_t pos;  // the opening quote
        std::string value;
    };
    std::vector<Literal> literals;
    static Source parse(const std::string& file, const std::string& text);
    int lineOf(size_t pos) const;
};

bool isEventName(const std::string& s);

// Scans the given sources together (a constant declared in one file is used in others).
EventUse scan(const std::vector<Source>& sources);

// Every .cpp and .h under root (a folder), read and parsed; paths relative to root.
std::vector<Source> readTree(const std::string& root);

}  // namespace seams
