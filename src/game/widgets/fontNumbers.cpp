/*
 * Draws numbers as rows of images cut from a sprite sheet, one image per character. getNumber
 * builds a fresh group each time: get fetches each glyph through cache, which loads the sheet on
 * first use, and place sets them side by side. updateNumberBuilder keeps one group instead and
 * moves its glyphs between a used list and free lists per character, so a changing counter makes
 * an image only when none is waiting.
 */
#include "game/widgets/fontNumbers.h"

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;

NumberFont::NumberFont(std::string framesTable, std::vector<std::string> textures, std::string characters,
                       double spacing, bool centred, std::map<char, double> dy, platform::Value ownFrames)
    : table_(std::move(framesTable)), chars_(std::move(characters)), spacing_(spacing), centred_(centred),
      dy_(std::move(dy)), ownFrames_(std::move(ownFrames)) {
    // Only the texture names are stored here; sheet and holder stay null until cache first needs
    // them.
    for (auto& t : textures) variants_.push_back({std::move(t), nullptr, nullptr});
}

// Rectangles given to the constructor win over the named table. A failed table load returns a
// non-table, which cache turns into a null sheet, and the next request tries again.
Value NumberFont::frames() {
    if (ownFrames_.isTable()) return platform::tbl({{"frames", ownFrames_}});
    Value options = art::sheetOptions(art::loadTable(table_));
    if (!options.isTable()) Log::error("number font: no sprite-sheet table {}", table_);
    return options;
}

platform::ImageSheetPtr NumberFont::cache(bool dim) {
    // A font with a single texture, such as the green one, ignores dim and uses its normal
    // picture.
    Variant& v = variants_[dim && variants_.size() > 1 ? 1 : 0];
    if (v.sheet) return v.sheet;
    Value f = frames();
    if (!f.isTable()) return nullptr;
    v.sheet = platform::display::newImageSheet(v.texture, f);
    if (!v.sheet) return nullptr;
    // One hidden image keeps the picture loaded while numbers come and go.
    v.holder = platform::display::newImage(nullptr, v.sheet, 1);
    if (v.holder) v.holder->setVisible(false);
    return v.sheet;
}

// Dropping the sheet as well as the hidden image makes the next cache call build both again.
void NumberFont::clear() {
    for (auto& v : variants_) {
        if (v.holder) v.holder->removeSelf();
        v.holder = nullptr;
        v.sheet = nullptr;
    }
}

bool NumberFont::valid(const std::string& ch) const { return ch.size() == 1 && chars_.find(ch[0]) != std::string::npos; }

platform::ImageObjectPtr NumberFont::get(const std::string& ch, bool dim, const platform::GroupPtr& parent) {
    if (!valid(ch)) {
        Log::error("{}", kBadCharacter);
        return nullptr;
    }
    auto sheet = cache(dim);
    if (!sheet) return nullptr;
    // Frames count from 1 in the order of the character list, so in the green font "7" is frame 8
    // and "," is frame 11. Reordering the list without the sheet would show wrong glyphs.
    auto img = platform::display::newImage(parent, sheet, static_cast<int>(chars_.find(ch[0])) + 1);
    // place treats x as a glyph's left end, which holds only with this anchor.
    if (img) img->setAnchorX(0);
    return img;
}

// Glyphs must come in reading order and be non-null. In the centred yellow font, with spacing -2,
// widths 36 and 29 start at -2 and 32, making a row 63 wide that is then shifted left by 31.5.
void NumberFont::place(const std::vector<std::pair<char, platform::ImageObjectPtr>>& glyphs) const {
    double x = centred_ ? spacing_ : 0;
    for (const auto& [ch, img] : glyphs) {
        auto dy = dy_.find(ch);
        img->setPosition(x, dy == dy_.end() ? 0 : dy->second);
        x += img->width() + spacing_;
    }
    if (!centred_ || glyphs.empty()) return;
    // The row spans from the first glyph's left end to the last one's right end.
    double left = glyphs.front().second->x();
    double width = glyphs.back().second->x() + glyphs.back().second->width() - left;
    for (const auto& g : glyphs) g.second->translate(-width / 2, 0);
}

platform::GroupPtr NumberFont::getNumber(const Value& value, bool dim, const platform::GroupPtr& parent) {
    const std::string t = text(value);
    // The whole text is checked before a group exists, so a bad character leaves nothing on
    // screen.
    for (char c : t)
        if (!valid(std::string(1, c))) {
            Log::error("{}", kBadCharacter);
            return nullptr;
        }
    auto group = platform::display::newGroup(parent);
    std::vector<std::pair<char, platform::ImageObjectPtr>> glyphs;
    for (char c : t) {
        auto img = get(std::string(1, c), dim, group);
        if (!img) {
            // If an image cannot be made, the group goes too, so callers get a complete number or
            // null.
            group->removeSelf();
            return nullptr;
        }
        glyphs.emplace_back(c, img);
    }
    place(glyphs);
    return group;
}

std::string NumberFont::text(const Value& value) { return value.toString(); }

NumberFont& fontGreenNumbers() {
    static NumberFont f("art/global_assets/fonts/currency_green", {"art/global_assets/fonts/currency_green.png"},
                        "0123456789,-.+", 1, false, {{',', 10}, {'.', 10}});
    return f;
}

NumberFont& fontYellowNumbers() {
    // The yellow font carries its own rectangles, in frame order "0" to "9", ",", "-", "."; both
    // pictures are drawn to them.
    static const int rects[13][3] = {{2, 2, 36},   {114, 2, 29}, {40, 134, 35}, {2, 68, 36},  {77, 134, 35},
                                     {78, 2, 34},  {2, 134, 36}, {78, 68, 34},  {40, 2, 36},  {40, 68, 36},
                                     {172, 2, 19}, {145, 2, 25}, {193, 2, 19}};
    static NumberFont f("art/global_assets/fonts/currency_yellow",
                        {"art/global_assets/fonts/currency_yellow.png", "art/global_assets/fonts/currency_yellow_dim.png"},
                        "0123456789,-.", -2, true, {}, [] {
                            Value list = platform::arr();
                            for (const auto& r : rects)
                                list.table()->append(
                                    platform::tbl({{"x", r[0]}, {"y", r[1]}, {"width", r[2]}, {"height", 64}}));
                            return list;
                        }());
    return f;
}

platform::ImageObjectPtr NumberBuilder::get(char ch) {
    // Takes a hidden glyph of this character if one waits, else makes one. Both ways append to
    // used, whose order is the order place lays them out in.
    auto& waiting = free[ch];
    if (!waiting.empty()) {
        auto img = waiting.back();
        waiting.pop_back();
        img->setVisible(true);
        used.emplace_back(ch, img);
        return img;
    }
    auto img = fontGreenNumbers().get(std::string(1, ch), false, group);
    if (!img) return nullptr;
    ++made;
    used.emplace_back(ch, img);
    return img;
}

// Without a builder, this makes one and, given a count, stocks that many hidden glyphs per
// character: a count of 2 over the green font's 14 characters makes 28. With a builder, count and
// parent are ignored.
std::shared_ptr<NumberBuilder> updateNumberBuilder(std::shared_ptr<NumberBuilder> builder, const Value& value,
                                                   std::optional<int> count, const platform::GroupPtr& parent) {
    NumberFont& font = fontGreenNumbers();
    if (!builder) {
        builder = std::make_shared<NumberBuilder>();
        builder->group = platform::display::newGroup(parent);
        if (count && *count > 0) {
            for (char c : font.characters())
                for (int i = 0; i < *count; ++i) {
                    auto img = font.get(std::string(1, c), false, builder->group);
                    if (!img) break;
                    img->setVisible(false);
                    ++builder->made;
                    builder->free[c].push_back(img);
                }
        }
    } else {
        // Everything shown is hidden and returned first, so the new text can reuse it: going from
        // "120" to "125" takes back "1" and "2" and leaves "0" hidden.
        for (auto& [ch, img] : builder->used) {
            img->setVisible(false);
            builder->free[ch].push_back(img);
        }
        builder->used.clear();
    }
    // A nil value, like a bad character below, leaves the builder usable but showing nothing.
    if (value.isNil()) return builder;
    const std::string t = NumberFont::text(value);
    for (char c : t)
        if (!font.valid(std::string(1, c))) {
            Log::error("{}", NumberFont::kBadCharacter);
            return builder;
        }
    for (char c : t) builder->get(c);
    // Runs on each update because reused glyphs still hold the positions of the previous number.
    font.place(builder->used);
    return builder;
}

}  // namespace comps
