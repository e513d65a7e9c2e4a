/*
 * Shows one mouth picture for the egg and replaces it when another state is asked for. create
 * reads the definition and body data, sizes the group for the growth stage and then shows the
 * first face. After that, gotoMouth and gotoMood turn a number into a state name and pass it to
 * gotoState, the one place that makes a picture. Repeated numbers and names return early, and
 * `force` gets past both checks by clearing the remembered state.
 */
#include "game/comps/actor/pzmouth.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/eggs/eggmoods.h"
#include "game/data/stats/stattables.h"
#include "game/util/numbers.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {
using util::num;

platform::ImageSheetPtr sheetOf(const Value& img) {
    if (auto s = img.as<platform::ImageSheet>()) return s;
    if (auto o = img.as<platform::DisplayObject>()) return o->userData()["sheet"].as<platform::ImageSheet>();
    return img["sheet"].as<platform::ImageSheet>();
}
}  // namespace

std::unique_ptr<pzmouth> pzmouth::create(const Value& o) {
    auto m = std::make_unique<pzmouth>();
    m->ui = platform::Group::create();
    m->ui->name = "mouth";
    m->def = o["def"].isTable() ? o["def"] : Value(platform::Table::make());
    m->dy = num(m->def["eyedy"], 0);
    m->dx = num(m->def["eyedx"], 0);
    m->eggtype = o["eggtype"].toString();
    m->bodydat = o["bodydat"].isTable() ? o["bodydat"] : data::stats::stattables::getBody(m->eggtype);
    m->setGrowthStage(static_cast<int>(num(o["growthStage"], 1)));
    // Zones come only from body data passed in the options. With a body looked up by egg type,
    // datzones stays empty, so gotoMood finds no state and the mouth keeps its picture.
    if (o["bodydat"].isTable())
        m->datzones = buildZones(o["bodydat"]["mood"], {"angry", "sad", "neutral"}, {"happy", "cute", "cuter"}, {"cuter"});
    m->mouthsheet = sheetOf(o["img"]);
    m->gotoState(Value("happy"));
    return m;
}

void pzmouth::setGrowthStage(int stage) {
    Value parts = bodydat["parts"];
    // A stage without a layout of its own uses that of stage 1.
    Value l = parts[stage].isTable() ? parts[stage] : parts[1];
    const double s = num(l["mouth"]["scale"], 1);
    ui->setScale(s, s);
    ui->setY(num(l["mouth"]["y"], 0));
}

bool pzmouth::gotoState(const Value& v) {
    if (v.isNil()) {
        Log::info("Got a nil request for mouth mood!");
        return true;
    }
    const std::string s = v.toString();
    // Nil and "undefined" mean no change and count as success, which leaves false for unknown
    // names.
    if (s == "undefined") return true;
    const int idx = data::eggmoods::mouthStateIndex(s);
    if (idx == 0) {
        Log::error("pzmouth: no such mood \"{}\"", s);
        return false;
    }
    if (s == state || destroyed) return true;
    if (mouth) mouth->removeSelf();
    mouth.reset();
    state = s;
    if (mouthsheet) {
        if (s == "chewing") {
            Value seq = platform::tbl({{"name", "chewing"}, {"frames", platform::arr({3, 4, 5, 6})}, {"time", 400}, {"loopCount", 0}});
            auto sp = disp::newSprite(ui, mouthsheet, seq);
            if (sp) sp->play();
            mouth = sp;
        } else {
            mouth = disp::newImage(ui, mouthsheet, idx);
        }
    }
    if (mouth) {
        const double ms = num(def["mouthscale"], 1);
        mouth->setScale(ms, ms);
        mouth->setPosition(dx, dy);
        mouth->name = "mouth:" + s;
    }
    return true;
}

void pzmouth::gotoMouth(double value, bool force, const std::string& stat) {
    if (value == mood && !force) return;
    mood = value;
    Value face = data::eggmoods::faceOf(bodydat, stat, value);
    if (force) state.clear();
    gotoState(face.isTable() ? face["mouth"] : Value());
}

void pzmouth::gotoMood(double value, bool force) {
    if (value == mood && !force) return;
    mood = value;
    Value st;
    // The first bound strictly above the value wins, so the zones must be in ascending order. With
    // bounds 10 and 20, a value of 10 takes the second zone, and 20 takes none.
    for (const pzeyes::Zone& z : datzones)
        if (z.bound > value) {
            st = Value(z.state);
            break;
        }
    if (force) state.clear();
    gotoState(st);
}

int pzmouth::getStateIndex() const { return data::eggmoods::mouthStateIndex(state); }

void pzmouth::gotoStateIndex(int index) {
    std::string s = data::eggmoods::mouthStateOf(index);
    // Two states share this frame, so a request by index must not swap one for the other.
    if (index == 16 && (state == "pout" || state == "surprised")) return;
    if (!s.empty()) gotoState(Value(s));
}

void pzmouth::destroy() {
    if (destroyed) return;
    destroyed = true;
    if (mouth) mouth->removeSelf();
    mouth.reset();
    mouthsheet.reset();
    if (ui) ui->removeSelf();
}

}  // namespace comps
