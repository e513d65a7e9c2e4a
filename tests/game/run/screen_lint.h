#pragma once
// What the screen tour and the journeys' lint share around the screen checks (screen_check.h): a
// list of faults accepted on purpose, the texts of a language's table, the stand-ins a run
// reports, and the checks of one screen a run left as NAME.png beside NAME.json (the input's
// front checks of front_check.h among them).

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/run/front_check.h"
#include "game/run/screen_check.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace hwtour {

// The game's languages: every screen is checked in each.
inline const char* const kLanguages[] = {"en", "de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"};

// A fault accepted on purpose, with its reason. screen and what are matched as substrings
// ("" matches all); a what of "$L:KEY" is that key's text in the run's language.
struct Accepted {
    const char* screen;
    const char* kind;
    const char* what;
    const char* reason;
};

// The text of a key in a language's shipped table ("" when it has none).
inline std::string textIn(const std::string& language, const std::string& key) {
    static std::map<std::string, platform::Value> tables;
    platform::Value& t = tables[language];
    if (t.isNil()) {
        std::string text;
        platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/l10n/" + language + ".json", text);
        t = platform::jsonDecode(text)["data"]["data"];
    }
    return t[key.c_str()].toString("");
}

// The text a name of a list stands for: "$L:KEY" is the key's text in the language, cut as faults
// show it; any other name is itself.
inline std::string whatIn(const std::string& language, const std::string& what) {
    return what.rfind("$L:", 0) == 0 ? shortLabel(textIn(language, what.substr(3))) : what;
}

template <class List>
bool acceptedBy(const List& list, const std::string& language, const std::string& screen, const Fault& f) {
    for (const Accepted& a : list) {
        if (!*a.reason) continue;
        if (screen.find(a.screen) == std::string::npos) continue;
        if (*a.kind && f.kind != a.kind) continue;
        const std::string what = whatIn(language, a.what);
        if (what.empty() && *a.what) continue;
        if (f.what.find(what) == std::string::npos) continue;
        return true;
    }
    return false;
}

// The stand-ins a run reports at its end ("hatchwell: N stand-ins drawn: a, b").
inline std::vector<std::string> standInsOf(const std::string& err) {
    std::vector<std::string> out;
    const auto at = err.find(" stand-ins drawn: ");
    if (at == std::string::npos) return out;
    std::string list = err.substr(at + 18, err.find('\n', at) - at - 18);
    for (size_t from = 0; from <= list.size();) {
        size_t comma = list.find(", ", from);
        if (comma == std::string::npos) comma = list.size();
        if (comma > from) out.push_back(list.substr(from, comma - from));
        from = comma + 2;
    }
    return out;
}

// The debug build's reports of a change not on disk at its frame's end, one line each.
inline std::vector<std::string> unsavedChangesOf(const std::string& err) {
    std::vector<std::string> out;
    for (size_t at = err.find("Unsaved change: "); at != std::string::npos; at = err.find("Unsaved change: ", at + 1))
        out.push_back(err.substr(at, err.find('\n', at) - at));
    return out;
}

// The headless run's watch of its frames (HW_DRAWN_FRAMES, the window's draw each frame): the
// milliseconds before each tree dump whose frames are reported, long enough after the tour's and
// the journeys' waits that a screen has come to rest.
inline constexpr const char* kDrawnFramesMs = "1000";

// A frame a screen drew when nothing on it moved, by the runner's line before the dump ("hatchwell:
// drawn frames before NAME.json: D of N: OBJECT: WHAT (xK); ..."): the tree says what changed. It
// moved when an object's picture moved, turned, took another colour, frame or picture, came or went.
// It did not when the item changed nothing drawn, moved less than 1/64 of a unit with its colour
// within 1/512, changed only under an opaque picture, or its texture was made again under its id.
struct DrawnAtRest {
    std::string screen;  // the dump's name without ".json"
    std::string why;     // OBJECT: WHAT, as the runner names it
};
inline bool movesNothing(const std::string& what) {
    if (what == "changed" || what.find("under an opaque picture") != std::string::npos) return true;
    if (what.rfind("its picture ", 0) == 0 || what.rfind("its mask ", 0) == 0) return true;
    // "moved A, colour C, frame F": each part a number; anything else named is a change that shows.
    double moved = 0, tint = 0;
    size_t at = 0;
    while (at < what.size()) {
        size_t end = what.find(", ", at);
        if (end == std::string::npos) end = what.size();
        const std::string part = what.substr(at, end - at);
        const size_t space = part.rfind(' ');
        if (space == std::string::npos) return false;
        const std::string kind = part.substr(0, space);
        const double v = std::atof(part.c_str() + space + 1);
        if (kind == "moved") moved = v;
        else if (kind == "colour") tint = v;
        else return false;
        at = end + 2;
    }
    return moved < 1.0 / 64 && tint < 1.0 / 1024;
}
inline std::vector<DrawnAtRest> drawnAtRestOf(const std::string& err) {
    std::vector<DrawnAtRest> out;
    const std::string mark = "hatchwell: drawn frames before ";
    for (size_t at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1)) {
        const std::string line = err.substr(at + mark.size(), err.find('\n', at) - at - mark.size());
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string screen = line.substr(0, colon);
        if (screen.size() > 5 && screen.compare(screen.size() - 5, 5, ".json") == 0) screen.resize(screen.size() - 5);
        if (const size_t slash = screen.rfind('/'); slash != std::string::npos) screen.erase(0, slash + 1);
        const size_t reasons = line.find(": ", colon + 2);
        if (reasons == std::string::npos) continue;  // none drawn
        for (size_t r = reasons + 2; r < line.size();) {
            size_t end = line.find("; ", r);
            if (end == std::string::npos) end = line.size();
            std::string why = line.substr(r, end - r);
            if (const size_t times = why.rfind(" (x"); times != std::string::npos) why.resize(times);
            const size_t split = why.rfind(": ");
            if (split != std::string::npos && movesNothing(why.substr(split + 2))) out.push_back({screen, why});
            r = end + 2;
        }
    }
    return out;
}

// The faults of the screen a run left in dir as NAME.png and NAME.json; false when the run did not
// reach it. why tells a screenshot that could not be read (the contrast left unchecked).
// prepare may change the dump first (hide a developer's tool around the screen).
inline bool lintScreen(const std::string& dir, const std::string& screen, std::vector<Fault>& faults, std::string& why,
                       const std::function<void(platform::Value&)>& prepare = nullptr) {
    std::string text;
    if (!platform::readFile(dir + "/" + screen + ".json", text)) return false;
    platform::render::Pixels shot;
    if (platform::render::readPngFile(dir + "/" + screen + ".png", shot, &why) != 1) why = screen + ": " + why;
    platform::Value tree = platform::jsonDecode(text);
    if (prepare) prepare(tree);
    faults = checkScreen(tree, shot);
    // And the input's: every visible control is the frontmost hit at its middle.
    for (auto& f : frontFaults(tree)) faults.push_back(std::move(f));
    return true;
}

inline std::string faultLine(const std::string& screen, const Fault& f) {
    return screen + ": " + f.kind + ": " + f.what + " [" + f.detail + "]";
}

}  // namespace hwtour
