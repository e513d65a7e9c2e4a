/*
 * Walks the value's text form with two searches, one for the start of a run and one for its end.
 */
#include "framework/qvl1000/utils/qvUString.h"

#include "framework/Lumarind/lmUtil.h"

namespace qvl1000::qvUString {

std::vector<std::string> split(const platform::Value& value, std::string_view separators) {
    std::string text = Lumarind::lmUtil::tostring(value);
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t b = text.find_first_not_of(separators, i);
        // With ":" the text "a::b:" gives "a" and "b"; the trailing separator ends the loop here.
        if (b == std::string::npos) break;
        size_t e = text.find_first_of(separators, b);
        if (e == std::string::npos) e = text.size();
        out.push_back(text.substr(b, e - b));
        i = e;
    }
    return out;
}

}  // namespace qvl1000::qvUString
