/*
 * Turns the program's arguments into a CommandLine and prints the help from the same option table,
 * so parsing and help cannot disagree about which options exist. Each table row carries a function
 * that checks its value and stores it. The parser fills a private CommandLine and copies it to the
 * caller only when every argument has passed. A failure returns false and, if the caller gave a
 * string for it, a one-line reason.
 */
#include "platform/app/cli.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/core/clock.h"

namespace platform::app {

namespace {

// Takes a whole number with no sign, and leaves out unchanged on failure. "12x" fails because
// strtoll stops at the x, so *end is not the terminator.
bool parseCount(const std::string& text, int64_t& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    // strtoll reports overflow through errno and does not clear it on success, so an older error
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod also reads words such as "inf" and "nan"; isfinite turns them away. A NaN would
    // otherwise slip past the upper limit too, since every comparison with it is false.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

// Builds the apply function for options that just store a file name. The field is a pointer to
// member, so one body serves script, screenshot and dumpTree. Only an empty name is refused here;
// whether the file can be used shows later.
std::function<bool(CommandLine&, const std::string&, std::string*)> fileOption(std::string CommandLine::*field,
                                                                               const char* name) {
    return [field, name](CommandLine& c, const std::string& v, std::string* err) {
        if (v.empty()) {
            if (err) *err = std::string(name) + " needs a file name";
            return false;
        }
        c.*field = v;
        return true;
    };
}

// One row of the table. A null arg tells the parser to refuse a value, and apply then gets an
// empty string; otherwise apply gets the text given, which may be empty as in "--script=".
struct Option {
    const char* name;
    const char* arg;  // null when the option takes no value
    const char* help;
    std::function<bool(CommandLine&, const std::string&, std::string*)> apply;
};

const std::vector<Option>& options() {
    // Built on the first call and kept for the whole run, so the parser may hold a pointer to a
    // row.
    static const std::vector<Option> table = {
        {"--help", nullptr, "show this help and exit (also -h)",
         [](CommandLine& c, const std::string&, std::string*) { return c.help = true; }},
        {"--version", nullptr, "show the version and exit",
         [](CommandLine& c, const std::string&, std::string*) { return c.version = true; }},
        {"--headless", nullptr, "run without a window, on the virtual clock",
         [](CommandLine& c, const std::string&, std::string*) { return c.headless = true; }},
        {"--data-dir", "DIR", "keep documents in DIR and caches in DIR/caches",
         [](CommandLine& c, const std::string& v, std::string* err) {
             if (v.empty()) {
                 if (err) *err = "--data-dir needs a folder";
                 return false;
             }
             c.dataDir = v;
             return true;
         }},
        {"--frames", "N", "run N frames, then exit",
         [](CommandLine& c, const std::string& v, std::string* err) {
             // The number goes straight into c before the limit is checked. That is harmless
             // because c is the parser's own copy, dropped when apply returns false.
             if (!parseCount(v, c.frames)) {
                 if (err) *err = "--frames needs a whole number of frames, not '" + v + "'";
                 return false;
             }
             // The limit is 604800 s * 30 = 18144000 frames; exactly that many is still accepted.
             if (c.frames > kMaxRunFrames) {
                 if (err) *err = "--frames is at most " + std::to_string(kMaxRunFrames) +
                                 " (a week at 30 a second); to move the wall clock further, use the script step "
                                 "{\"advance-clock\": seconds}";
                 return false;
             }
             return true;
         }},
        {"--seconds", "S", "run S seconds of virtual time, then exit",
         [](CommandLine& c, const std::string& v, std::string* err) {
             if (!parseSeconds(v, c.seconds)) {
                 if (err) *err = "--seconds needs a number of seconds, not '" + v + "'";
                 return false;
             }
             if (c.seconds > kMaxRunSeconds) {
                 if (err) *err = "--seconds is at most 604800 (a week); to move the wall clock further, use the script "
                                 "step {\"advance-clock\": seconds}";
                 return false;
             }
             return true;
         }},
        {"--start-time", "ISO", "start the wall clock at this local time (2026-06-01T12:00:00)",
         [](CommandLine& c, const std::string& v, std::string* err) {
             if (!parseLocalIsoTime(v, c.startSeconds)) {
                 if (err) *err = "--start-time needs a local time like 2026-06-01T12:00:00, not '" + v + "'";
                 return false;
             }
             // A non-empty startTime is what tells the runner that a time was given. startSeconds
             // cannot say so, as 0 is both its default and a real time.
             c.startTime = v;
             return true;
         }},
        {"--script", "FILE", "run a JSON list of steps (wait, touch, key, text, tilt, shake, system, "
                             "advance-clock,\n                      screenshot, dump-tree); '-': one step a line from "
                             "stdin, each answered on stdout",
         fileOption(&CommandLine::script, "--script")},
        {"--language", "CODE", "show the game in this language (de, en, es, fr, it, ja, ko, nb, pt, zh_Hans, zh_Hant)",
         [](CommandLine& c, const std::string& v, std::string* err) {
             bool ok = !v.empty() && v.size() <= 16;
             // Checks the shape only, not the list in the help: "xx" passes, "e5" does not. The
             // cast matters because isalpha is undefined for negative char values, which bytes of
             // non-ASCII text can be.
             for (char ch : v) ok = ok && (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-');
             if (!ok) {
                 if (err) *err = "--language needs a language code like de or zh_Hans, not '" + v + "'";
                 return false;
             }
             c.language = v;
             return true;
         }},
        {"--screenshot", "FILE", "at exit, write the screen as PNG", fileOption(&CommandLine::screenshot, "--screenshot")},
        {"--dump-tree", "FILE", "at exit, write the display tree as JSON", fileOption(&CommandLine::dumpTree, "--dump-tree")},
    };
    return table;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string* err) {
    CommandLine c;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inlineValue = false;
        if (a.rfind("--", 0) == 0) {
            // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b". Arguments
            // without the leading "--" are left whole.
            if (auto eq = a.find('='); eq != std::string::npos) {
                value = a.substr(eq + 1);
                a.resize(eq);
                inlineValue = true;
            }
        }
        if (a == "-h") a = "--help";
        const Option* opt = nullptr;
        for (const auto& o : options())
            if (a == o.name) opt = &o;
        if (!opt) {
            if (err) *err = a.rfind("-", 0) == 0 ? "unknown option '" + a + "'" : "unexpected argument '" + a + "'";
            return false;
        }
        if (opt->arg) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    if (err) *err = std::string(opt->name) + " needs a value (" + opt->arg + ")";
                    return false;
                }
                // The next argument is taken whatever it looks like. This lets "--script -" work,
                // but "--script --headless" names a file "--headless". The ++i keeps the loop from
                // reading the value as an option.
                value = args[++i];
            }
        } else if (inlineValue) {
            if (err) *err = std::string(opt->name) + " takes no value";
            return false;
        }
        // Options apply in the order given, so when one is repeated the last value stays.
        if (!opt->apply(c, value, err)) return false;
    }
    // Both fields start at -1, so 0 counts as given: "--frames 0 --seconds 5" is refused.
    if (c.frames >= 0 && c.seconds >= 0) {
        if (err) *err = "give --frames or --seconds, not both";
        return false;
    }
    out = c;
    return true;
}

bool parseLocalIsoTime(const std::string& text, double& seconds) {
    // YYYY-MM-DD, then optionally THH:MM and :SS.
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd";
    size_t n = text.size();
    // The three lengths are the date alone, the date with minutes, and the date with seconds.
    // Anything between, such as "2026-06-01T12", is refused before the pattern is compared.
    if (n != 10 && n != 16 && n != 19) return false;
    for (size_t i = 0; i < n; ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
    }
    auto num = [&](size_t at, size_t len) { return std::atoi(text.substr(at, len).c_str()); };
    DateRecord r;
    r.year = num(0, 4);
    r.month = num(5, 2);
    r.day = num(8, 2);
    r.hour = n >= 16 ? num(11, 2) : 0;
    r.min = n >= 16 ? num(14, 2) : 0;
    r.sec = n == 19 ? num(17, 2) : 0;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February has 29 days in the table, and this flag takes the last one away in common years.
    // 2000 is a leap year through the 400 rule, 2100 is not.
    bool leap = (r.year % 4 == 0 && r.year % 100 != 0) || r.year % 400 == 0;
    // The month must be tested before days[r.month - 1] is read; the short-circuit keeps month 0
    // or 13 from indexing outside the array.
    if (r.year < 1970 || r.month < 1 || r.month > 12 || r.day < 1 || r.day > days[r.month - 1] ||
        (r.month == 2 && r.day == 29 && !leap) || r.hour > 23 || r.min > 59 || r.sec > 59)
        return false;
    return localToSeconds(r, -1, seconds);
}

bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* err) {
    std::vector<std::string> args;
    // A null entry becomes an empty string, because building a std::string from null is undefined.
    // The parser then reports it as an unexpected argument.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parseCommandLine(args, out, err);
}

std::string usageText() {
    std::string s = "Usage: hatchwell [options]\n\nOptions:\n";
    for (const auto& o : options()) {
        std::string left = std::string("  ") + o.name + (o.arg ? std::string(" ") + o.arg : "");
        // Help texts start in column 22, which the wrapped line of the --script text also counts
        // on. A left part of 22 characters or more gets two spaces instead, so name and help never
        // touch.
        if (left.size() < 22) left.resize(22, ' ');
        else left += "  ";
        s += left + o.help + "\n";
    }
    return s;
}

}  // namespace platform::app
