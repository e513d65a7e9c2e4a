/*
 * Turns a list of characters and ranges into a set, and makes a picture on request for a character
 * in that set. The set alone decides what the font has; whether the picture file exists shows only
 * when getImg tries to load it. Entries are single-byte ranges or whole strings, so a glyph name
 * may be longer than one character.
 */
#include "framework/qvl1000/ui/controls/qvPngFont.h"

#include <cctype>
#include <cstring>

#include "framework/Lumarind/lmLog.h"
#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::Value;

std::shared_ptr<qvPngFont> qvPngFont::create(const Value& options) {
    auto font = std::make_shared<qvPngFont>();
    opt::string(options, "folder", font->folder_);
    opt::string(options, "prefix", font->prefix_);
    opt::string(options, "postfix", font->postfix_);
    opt::number(options, "scale", font->scale_);
    opt::number(options, "charw", font->charw);
    opt::number(options, "charh", font->charh);
    Value chars = options.get("chars");
    if (chars.isTable()) chars.table()->forEach([&](const Value& k, const Value& v) {
        // Entries under numeric keys count; named fields in the same table are passed over.
        if (k.isNumber()) font->addEntry(v);
    });
    return font;
}

void qvPngFont::addEntry(const Value& entry) {
    std::string text = entry.isNumber() ? platform::numberToString(entry.toNumber()) : entry.toString();
    if (text.empty()) return;
    // Exactly three bytes with a hyphen in the middle make a range, so "-" alone or a longer
    // hyphenated name is still stored whole.
    if (text.size() == 3 && text[1] == '-') {
        char from = text[0], to = text[2];
        // The first end picks the list and both ends must be found in it: "0-7" finds both among
        // the digits, while "0-f" finds no "f" there and is refused.
        const char* list = std::isdigit(static_cast<unsigned char>(from)) ? DIGITS : LETTERS;
        const char* a = std::strchr(list, from);
        const char* b = std::strchr(list, to);
        if (!a || !b) {
            // Upper-case letters have no list of their own; take their range in the alphabet.
            if (std::isupper(static_cast<unsigned char>(from)) && std::isupper(static_cast<unsigned char>(to))) {
                for (char c = from; c <= to; ++c) chars_.insert(std::string(1, c));
                return;
            }
            Log::warn("qvPngFont: the range \"{}\" has ends of different kinds; left out", text);
            return;
        }
        // Both ends are included: "a-f" runs from index 0 to 5 and adds six characters. When the
        // second end comes before the first, the loop adds nothing.
        for (const char* c = a; c <= b; ++c) chars_.insert(std::string(1, *c));
        return;
    }
    chars_.insert(text);
}

std::string qvPngFont::fileFor(const std::string& character) const {
    std::string name = prefix_ + character + postfix_ + ".png";
    // An empty folder names the resources folder itself, not the root of the file system.
    return folder_.empty() ? name : folder_ + "/" + name;
}

platform::ImageObjectPtr qvPngFont::getImg(const std::string& character) const {
    // Null means either that the set lacks the character or that the picture could not be made, so
    // callers test the result even after has() said yes.
    if (!has(character)) return nullptr;
    auto img = platform::display::newImage(nullptr, fileFor(character));
    if (img) img->setScale(scale_, scale_);
    return img;
}

}  // namespace qvl1000
