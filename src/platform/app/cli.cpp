#include "platform/app/cli.h"

#include <cerrno>
#include <cstdlib>
#include <functional>

namespace platform::app {

namespace {

bool parseCount(const std::string& text, int64_t& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

struct Option {
    const char* name;
    const char* arg;  // null when the option takes no value
    const char* help;
    std::function<bool(CommandLine&, const std::string&, std::string*)> apply;
};

const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {"--help", nullptr, "show this help and exit",
         [](CommandLine& c, const std::string&, std::string*) { return c.help = true; }},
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
             if (!parseCount(v, c.frames)) {
                 if (err) *err = "--frames needs a whole number of frames, not '" + v + "'";
                 return false;
             }
             return true;
         }},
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
            if (auto eq = a.find('='); eq != std::string::npos) {
                value = a.substr(eq + 1);
                a.resize(eq);
                inlineValue = true;
            }
        }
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
                value = args[++i];
            }
        } else if (inlineValue) {
            if (err) *err = std::string(opt->name) + " takes no value";
            return false;
        }
        if (!opt->apply(c, value, err)) return false;
    }
    out = c;
    return true;
}

bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* err) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parseCommandLine(args, out, err);
}

std::string usageText() {
    std::string s = "Usage: hatchwell [options]\n\nOptions:\n";
    for (const auto& o : options()) {
        std::string left = std::string("  ") + o.name + (o.arg ? std::string(" ") + o.arg : "");
        if (left.size() < 22) left.resize(22, ' ');
        else left += "  ";
        s += left + o.help + "\n";
    }
    return s;
}

}  // namespace platform::app
