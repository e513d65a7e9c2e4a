#include "game/util/profanityfilter.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace util::profanityfilter {

namespace {

struct State {
    std::vector<std::string> words;  // lower case
    bool loaded = false;
};

State& state() {
    static State s;
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void ensureLoaded() {
    State& s = state();
    if (s.loaded) return;
    s.loaded = true;
    std::string path = platform::pathFor("util/profanityfilter.json", platform::Folder::Resources);
    if (!path.empty()) loadWords(path);
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

void setWords(std::vector<std::string> list) {
    State& s = state();
    s.words.clear();
    for (auto& w : list)
        if (!w.empty()) s.words.push_back(lower(w));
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
    });
    setWords(std::move(words));
    return true;
}

const std::vector<std::string>& words() {
    ensureLoaded();
    return state().words;
}

std::string censorWord(std::string_view text) {
    const std::vector<std::string>& list = words();
    std::string low = lower(text);
    std::vector<bool> hidden(text.size(), false);
    for (const std::string& w : list) {
        for (size_t at = low.find(w); at != std::string::npos; at = low.find(w, at + 1))
            std::fill(hidden.begin() + static_cast<std::ptrdiff_t>(at),
                      hidden.begin() + static_cast<std::ptrdiff_t>(at + w.size()), true);
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!hidden[i]) out += text[i];
        else if (!isContinuation(c)) out += '*';  // one star per character, not per byte
    }
    return out;
}

}  // namespace util::profanityfilter
