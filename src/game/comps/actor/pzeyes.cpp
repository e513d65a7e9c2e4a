/*
 * Draws a pair of eyes for an egg type and keeps them blinking and looking at a target. A state
 * name picks the outline frame, the mask and the highlight; gotoEyes and gotoEnergy turn a number
 * into such a name, gotoState passes it on to both eyes and plans the next blink, and showEye
 * rebuilds one eye. The growth stage has to be set first, because showEye reads the layout and
 * spread it leaves behind. update, called regularly, moves the pupils and runs the blink. The mask
 * and highlight tables are shared by all eyes and loaded at first use.
 */
#include "game/comps/actor/pzeyes.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "game/util/time/faceclock.h"
#include "game/data/eggs/eggmoods.h"
#include "game/data/stats/stattables.h"
#include "game/util/dataoverride.h"
#include "game/util/numbers.h"
#include "game/util/random.h"
#include "platform/core/log.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {

Value& masksSlot() {
    static Value v;
    return v;
}
Value& highlightsSlot() {
    static Value v;
    return v;
}

// A missing table is logged and replaced by an empty one. The accessors below then find a table in
// their slot and do not try the load again on every call.
Value loadTable(const char* module, const char* key, const char* overrideName) {
    std::string err;
    Value t = platform::modules().require(module, &err)[key];
    if (!t.isTable()) {
        Log::error("pzeyes: no table in \"{}\": {}", module, err);
        t = Value(platform::Table::make());
    }
    return util::applyDataOverride(t, overrideName);
}

// A mask file named by data (downloads may override it) stays a plain name in the masks folder.
bool plainFileName(const std::string& f) {
    return !f.empty() && f.find('/') == std::string::npos && f.find('\\') == std::string::npos && f.find("..") == std::string::npos;
}

using util::num;

bool isBlinkState(const std::string& s) { return s == "blink_sleeping" || s == "blink_neutral" || s == "blink_poke"; }

// Accepts the sheet itself, a display object that carries it in its user data, or a table with a
// "sheet" field; otherwise the result is null.
platform::ImageSheetPtr sheetOf(const Value& img) {
    if (auto s = img.as<platform::ImageSheet>()) return s;
    if (auto o = img.as<platform::DisplayObject>()) return o->userData()["sheet"].as<platform::ImageSheet>();
    return img["sheet"].as<platform::ImageSheet>();
}

}  // namespace

const Value& eyeMasks() {
    if (!masksSlot().isTable()) masksSlot() = loadTable("data.eye_masks", "masks", "data.eye_masks");
    return masksSlot();
}

const Value& eyeHighlights() {
    if (!highlightsSlot().isTable())
        highlightsSlot() = loadTable("data.eye_highlight_states", "states", "data.eye_highlight_states");
    return highlightsSlot();
}

// The next eyeMasks or eyeHighlights call loads afresh and applies the overrides again. References
// handed out earlier point at these slots, so they see nil until then.
void resetEyeTables() {
    masksSlot() = Value();
    highlightsSlot() = Value();
}

// Turns a stat's steps, listed from highest to lowest, into zones of rising upper bounds, each
// range split evenly among its states. Steps 100, 75, 50, 25, 0 with baseidx 3 and the lists used
// in create give 12.5 and 25 for the two under states, about 41.7, 58.3 and 75 for the three sweet
// ones, and 100 for the over state.
std::vector<pzeyes::Zone> buildZones(const Value& stat, const std::vector<std::string>& under,
                                     const std::vector<std::string>& sweet, const std::vector<std::string>& over) {
    std::vector<pzeyes::Zone> out;
    Value steps = stat["steps"];
    const int n = static_cast<int>(steps.isTable() ? steps.length() : 0);
    const int b = static_cast<int>(num(stat["baseidx"], 0));
    // Clamping lets baseidx sit at either end of the list: with baseidx 1, val(0) reads step 1, so
    // the over range has no width.
    auto val = [&](int i) { return num(steps[std::clamp(i, 1, std::max(n, 1))]["val"], 0); };
    if (n == 0 || b < 1) return out;
    struct Range {
        double lo, hi;
        const std::vector<std::string>* states;
        bool fromZero;
    };
    const Range ranges[] = {{val(n), val(b + 1), &under, true},
                            {val(b + 1), val(b - 1), &sweet, false},
                            {val(b - 1), val(1), &over, false}};
    for (const Range& r : ranges) {
        const double w = r.hi - r.lo;
        const size_t k = r.states->size();
        for (size_t i = 1; i <= k; ++i) {
            // A range without width still adds its entries, all with the same bound and the first
            // state, so an empty span causes no odd bounds.
            if (w <= 0) out.push_back({r.hi, (*r.states)[0]});
            else out.push_back({(r.fromZero ? 0 : r.lo) + w / static_cast<double>(k) * static_cast<double>(i), (*r.states)[i - 1]});
        }
    }
    return out;
}

// Returns null when the egg type is not a string or has no row in the highlight or mask table.
std::unique_ptr<pzeyes> pzeyes::create(const Value& o) {
    if (!o["eggtype"].isString()) {
        Log::error("ERROR: Eyes created without an egg type specified");
        return nullptr;
    }
    auto e = std::make_unique<pzeyes>();
    e->eggtype = o["eggtype"].str();
    e->ui = platform::Group::create();
    e->ui->name = "eyes";
    e->bodydat = o["bodydat"].isTable() ? o["bodydat"] : data::stats::stattables::getBody(e->eggtype);
    // The tracking distance comes from stage 1 and stays the same through later stages.
    e->trackDist = num(e->layout(1)["pupil"]["trackDist"], 0);
    e->setGrowthStage(static_cast<int>(num(o["growthStage"], 1)));
    if (!eyeHighlights()[e->eggtype.c_str()].isTable()) {
        Log::error("ERROR: Highlight state table not found for egg type: {}", e->eggtype);
        return nullptr;
    }
    if (!eyeMasks()[e->eggtype.c_str()].isTable()) {
        Log::error("ERROR: Eye mask table not found for egg type: {}", e->eggtype);
        return nullptr;
    }
    // Blink waits come from the options, then the stage layout, then the defaults of 2000 and
    // 15000.
    e->bmax = num(o["blinkmax"], num(e->def["blinkmax"], 15000));
    e->bmin = num(o["blinkmin"], num(e->def["blinkmin"], 2000));
    // Zones are built only from body data passed in the options. Without them gotoEnergy finds no
    // zone and settles on "neutral".
    if (o["bodydat"].isTable())
        e->datzones = buildZones(o["bodydat"]["energy"], {"blink_neutral", "sad"}, {"sleepy", "neutral", "surprised"}, {"tired"});
    Value parts = e->bodydat["eyeParts"];
    std::string hname = parts[3].isString() ? parts[3].str() : "hNormal";
    Value frames = art::sheetOptions(util::applyDataOverride(art::loadTable("data/props/" + hname), "data.props." + hname));
    if (frames.isTable()) e->highlightsheet = disp::newImageSheet("art/props/eyes/" + hname + ".png", frames);
    e->eyesheet = sheetOf(o["img"]);
    if (!e->eyesheet) e->eyesheet = sheetOf(o);
    e->gotoState(Value("neutral"));
    return e;
}

// A stage without a layout of its own uses the one of stage 1.
Value pzeyes::layout(int stage) const {
    Value parts = bodydat["parts"];
    Value l = parts[stage];
    return l.isTable() ? l : parts[1];
}

void pzeyes::setGrowthStage(int stage) {
    if (stage == growthStage) return;
    growthStage = stage;
    def = layout(stage);
    Value st = bodydat["stages"][stage];
    const double sx = num(st["xScale"], 1), sy = num(st["yScale"], 1);
    // The eyes scale against the body: a stage xScale of 0.8 gives the group 1.2. The spread is
    // scaled as well, so a spread of 10 becomes ex 12, which the group's scale shows as 14.4.
    ui->setScale(2 - sx, 2 - sy);
    ui->setY(sy * num(def["eyes"]["y"], 0));
    ex = num(def["eyes"]["spread"], 0) * (2 - sx);
    dy = 0;
    const double k = num(def["eyes"]["scale"], 1);
    // Eyes already shown are moved and scaled in place. Their sclera and pupil keep the layout
    // they were built with until showEye builds the eye again.
    if (le.g) {
        le.g->setScale(-k, k);
        le.g->setPosition(-ex, 0);
        le.ox = -ex, le.oy = 0;
    }
    if (re.g) {
        re.g->setScale(k, k);
        re.g->setPosition(ex, 0);
        re.ox = ex, re.oy = 0;
    }
}

// 1 means the left eye and any other number the right; an eye not built yet gives 0, 0.
std::pair<double, double> pzeyes::getEyeXY(int which) const {
    const Eye& e = which == 1 ? le : re;
    return {e.g ? e.g->x() : 0, e.g ? e.g->y() : 0};
}

Value pzeyes::maskRow(const std::string& state) const { return eyeMasks()[eggtype.c_str()][state.c_str()]; }
Value pzeyes::highlightRow(const std::string& state) const { return eyeHighlights()[eggtype.c_str()][state.c_str()]; }

// Throws the old eye away and builds the new one whole, from the interior outwards.
void pzeyes::showEye(bool isLeft, const std::string& state) {
    Eye& e = isLeft ? le : re;
    std::string& shown = isLeft ? lstate : rstate;
    const int idx = data::eggmoods::eyeStateIndex(state);
    // An unknown state name has index 0 and leaves the present eye standing, as does asking for
    // the state already shown.
    if (destroyed || shown == state || idx == 0) return;
    if (e.g) e.g->removeSelf();
    e = Eye{};
    shown = state;
    const double k = num(def["eyes"]["scale"], 1);
    e.g = disp::newGroup(ui);
    e.g->name = isLeft ? "leftEye" : "rightEye";
    // The left eye is the right one mirrored by a negative x scale, so x offsets inside it run the
    // other way.
    e.g->setScale(isLeft ? -k : k, k);
    e.ox = isLeft ? -ex : ex, e.oy = dy;
    e.g->setPosition(e.ox, e.oy);
    if (eyesheet) e.shape = disp::newImage(e.g, eyesheet, idx);
    Value m = maskRow(state);
    if (m.isTable() && !plainFileName(m["mask"]["file"].toString())) {
        Log::warn("pzeyes: the mask of {} {} names no plain file; drawn without", eggtype, state);
        // Without a mask row there is no interior at all: only the outline is drawn, and tracking
        // skips the eye for want of a pupil.
        m = Value();
    }
    if (m.isTable()) {
        e.interior = disp::newGroup(e.g);
        e.interior->name = "interior";
        const std::string file = "art/props/eyes/masks/" + m["mask"]["file"].toString();
        auto mask = disp::newMask(file);
        // A mask that cannot be loaded does not stop the eye; the interior is drawn unclipped.
        if (!mask || mask->missing)
            platform::logOnce("eye mask " + file, platform::LOG_ERROR,
                              std::string("ERROR: Unable to find ") + (isLeft ? "left" : "right") + " mask for egg type " + eggtype);
        else {
            mask->x = num(m["mask"]["xoff"], 0);
            mask->y = num(m["mask"]["yoff"], 0);
            e.interior->setMask(mask);
        }
        Value parts = bodydat["eyeParts"];
        Value sc = def["sclera"].isTable() ? def["sclera"] : layout(1)["sclera"];
        Value pu = def["pupil"].isTable() ? def["pupil"] : layout(1)["pupil"];
        e.sclera = disp::newImage(e.interior, "art/props/eyes/" + (parts[1].isString() ? parts[1].str() : "sNormal") + ".png");
        e.sclera->setPosition(num(sc["x"], 0), num(sc["y"], 0));
        e.pupil = disp::newImage(e.interior, "art/props/eyes/" + (parts[2].isString() ? parts[2].str() : "pNormal") + ".png");
        double ps = num(pu["scale"], 1);
        e.pox = num(pu["x"], 0), e.poy = num(pu["y"], 0);
        e.pupil->setPosition(e.pox, e.poy);
        e.pupil->name = "pupil";
        Value h = highlightRow(state);
        if (h.isTable()) {
            // The state's factor multiplies the layout's pupil scale: 0.8 with a pupilscale of 1.5
            // gives 1.2.
            ps *= num(h["pupilscale"], 1);
            const double hs = num(h["hlscale"], 1);
            // A table in "hl" describes an animation, a number a single frame of the sheet.
            if (highlightsheet && h["hl"].isTable()) {
                Value seq = platform::tbl({{"name", h["hl"]["name"]}, {"start", h["hl"]["start"]}, {"count", h["hl"]["count"]},
                                           {"time", h["hl"]["time"]}, {"loopCount", 0}});
                auto s = disp::newSprite(e.interior, highlightsheet, seq);
                if (s) s->play();
                e.highlight = s;
            } else if (highlightsheet) {
                e.highlight = disp::newImage(e.interior, highlightsheet, static_cast<int>(num(h["hl"], 1)));
            }
            if (e.highlight) {
                // x and scale are negated for the left eye to cancel the mirrored group. An
                // hlleftx of 5 is stored as -5 and still lands to the right of the eye's centre,
                // with the highlight itself unmirrored.
                e.hox = isLeft ? -num(h["hlleftx"], 0) : num(h["hlrightx"], 0);
                e.hoy = num(isLeft ? h["hllefty"] : h["hlrighty"], 0);
                e.highlight->setPosition(e.hox, e.hoy);
                e.highlight->setScale(isLeft ? -hs : hs, hs);
            }
        }
        e.pupil->setScale(ps, ps);
        // The outline was created before the interior and would otherwise lie beneath the sclera.
        if (e.shape) e.shape->toFront();
    }
}

// Blinking is planned only when both eyes were asked for the same open state; a time of 0 switches
// it off.
void pzeyes::scheduleBlink(const std::string& l, const std::string& r) {
    if (l == r && !isBlinkState(l)) blink = faceclock::gameTime() + std::floor(util::random(bmin, bmax));
    else blink = 0;
}

// A nil right eye takes the left one's state, and "undefined" leaves that eye as it is. A call
// during a blink ends the blink, so the states saved before it are not put back over the new ones.
pzeyes& pzeyes::gotoState(const Value& left, const Value& right) {
    Value r = right.isNil() ? left : right;
    if (left.isNil() && r.isNil()) {
        Log::info("Got a nil request for eye mood! {{}}");
        return *this;
    }
    const std::string ls = left.toString(), rs = r.toString();
    if (!left.isNil() && ls != "undefined") showEye(true, ls);
    if (!r.isNil() && rs != "undefined") showEye(false, rs);
    if (isb) bleft = lstate, bright = rstate;
    scheduleBlink(ls, rs);
    isb = false;
    return *this;
}

// `energy` holds the last value whatever stat it came from, and gotoEnergy shares it. The same
// number for another stat therefore needs `force`.
void pzeyes::gotoEyes(double value, bool force, const std::string& stat) {
    if (value == energy && !force) return;
    energy = value;
    std::string state = "neutral";
    Value face = data::eggmoods::faceOf(bodydat, stat, value);
    if (face.isTable()) state = face["left"].toString("neutral");
    // Clearing the shown names gets past showEye's check for an unchanged state, so the eyes are
    // rebuilt even when the name is the same.
    if (force) lstate.clear(), rstate.clear();
    gotoState(Value(state));
}

void pzeyes::gotoEnergy(double value, bool force) {
    if (value == energy && !force) return;
    energy = value;
    std::string state = "neutral";
    // Bounds rise through the list, so the first one strictly above the value wins: with bounds
    // 12.5 and 25, a value of 12.5 falls in the second zone.
    for (const Zone& z : datzones)
        if (z.bound > value) {
            state = z.state;
            break;
        }
    if (force) lstate.clear(), rstate.clear();
    gotoState(Value(state));
}

void pzeyes::trackTarget(const Value& target) {
    trackingTarget = target;
    // With no target, update leaves the pupils alone, so they have to go back to their rest
    // positions here.
    if (!target.isNil()) return;
    for (Eye* e : {&le, &re}) {
        if (e->pupil) e->pupil->setPosition(e->pox, e->poy);
        if (e->highlight) e->highlight->setPosition(e->hox, e->hoy);
    }
}

// Moves the pupil from its rest point towards x, y in content coordinates, by maxDist at most. A
// target 30 right and 40 below is 50 away, so a maxDist of 5 gives an offset of 3, 4; the mirrored
// left eye takes -3, 4.
void pzeyes::updateTracking(Eye& eye, double x, double y, double maxDist, bool mirrored) {
    if (!eye.pupil || !eye.interior) return;
    platform::Point rest = eye.interior->localToContent(eye.pox, eye.poy);
    const double dx = x - rest.x, dyv = y - rest.y;
    const double L = std::hypot(dx, dyv);
    // On the rest point itself there is no direction, and dividing by L would fail.
    if (L == 0) {
        eye.pupil->setPosition(eye.pox, eye.poy);
        return;
    }
    const double r = std::min(maxDist, L);
    double ox = dx / L * r, oy = dyv / L * r;
    if (mirrored) ox = -ox;
    eye.pupil->setPosition(eye.pox + ox, eye.poy + oy);
}

void pzeyes::update() {
    if (destroyed) return;
    if (!trackingTarget.isNil()) {
        double tx = 0, ty = 0;
        if (auto o = trackingTarget.as<platform::DisplayObject>()) tx = o->x(), ty = o->y();
        else tx = num(trackingTarget["x"], 0), ty = num(trackingTarget["y"], 0);
        updateTracking(le, tx, ty, trackDist, true);
        updateTracking(re, tx, ty, trackDist, false);
    }
    const double now = faceclock::gameTime();
    if (blink > 0 && blink < now) {
        if (!isb) {
            bleft = lstate, bright = rstate;
            // Closing goes through showEye because gotoState would set the blink time to 0 for a
            // blink state, and the eyes would stay shut.
            showEye(true, "blink_neutral");
            showEye(false, "blink_neutral");
            blink = now + bclosetime;
            isb = true;
        } else {
            isb = false;
            // gotoState brings back the saved states and also draws the time of the next blink.
            gotoState(Value(bleft), Value(bright));
        }
    }
}

int pzeyes::getLeftStateIndex() const { return data::eggmoods::eyeStateIndex(lstate); }
int pzeyes::getRightStateIndex() const { return data::eggmoods::eyeStateIndex(rstate); }

void pzeyes::leftStateIndex(int index) {
    // Indices count from 1 while the list counts from 0; others are ignored. The planned blink
    // time is left alone, and an eye set this way during a blink is replaced by the saved state
    // when the blink ends.
    if (index >= 1 && index <= 16) showEye(true, data::eggmoods::eyeStates()[static_cast<size_t>(index - 1)]);
}
void pzeyes::rightStateIndex(int index) {
    if (index >= 1 && index <= 16) showEye(false, data::eggmoods::eyeStates()[static_cast<size_t>(index - 1)]);
}

// May be called twice. Afterwards update and showEye return at once, and the eye records are
// emptied because their parts left the display together with the group.
void pzeyes::destroy() {
    if (destroyed) return;
    destroyed = true;
    trackingTarget = Value();
    if (ui) ui->removeSelf();
    le = Eye{}, re = Eye{};
    eyesheet.reset();
    highlightsheet.reset();
}

}  // namespace comps
