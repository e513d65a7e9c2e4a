#pragma once
// A sticker: one egg type's egg sticker (personality "egg") or one of its creatures, drawn as a
// round card. Found, it shows the picture over a disc, the finish texture of its personality and an
// outline; not found, a faint black silhouette over the blank card. The tracker drops it in the care
// scene, the backyard offers it, the sticker book places it on its page.
//
// Options: eggtype, personality ("egg"; "tutorial" is shown as "normal"), found, scale (1), scaleTo
// (a width in content units, wins over scale). The caller inserts and places `group`.

#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class Sticker : public platform::Object {
public:
    static constexpr const char* kSheet = "art/books/stickerbook/stickerbook";
    static constexpr const char* kMask = "art/books/stickerbook/stickercircle_mask.png";

    static std::shared_ptr<Sticker> create(const platform::Value& options);
    const char* typeName() const override { return "Sticker"; }

    // "puffy", "holofoil", "gleam" or "sparkle" by personality ("holofoil" for an unknown one).
    static std::string finishOf(const std::string& personality);
    // The personality a sticker is stored and shown under ("egg" when none, "normal" for "tutorial").
    static std::string personalityOf(const platform::Value& personality);

    std::string eggtype, personality = "egg", type = "egg", finish;
    bool found = false;
    platform::GroupPtr group, bg;
    platform::ImageObjectPtr image, texture;

    // The found look from now on (plays "sticker_placed"); nothing when already found.
    void setToFound();

private:
    void addFoundBackground();
};

}  // namespace comps
