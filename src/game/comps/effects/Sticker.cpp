/*
 * Builds a sticker as a group with a background card and a picture of an egg or critter on top,
 * either found or still blank. create picks the picture and finish from the personality, then
 * sizes the card to the picture and the group to the caller's wish, in that order. setToFound
 * later turns a blank sticker into a found one in place, using the same addFoundBackground as
 * create.
 */
#include "game/comps/effects/Sticker.h"

#include <algorithm>

#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/effects/stickerGlow.h"
#include "game/data/icons.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

namespace {

using stickerGlow::sheetImage;

}  // namespace

// The result completes the name "texture_" + finish in addFoundBackground, so a new finish needs a
// sheet picture of that name.
std::string Sticker::finishOf(const std::string& personality) {
    if (personality == "egg") return "puffy";
    if (personality == "dark" || personality == "nerdy") return "gleam";
    if (personality == "cute" || personality == "pretty") return "sparkle";
    return "holofoil";
}

// A missing or empty personality means an egg; "tutorial" becomes "normal" and so gets the normal
// critter's picture and the holofoil finish.
std::string Sticker::personalityOf(const Value& personality) {
    if (!personality.isString() || personality.str().empty()) return "egg";
    return personality.str() == "tutorial" ? "normal" : personality.str();
}

std::shared_ptr<Sticker> Sticker::create(const Value& options) {
    auto s = std::make_shared<Sticker>();
    s->eggtype = options["eggtype"].toString();
    s->personality = personalityOf(options["personality"]);
    s->finish = finishOf(s->personality);
    s->found = options["found"].truthy();
    s->group = display::newGroup();
    s->bg = display::newGroup(s->group);
    s->bg->setAnchorChildren(true);

    if (s->personality == "egg") {
        s->type = "egg";
        const Value icon = data::icons::getEggIcon(s->eggtype);
        const auto frame = art::getFrameIndex(art::eggIconTable(), icon["img"].toString());
        if (auto sheet = art::newSheet("art/iap/iapeggs"); sheet && frame) s->image = display::newImage(s->group, sheet, *frame);
    } else {
        s->type = "critter";
        s->image = display::newImage(s->group, "art/critters/" + s->eggtype + "_" + s->personality + ".png");
    }

    if (s->found) {
        if (s->image) s->image->setAlpha(0.8);
        s->addFoundBackground();
    } else {
        // A faint black tint shows just the silhouette; setToFound sets it back to white.
        if (s->image) s->image->setFillColor(0, 0, 0, 0.1);
        s->texture = sheetImage(s->bg, "texture_blank");
        // The blank card is round like the found one.
        if (s->texture) s->texture->setMask(display::newMask(kMask));
    }

    const double side = s->image ? std::max(s->image->width(), s->image->height()) : 100;
    // The card is 1.5 times as wide as the picture's longer side: a 120 x 100 picture and a 240
    // wide card give 180 / 240 = 0.75.
    if (s->bg->width() > 0) s->bg->setScale(1.5 * side / s->bg->width(), 1.5 * side / s->bg->width());

    const Value scaleTo = options["scaleTo"];
    if (scaleTo.isNumber() && s->group->width() > 0) {
        // Uses the width after the card was scaled: a group 360 wide with scaleTo 90 gets 0.25.
        const double k = scaleTo.toNumber() / s->group->width();
        s->group->setScale(k, k);
    } else {
        const double k = options["scale"].toNumber(1);
        s->group->setScale(k, k);
    }
    Value ud = s->group->userData();
    ud.set("eggtype", s->eggtype);
    ud.set("personality", s->personality);
    ud.set("type", s->type);
    return s;
}

void Sticker::addFoundBackground() {
    // Bottom to top: the disc, the masked finish, the outline.
    auto outline = sheetImage(bg, "stickeroutline_circle");
    // The outline is made first because its width sets the disc's radius; without it, 238 / 2 - 10
    // = 109.
    const double r = (outline ? outline->width() : 238) / 2 - 10;
    auto disc = display::newCircle(bg, 0, 0, r);
    if (disc) disc->setFillColor(0.9, 0.9, 0.9);
    auto finishTexture = sheetImage(bg, "texture_" + finish);
    if (finishTexture) finishTexture->setMask(display::newMask(kMask));
    // Group positions count from 1, and a piece that failed to load is skipped without leaving a
    // gap.
    int at = 1;
    for (const auto& o : std::initializer_list<platform::DisplayObjectPtr>{disc, finishTexture, outline})
        if (o) bg->insert(at++, o);
}

void Sticker::setToFound() {
    if (found) return;
    if (image) {
        image->setAlpha(0.8);
        image->setFillColor(1, 1, 1, 1);
    }
    if (texture) {
        texture->removeSelf();
        texture = nullptr;
    }
    addFoundBackground();
    if (auto& audio = addons::addonAudio::service()) audio->play("sticker_placed");
    found = true;
}

}  // namespace comps
