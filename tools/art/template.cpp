/*
 * Turns template text into output by copying the literal parts and replacing each {{...}} tag as
 * it is met, left to right. Expander::expand drives this: it calls itself for loop bodies,
 * conditions that hold and includes, and hands the other tags to evaluate, which returns a
 * variable's text or runs the Parser and prints its number. Faults do not stop the work. The first
 * one stays in the shared error string while later steps go on with 0 or empty text, so a result
 * is complete only when error is empty afterwards.
 */
#include "template.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace arttool {

std::string formatNumber(double v) {
    // Values that would round to zero become plain 0 first, so -0.00003 prints as "0" and not with
    // a minus sign.
    if (std::fabs(v) < 5e-5) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    // Only digits after a point may be stripped: "2.5000" becomes "2.5" and "3.0000" becomes "3",
    // while text without a point, such as "inf", is left whole.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

namespace {

// The number must reach to the end of the text, so "12" passes and "12px" does not. Except for
// empty text, out is written even when the answer is false.
bool readsAsNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// A small recursive-descent parser over one expression.
struct Parser {
    // The parser borrows these three, so they must outlive it. Each method starts at i and leaves
    // it just behind what it consumed.
    const std::string& s;
    const Vars& vars;
    std::string& error;
    size_t i = 0;

    void skip() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    bool eat(char c) {
        skip();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Keeps the first fault and returns 0, which lets callers write "return fail(...)" and parsing
    // carry on without exceptions.
    double fail(const std::string& why) {
        if (error.empty()) error = "expression \"" + s + "\": " + why;
        return 0;
    }
    // Comparisons give 1 or 0 and bind loosest.
    double expr() {
        double v = sum();
        // The two-character test looks exactly at i, so spaces must be gone before it.
        skip();
        auto two = [&](const char* op) {
            if (s.compare(i, 2, op) == 0) {
                i += 2;
                return true;
            }
            return false;
        };
        // Two-character operators come before '<' and '>', otherwise "<=" would be taken as '<'
        // with a stray '='. Just one comparison is read per call: in "1<2<3" the second '<' is
        // left over and evaluate reports it as trailing text.
        if (two("==")) return v == sum() ? 1 : 0;
        if (two("!=")) return v != sum() ? 1 : 0;
        if (two("<=")) return v <= sum() ? 1 : 0;
        if (two(">=")) return v >= sum() ? 1 : 0;
        if (eat('<')) return v < sum() ? 1 : 0;
        if (eat('>')) return v > sum() ? 1 : 0;
        return v;
    }
    // Looping instead of recursing groups from the left: 10-4-3 gives 3.
    double sum() {
        double v = term();
        for (;;) {
            if (eat('+')) v += term();
            else if (eat('-')) v -= term();
            else return v;
        }
    }
    double term() {
        double v = unary();
        for (;;) {
            if (eat('*')) v *= unary();
            else if (eat('/')) {
                double d = unary();
                v = d == 0 ? fail("division by zero") : v / d;
            } else if (eat('%')) {
                double d = unary();
                // fmod keeps the sign of the left operand, so -7 % 3 is -1.
                v = d == 0 ? fail("division by zero") : std::fmod(v, d);
            } else return v;
        }
    }
    // The sign binds tighter than '*', and recursion allows one after an operator, as in 2*-3.
    double unary() {
        if (eat('-')) return -unary();
        if (eat('+')) return unary();
        return primary();
    }
    double primary() {
        skip();
        if (eat('(')) {
            double v = expr();
            if (!eat(')')) return fail("missing )");
            return v;
        }
        // Digits and points only: there is no exponent form, so "1e3" stops at the 'e' and ends as
        // trailing text.
        if (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
            size_t start = i;
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
            return std::strtod(s.substr(start, i - start).c_str(), nullptr);
        }
        if (i < s.size() && (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_')) {
            size_t start = i;
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '.')) ++i;
            std::string name = s.substr(start, i - start);
            // A name followed by '(' is a function call even when a variable has the same name.
            if (eat('(')) {
                std::vector<double> args;
                if (!eat(')')) {
                    do args.push_back(expr());
                    while (eat(','));
                    if (!eat(')')) return fail("missing ) after arguments of " + name);
                }
                return call(name, args);
            }
            auto it = vars.find(name);
            if (it == vars.end()) return fail("unknown variable " + name);
            double v;
            if (!readsAsNumber(it->second, v)) return fail("variable " + name + " is not a number");
            return v;
        }
        return fail("unexpected text at " + std::to_string(i));
    }
    double call(const std::string& f, const std::vector<double>& a) {
        const double rad = M_PI / 180.0;
        // Must run before a[0] or a[1] is touched, since the argument list can have any length,
        // even zero.
        auto need = [&](size_t n) { return a.size() == n ? true : (fail(f + " takes " + std::to_string(n)), false); };
        if (f == "sin") return need(1) ? std::sin(a[0] * rad) : 0;
        if (f == "cos") return need(1) ? std::cos(a[0] * rad) : 0;
        if (f == "sqrt") return need(1) ? std::sqrt(a[0]) : 0;
        if (f == "abs") return need(1) ? std::fabs(a[0]) : 0;
        if (f == "floor") return need(1) ? std::floor(a[0]) : 0;
        if (f == "round") return need(1) ? std::round(a[0]) : 0;
        if (f == "min") return need(2) ? std::min(a[0], a[1]) : 0;
        if (f == "max") return need(2) ? std::max(a[0], a[1]) : 0;
        return fail("unknown function " + f);
    }
};

bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Numbers are judged by value, so "0.0" is false like "0". The words are matched in lower case
// only: "No" counts as true.
bool truthy(const std::string& v) {
    double n;
    if (readsAsNumber(v, n)) return n != 0;
    return !(v.empty() || v == "no" || v == "none" || v == "false");
}

}  // namespace

std::string Expander::readSource(const std::string& rel) {
    // Two dots anywhere in the path are refused, even inside a file name such as "a..b.svg".
    if (rel.find("..") != std::string::npos) {
        if (error.empty()) error = "source path leaves the source folder: " + rel;
        return "";
    }
    std::string path = root + "/" + rel;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error.empty()) error = "cannot read " + path;
        return "";
    }
    // Recorded only once the file has opened, so an unreadable path does not enter the list.
    files.insert(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Expander::evaluate(const std::string& raw, const Vars& vars) {
    std::string e = trim(raw);
    // A lone name returns its text untouched: "007" stays "007", whereas {{x+0}} goes through
    // formatNumber and gives "7".
    if (isIdentifier(e)) {
        auto it = vars.find(e);
        if (it != vars.end()) return it->second;
        if (error.empty()) error = "unknown variable " + e;
        return "";
    }
    Parser p{e, vars, error};
    double v = p.expr();
    p.skip();
    if (p.i != e.size() && error.empty()) error = "expression \"" + e + "\": trailing text";
    return formatNumber(v);
}

std::string Expander::expand(const std::string& text, const Vars& vars, int depth) {
    // Depth grows with each nested loop, condition and include alike. The limit also ends a source
    // that includes itself.
    if (depth > 16) {
        if (error.empty()) error = "sources nest too deep";
        return "";
    }
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find("{{", pos);
        if (open == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, open - pos);
        size_t close = text.find("}}", open + 2);
        if (close == std::string::npos) {
            if (error.empty()) error = "unclosed {{";
            return out;
        }
        std::string tag = trim(text.substr(open + 2, close - open - 2));
        size_t after = close + 2;
        // The space is part of the match, so a bare {{#if}} falls through to evaluate and is
        // reported there.
        if (tag.rfind("#for ", 0) == 0 || tag.rfind("#if ", 0) == 0) {
            bool isFor = tag[1] == 'f';
            std::string endTag = isFor ? "{{/for}}" : "{{/if}}";
            std::string openTag = isFor ? "{{#for " : "{{#if ";
            // Find the matching end, counting nested blocks of the same kind.
            size_t scan = after;
            int level = 1;
            size_t end = std::string::npos;
            while (level > 0) {
                size_t nOpen = text.find(openTag, scan), nEnd = text.find(endTag, scan);
                if (nEnd == std::string::npos) break;
                // Whichever tag comes first decides. For a loop within a loop the level runs 1, 2,
                // 1, 0, and the end tag that brings it to 0 closes the outer one.
                if (nOpen != std::string::npos && nOpen < nEnd) {
                    ++level;
                    scan = nOpen + openTag.size();
                } else {
                    if (--level == 0) end = nEnd;
                    scan = nEnd + endTag.size();
                }
            }
            if (end == std::string::npos) {
                if (error.empty()) error = "no " + endTag + " for {{" + tag + "}}";
                return out;
            }
            std::string body = text.substr(after, end - after);
            if (isFor) {
                // "#for i in A..B"
                std::string loopHead = trim(tag.substr(5));
                // For "i in 1..n*2", in is 1 and dots is 6, so the lower bound is the one
                // character at 5. As " in " holds no dots, dots after in is at least in + 4 and
                // the length below cannot wrap.
                size_t in = loopHead.find(" in "), dots = loopHead.find("..");
                if (in == std::string::npos || dots == std::string::npos || dots < in) {
                    if (error.empty()) error = "bad loop {{" + tag + "}}";
                    return out;
                }
                std::string var = trim(loopHead.substr(0, in));
                double a = 0, b = 0;
                readsAsNumber(evaluate(loopHead.substr(in + 4, dots - in - 4), vars), a);
                readsAsNumber(evaluate(loopHead.substr(dots + 2), vars), b);
                // A copy keeps the loop variable out of the surrounding text and lets it hide an
                // outer variable of the same name.
                Vars inner = vars;
                // Bounds are rounded to whole numbers, A above B gives no passes, and at most
                // 10000 passes run.
                for (long k = std::lround(a); k <= std::lround(b) && k - std::lround(a) < 10000; ++k) {
                    inner[var] = std::to_string(k);
                    out += expand(body, inner, depth + 1);
                }
            } else if (truthy(evaluate(tag.substr(4), vars))) {
                // A dropped body is never expanded, so its includes are not read or listed and its
                // faults are not reported.
                out += expand(body, vars, depth + 1);
            }
            pos = end + endTag.size();
            continue;
        }
        if (!tag.empty() && tag[0] == '>') {
            // "{{> $name}}" includes the file a variable names.
            std::string file = trim(tag.substr(1));
            if (!file.empty() && file[0] == '$') file = evaluate(file.substr(1), vars);
            out += expand(readSource(file), vars, depth + 1);
        } else {
            // The value goes straight to the output and is not scanned again, so braces inside a
            // variable's text stay as they are.
            out += evaluate(tag, vars);
        }
        pos = after;
    }
    return out;
}

}  // namespace arttool
