/*
 * Shows an egg's growth as a masked fill and, once the stage is full, puts a hatch or grow button
 * in its place. update copies the growth values from the egg and calls setTime, which picks what
 * is visible; setTime returns at once unless the timer is enabled and those values are present. A
 * touch on a button runs through press, which checks the connection for a multiplayer egg, to
 * dispatch, which calls a callback or sends a runtime event. After destroy the flag destroyed_
 * stops updates, touches and late connection answers.
 */
#include "game/comps/meters/meterHatch.h"
#include "game/util/time/clock.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/data/models/modelEgg.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kBg = "art/menus/meter/bghatch_new.png";
constexpr const char* kOverlay = "art/menus/meter/bghatch_new_overlay.png";
constexpr const char* kOverlayMask = "art/menus/meter/bghatchoverlay_mask.png";
constexpr const char* kHatchIcon = "art/menus/hatchingicon.png";
constexpr const char* kHatchSheet = "art/menus/hatchingiconspritesheet.png";
// The grow button is the hatch button's twin: a whole egg with a rising arrow, the same three frames.
constexpr const char* kGrowIcon = "art/menus/growingicon.png";
constexpr const char* kGrowSheet = "art/menus/growingiconspritesheet.png";
constexpr const char* kGlyphs = "art/menus/meter/meterblips.png";

Value frameList() {
    return tbl({{"frames", platform::arr({tbl({{"x", 0}, {"y", 0}, {"width", 130}, {"height", 158}}),
                                          tbl({{"x", 0}, {"y", 158}, {"width", 130}, {"height", 158}}),
                                          tbl({{"x", 0}, {"y", 316}, {"width", 132}, {"height", 169}})})}});
}

// The glyph sheet's frames: "0"-"9" then d, h, m, s and the narrow c.
Value glyphFrames() {
    Value frames = Value(platform::Table::make());
    double x = 0;
    for (int i = 1; i <= 15; ++i) {
        // Each frame starts where the previous one ended: the ten digits cover x 0 to 260, the
        // four 30-wide letters run on to 380, and the 8-wide c begins there.
        const double w = i == 15 ? 8 : (i <= 10 ? 26 : 30), h = i == 15 ? 27 : 52;
        frames.table()->append(tbl({{"x", x}, {"y", 0}, {"width", w}, {"height", h}}));
        x += w;
    }
    return tbl({{"frames", frames}});
}

// Frames count from 1, so '7' is frame 8. The result 0 means there is no glyph, and writeTime
// skips that character.
int glyphFrame(char c) {
    if (c >= '0' && c <= '9') return c - '0' + 1;
    switch (c) {
        case 'd': return 11;
        case 'h': return 12;
        case 'm': return 13;
        case 's': return 14;
        case 'c': return 15;
        default: return 0;
    }
}

const platform::ImageSheetPtr& glyphSheet() {
    // One sheet serves all meters. If loading yields null, the next call tries again.
    static platform::ImageSheetPtr sheet;
    if (!sheet) sheet = platform::display::newImageSheet(kGlyphs, glyphFrames());
    return sheet;
}

// Wall-clock seconds, as the egg's `created` is: a forced timer then reads ready at once.

}  // namespace

std::shared_ptr<meterHatch> meterHatch::create(const Value& options) {
    auto m = std::make_shared<meterHatch>();
    // init runs after make_shared because makeAnimation calls weak_from_this, which gives an empty
    // pointer until a shared_ptr owns the object.
    m->init(options);
    return m;
}

void meterHatch::init(const Value& options) {
    hatchbuttonscale = options["hatchbuttonscale"].toNumber(1);
    ingame = options["ingame"].truthy();
    ui = platform::display::newGroup(options["parent"].as<platform::Group>());
    ui->name = kName;
    ui->setPosition(options["x"].toNumber(0), options["y"].toNumber(0));
    bg = platform::display::newImage(ui, kBg);
    if (bg) {
        // The picture is centred on its position, so raising it by half its height puts its foot
        // at y 0 of the group. left and top follow from the same placement.
        bg->setPosition(0, -bg->height() / 2);
        bg->setFillColor(0, 0, 0, 1);
        left = -bg->width() / 2;
        top = -bg->height();
        width = bg->width();
    }
    bgOverlay = platform::display::newImage(ui, kOverlay);
    if (bgOverlay) {
        bgOverlay->setPosition(0, bg ? bg->y() : 0);
        if (auto mask = platform::display::newMask(kOverlayMask)) {
            mask->yScale = fill;
            bgOverlay->setMask(mask);
        }
    }
    hatchEggButton = platform::display::newImage(ui, kHatchIcon);
    growButton = platform::display::newImage(ui, kGrowIcon);
    for (auto& b : {hatchEggButton, growButton})
        if (b) {
            // showButton switches visibility only and leaves this alpha at 0, so it is the sprite
            // that the player sees. The still pictures supply the heights used to place the
            // sprites below.
            b->setAlpha(0);
            b->setVisible(false);
        }
    hatchEggAnimation = makeAnimation(kHatchSheet, hatchEggButton ? -hatchEggButton->height() / 2 : 0, hatchbuttonscale, true);
    growAnimation = makeAnimation(kGrowSheet, growButton ? -growButton->height() / 2 : 0, growbuttonscale, false);
}

platform::SpriteObjectPtr meterHatch::makeAnimation(const std::string& file, double y, double scale, bool hatch) {
    auto sheet = platform::display::newImageSheet(file, frameList());
    if (!sheet) return nullptr;
    Value seq = tbl({{"name", "normalIdle"}, {"start", 1}, {"count", 3}, {"time", 1000}});
    auto s = platform::display::newSprite(ui, sheet, seq);
    if (!s) return nullptr;
    s->setPosition(0, y);
    s->setScale(scale, scale);
    s->setVisible(false);
    // The listener holds weak pointers because the meter owns the sprite and the sprite keeps the
    // listener; strong ones would form a cycle and neither would be released.
    std::weak_ptr<meterHatch> weak = weak_from_this();
    std::weak_ptr<platform::SpriteObject> ws = s;
    s->addEventListener("touch", [weak, ws, hatch](const Value& e) -> Value {
        auto m = weak.lock();
        auto sp = ws.lock();
        if (!m || !sp || m->destroyed_) return false;
        const std::string phase = e["phase"].toString("");
        if (phase == "began") {
            Value u = sp->userData();
            // The resting scale is stored at the first touch only. A later touch may begin while a
            // press animation is still changing the scale, and must not overwrite it.
            if (u["xScaleDefault"].isNil()) {
                u.set("xScaleDefault", sp->xScale());
                u.set("yScaleDefault", sp->yScale());
            }
            util::transitions::buttonPress(sp);
            if (auto& audio = addons::addonAudio::service()) audio->play("uibeep");
        } else if (phase == "cancelled") {
            util::transitions::buttonCancel(sp);
        } else if (phase == "ended") {
            util::transitions::buttonRelease(sp);
            m->press(hatch);
        } else if (phase == "moved") {
            const bool inside = std::abs(e["x"].toNumber() - sp->x()) <= sp->contentWidth() / 2 &&
                                std::abs(e["y"].toNumber() - sp->y()) <= sp->contentHeight() / 2;
            if (inside) util::transitions::buttonPress(sp);
            else util::transitions::buttonCancel(sp);
        }
        return true;
    });
    return s;
}

void meterHatch::setEgg(const std::shared_ptr<data::models::modelEgg>& e) {
    egg = e;
    stats = e ? e->data : Value();
    lasttime = Value();
    if (!stats.isTable()) return;
    bdata = e->bodydata;
    // For a body marked as tutorial, hatchtime and createtime keep whatever they held before.
    if (!bdata["tutorial"].truthy()) {
        hatchtime = bdata["hatchtime"];
        createtime = Value(stats["created"].toNumber(0));
    }
    setTime();
}

void meterHatch::forceButton(bool flag, std::function<void()> callback) {
    // setTime heeds this flag in the last stage only, where it brings up the hatch button before
    // the growth is full. The change shows at the next setTime, not here.
    forcebutton = flag;
    hatchcallback = std::move(callback);
    // A label that has already left the display is forgotten, so disableTimer does not remove it a
    // second time.
    if (timeg && timeg->isRemoved()) timeg = nullptr;
}

void meterHatch::hide() {
    if (ui) ui->setVisible(false);
}

void meterHatch::show() {
    // Updating before the group becomes visible keeps an outdated picture from appearing.
    update();
    if (ui) ui->setVisible(true);
}

void meterHatch::enableTimer(const Value& given, bool forced) {
    // An unforced timer needs the egg's records for its start time. A forced one can do without
    // them if the caller gives the duration.
    if (!forced && (!stats.isTable() || !bdata.isTable())) return;
    Value h = given.isNumber() ? given : bdata["hatchtime"];
    if (!h.isNumber()) return;
    timerenabled = true;
    lasttime = Value();
    hatchtime = h;
    if (forced) {
        // The start is set back by the full duration: with the clock at 10000 and a duration of
        // 600 it becomes 9400, so the time is already up.
        createtime = Value(util::clock::wallSeconds() - h.toNumber());
        forcedtime = true;
    } else {
        createtime = Value(stats["created"].toNumber(0));
        forcedtime = false;
    }
    setTime();
}

void meterHatch::disableTimer() {
    if (timeg) timeg->removeSelf();
    timeg = nullptr;
    createtime = hatchtime = lasttime = Value();
    // With this flag off setTime returns early, so the picture shown last stays as it is, even if
    // update fills createtime and hatchtime again.
    timerenabled = false;
}

void meterHatch::update() {
    if (destroyed_ || !egg || !egg->data.isTable()) return;
    Value d = egg->data;
    growthPoints = d["growthLevel"];
    growthStage = d["growthStage"];
    Value stages = egg->bodydata["stages"];
    // Without a stages table the maximum stage is 0 and the needed growth is nil. setTime then
    // treats the egg as being in its last stage and full.
    maxGrowthStage = Value(static_cast<double>(stages.isTable() ? stages.length() : 0));
    const int stage = static_cast<int>(growthStage.toNumber(0));
    maxGrowthPoints = stages.isTable() ? stages[stage]["growth"] : Value();
    // Only nil times are filled in, so the values a forced timer has set survive later updates.
    if (createtime.isNil() && d["created"].isNumber()) createtime = d["created"];
    if (hatchtime.isNil()) hatchtime = egg->bodydata["hatchtime"];
    setTime();
}

void meterHatch::showButton(bool hatch, bool on) {
    for (auto& o : std::initializer_list<platform::DisplayObjectPtr>{hatch ? platform::DisplayObjectPtr(hatchEggButton)
                                                                         : platform::DisplayObjectPtr(growButton),
                                                                     hatch ? platform::DisplayObjectPtr(hatchEggAnimation)
                                                                           : platform::DisplayObjectPtr(growAnimation)})
        if (o) o->setVisible(on);
    auto anim = hatch ? hatchEggAnimation : growAnimation;
    // setTime may run many times while the button is up; testing isPlaying keeps the animation
    // from restarting each time.
    if (anim && on && !anim->isPlaying()) anim->play();
}

void meterHatch::setTime() {
    // createtime is only tested for nil here. What is shown depends on the growth values and the
    // force flag, not on the time that has passed.
    if (createtime.isNil() || !timerenabled || destroyed_ || growthStage.isNil() || growthPoints.isNil()) return;
    const double growth = maxGrowthPoints.toNumber(0), points = growthPoints.toNumber(0);
    // A stage that needs no growth is full; the fill never leaves 0..1.
    const bool full = growth <= 0 || points >= growth;
    fill = growth <= 0 ? 1 : std::clamp(points / growth, 0.0, 1.0);
    const bool last = growthStage.toNumber(0) >= maxGrowthStage.toNumber(0);
    const bool alive = egg && egg->data["hp"].toNumber(0) > 0;
    // With 50 of 200 points, a forced button appears in the last stage, while an earlier stage
    // still shows the fill at 0.25.
    const bool ready = last ? (full || forcebutton) : full;
    if (!ready) {
        // The fill rises from the bottom: the mask shrinks towards the overlay's foot.
        if (bgOverlay && bgOverlay->mask()) {
            auto& mask = *bgOverlay->mask();
            mask.yScale = std::max(fill, 0.01);
            // The mask shrinks around its centre, so it is moved down to keep its foot in place.
            // With an overlay and mask 200 high and yScale 0.25, y is 75 and the mask covers 50 to
            // 100, where 100 is the overlay's foot.
            mask.y = bgOverlay->height() / 2 * (1 - mask.yScale);
        }
        if (bg) bg->setVisible(true);
        if (bgOverlay) bgOverlay->setVisible(true);
        showButton(true, false);
        showButton(false, false);
        return;
    }
    if (bg) bg->setVisible(false);
    if (bgOverlay) bgOverlay->setVisible(false);
    showButton(!last, false);
    // Only one button can be up: hatch in the last stage, grow before it. An egg without hp above
    // 0 gets neither, and the fill stays hidden too.
    showButton(last, alive);
}

void meterHatch::hatchButtonPressed() {
    Log::info("meterHatch hatchButton pressed");
    press(true);
}

void meterHatch::growButtonPressed() { press(false); }

void meterHatch::press(bool hatch) {
    if (destroyed_) return;
    auto app = game::context();
    // Eggs that are not multiplayer act at once, as does any press when there is no game context
    // to show the loading cover.
    if (!stats["isMultiplayer"].truthy() || !app) {
        dispatch(hatch);
        return;
    }
    app->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    std::weak_ptr<meterHatch> weak = weak_from_this();
    auto answer = [weak, hatch](bool connected) {
        auto m = weak.lock();
        auto a = game::context();
        // The cover is taken down before the meter is checked, so it does not stay up when the
        // meter was destroyed during the wait.
        if (a) a->hideLoad();
        if (!m || m->destroyed_) return;
        if (!connected) {
            popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L("MULTIPLAYER_NO_INTERNET")}})},
                                            {"body", tbl({{"text", L("MULTIPLAYER_NO_INTERNET_BODY")}})}}));
            return;
        }
        m->dispatch(hatch);
    };
    if (app->nestara) app->nestara->checkInternetConnection(answer);
    else answer(false);
}

void meterHatch::dispatch(bool hatch) {
    if (hatch) {
        // A callback replaces the event, so the two never both run. Without a callback, an egg
        // that has no _id sends nothing.
        if (hatchcallback) return hatchcallback();
        if (stats.isTable() && !stats["_id"].isNil())
            platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", stats["_id"]}}));
        return;
    }
    if (growcallback) return growcallback();
    // A sick egg sends no grow event; a missing sickness field counts as "none". This condition
    // does not apply to growcallback, which has already returned above.
    if (stats.isTable() && !stats["_id"].isNil() && stats["sickness"].toString("none") == "none")
        platform::runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", stats["_id"]}}));
}

platform::GroupPtr meterHatch::writeTime(const std::string& text) {
    // The group is created without a parent, so the caller has to insert it where it should
    // appear.
    auto g = platform::display::newGroup(nullptr);
    const auto& sheet = glyphSheet();
    const double gap = 30 * (ui ? ui->xScale() : 1);
    double centre = 0, prevWidth = 0;
    bool first = true;
    for (char c : text) {
        const int f = glyphFrame(c);
        if (!f || !sheet) continue;
        auto img = platform::display::newImage(g, sheet, f);
        if (!img) continue;
        img->setScale(1.1, 1.1);
        const double w = img->contentWidth(), h = img->contentHeight();
        // At ui scale 1, "1h2" has scaled widths 28.6, 33 and 28.6. The 1 is centred at 14.3 and
        // the h at 14.3 + 28.6 = 42.9; the gap of 30 after a letter and the h's width then put the
        // 2 at 105.9.
        centre = first ? w / 2 : centre + prevWidth;
        first = false;
        // Half the glyph's own height places its foot at y 0, so the lower c shares the baseline
        // of the taller glyphs.
        img->setPosition(centre, -h / 2);
        prevWidth = w;
        if (!std::isdigit(static_cast<unsigned char>(c))) centre += gap;
    }
    return g;
}

void meterHatch::destroy() {
    if (destroyed_) return;
    // The flag is set before the group is removed, so anything that calls back during the removal
    // finds the meter already closed. A second destroy does nothing.
    destroyed_ = true;
    egg = nullptr;
    stats = bdata = Value();
    if (ui) ui->removeSelf();
    ui = nullptr;
}

}  // namespace comps
