/*
 * Two static tables drive this code: one pairs each quick button's label with an action on the
 * scene, the other gives each shown stat its label, place and reader. buildDeveloperAids turns
 * both into display objects, naming each stat text after its key and starting an empty table of
 * last shown values. updateStatBar then finds those texts by name, rewrites the ones whose rounded
 * value changed and floats the difference beside them, so the build has to come first. The actions
 * reach the egg and the player through the same models as play does, and the release handler calls
 * them only for a live scene that has an egg.
 */
#include "game/views/care/vGame_dev.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/hud/heartButton.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/sicknessData.h"
#include "game/util/random.h"
#include "game/data/shell.h"
#include "game/views/care/vGame.h"
#include "game/views/care/vGame_hud.h"
#include "platform/display/display.h"
#include "platform/display/dump.h"
#include "platform/core/runtime.h"

namespace game::views {

using data::models::modelEgg;
using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

// The four cleanliness zones are separate stats on the egg, but they share the single "clean"
// entry of its body data.
constexpr const char* kZones[] = {"clean1", "clean2", "clean3", "clean4"};

// Food, mood, cleanliness and energy to their base values (or maxima), health to its maximum and
// the sickness cleared.
void restoreStats(vGame& s, const char* level) {
    auto& e = *s.egg;
    // The level picks the column of the body data, "base" or "max". Where the body data has no
    // number, the fallback is the present stat, so the egg keeps what it had.
    for (const char* k : {"food", "mood", "energy"}) e.set(k, e.bodydata[k][level].toNumber(e.stat(k).toNumber()));
    for (const char* z : kZones) e.set(z, e.bodydata["clean"][level].toNumber(e.stat(z).toNumber()));
    // Health does not follow the level: both "S" and "S+" bring it to maxhp.
    e.set("hp", e.bodydata["maxhp"].toNumber(e.stat("hp").toNumber()));
    if (e.getStatus() == "sick") e.removeSickness();
}

// Empty when there is no context or no manager yet. The request buttons test the result, so they
// do nothing in that case.
std::shared_ptr<addons::addonEggPrefs> eggPrefs() {
    auto app = game::context();
    return app && app->manager ? app->manager->eggPrefs : nullptr;
}

// One quick button. fn may use s.egg without a test, because the release handler in
// buildDeveloperAids has already checked it; an action that needs the actor, the HUD or the
// session models must test those itself.
struct Quick {
    const char* label;
    std::function<void(vGame&)> fn;
};

// The order of this table is the order of the buttons on screen and of devQuickLabels. A label
// also ends up in the button's object name, as in "dbg_Kill", so keep labels distinct.
const std::vector<Quick>& quickButtons() {
    static const std::vector<Quick> q = {
        {"+G", [](vGame& s) {
             const int stage = static_cast<int>(s.egg->data["growthStage"].toNumber(1));
             // Rewards a tenth of the growth listed for the present stage, rounded down: 125 gives
             // 12. A stage without a growth number rewards 0.
             s.rewardGrowth(std::floor(s.egg->bodydata["stages"][stage]["growth"].toNumber(0) / 10));
         }},
        {"Kill", [](vGame& s) {
             // A request already on the egg is kept and only the four fields below are
             // overwritten, so its count survives; a new one starts with count 0.
             if (!s.egg->data["request"].isTable()) s.egg->data.set("request", tbl({{"count", 0}}));
             Value r = s.egg->data["request"];
             // One reading of the clock serves both times, so the expiry lies exactly 50000 after
             // lastTime.
             const double t = modelEgg::now();
             r.set("name", "timemachine");
             r.set("kind", "riskyrequest");
             r.set("lastTime", t);
             r.set("expiry", t + 50000);
             platform::runtime().dispatchEvent(
                 tbl({{"name", "evtEggPrefTouched"}, {"egg", Value(s.egg)}, {"eggid", s.egg->_id}, {"forceKill", true}}));
         }},
        {"-S", [](vGame& s) {
             for (const char* k : {"food", "mood", "energy"}) s.egg->set(k, 0);
         }},
        {"-Cl", [](vGame& s) {
             // Each zone loses 40% of the full cleanliness, not of what it has left, and stops at
             // 0: with a maximum of 25 the drop is 10, so 18 becomes 8 and 8 becomes 0.
             const double drop = 0.4 * s.egg->bodydata["clean"]["max"].toNumber(0);
             for (const char* z : kZones) s.egg->set(z, std::max(0.0, s.egg->stat(z).toNumber() - drop));
         }},
        {"Feral", [](vGame& s) { s.egg->goFeral(); }},
        {"SICK", [](vGame& s) {
             const Value& table = data::sicknessData::data();
             const size_t n = table.isTable() ? table.length() : 0;
             // Without a sickness table there is nothing to draw from, so the egg is left as it
             // is.
             if (n == 0) return;
             s.egg->setSickness(table[static_cast<int>(util::random(static_cast<double>(n)))]["id"].toString());
         }},
        {"+H", [](vGame& s) {
             auto heart = s.careHud ? s.careHud->heart : nullptr;
             if (!heart) return;
             Value session = data::models::appSession();
             auto count = heart->basketCount();
             // A basket without a count is taken as holding 0 hearts, which makes the step 1.
             const double hearts = count ? *count : 0;
             const double step = devHeartStep(hearts);
             // The basket's own session key, the visit total and the shown count move by the same
             // step and so stay in line: from 250 hearts the step is 89 and the basket becomes
             // 339.
             session.set(heart->countKey, hearts + step);
             session.set("visitH", session["visitH"].toNumber(0) + step);
             heart->setHeartCount(hearts + step);
         }},
        {"REQ", [](vGame&) {
             if (auto p = eggPrefs()) p->forceRequestNow();
         }},
        {"Risky", [](vGame&) {
             if (auto p = eggPrefs()) p->forceRiskyRequestNow();
         }},
        {"Jealous", [](vGame&) {
             if (auto p = eggPrefs()) p->forceJealousRequestNow();
         }},
        {"$$$", [](vGame&) {
             if (auto h = data::models::sessionHouse()) h->adjustCoins(tbl({{"coins", 100000}}));
             if (auto u = data::models::sessionUser()) u->adjustCharms(tbl({{"charms", 100000}}));
         }},
        {"S", [](vGame& s) { restoreStats(s, "base"); }},
        {"S+", [](vGame& s) { restoreStats(s, "max"); }},
        {"Hatch", [](vGame& s) {
             // The actor and the shelf are put away before the dialog opens.
             if (s.actor && s.actor->ui) s.actor->ui->setVisible(false);
             s.hideInv();
             util::shell::openDialog("dialogHatch", tbl({{"egg", Value(s.egg)}, {"fromHouse", false}}));
         }},
        {"Mail", [](vGame&) {
             auto u = data::models::sessionUser();
             if (!u) return;
             u->generateNewsMessage(tbl({{"subject", "Debug Message"},
                                         {"content", "Debug message content"},
                                         {"items", platform::arr({tbl({{"item", "fdtangelo"}, {"quantity", 1}})})},
                                         {"expiration", modelEgg::now() + 30}}));
         }},
    };
    return q;
}

// One value of the stat bar: its label, where it stands and how it is read.
struct StatField {
    // Serves three uses: the stat or data name that is read, the end of the text's object name and
    // the key in statValues_. It must therefore be unique in the table.
    const char* key;
    const char* label;
    int line;       // 1 or 2
    double slot;    // place along its line, 0 to 1
    bool homeOnly;  // its change floats only outside a visit
    std::function<double(const modelEgg&)> read;
};

// Two decimals, so 12.346 becomes 12.35. Both the shown values and their differences pass through
// here.
double rounded(double v) { return std::round(v * 100) / 100; }

const std::vector<StatField>& statFields() {
    // stat reads through the egg's stat() and field straight from its data; either gives 0 when
    // there is no number. The lambdas keep only the pointer k, which works because every key is a
    // string literal and outlives the table.
    auto stat = [](const char* k) { return [k](const modelEgg& e) { return e.stat(k).toNumber(0); }; };
    auto field = [](const char* k) { return [k](const modelEgg& e) { return e.data[k].toNumber(0); }; };
    static const std::vector<StatField> f = {
        {"energy", "E: ", 1, 0.07, false, stat("energy")},
        {"mood", "M: ", 1, 0.19, false, stat("mood")},
        {"food", "F: ", 1, 0.31, false, stat("food")},
        {"clean1", "C: ", 1, 0.45, false, stat("clean1")},
        {"clean2", "", 1, 0.53, false, stat("clean2")},
        {"clean3", "", 1, 0.59, false, stat("clean3")},
        {"clean4", "", 1, 0.65, false, stat("clean4")},
        {"jealousy", "J: ", 1, 0.78, true, stat("jealousy")},
        {"hp", "H: ", 1, 0.92, false, stat("hp")},
        {"growthLevel", "GP: ", 2, 0.4, true, field("growthLevel")},
        {"growthStage", "GS: ", 2, 0.6, true, field("growthStage")},
    };
    return f;
}

// "%g" drops trailing zeros and keeps six significant digits: 50 prints as "50", 12345.67 as
// "12345.7".
std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

}  // namespace

const std::vector<std::string>& devQuickLabels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> l;
        for (const auto& q : quickButtons()) l.push_back(q.label);
        return l;
    }();
    return labels;
}

double devHeartStep(double hearts) {
    // Written as a negated test so that a NaN count also enters this branch. There std::max(0.0,
    // NaN) yields 0 and the step comes out as 1, as it does for a negative count.
    if (!(hearts >= 1e7)) {
        int d = 1;
        // Counts the digits of the whole part by dividing by ten: 250 goes to 25 and then 2, so d
        // ends at 3.
        for (double h = std::max(0.0, std::floor(hearts)); h >= 10; h = std::floor(h / 10)) ++d;
        if (d == 1) return 1;
        double ones = 0;
        // Adds the powers of ten below the leading digit. For d = 3 that is 1 + 10 = 11, and 100 -
        // 11 gives the step of 89.
        for (int k = 0; k <= d - 2; ++k) ones += std::pow(10, k);
        return std::pow(10, d - 1) - ones;
    }
    return 9999999;
}

void vGame::buildDeveloperAids() {
    auto& as = AS();
    dbgroup = disp::newGroup(oui);
    dbgroup->name = "dbgroup";
    dbStatBar = disp::newGroup(dbgroup);
    dbStatBar->name = "statBar";
    auto band = disp::newRect(dbStatBar, as.content.centerX, as.screen.top + 15, as.screen.width, 30);
    band->setFillColor(1, 1, 1, 0.7);
    for (const auto& f : statFields()) {
        const double x = as.screen.left + as.screen.width * f.slot;
        auto t = disp::newText(dbStatBar, f.label, x, as.screen.top + (f.line == 1 ? 9 : 23), "native.systemFont",
                               f.line == 1 ? 13 : 11);
        t->setFillColor(0, 0, 0);
        // updateStatBar looks the text up by this name, so the prefix must match there.
        t->name = std::string("stat_") + f.key;
    }
    // The panel starts hidden. The stat bar hangs under a different group and is not touched by
    // the toggle.
    dbui->setVisible(false);
    // The handlers hold the scene weakly: the scene's groups own the buttons, and a strong pointer
    // here would tie the scene's life to its own buttons.
    std::weak_ptr<vGame> weak = self();
    double x = as.screen.left + 36;
    for (const auto& q : quickButtons()) {
        auto fn = q.fn;
        auto b = platform::widgets::Button::create(tbl({
            {"defaultFile", "art/menus/quickbtnbg.png"},
            // 100 wide, so that at 0.6 the buttons 60 apart stand side by side.
            {"width", 100},
            {"height", 50},
            {"label", q.label},
            {"fontSize", 22},
            {"x", x},
            {"y", as.screen.bottom - 40},
            {"parent", Value(std::static_pointer_cast<platform::Object>(dbui))},
            {"onRelease", platform::fn([weak, fn](const platform::Args&) -> Value {
                 if (auto s = weak.lock(); s && !s->destroyed() && s->egg) fn(*s);
                 return {};
             })},
        }));
        // A button that could not be made takes no place: x moves on only after a success, so the
        // row has no gap.
        if (!b) continue;
        b->name = std::string("dbg_") + q.label;
        // Labels shrink to fit their button.
        if (auto l = b->label(); l && l->contentWidth() > 88) l->setScale(88 / l->contentWidth(), 88 / l->contentWidth());
        b->setScale(0.6, 0.6);
        x += 60;
    }
    // The toggle is a child of ui rather than dbui, otherwise hiding the panel would hide the way
    // to bring it back.
    dbToggle = platform::widgets::Button::create(tbl({
        {"label", "DBG"},
        {"shape", "roundedRect"},
        {"width", 60},
        {"height", 30},
        {"x", as.content.width * 0.95},
        {"y", as.content.height * 0.95},
        {"parent", Value(std::static_pointer_cast<platform::Object>(ui))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             if (auto s = weak.lock(); s && !s->destroyed() && s->dbui) s->dbui->setVisible(!s->dbui->isVisible());
             return {};
         })},
    }));
    if (dbToggle) dbToggle->name = "dbgToggle";
    // An empty table means that no value has been shown yet, so the first update fills in every
    // text without floating a change.
    statValues_ = tbl({});
}

void vGame::updateStatBar() {
    if (!dbStatBar || !egg || !statValues_.isTable()) return;
    for (const auto& f : statFields()) {
        const double v = rounded(f.read(*egg));
        Value before = statValues_[f.key];
        // Compares with the last shown value, not the last reading, so slow drift still adds up:
        // 50.001 and 50.004 both stay at 50, and 50.006 is shown as 50.01.
        if (before.isNumber() && before.toNumber() == v) continue;
        statValues_.set(f.key, v);
        auto t = std::dynamic_pointer_cast<platform::TextObject>(disp::findByName(dbStatBar, std::string("stat_") + f.key));
        if (!t) continue;
        t->setText(std::string(f.label) + number(v));
        if (before.isNumber() && !(f.homeOnly && visiting)) {
            // Rounded again because subtracting two rounded doubles can leave a tail such as
            // 0.00999. A loss carries its own minus sign, so only the plus is added.
            const double d = rounded(v - before.toNumber());
            hit((d > 0 ? "+" : "") + number(d), t->x(), t->y());
        }
    }
}

}  // namespace game::views
