/*
 * Lays two full-screen pages over each other: the egg's report card below, and its favourites,
 * personality and hatching facts above. init builds both pages and sends touches on the facts
 * page, and on an invisible rectangle behind everything, to pageTouch. A swipe there slides the
 * upper page off to the left or back to its place, and blockInput holds off further swipes until
 * the slide ends. Without an egg the page is still built, with its fallback texts and no report
 * card.
 */
#include "game/views/collections/vEggStats.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/dialogs/ReportCard.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelEgg.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/displayHelpers.h"
#include "game/util/require.h"
#include "game/widgets/button.h"
#include "game/widgets/personalityemblem.h"
#include "game/views/viaLoad.h"
#include "game/util/textHelpers.h"
#include "platform/core/engine.h"
#include "platform/display/textobject.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr double kInk[3] = {0.376, 0.373, 0.459};
constexpr double kIconSize = 80;

double B(const char* key, double fallback) { return data::balancing::number(key, fallback); }

// Callers test the result for null and then go on with fixed sizes or leave that part of the page
// out.
platform::ImageObjectPtr frame(const platform::GroupPtr& parent, const std::string& name) { return art::newFrame(parent, vEggStats::kSheet, name); }

platform::TextObjectPtr label(const platform::GroupPtr& g, const std::string& s, double x, double y, const std::string& font, double size,
                              const double* rgb) {
    return util::displayHelpers::newColouredText(g, s, x, y, font, size, rgb[0], rgb[1], rgb[2]);
}

// scale() multiplies the scale the object already has, and the content size includes that scale,
// so the longer side ends at exactly the wanted length: 160 by 120 with side 80 is halved to 80 by
// 60. An object without size is left alone.
void fitLarger(const platform::DisplayObjectPtr& o, double side) {
    if (!o) return;
    const double m = std::max(o->contentWidth(), o->contentHeight());
    if (m > 0) o->scale(side / m, side / m);
}

using util::textHelpers::upper;

}  // namespace

void vEggStats::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModule,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// Turns a duration into a whole number and its unit, switching to hours from 60 minutes on. 90
// seconds give 2 "minutes", 3600 give 1 "hour" and 5400 give 2 "hours". Anything under a minute,
// also zero or less, counts as 1 "minute".
std::pair<long, std::string> vEggStats::hatchTime(double seconds) {
    double n = seconds / 60;
    std::string unit = "minute";
    if (n < 1) n = 1;
    if (n >= 60) {
        n /= 60;
        unit = "hour";
    }
    const long whole = static_cast<long>(std::floor(n + 0.5));
    // The plural goes by the rounded number: 80 seconds are 1.33 minutes, which rounds to 1 and
    // stays "minute".
    if (whole > 1) unit += "s";
    return {whole, unit};
}

std::string vEggStats::pastNamesLine(const Value& names) {
    std::string line = L("SCRAPBOOK_PAST_NAMES") + " ";
    std::string joined;
    // The list counts from 1. A value that is no table ends the loop before its length is asked
    // for, and the line then closes with the text for no names.
    for (size_t i = 1; names.isTable() && i <= names.length(); ++i) {
        if (!joined.empty()) joined += ", ";
        joined += names[static_cast<int>(i)].toString();
    }
    return line + (joined.empty() ? L("SCRAPBOOK_NONE") : joined);
}

void vEggStats::init(const Value& options) {
    if (built_) return;
    built_ = true;
    name = "vEggStats";
    qvl1000::qvViewBase::init(options);
    // Loaded ahead of use, so the sound is at hand when pageTouch plays it.
    if (auto& audio = addons::addonAudio::service()) audio->loadSound("reading_page_turn_01");
    egg = options["egg"].as<data::models::modelEgg>();
    if (!egg) Log::error("vEggStats: no egg to show");
    // The personality chooses the page picture, the description and the emblem, so it has to be
    // known before any of them is built.
    if (egg) personality = widgets::personalityemblem::dominantOf(*egg);
    auto g = group();
    auto& as = AS();
    const double edge = B("edgeBuffer", 8);
    const double ox = as.screen.left, oy = as.screen.top;
    const std::string bango = popups::kit::fontBangoPro(), andes = popups::kit::fontAndes(), bold = popups::kit::fontAndesExtraBold();
    const std::string eggName = egg ? egg->getName() : "";
    const std::string pageImage = "art/books/scrapbook/page_" + personality + ".jpg";

    // Gives a page its background, title plate and egg name, and returns the plate with the height
    // at which it ends. Both pages use it, so their titles coincide. Without a plate it reserves
    // 80 points: with the screen's top at 0 and an edge of 8 the title area ends at 88 and the
    // name stands at 48.
    auto pageWithTitle = [&](const platform::GroupPtr& page) {
        if (auto bg = display::newImageRect(page, pageImage, as.screen.width, as.screen.height))
            bg->setPosition(as.content.centerX, as.content.centerY + oy / 2);
        auto title = frame(page, "frame_title");
        double bottom = as.screen.top + edge + 80;
        if (title) {
            title->setPosition(as.content.centerX, as.screen.top + edge + title->height() / 2);
            bottom = title->y() + title->height() / 2;
        }
        label(page, eggName, as.content.centerX, title ? title->y() : bottom - 40, bango, 35, kInk);
        return std::make_pair(title, bottom);
    };

    // The report card lies beneath, the facts on top.
    gradeui = display::newGroup(g);
    const auto [gTitle, gBottom] = pageWithTitle(gradeui);
    (void)gTitle;
    if (egg) {
        card = comps::ReportCard::create(tbl({{"egg", Value(egg)}, {"parent", Value(std::static_pointer_cast<platform::Object>(gradeui))}}));
        // Centres the card between the title's end and the screen's bottom: 88 and 640 give 364
        // when oy is 0.
        if (card && card->group) card->group->setPosition(as.content.centerX, (gBottom + as.screen.bottom) / 2 + 0.2 * oy);
    }
    factsui = display::newGroup(g);
    const auto [title, titleBottom] = pageWithTitle(factsui);
    const double titleH = title ? title->height() : 80;
    // These groups belong to the facts page and so slide away with it; the later ones are drawn
    // over the earlier ones.
    auto stats = display::newGroup(factsui);
    auto person = display::newGroup(factsui);
    auto favs = display::newGroup(factsui);
    auto hint = display::newGroup(factsui);

    // Favourites: book, food and game plates below each other; the labels are darker shades of
    // their plates' colours, so they read on them.
    const Value favorites = egg ? egg->getFavorites() : Value();
    // side mirrors a plate: with 1 the texts stand 60 points right of its centre and the icon 160
    // left, with -1 the other way round. up and down are the distances of the two texts from the
    // plate's middle, and noSize and kindSize their font sizes.
    struct Plate { const char* frame; const char* kind; const char* key; double r, g, b; double side; double up, down, noSize, kindSize; };
    const Plate plates[3] = {{"favorite_book", "book", "SCRAPBOOK_BOOK", 0.22, 0.42, 0.62, 1, 23, 20, 30, 30},
                             {"favorite_food", "food", "SCRAPBOOK_FOOD", 0.22, 0.45, 0.2, -1, 23, 20, 27, 30},
                             {"favorite_game", "game", "SCRAPBOOK_GAME", 0.66, 0.2, 0.4, 1, 25, 18, 27, 27}};
    // With oy at 0 and a title 80 high, the first plate is centred at 170.
    double y = oy + titleH + 90 - 0.35 * oy;
    double prevH = 0, foodY = y;
    for (int i = 0; i < 3; ++i) {
        const Plate& p = plates[i];
        auto plate = frame(favs, p.frame);
        const double w = plate ? plate->width() : 440, h = plate ? plate->height() : 120;
        // Steps by the previous plate's height less 20, so plates of 120 follow at 170, 270 and
        // 370 and overlap by 20 points.
        if (i > 0) y += prevH - 20;
        prevH = h;
        const double x = edge + ox / 2 + w / 2;
        if (plate) plate->setPosition(x, y);
        // The middle plate's height also places the personality frame on the right.
        if (i == 1) foodY = y;
        const double rgb[3] = {p.r, p.g, p.b};
        const Value id = favorites[p.kind];
        // No egg, no entry and an empty entry all count as no favourite; such a plate keeps its
        // texts but gets no icon.
        const bool has = id.isString() && !id.str().empty();
        favoriteLine[i] = label(favs, L(has ? "SCRAPBOOK_FAVORITE" : "SCRAPBOOK_NO_FAVORITE"), x + 60 * p.side, y - p.up, bold, p.noSize, rgb);
        label(favs, L(p.key), x + 60 * p.side, y + p.down, bold, p.kindSize, rgb);
        if (!has) continue;
        platform::DisplayObjectPtr icon;
        if (std::string(p.kind) == "game") {
            // Games have a picture file named after their id, while books and food are drawn by
            // the reward icon component.
            icon = display::newImage(favs, "art/global_assets/icon/icon_" + id.str() + ".png");
        } else {
            auto ri = comps::rewardicon::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(favs))}, {"item", id},
                                                     {"quantity", 1}, {"background", false}}));
            if (ri) icon = ri->ui;
        }
        if (icon) {
            fitLarger(icon, kIconSize);
            icon->setPosition(x - 160 * p.side, y);
        }
        favoriteIcon[i] = icon;
    }

    // Personality: its frame, title and text, the egg and its emblem.
    if (auto pf = frame(person, "frame_personality")) {
        const double right = as.content.width - edge - ox / 2;
        const double fx = right - pf->width() / 2, fy = foodY - 10;
        pf->setPosition(fx, fy);
        label(person, L("SCRAPBOOK_PERSONALITY_TITLE"), fx + 52, fy - 150, bold, 30, kInk);
        auto text = popups::kit::makeFormattedText(person, tbl({{"text", L("SCRAPBOOK_PERSONALITY_" + upper(personality))},
                                                    {"font", andes},
                                                    {"fontSize", 27},
                                                    {"fontColor", platform::arr({kInk[0], kInk[1], kInk[2]})},
                                                    {"strokeColor", platform::arr({1, 1, 1})},
                                                    {"strokeWidth", 2},
                                                    {"align", "center"},
                                                    {"width", pf->width() - 100},
                                                    }));
        if (text) text->setPosition(fx, fy + 50);
        if (egg) {
            if (auto actor = egg->getActor(true, tbl({{"noShadow", true}})); actor && actor->ui) {
                person->insert(actor->ui);
                // Runs before the scale, tilt and position are set on the picture, so that those
                // values are the last ones written.
                actor->update();
                actor->ui->setScale(0.2, 0.2);
                actor->ui->setRotation(-10);
                actor->ui->setPosition(fx - 138, fy - 94);
                const Value info = widgets::personalityemblem::getFrameInfo();
                const Value f = info["frameLookup"][Value(personality)];
                // A personality without an entry in the lookup gives no number, and the egg is
                // then shown without an emblem.
                if (auto sheet = display::newImageSheet(art::imagePath(widgets::personalityemblem::kSheet), info["options"]); sheet && f.isNumber()) {
                    auto emblem = display::newImage(person, sheet, static_cast<int>(f.toInt()));
                    emblem->setScale(0.75, 0.75);
                    emblem->setPosition(fx - 138 - 55, fy - 94 + 18);
                }
            }
        }
    }

    // Stats: past names, the hatch date, the time to hatch.
    if (auto sf = frame(stats, "frame_stats")) {
        const double cy = as.screen.bottom - 4 + 0.1 * oy - sf->height() / 2;
        sf->setPosition(as.content.centerX, cy);
        // The time to hatch is the span between the two stored times; without an egg it is 0,
        // which hatchTime turns into 1 minute.
        const auto [n, unit] = hatchTime(egg ? egg->data["updated"].toNumber(0) - egg->data["adopted"].toNumber(0) : 0);
        auto app = game::context();
        const std::string date = app && egg ? app->getLocalizedDate(tbl({{"timestamp", egg->data["updated"]}})) : "";
        const std::string lines[3] = {pastNamesLine(egg ? egg->getPastNames() : Value()), L("SCRAPBOOK_DATE_HATCHED") + " " + date,
                                      L("SCRAPBOOK_HATCH_TIME") + " " + std::to_string(n) + " " + unit};
        // The lines stand 30 points apart, the second one at the frame's centre.
        for (int i = 0; i < 3; ++i) statsLine[i] = label(stats, lines[i], as.content.centerX, cy - 30 + 30 * i, andes, 27, kInk);
    }
    if (auto h = frame(hint, "btn_page_turn")) h->setPosition(as.screen.right - h->width() / 2, as.screen.bottom - h->height() / 2);

    // Every touch on the page turns it or does nothing.
    auto catcher = display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    // Invisible but still touchable, and behind both pages. It takes the touches that nothing
    // above handles, so once the facts page has slid away a swipe can still bring it back.
    catcher->setVisible(false);
    catcher->setHitTestable(true);
    catcher->toBack();
    // The listeners hang on objects inside this view; a strong pointer in them would form a cycle
    // and keep the view alive.
    std::weak_ptr<vEggStats> weak = std::static_pointer_cast<vEggStats>(shared_from_this());
    catcher->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        return s ? s->pageTouch(e) : Value(true);
    });
    factsui->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        return s ? s->pageTouch(e) : Value(true);
    });

    const auto f = art::getFrameIndex(art::loadTable(kSheet), "btn_content_table");
    // The button is left out if the sheet or its frame is missing. It belongs to the view's group
    // and not to a page, so it stays in place above both while the pages turn.
    if (auto sheet = art::newSheet(kSheet); sheet && f) {
        auto b = widgets::Button::create(tbl({{"sheet", Value(sheet)}, {"defaultFrame", *f}, {"overFrame", *f},
                                             {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                             {"onRelease", releaseGoesViaLoad("views.vScrapbook")}}));
        if (b) {
            b->setPosition(as.screen.left + edge + b->contentWidth() / 2, as.screen.top + edge + b->contentHeight() / 2);
            btnBack = b;
        }
    }
}

// Every path returns true, so the touch counts as handled even when no page turns.
Value vEggStats::pageTouch(const Value& event) {
    if (blockInput || event["phase"].toString() != "moved" || !factsui) return true;
    // Measured from where the touch began, so a slow drag adds up over several events. With a
    // threshold of 40, a move from 500 to 440 gives 60 and uncovers the report card, and one from
    // 500 to 560 gives -60 and brings the facts back. A distance of exactly 40 does nothing.
    const double d = event["xStart"].toNumber() - event["x"].toNumber();
    const double threshold = B("BOOK_PAGE_SWIPE_THRESHOLD", 40);
    double to = 0;
    if (d > threshold) to = -AS().screen.width;
    else if (d < -threshold) to = 0;
    else return true;
    if (auto& audio = addons::addonAudio::service()) audio->play("reading_page_turn_01");
    // A drag keeps sending "moved" events; without this each one past the threshold would start
    // the slide and the sound again.
    blockInput = true;
    platform::TransitionOptions o;
    o.time = B("BOOK_PAGE_TURN_TIME", 400);
    std::weak_ptr<vEggStats> weak = std::static_pointer_cast<vEggStats>(shared_from_this());
    o.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock()) s->blockInput = false;
    };
    // The handle is kept so that teardown can stop a slide still under way.
    turn_ = platform::engine().transitions.to(factsui, {{"x", to}}, o);
    return true;
}

bool vEggStats::onStart() {
    if (auto app = game::context()) {
        app->hideLoad(nullptr, 300);
        app->AT("viewstats");
    }
    return false;
}

void vEggStats::teardown() {
    // Stopped before the base class takes the view down, so that the slide does not go on moving a
    // page that is being removed.
    if (turn_) platform::engine().transitions.cancel(turn_);
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
