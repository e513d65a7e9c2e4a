#pragma once
// The bitmap number fonts: amounts of coins and charms drawn from glyph images instead of text.
// The green font (`comps.fontGreenNumbers`) writes the wallet's floating gains and losses, left end
// at x 0, 1 point between glyphs, "," and "." 10 points lower; the yellow font
// (`comps.fontYellowNumbers`, plain and dimmed) writes quantities centred on the origin, glyphs
// overlapping by 2 points, and has no "+". Each font (variant) keeps one image sheet, held in memory
// by one hidden image of frame 1, made on first use and kept until `clear`.
//
// A character outside a font's set is refused: "Not a valid character for this font!" is logged at
// error level and nothing is drawn (null).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace comps {

class NumberFont {
public:
    static constexpr const char* kBadCharacter = "Not a valid character for this font!";

    struct Variant {
        std::string texture;  // picture path
        platform::ImageSheetPtr sheet;
        platform::ImageObjectPtr holder;
    };

    // The characters, in frame order from frame 1. The frames are the sprite-sheet table at
    // framesTable ("art/global_assets/fonts/currency_green"), or ownFrames when given (a frame list).
    NumberFont(std::string framesTable, std::vector<std::string> textures, std::string characters,
               double spacing, bool centred, std::map<char, double> dy = {}, platform::Value ownFrames = {});

    // The sheet of a variant (0 plain, 1 dimmed), made on first use.
    platform::ImageSheetPtr cache(bool dim = false);
    void clear();
    bool valid(const std::string& ch) const;
    // A new glyph image (in parent, else in the stage); null for a character outside the set.
    platform::ImageObjectPtr get(const std::string& ch, bool dim = false, const platform::GroupPtr& parent = nullptr);
    // A new group with one glyph image per character of the value as text; null (nothing left
    // behind) when any character is outside the set.
    platform::GroupPtr getNumber(const platform::Value& value, bool dim = false,
                                 const platform::GroupPtr& parent = nullptr);
    // Places glyphs as the font lays out a number (x from the left end, centring done by the caller).
    void place(const std::vector<std::pair<char, platform::ImageObjectPtr>>& glyphs) const;
    bool centred() const { return centred_; }
    const std::string& characters() const { return chars_; }

    // A number as the fonts write it: whole numbers without fraction or thousands marks.
    static std::string text(const platform::Value& value);

private:
    std::string table_;
    std::string chars_;
    double spacing_;
    bool centred_;
    std::map<char, double> dy_;
    std::vector<Variant> variants_;
    platform::Value ownFrames_;
    platform::Value frames();
};

NumberFont& fontGreenNumbers();
NumberFont& fontYellowNumbers();

// A green number redrawn in place: glyphs no longer shown wait hidden in `free` for the next draw.
struct NumberBuilder {
    platform::GroupPtr group;
    std::vector<std::pair<char, platform::ImageObjectPtr>> used;
    std::map<char, std::vector<platform::ImageObjectPtr>> free;
    size_t made = 0;  // glyph images ever made

    // A hidden glyph of that character shown again, else a new one; null outside the set.
    platform::ImageObjectPtr get(char ch);
};

// Without a builder: a new one (with `count` hidden glyphs of every character when given). With one:
// every shown glyph goes back to `free`. Then, when a value is given, it is laid out as `getNumber`
// lays it out. A character outside the set is refused (logged) and leaves the builder empty.
std::shared_ptr<NumberBuilder> updateNumberBuilder(std::shared_ptr<NumberBuilder> builder,
                                                   const platform::Value& value = {},
                                                   std::optional<int> count = std::nullopt,
                                                   const platform::GroupPtr& parent = nullptr);

}  // namespace comps
