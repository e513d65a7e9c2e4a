#pragma once
// Expands the parameterised SVG sources of the art tool.
//
//   {{name}}            the variable's text
//   {{expr}}            arithmetic on numeric variables: + - * / % ( ), == != < > <= >= (1 or 0),
//                       and the functions
//                       sin cos (degrees), sqrt abs floor round min max; printed as a short number
//   {{#for i in A..B}}  ... {{/for}}   repeats with i from A to B (expressions, inclusive)
//   {{#if expr}}        ... {{/if}}    kept when expr is a non-zero number or a text other than
//                                       "", "0", "no", "none", "false"
//   {{> path}}          includes another source (relative to the source root), expanded with the
//                       same variables; {{> $name}} includes the file a variable names
//
// Variables are flat text; a value that reads as a number takes part in arithmetic.

#include <map>
#include <set>
#include <string>

namespace arttool {

using Vars = std::map<std::string, std::string>;

struct Expander {
    std::string root;             // the source root for includes
    std::set<std::string> files;  // every file read (for the build's dependency list)
    std::string error;            // the first fault, empty when none

    // Reads a file under the root; empty with an error when it cannot.
    std::string readSource(const std::string& rel);
    std::string expand(const std::string& text, const Vars& vars, int depth = 0);
    // Evaluates one expression (the text between the braces).
    std::string evaluate(const std::string& expr, const Vars& vars);
};

std::string formatNumber(double v);

}  // namespace arttool
