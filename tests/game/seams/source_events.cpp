/*
 * Finds where event names are sent and heard by reading C++ source as text, without compiling it.
 * Each file is first blanked of comments and literal contents, with every offset kept, so that
 * brackets can be matched and positions still give the right line. A first pass then judges each
 * event-name literal by the code around it, but sets aside one that is assigned to an identifier.
 * A second pass credits those names wherever the identifier is used, so it can start only after
 * the first has seen all the sources.
 */
#include "game/seams/source_events.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/core/seams.h"

namespace seams {

namespace {

// The cast matters: std::isalnum is undefined for a negative char, which a non-ASCII byte can be.
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Calls that take an event name to listen for, and helpers that send the name they are given.
const std::set<std::string> kHearCalls = {"addEventListener", "removeEventListener", "hasEventListener", "listen",
                                          "subscribe", "on", "pair"};
const std::set<std::string> kSendCalls = {"dispatch", "dispatchEvent", "dispatchEventWithDelay", "eventFields", "event"};
// None means the occurrence is neither sent nor heard, and scan records nothing for it.
enum class Role { None, Sent, Heard };

size_t skipSpaceBack(const std::string& c, size_t end) {  // end is one past; returns one past the last non-space
    while (end > 0 && std::isspace(static_cast<unsigned char>(c[end - 1]))) --end;
    return end;
}

// Returns c.size() when only spaces remain, so callers check the bound before indexing.
size_t skipSpace(const std::string& c, size_t at) {
    while (at < c.size() && std::isspace(static_cast<unsigned char>(c[at]))) ++at;
    return at;
}

// The binary search needs literals sorted by position, which holds because parse appends them from
// left to right. The pointer leads into s.literals and lives no longer than that vector's
// contents.
const Source::Literal* literalAt(const Source& s, size_t pos) {
    auto it = std::lower_bound(s.literals.begin(), s.literals.end(), pos,
                               [](const Source::Literal& l, size_t p) { return l.pos < p; });
    return it != s.literals.end() && it->pos == pos ? &*it : nullptr;
}

// What the token at [begin, end) is used for, by the bracket around it and its neighbours.
Role roleAt(const Source& s, size_t begin, size_t end) {
    const std::string& c = s.code;
    if (begin == 0) return Role::None;
    const size_t before = skipSpaceBack(c, begin);
    // Comparisons are tested before brackets, because a compared name often stands inside an if or
    // a call that says nothing about it.
    if (before >= 2 && (c.compare(before - 2, 2, "==") == 0 || c.compare(before - 2, 2, "!=") == 0)) return Role::Heard;
    const size_t after = skipSpace(c, end);
    if (c.compare(after, 2, "==") == 0 || c.compare(after, 2, "!=") == 0) return Role::Heard;
    // The bracket that holds the token.
    int depth = 0;
    // Walks left to the nearest bracket still open at the token. Closed groups on the way raise
    // depth and are skipped, so in f(g(1), "evtX") the walk passes g's pair and stops at f's
    // parenthesis.
    size_t k = begin;
    while (k > 0) {
        const char ch = c[--k];
        if (ch == ')' || ch == ']' || ch == '}') ++depth;
        else if (ch == '(' || ch == '[' || ch == '{') {
            if (depth == 0) break;
            --depth;
        }
        if (k == 0) return Role::None;
    }
    if (c[k] == '{') {
        const size_t first = skipSpace(c, k + 1);
        if (const auto* lit = literalAt(s, first); lit && lit->value == "name") {
            // The literal's contents are blanked, so the next quote is surely its closing one.
            // Whatever stands in the braces after {"name", counts as sent, which covers both arms
            // of a ternary.
            const size_t comma = skipSpace(c, c.find('"', first + 1) + 1);
            if (comma < c.size() && c[comma] == ',') return Role::Sent;
        }
        // for (const char* e : {"evtA", "evtB"}) ... registers a listener for each
        static const std::regex rangeFor(R"(for\s*\([^;(){}]*:\s*$)");
        // The pattern is anchored at the brace, and the for header must fit in the 80 characters
        // before it to be recognised.
        const std::string head = c.substr(k >= 80 ? k - 80 : 0, k >= 80 ? 80 : k);
        if (std::regex_search(head, rangeFor)) return Role::Heard;
        // Value("evtOnlyAValue") in {"egg", ...} ends here: the call for the Value wrapper reaches
        // a brace whose first literal is egg, not name.
        return Role::None;
    }
    if (c[k] != '(') return Role::None;
    size_t e = skipSpaceBack(c, k), b = e;
    while (b > 0 && identChar(c[b - 1])) --b;
    // The identifier touching the parenthesis, so runtime().addEventListener( gives
    // addEventListener. The name may be at any argument position.
    const std::string fn = c.substr(b, e - b);
    if (kHearCalls.count(fn)) return Role::Heard;
    if (kSendCalls.count(fn)) return Role::Sent;
    // event["name"] == Value("evtX")
    if (fn == "Value" || fn == "string") return roleAt(s, b, c.find(')', end) + 1);
    return Role::None;
}

// The identifier a name is given to: `const char* kX = "evtX";`, `auto e = c ? "A" : "B";`.
std::string declaredAt(const Source& s, size_t pos) {
    const std::string& c = s.code;
    size_t start = pos;
    while (start > 0 && c[start - 1] != ';' && c[start - 1] != '{' && c[start - 1] != '}') --start;
    static const std::regex decl(
        R"(^\s*(?:(?:public|protected|private)\s*:)?\s*(?:(?:static|inline|constexpr|const)\s+)*(?:char\s*\*|std::string|auto)\s*(?:const\s+)?([A-Za-z_]\w*)\s*=[^=])");
    std::smatch m;
    // Includes the opening quote, so that kX="evtX" written without spaces still has a character
    // after the equals sign for the pattern's last part.
    const std::string stmt = c.substr(start, pos - start + 1);
    return std::regex_search(stmt, m, decl) ? m[1].str() : std::string();
}

}  // namespace

// The checks' own rule of the game's names: a list kept here as well would drift from it.
bool isEventName(const std::string& s) { return platform::seams::isGameEventName(s); }

Source Source::parse(const std::string& file, const std::string& text) {
    Source s;
    s.file = file;
    s.code = text;
    std::string& c = s.code;
    const size_t n = c.size();
    // Newlines stay and other characters become spaces, so offsets and line numbers match the
    // original text. The check against n is needed because an escape at the very end can push the
    // end past it.
    auto blank = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && i < n; ++i)
            if (c[i] != '\n') c[i] = ' ';
    };
    size_t i = 0;
    while (i < n) {
        if (c.compare(i, 2, "//") == 0) {
            size_t j = c.find('\n', i);
            if (j == std::string::npos) j = n;
            blank(i, j);
            i = j;
        } else if (c.compare(i, 2, "/*") == 0) {
            size_t j = c.find("*/", i + 2);
            j = j == std::string::npos ? n : j + 2;
            blank(i, j);
            i = j;
        } else if (c[i] == '"' && i > 0 && c[i - 1] == 'R') {  // R"delim( ... )delim"
            const size_t open = c.find('(', i);
            // For R"x(...)x" the closing mark is )x", so a quote or a parenthesis inside the text
            // does not end it.
            const std::string close = ")" + c.substr(i + 1, open - i - 1) + "\"";
            size_t j = c.find(close, open);
            j = j == std::string::npos ? n : j + close.size();
            s.literals.push_back({i, c.substr(open + 1, j - close.size() - open - 1)});
            blank(i + 1, j - 1);
            i = j;
        } else if (c[i] == '"' || (c[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(c[i - 1]))))) {
            // Character literals are handled too, or '"' would open a string. An apostrophe after
            // a hex digit, as in 1'000, is taken for a digit separator and does not get here.
            const char q = c[i];
            size_t j = i + 1;
            while (j < n && c[j] != q && c[j] != '\n') j += c[j] == '\\' ? 2 : 1;
            // The value keeps its escapes as written; an unclosed literal ends at its line's end.
            if (q == '"') s.literals.push_back({i, text.substr(i + 1, std::min(j, n) - i - 1)});
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return s;
}

int Source::lineOf(size_t pos) const { return 1 + static_cast<int>(std::count(code.begin(), code.begin() + pos, '\n')); }

EventUse scan(const std::vector<Source>& sources) {
    EventUse use;
    // By identifier: the names it holds and the file it is declared in (a header's constant is
    // seen everywhere, a source file's only there).
    std::map<std::string, std::set<std::string>> constants;
    std::map<std::string, std::set<std::string>> localTo;
    auto note = [&](Role r, const std::string& name, const Source& s, size_t pos) {
        if (r == Role::Sent) use.sent[name].push_back({s.file, s.lineOf(pos)});
        if (r == Role::Heard) use.heard[name].push_back({s.file, s.lineOf(pos)});
    };
    for (const auto& s : sources)
        for (const auto& lit : s.literals) {
            if (!isEventName(lit.value)) continue;
            if (const std::string id = declaredAt(s, lit.pos); !id.empty()) {
                constants[id].insert(lit.value);
                // An empty string in localTo stands for every file, and is used for a constant
                // declared outside a .cpp.
                if (s.file.size() > 4 && s.file.compare(s.file.size() - 4, 4, ".cpp") == 0) localTo[id].insert(s.file);
                else localTo[id].insert("");
                continue;
            }
            // The 2 adds the quotes: "evtX" has a value of 4 characters but takes up 6 in the
            // code.
            note(roleAt(s, lit.pos, lit.pos + lit.value.size() + 2), lit.value, s, lit.pos);
        }
    for (const auto& [id, names] : constants) {
        const auto& where = localTo[id];
        for (const auto& s : sources) {
            if (!where.count("") && !where.count(s.file)) continue;
            for (size_t pos = s.code.find(id); pos != std::string::npos; pos = s.code.find(id, pos + id.size())) {
                const size_t end = pos + id.size();
                // Takes whole identifiers only, so a constant kGone is not found inside
                // kGoneEvent.
                if ((pos > 0 && identChar(s.code[pos - 1])) || (end < s.code.size() && identChar(s.code[end]))) continue;
                const size_t next = skipSpace(s.code, end);
                if (next < s.code.size() && s.code[next] == '=' && s.code.compare(next, 2, "==") != 0) continue;  // its declaration
                const Role r = roleAt(s, pos, end);
                // One use credits each name the identifier can hold: with evt = wet ? "evtRainA" :
                // "evtRainB", a single dispatch of evt records both at the same line.
                for (const auto& name : names) note(r, name, s, pos);
            }
        }
    }
    return use;
}

std::vector<Source> readTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // Throws std::filesystem::filesystem_error if root does not exist.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h")) files.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps the recorded places in the same
    // order on each run.
    std::sort(files.begin(), files.end());
    std::vector<Source> out;
    for (const auto& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        out.push_back(Source::parse(fs::relative(p, root).generic_string(), text.str()));
    }
    return out;
}

}  // namespace seams
