/*
 * Shows an egg's dominant personality as a sprite that turns over when an item affects the egg,
 * and opens a radar chart when tapped. onItemChanged starts a turn by playing the current face's
 * way out; from then on the end of one sequence makes onSequenceEnded choose the next, with
 * flipPos as the step. personality holds the newest dominant one, while frontSidePersonality and
 * flipSidePersonality hold the two faces of the running turn. A disabled emblem is transparent and
 * fades in for the length of a turn. removeEventListeners detaches the emblem from the sprite and
 * from the runtime's item events.
 */
#include "game/widgets/personalityemblem.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/art/palette.h"
#include "game/art/sheets.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelOwner.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/layout.h"
#include "game/util/l10n.h"
#include "game/services/transitions.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"

namespace widgets {

using platform::tbl;
using platform::Value;

namespace {

constexpr double kH = 112, kW = 96.5;

// Infinite and NaN levels count as 0, so the comparisons and the chart's divisions work on finite
// numbers.
double level(const Value& person, const std::string& p) {
    double v = person[p].toNumber(0);
    return std::isfinite(v) ? v : 0;
}

// The highest level and its personality: strictly higher wins, from nothing at 0.
std::pair<std::string, double> highest(const Value& person) {
    // Equal levels go to the name that comes first in personalities(): cute 5 and dark 5 give
    // cute. With no level above 0 the name stays empty, and callers have to handle that.
    std::string best;
    double top = 0;
    for (const auto& p : personalityemblem::personalities())
        if (double v = level(person, p); v > top) best = p, top = v;
    return {best, top};
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

Value number(double v) { return Value(v); }

double luminance(double r, double g, double b) {
    // Undoes the sRGB curve, since the luminance weights below apply to linear light.
    auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// A personality's colour deepened toward the ink until its name reads on the panel's cream
// (4.5:1): the bright tuning colours (yellow, orange, pink, green) are too light for text there.
Value readableOnCream(const Value& colour) {
    const double r = colour[1].toNumber(0), g = colour[2].toNumber(0), b = colour[3].toNumber(0);
    // The cream's luminance is about 0.93. Mid grey 0.5 has about 0.21, a contrast of 0.98 / 0.26
    // or roughly 3.7, so even that is mixed with ink before it is used.
    const double cream = luminance(1.0, 0.965, 0.894);
    for (double t = 0;; t += 0.05) {
        // The mix moves in steps of 5% and stops at pure ink, which ends the loop even if the
        // contrast is never reached.
        const double k = std::min(t, 1.0);
        const double mr = r + (art::kInk.r - r) * k, mg = g + (art::kInk.g - g) * k, mb = b + (art::kInk.b - b) * k;
        if (k >= 1 || (cream + 0.05) / (luminance(mr, mg, mb) + 0.05) >= 4.5) return platform::arr({mr, mg, mb});
    }
}

}  // namespace

// The order matters: it settles ties between equal levels and sets the order of the sequences that
// create reads by index.
const std::vector<std::string>& personalityemblem::personalities() {
    static const std::vector<std::string> list{"athletic", "cute", "dark", "nerdy", "normal", "pretty"};
    return list;
}

Value personalityemblem::getFrameInfo() {
    Value table = art::loadTable(kSheet);
    Value lookup = tbl();
    // A personality whose frame is not in the sheet is left out of the lookup.
    for (const auto& p : personalities())
        if (auto i = art::getFrameIndex(table, "emblem_" + p + "_01")) lookup.set(p, number(*i));
    return tbl({{"options", art::sheetOptions(table)}, {"frameLookup", lookup}});
}

Value personalityemblem::sequenceData() {
    Value table = art::loadTable(kSheet);
    // A missing frame name falls back to frame 1, so a sequence keeps its number of frames.
    auto frame = [&](const std::string& name) { return number(art::getFrameIndex(table, name).value_or(1)); };
    Value list = tbl();
    auto add = [&](const std::string& name, std::vector<std::string> frames, int loops) {
        Value f = tbl();
        for (const auto& n : frames) f.table()->append(frame(n));
        list.table()->append(tbl({{"name", name}, {"frames", f}, {"time", kSequenceMs}, {"loopCount", loops}}));
    };
    // The resting faces use loop count 0 and the half-turns 1. onSequenceEnded needs this split:
    // an "ended" event while flipPos is 0 starts a turn, so a resting face must not send one.
    for (const auto& p : personalities()) add(p + "_static", {"emblem_" + p + "_01"}, 0);
    // Ways in start on emblem_profile and ways out finish on it, so the way out of one face joins
    // the way in of another without a jump.
    for (const auto& p : personalities())
        add(p + "_animated_in", {"emblem_profile", "emblem_" + p + "_05", "emblem_" + p + "_04", "emblem_" + p + "_01"}, 1);
    for (const auto& p : personalities())
        add(p + "_animated_out", {"emblem_" + p + "_01", "emblem_" + p + "_02", "emblem_" + p + "_03", "emblem_profile"}, 1);
    return list;
}

// An id that ends in a personality's name fixes the result whatever the levels are; an id ending
// in "dark" stays dark even with cute at 14. Otherwise the highest level decides, and "normal"
// stands in when no level is above 0.
std::string personalityemblem::dominantOf(const data::models::modelEgg& egg) {
    Value id = egg.data["id"];
    if (id.isString())
        for (const auto& p : personalities())
            if (endsWith(id.str(), p)) return p;
    auto [best, top] = highest(egg.data["person"]);
    (void)top;
    return best.empty() ? "normal" : best;
}

std::shared_ptr<personalityemblem> personalityemblem::create(const Value& options) {
    auto egg = options["source"].as<data::models::modelEgg>();
    auto parent = options["parent"].as<platform::Group>();
    auto image = options["image"].as<platform::ImageSheet>();
    if (!egg) return Log::error("Caller must specify an egg"), nullptr;
    if (!parent) return Log::error("Caller must specify a parent group"), nullptr;
    if (!image) return Log::error("Caller must specify an image that is a spritesheet"), nullptr;

    auto e = std::make_shared<personalityemblem>();
    e->source = egg;
    e->host = options["host"];
    e->parent = parent;
    e->image = image;
    e->enabled = options["enabled"].truthy();
    e->personality = dominantOf(*egg);
    e->frontSidePersonality = e->personality;

    Value seqs = sequenceData();
    // Relies on sequenceData listing the static sequences first, one for each personality. The
    // chart later takes its emblems from this map by name.
    for (size_t i = 1; i <= personalities().size(); ++i) e->statics[seqs[double(i)]["name"].str()] = seqs[double(i)];

    e->group = platform::display::newGroup(parent);
    e->group->setPosition(options["x"].toNumber(0), options["y"].toNumber(0));
    e->sprite = platform::display::newSprite(e->group, image, seqs);
    if (!e->sprite) return Log::error("personalityemblem: the emblem sheet has no such frames"), nullptr;
    e->playSequence(e->personality + "_static");

    // The callbacks hold the emblem weakly. A strong reference in the runtime's listeners would
    // keep it alive until they were removed.
    std::weak_ptr<personalityemblem> weak = e;
    auto button = MakeButton(e->group, tbl({{"boundingWidth", e->sprite->width()},
                                             {"boundingHeight", e->sprite->height()},
                                             {"onRelease", platform::fn([weak](const platform::Args&) {
                                                  // Tests enabled at the time of the tap, so clearing
                                                  // the flag later also stops the chart from opening.
                                                  if (auto self = weak.lock(); self && self->enabled) self->openChart();
                                                  return Value(true);
                                              })}}));
    if (!e->enabled) {
        if (button) button->disable();
        e->group->setAlpha(0);
    }
    e->spriteListener_ = e->sprite->addEventListener("sprite", [weak](const Value& ev) -> Value {
        // Only the end of a sequence moves the turn on; other phases are ignored.
        if (ev["phase"].toString() != "ended") return Value();
        if (auto self = weak.lock()) self->onSequenceEnded();
        return Value();
    });
    for (const char* name : {"evtItemUsed", "evtItemRemoved"})
        e->global_.push_back(platform::runtime().addEventListener(name, [weak](const Value& ev) -> Value {
            if (auto self = weak.lock()) self->onItemChanged(ev);
            return Value();
        }));
    return e;
}

// Clears the stored ids too, so a second call does nothing.
void personalityemblem::removeEventListeners() {
    if (sprite && spriteListener_) sprite->removeEventListener(spriteListener_);
    spriteListener_ = 0;
    for (auto id : global_) platform::runtime().removeEventListener(id);
    global_.clear();
}

void personalityemblem::playSequence(const std::string& name) {
    if (!sprite) return;
    if (sprite->setSequence(name)) {
        sprite->play();
        return;
    }
    // No such face (a damaged sheet): stay on the last frame for a sequence's time; the turn goes on.
    std::weak_ptr<personalityemblem> weak = std::static_pointer_cast<personalityemblem>(shared_from_this());
    platform::engine().timers.performWithDelay(kSequenceMs, [weak](const Value&) {
        if (auto self = weak.lock(); self && self->sprite) self->onSequenceEnded();
    });
}

void personalityemblem::fade(double to, double delay) {
    auto& tr = platform::engine().transitions;
    // Cancels first, so a fade out still waiting for its delay cannot hide the emblem after a new
    // fade in has begun.
    tr.cancel(std::static_pointer_cast<platform::Tweenable>(group));
    platform::TransitionOptions o;
    o.time = 500;
    o.delay = delay;
    tr.to(group, {{"alpha", to}}, o);
}

void personalityemblem::onItemChanged(const Value& event) {
    auto egg = event["egg"].as<data::models::modelEgg>();
    // The event goes out through the runtime to every emblem, so those showing another egg drop it
    // here.
    if (!egg || egg != source) return;
    Value item = event["item"];
    // The person table of the item's definition comes first; the item's own is used when the
    // definition has none.
    Value map = item["def"]["person"].isTable() ? item["def"]["person"] : item["person"];
    Value person = source->data["person"];
    bool named = false;
    if (map.isTable()) {
        const double threshold = data::models::tuning("PERSONALITY_EMBLEM_PERSONALITY_THRESHOLD", 10);
        // Measured from the personality shown until now, which may no longer be the highest.
        const double current = level(person, personality);
        std::string nearest;
        double gap = 0;
        for (const auto& p : personalities()) {
            if (map[p].isNil()) continue;
            named = true;
            double g = current - level(person, p);
            // Picks the closest personality below the current one among those the item names. With
            // cute at 14 as the current one, pretty 11, nerdy 9 and a threshold of 10, the gaps
            // are 3 and 5, so pretty becomes the far side. A level equal to or above the current
            // one does not qualify.
            if (g > 0 && g <= threshold && (nearest.empty() || g < gap)) nearest = p, gap = g;
        }
        if (!nearest.empty()) flipSidePersonality = nearest;
    }
    const std::string dominant = dominantOf(*source);
    const bool changed = dominant != personality;
    if (changed) {
        // A new dominant personality replaces any near one on the far side, since the turn has to
        // end on it.
        flipSidePersonality = dominant;
        changedPersonality = true;
        std::string levels;
        for (const auto& p : personalities()) levels += " " + p + "=" + std::to_string(level(person, p));
        Log::debug("personalityemblem: dominant personality {} -> {};{}", personality, dominant, levels);
    }
    if (named || changed) {
        // Has to come before personality is updated below, because the face to turn away is the
        // old one.
        playSequence(personality + "_animated_out");
        // A purchase effect may be halfway through scaling the group. Putting back the saved scale
        // keeps the next effect from taking an in-between size as the resting one.
        if (transitionInfo.handle) {
            platform::engine().transitions.cancel(transitionInfo.handle);
            transitionInfo.handle = {};
            group->setScale(transitionInfo.xScale, transitionInfo.yScale);
        }
        // A disabled emblem rests at alpha 0, so it is faded in to make the turn visible.
        if (!enabled) fade(1);
    }
    if (changed) {
        personality = dominant;
        if (source->data["isMultiplayer"] == Value(true))
            source->addToActivityFeed(data::models::tuningValue("MP_ACTIVITY_PERSONALITY"),
                                      platform::arr({Value(dominant), Value(dominant)}));
    }
}

// Runs when a sequence ends and starts the next one. With cute in front and pretty near, the steps
// after cute's way out are pretty in, pretty out, cute in, then cute static. If pretty has become
// dominant, cute goes out once more and pretty comes in to stay.
void personalityemblem::onSequenceEnded() {
    // A first turn without a near personality has nothing on the far side: it shows the current face.
    const std::string front = frontSidePersonality;
    const std::string flip = flipSidePersonality == "blank" ? front : flipSidePersonality;
    switch (flipPos) {
        case 0: playSequence(flip + "_animated_in"); flipPos = 1; return;
        case 1: playSequence(flip + "_animated_out"); flipPos = 2; return;
        case 2: playSequence(front + "_animated_in"); flipPos = 3; return;
        case 3:
            // frontSidePersonality is still the old face here, so a change needs one more
            // half-turn pair, steps 4 and 5, to land on the new one.
            if (changedPersonality) {
                playSequence(front + "_animated_out");
                flipPos = 4;
                return;
            }
            playSequence(personality + "_static");
            flipPos = 0;
            // Both sides now hold the same face, so a later turn without a near personality shows
            // it twice.
            flipSidePersonality = personality;
            if (!enabled) fade(0);
            return;
        case 4: playSequence(flip + "_animated_in"); flipPos = 5; return;
        case 5: {
            // onItemChanged has already stored the new dominant personality, so this rests on the
            // new face, and the front side catches up below.
            playSequence(personality + "_static");
            flipPos = 0;
            frontSidePersonality = flipSidePersonality;
            flipSidePersonality = personality;
            changedPersonality = false;
            // Saved before the effect starts, so that onItemChanged can restore it after
            // cancelling.
            transitionInfo.xScale = group->xScale();
            transitionInfo.yScale = group->yScale();
            std::weak_ptr<personalityemblem> weak = std::static_pointer_cast<personalityemblem>(shared_from_this());
            // Clearing the handle when the effect finishes tells onItemChanged that there is
            // nothing left to cancel or restore.
            transitionInfo.handle = util::transitions::itemPurchased(group, [weak](const platform::DisplayObjectPtr&) {
                if (auto self = weak.lock()) self->transitionInfo.handle = {};
            });
            if (!enabled) fade(0, 500);
            return;
        }
        default: flipPos = 0; return;
    }
}

// Turns the levels into a six-cornered shape and the offset that centres it. Levels are taken
// relative to the highest, so the shape shows proportions: 7 and 14 draw the same as 1 and 2.
personalityemblem::Radar personalityemblem::radarFor(const Value& person) {
    const double m = highest(person).second;
    // With no level above 0 every ratio is 0, which avoids dividing by zero.
    auto r = [&](const char* p) { return m > 0 ? level(person, p) / m : 0; };
    const double normal = r("normal"), pretty = r("pretty"), athletic = r("athletic"), dark = r("dark"),
                 nerdy = r("nerdy"), cute = r("cute");
    Radar out;
    // Pairs of x, y with y pointing down, clockwise from the top: normal, pretty, athletic, dark,
    // nerdy, cute. The constant part of each corner keeps a small hexagon even at level 0. With
    // normal 4 of a highest 14, the top corner lies at -(11.2 + 32) = -43.2.
    out.vertices = {0, -(kH / 10 + kH * normal),
                    kW / 10 + kW * pretty, -(kH / 20 + kH / 2 * pretty),
                    kW / 10 + kW * athletic, kH / 20 + kH / 2 * athletic,
                    0, kH / 10 + kH * dark,
                    -(kW / 10 + kW * nerdy), kH / 20 + kH / 2 * nerdy,
                    -(kW / 10 + kW * cute), -(kH / 20 + kH / 2 * cute)};
    const auto& v = out.vertices;
    const double lower = std::max({v[5] - kH / 10, v[7] - kH / 20, v[9] - kH / 20});
    const double upper = std::min({v[1] + kH / 10, v[3] + kH / 20, v[11] + kH / 20});
    const double left = std::min(v[8] + kW / 10, v[10] + kW / 10);
    const double right = std::max(v[2] - kW / 10, v[4] - kW / 10);
    // The middle of the shape's extent, with y raised by a further 4. For athletic 6, cute 14,
    // dark 2, nerdy 9, normal 4 and pretty 11, x runs from -96.5 to about 75.8 and y from -56 to
    // 36, which gives about (-10.3, -14).
    out.offsetX = (right + left) / 2;
    out.offsetY = (lower + upper) / 2 - 4;
    return out;
}

void personalityemblem::openChart() {
    if (!source) return;
    Value person = source->data["person"];
    // The fill follows the highest level, not the personality shown, so an egg whose id fixes its
    // face can have a chart in another colour. Without a highest level or a colour table for it,
    // the fill is white.
    const std::string d = highest(person).first;
    Value b = data::balancing::B();
    Value colour = platform::arr({1, 1, 1});
    if (!d.empty()) {
        // Personality names are lower case and the keys upper case: "cute" becomes
        // PERSONALITY_CHART_CUTE_COLOR.
        std::string key = "PERSONALITY_CHART_" + d + "_COLOR";
        for (auto& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (b[key].isTable()) colour = b[key];
    }
    auto withAlpha = [&](double a) {
        return platform::arr({colour[1].toNumber(1), colour[2].toNumber(1), colour[3].toNumber(1), a});
    };
    Value fill = tbl({{"type", "gradient"},
                      {"color1", withAlpha(data::models::tuning("PERSONALITY_CHART_OPACITY_TOP", 0.9))},
                      {"color2", withAlpha(data::models::tuning("PERSONALITY_CHART_OPACITY_BOT", 0.4))},
                      {"direction", "down"}});
    Radar radar = radarFor(person);
    Value vertices = tbl();
    for (double x : radar.vertices) vertices.table()->append(x);

    Value options = art::sheetOptions(art::loadTable(kSheet));
    // Reuses the emblem's own sheet and static sequences, so the chart's corners show the same
    // faces as the sprite.
    auto emblem = [&](const char* p) {
        return tbl({{"type", "sprite"},
                    {"imageSheet", Value(std::static_pointer_cast<platform::Object>(image))},
                    {"options", options},
                    {"sequenceData", statics[std::string(p) + "_static"]}});
    };
    // Each name in its personality's colour, deep enough to read.
    auto name = [&](const char* p) {
        std::string key = std::string("PERSONALITY_CHART_") + p + "_COLOR";
        Value c = b[key].isTable() ? b[key] : platform::arr({0.5, 0.5, 0.5});
        return tbl({{"fontColor", readableOnCream(c)}});
    };
    const std::string hearts = source->data["hearts"].isNil() ? "0" : source->data["hearts"].toString("0");
    // Hearts, likes, dislikes and the radar are read once, here. The callbacks capture nothing, so
    // they keep working if the emblem is gone before the popup closes.
    Value args = tbl({
        {"title", tbl({{"text", L("PERSONALITY_TITLE")}})},
        {"radarGroup", tbl({{"emblemTop", emblem("normal")},
                            {"emblemTopRight", emblem("pretty")},
                            {"emblemBottomRight", emblem("athletic")},
                            {"emblemBottom", emblem("dark")},
                            {"emblemBottomLeft", emblem("nerdy")},
                            {"emblemTopLeft", emblem("cute")},
                            {"textTop", name("NORMAL")},
                            {"textTopRight", name("PRETTY")},
                            {"textBottomRight", name("ATHLETIC")},
                            {"textBottom", name("DARK")},
                            {"textBottomLeft", name("NERDY")},
                            {"textTopLeft", name("CUTE")},
                            {"radar", tbl({{"vertices", vertices},
                                           {"fillColor", fill},
                                           {"anchorX", radar.offsetX},
                                           {"anchorY", radar.offsetY}})}})},
        {"heartText", tbl({{"text", hearts}})},
        {"likesText", tbl({{"text", source->getLike()}})},
        {"dislikesText", tbl({{"text", source->getDislike()}})},
        {"onOpened", platform::fn([](const platform::Args& a) {
             // The radar sits to the right of the panel's centre, a little smaller; at 0.28 of the
             // panel's width (not a third) its right-hand names ("Athletic", "スポーツ好き") stay
             // inside the rim.
             auto p = a.size() > 0 ? a[0].as<popups::Popup>() : nullptr;
             if (!p) return Value();
             auto g = popups::child(*p, "radarGroup");
             auto bg = popups::child(*p, "background");
             if (g && bg) {
                 g->setScale(0.7, 0.7);
                 g->setX(bg->x() + 0.28 * bg->contentWidth());
             }
             return Value();
         })},
        {"onFinishOpen", platform::fn([](const platform::Args&) {
             platform::runtime().dispatchEvent(tbl({{"name", "evtPersonalityChartOpened"}}));
             auto app = game::context();
             auto manager = app ? app->manager : nullptr;
             double logins = 0;
             // The run count is read only on the first opening, which also sets the flag; later
             // openings send logins as 0.
             if (manager && !manager->getLSItem("personalitychartmenuopened", false).truthy()) {
                 manager->setLSItem("personalitychartmenuopened", true);
                 logins = manager->getLSItem("runs", 0).toNumber(0);
             }
             if (app) app->AT("personalitychartmenuopened", tbl({{"logins", logins}}));
             return Value();
         })},
        {"onClose", platform::fn([](const platform::Args&) {
             platform::runtime().dispatchEvent(tbl({{"name", "evtPersonalityChartClosed"}}));
             return Value();
         })},
    });
    popups::openTemplate("PersonalityChart", args);
}

// Overwrites the egg's preferences and levels with fixed values, so pass an egg whose data may be
// changed. Cute, at 14, is the highest and gives the chart its colour.
void personalityemblem::showSample(const std::shared_ptr<data::models::modelEgg>& egg, const platform::GroupPtr& parent) {
    if (!egg || !parent || !egg->data.isTable()) return;
    egg->data.set("basePref", tbl({{"like", tbl({{"sweets", true}})}, {"dislike", tbl({{"vegetable", true}})}}));
    egg->data.set("person", tbl({{"athletic", 6}, {"cute", 14}, {"dark", 2}, {"nerdy", 9}, {"normal", 4}, {"pretty", 11}}));
    // The button and the listeners refer to the emblem weakly, so without this owner it would be
    // freed on return and a tap would do nothing.
    static std::shared_ptr<personalityemblem> sample;  // the gallery keeps one
    if (sample) sample->removeEventListeners();
    sample = create(tbl({{"source", Value(std::static_pointer_cast<platform::Object>(egg))},
                         {"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
                         {"image", Value(std::static_pointer_cast<platform::Object>(art::newSheet(kSheet)))},
                         {"enabled", true},
                         {"x", 60},
                         {"y", 60}}));
    if (sample) sample->openChart();
}

}  // namespace widgets
