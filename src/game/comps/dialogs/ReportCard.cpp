/*
 * Builds an egg's report card as one display group and returns a Card holding the parts. The egg's
 * scores are split into the viewer's own record and, for a shared egg, the partner's; every grade
 * kind then becomes a row of cells and a label, and the final grade picks the stamp. Drawing order
 * is stacking order here: the card frame goes in first, and the stamp, made last, is moved back to
 * just above it. Pictures from the sheet are optional, so the later steps allow for a missing
 * frame.
 */
#include "game/comps/dialogs/ReportCard.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/palette.h"
#include "game/art/sheets.h"
#include "game/services/hudCommon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/icons.h"
#include "game/data/models/modelEgg.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/widgets/infobubble.h"
#include "game/widgets/personalityemblem.h"
#include "game/util/textHelpers.h"
#include "platform/display/content.h"

namespace comps::ReportCard {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

constexpr double kOwnColumn = 312, kPartnerColumn = 200, kStampScale = 0.7;
const double kGrey[3] = {0.373, 0.373, 0.459};
const double kTitle[3] = {0.376, 0.373, 0.459};

bool colour(const Value& c, double out[3]) {
    if (!c.isTable()) return false;
    for (int i = 0; i < 3; ++i) {
        // Value positions count from 1, so component i is read from position i + 1.
        auto v = hud::boundedNumber(c[i + 1], 0, 1);
        if (!v) return false;
        out[i] = *v;
    }
    return true;
}

// Undoes the sRGB transfer curve, because the luminance weights below hold for linear light, not
// for stored colour values.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const double c[3]) { return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]); }

// A grade's colour made deep enough to read on the card's paper (at least 3:1): the light greens
// and oranges of the grade table keep their hue and lose brightness.
void readableOnPaper(double c[3]) {
    constexpr double kPaper = 0.93;  // the luminance of the card's cream paper
    // The ratio is the WCAG contrast formula, with 3.2 as the target to stay a little above 3:1.
    // Scaling all three components alike keeps the hue. Pure green starts at 0.98 / 0.7652 = 1.28
    // and stops after 7 steps at about 0.60, with a ratio near 3.5. The cap of 40 steps bounds the
    // loop.
    for (int i = 0; i < 40 && (kPaper + 0.05) / (luminance(c) + 0.05) < 3.2; ++i)
        for (int k = 0; k < 3; ++k) c[k] *= 0.93;
}

using util::textHelpers::upper;

std::string lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The avatar picture of an avatar id (the unknown-egg frame without one), its larger side 75.
platform::DisplayObjectPtr avatar(const platform::GroupPtr& g, const Value& id, const platform::ImageSheetPtr& sheet,
                                  const Value& table, double x, double y) {
    platform::DisplayObjectPtr img;
    // A nil id leaves def nil, and so does an id without a definition; both then fall through to
    // the unknown-egg frame.
    Value def = id.isNil() ? Value() : data::icons::getAvatarInfo(id)["def"];
    if (def["img"].isString()) img = disp::newImage(g, def["img"].str());
    else if (sheet) img = disp::newImage(g, sheet, art::getFrameIndex(table, "egg_unknown").value_or(1));
    if (!img) return nullptr;
    const double side = std::max(img->width(), img->height());
    // One factor for both axes keeps the proportions: 150 by 100 is scaled by 0.5 to 75 by 50. An
    // image of no size is left unscaled to avoid a division by zero.
    if (side > 0) img->setScale(75 / side, 75 / side);
    img->setPosition(x, y);
    return img;
}

platform::DisplayObjectPtr frame(const platform::GroupPtr& g, const platform::ImageSheetPtr& sheet, const Value& table,
                                 const char* name, double x, double y) {
    if (!sheet) return nullptr;
    // A name the sheet's table does not know falls back to frame 1.
    auto f = disp::newImage(g, sheet, art::getFrameIndex(table, name).value_or(1));
    f->setPosition(x, y);
    f->name = name;
    return f;
}

}  // namespace

bool isRed(const Value& color) {
    double c[3];
    // Red must be more than twice green and more than twice blue: {0.8, 0.3, 0.3} passes since 0.8
    // > 0.6, while an orange {0.9, 0.5, 0.1} fails since 0.9 is below 1.0. Black fails too,
    // because the comparison is strict.
    return colour(color, c) && c[0] > 2 * c[1] && c[0] > 2 * c[2];
}

std::string cellText(const std::string& kind, const Value& rec) {
    if (kind == "death" || kind == "tantrum" || kind == "feral") {
        // These three kinds show a count instead of a grade. A count of 2.7 reads "x2", and a
        // missing one reads "x0".
        auto n = hud::boundedNumber(rec["count"], 0, 1e9);
        // Appended rather than "x" + text: GCC 12 warns falsely (-Wrestrict) on that insert.
        std::string text = "x";
        text += std::to_string(n ? static_cast<long long>(std::floor(*n)) : 0LL);
        return text;
    }
    auto g = hud::plainName(rec["grade"], 3);
    return g ? *g : "?";
}

// The egg with its emblem, inside the frame's left edge: at (-364, -146) the emblem lay over it.
constexpr platform::Point kEggAt{-322, -150};

std::shared_ptr<Card> create(const Value& o) {
    auto egg = std::dynamic_pointer_cast<data::models::modelEgg>(o["egg"].object());
    // The data table is required as well as the egg, since the creator and the owners are read
    // from it below. Callers must expect a null card.
    if (!egg || !egg->data.isTable()) {
        Log::error("ReportCard: no egg");
        return nullptr;
    }
    auto card = std::make_shared<Card>();
    card->group = disp::newGroup(std::dynamic_pointer_cast<platform::Group>(o["parent"].object()));
    card->group->name = "ReportCard";
    auto g = card->group;
    Value scores = egg->getNewScores();
    // Two score records make the card a two-player one; this one flag picks the frame and decides
    // whether the partner's column is drawn.
    const bool mp = scores.isTable() && scores.length() >= 2;
    card->multiplayer = mp;
    Value table = art::loadTable(kSheet);
    auto sheet = art::newSheet(kSheet);
    auto bg = frame(g, sheet, table, mp ? "frame_multi_player" : "frame_single_player", 0, 0);
    card->frame = bg;
    // Half the frame's width places the stamp at the end; 350 stands in when the sheet gave no
    // frame.
    const double halfW = bg ? bg->width() / 2 : 350;
    Value nestara = hud::nestara();
    const std::string me = hud::ownUserName();
    const std::string creator = egg->data["MultiplayerCreator"].toString("");
    // For a multiplayer egg the first record is taken as the creator's. If the creator is A and
    // the viewer is B, swap is true, so own is scores[2] and partner is scores[1]; for A the order
    // stays.
    const bool swap = mp && egg->data["isMultiplayer"].truthy() && creator != me;
    Value own = scores.isTable() ? scores[swap ? 2 : 1] : Value();
    Value partner = mp ? scores[swap ? 1 : 2] : Value();
    const std::string bold = popups::kit::fontBangoPro();
    for (size_t k = 0; k < kinds().size(); ++k) {
        const std::string& kind = kinds()[k];
        // Rows are 47.25 apart starting at -133, so the third row (k = 2) lies at -38.5.
        const double y = -133 + static_cast<double>(k) * 47.25;
        // Starts grey and may be changed by the cells, which is why the label is created after
        // them.
        double labelColour[3] = {kGrey[0], kGrey[1], kGrey[2]};
        auto cell = [&](const Value& rec, double x, std::vector<platform::TextObjectPtr>& out) {
            auto t = disp::newText(g, cellText(kind, rec[kind]), x, y, bold, 36);
            double c[3] = {kGrey[0], kGrey[1], kGrey[2]};
            // A record without a colour table leaves the grey in place.
            colour(rec[kind]["color"], c);
            readableOnPaper(c);
            t->setFillColor(c[0], c[1], c[2]);
            // The test uses the record's own colour, while the label takes the darkened one so
            // that it matches the cell. The own cell is drawn after the partner's, so if both are
            // red the label follows the own cell.
            if (isRed(rec[kind]["color"])) std::copy(c, c + 3, labelColour);
            out.push_back(t);
        };
        if (mp) cell(partner, kPartnerColumn, card->partnerCells);
        cell(own, kOwnColumn, card->ownCells);
        auto label = disp::newText(g, L("SCRAPBOOK_GRADE_" + upper(kind)), -224, y, bold, 36);
        label->setAnchorX(0);
        label->name = "row:" + kind;
        label->setFillColor(labelColour[0], labelColour[1], labelColour[2]);
        card->labels.push_back(label);
    }
    // The egg with its emblem.
    if (auto actor = egg->getActor(true, tbl({{"noShadow", true}}))) {
        card->actor = actor;
        actor->update();
        if (auto a = actor->ui) {
            g->insert(a);
            a->setPosition(kEggAt.x, kEggAt.y);
            a->setRotation(-10);
            a->setScale(0.2, 0.2);
        }
    }
    Value info = widgets::personalityemblem::getFrameInfo();
    auto emblems = disp::newImageSheet("art/microgames/persons/emblems.png", info["options"]);
    const std::string person = widgets::personalityemblem::dominantOf(*egg);
    if (emblems) {
        // A personality missing from the lookup shows frame 1.
        auto e = disp::newImage(g, emblems, static_cast<int>(info["frameLookup"][person].toNumber(1)));
        e->name = "emblem";
        e->setScale(0.75, 0.75);
        e->setPosition(kEggAt.x - 55, kEggAt.y + 18);
    }
    // The player.
    frame(g, sheet, table, "frame_avatar", kOwnColumn, -218);
    avatar(g, nestara["avatarIcon"], sheet, table, kOwnColumn, -218);
    // One row's step above the first row: 79 points up it stood apart from the rows it heads.
    auto title = disp::newText(g, L("SCRAPBOOK_GRADE_TITLE"), -290, -133 - 47.25, bold, 35);
    title->setAnchorX(0);
    title->name = "heading";
    title->setFillColor(kTitle[0], kTitle[1], kTitle[2]);
    if (mp) {
        // Without the sheet there is no tag, and its text is then left out as well.
        if (auto meFrame = frame(g, sheet, table, "frame_me", kOwnColumn + 27, -218 + 27)) {
            auto t = disp::newText(g, L("SCRAPBOOK_GRADE_ME"), meFrame->x(), meFrame->y(), popups::kit::fontAndes(), 24);
            // the dark ink on the yellow tag: the title's grey reads too faintly there
            t->setFillColor(art::kInk);
        }
        card->partnerFrame = frame(g, sheet, table, "frame_avatar", kPartnerColumn, -218);
        Value owners = egg->data["owners"];
        if (owners.isTable())
            for (size_t i = 1; i <= owners.length() && card->partnerName.empty(); ++i) {
                auto n = hud::plainName(owners[static_cast<int>(i)], 32);
                // The first valid owner name other than the viewer's becomes the partner; the loop
                // condition ends the search once the name is set.
                if (n && *n != me) card->partnerName = *n;
            }
        Value partnerAvatar;
        Value friends = nestara["friends"];
        if (friends.isTable() && !card->partnerName.empty())
            for (size_t i = 1; i <= friends.length(); ++i)
                if (friends[static_cast<int>(i)]["UN"].toString("") == card->partnerName) {
                    // If no friend carries the partner's name, the avatar stays nil and the
                    // unknown-egg picture is drawn.
                    partnerAvatar = friends[static_cast<int>(i)]["AI"];
                    break;
                }
        avatar(g, partnerAvatar, sheet, table, kPartnerColumn, -218);
        card->bubble = widgets::InfoBubble::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                        {"x", kPartnerColumn},
                                                        {"y", -218 - 80},
                                                        {"hidden", true},
                                                        {"tooltip", true}}));
        if (card->bubble) {
            card->bubble->setText(tbl({{"text", card->partnerName.empty() ? std::string("???") : card->partnerName},
                                       {"fonts", tbl({{"regular", popups::kit::fontAndes()}, {"bold", popups::kit::fontAndesExtraBold()}})}}));
            // Held weakly so that the listener on the frame does not keep the bubble alive once
            // its owners have let go of it.
            std::weak_ptr<widgets::InfoBubble> wb = card->bubble;
            if (card->partnerFrame)
                card->partnerFrame->addEventListener("tap", [wb](const Value&) -> Value {
                    if (auto b = wb.lock()) b->fadeIn();
                    return true;
                });
        }
    }
    // The stamp.
    Value final = mp ? scores["mpfinal"] : own["final"];
    // The grade names a picture: only the five grades do.
    const std::string grade = lower(final["grade"].toString(""));
    // "AA" arrives here as "aa" and is kept; an empty grade or one such as "a+" becomes "f". The
    // result goes into the picture's file name, so it has to be one of these five.
    card->stampGrade = (grade == "aa" || grade == "a" || grade == "b" || grade == "c") ? grade : "f";
    card->stamp = disp::newImage(g, "art/books/scrapbook/mpda_" + card->stampGrade + ".png");
    // At 0.7, 12 inside the frame's right edge: at full size 30 inside it lay over the count
    // cells of the own column.
    card->stamp->setScale(kStampScale, kStampScale);
    // The width is multiplied by the scale because the picture is drawn at 0.7. With halfW 350 and
    // a picture 200 wide, the centre is 350 - 12 - 70 = 268, which puts the right edge, before the
    // rotation, at 338.
    card->stamp->setPosition(halfW - 12 - kStampScale * card->stamp->width() / 2, 145);
    card->stamp->setRotation(20);
    // Under the rows: the count cells of the last three rows lie where the stamp stands.
    if (bg) g->insert(g->indexOf(bg.get()) + 1, card->stamp);
    auto& as = AS();
    // Shifts the card by half of screenOriginY from the content centre: an origin of -40 gives
    // centerY - 20.
    g->setPosition(as.content.centerX, as.content.centerY + 0.5 * platform::display::content().screenOriginY());
    return card;
}

}  // namespace comps::ReportCard
