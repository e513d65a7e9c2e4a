/*
 * Finds and stars out blocked entries in text shown to players. The list lives in one shared
 * state, filled from the resources at first use or earlier by setWords or loadWords, and both ways
 * pass through setWords, which refuses unsound entries. That check is what lets the repeated
 * passes of censorWord come to an end.
 */
#include "game/util/profanityfilter.h"

#include "game/util/textHelpers.h"

#include <fstream>
#include <sstream>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace util::profanityfilter {

namespace {

struct State {
    std::vector<std::string> words;
    bool loaded = false;
};

State& state() {
    static State s;
    return s;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void ensureLoaded() {
    State& s = state();
    if (s.loaded) return;
    // Set before the read, so a missing or broken file is tried and logged once and the filter
    // then runs with an empty list.
    s.loaded = true;
    std::string path = platform::pathFor("util/profanityfilter.json", platform::Folder::Resources);
    if (!path.empty()) loadWords(path);
}

}  // namespace

const char* entryFault(std::string_view e) {
    if (e.size() < 2) return "shorter than two bytes";
    if (static_cast<unsigned char>(e[0]) >= 0x80) return "begins outside ASCII";
    for (char c : e)
        if (c >= 'A' && c <= 'Z') return "holds an upper-case letter";
    // Such an entry would match its own censored form: "a**" becomes "a**" again, and censorWord
    // would loop forever.
    if (e.find_first_not_of('*', 1) == std::string_view::npos) return "is one character and stars";
    return nullptr;
}

void setWords(std::vector<std::string> list) {
    State& s = state();
    s.words.clear();
    for (auto& w : list) {
        if (const char* why = entryFault(w)) {
            Log::error("profanityfilter: entry \"{}\" refused: {}", w, why);
            continue;
        }
        s.words.push_back(std::move(w));
    }
    // Marks the list as loaded even when set by hand, so the first lookup does not replace it with
    // the resource file.
    s.loaded = true;
}

bool loadWords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("profanityfilter: cannot open the word list \"{}\"", path);
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    platform::Value list = platform::jsonDecode(buf.str());
    if (!list.isTable()) {
        Log::error("profanityfilter: the word list \"{}\" is not a JSON list", path);
        return false;
    }
    std::vector<std::string> words;
    list.table()->forEach([&](const platform::Value&, const platform::Value& w) {
        if (w.isString()) words.push_back(w.str());
        else Log::error("profanityfilter: a non-text entry in \"{}\" is refused", path);
    });
    setWords(std::move(words));
    return true;
}

const std::vector<std::string>& words() {
    ensureLoaded();
    return state().words;
}

std::optional<Hit> checkWord(std::string_view text) {
    const std::string low = lowerAscii(text);
    for (const std::string& w : words()) {
        size_t at = low.find(w);
        // Turns the 0-based find into 1-based inclusive ends: a three-byte entry found at 4 gives
        // {5, 7}.
        if (at != std::string::npos) return Hit{at + 1, at + w.size()};
    }
    return std::nullopt;
}

std::string censorWord(std::string_view text) {
    std::string out(text);
    // each pass stars at least one byte that was no star, so this ends
    while (auto hit = checkWord(out))
        for (size_t i = hit->first; i < hit->second; ++i) out[i] = '*';
    return out;
}

std::string censorName(std::string_view name) {
    // Cutting comes first, so an entry that the cut splits is judged by what will really be shown.
    return censorWord(util::textHelpers::cutUtf8(name, kMaxNameBytes));
}

}  // namespace util::profanityfilter
