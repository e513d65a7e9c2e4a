/*
 * Builds the shelf's column of developer buttons and holds the record edits behind them. The
 * functions in shelfdev mostly work on values passed in, so they run without a shelf; the
 * anonymous helpers in shelfmenu fetch the current player, eggs and house, call those functions
 * and save. A button's action looks its state up when pressed, edits the live record tables, marks
 * the changed models dirty and then calls save(). installDeveloperButtons() must have stored the
 * builder before a shelf can call it, and the builder turns the list from buttons() into touchable
 * groups.
 */
#include "game/galleries/shelfmenu_dev.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/context.h"
#include "game/addons/addonEnvEffects.h"
#include "game/addons/addonL10N.h"
#include "game/addons/addonProgression.h"
#include "game/data/HauntingEvents.h"
#include "game/data/critters/critterData.h"
#include "game/data/icons.h"
#include "game/data/models/modelSession.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/data/stats/stattables.h"
#include "game/data/store/storedata.h"
#include "game/online/requests.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/views/nhood/vBackyard.h"
#include "game/views/nursery/vNursery.h"
#include "game/util/random.h"
#include "game/addons/push.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/textobject.h"

namespace comps::shelfdev {

using platform::tbl;
using platform::Value;

namespace {

// Lowers one stamp in place: rec is a handle to a shared table, so the write reaches the model's
// own record although it is passed by value. Missing or non-numeric stamps stay as they are, so no
// new field is created. With onlyPositive, a stamp of 0 or less is kept too.
void drop(Value rec, const char* key, double s, bool onlyPositive = false) {
    if (!rec.isTable()) return;
    Value v = rec[key];
    if (!v.isNumber()) return;
    if (onlyPositive && !(v.toNumber() > 0)) return;
    rec.set(Value(key), v.toNumber() - s);
}

}  // namespace

// Time passes by ageing the stamps, not by moving the clock. With s = 600, a stamp of 1000 read at
// time 1500 becomes 400, so the elapsed time grows from 500 to 1100. A new stamp that should
// follow the advance buttons has to be added to these lists. Nothing is marked dirty or saved
// here; advance() does that.
void timeShift(const std::vector<Value>& eggs, const Value& user, const Value& store, double s) {
    for (const Value& e : eggs) {
        // Tested for being positive because 0 must survive the shift: lowering it would turn it
        // into a negative stamp.
        drop(e, "sleepupdate", s, true);
        for (const char* k : {"foodupdate", "moodupdate", "cleanupdate", "energyupdate", "jealousyupdate", "sweettick"}) drop(e, k, s);
    }
    if (user.isTable()) {
        drop(user, "dailyCharmReset", s);
        drop(user, "harvestObject", s);
        Value yards = user["backyard"];
        // Yards are numbered from 1, as in the other record lists here, so the loop runs up to and
        // including length().
        if (yards.isTable())
            for (size_t i = 1; i <= yards.length(); ++i) drop(yards[static_cast<int64_t>(i)], "harvestObject", s);
        Value nes = user["nestara"];
        if (nes.isTable()) {
            drop(nes["rainbowGift"], "lastCollected", s);
            drop(nes, "nextTicketTime", s);
        }
    }
    if (store.isTable() && store["restockItems"].isTable()) {
        Value r = store["restockItems"];
        for (size_t i = 1; i <= r.length(); ++i) drop(r[static_cast<int64_t>(i)], "date", s);
    }
}

// "m07" parses to 7 and prints as "m08". "m12" and malformed text both fall to m = 0 and so print
// "m01".
std::string nextSeasonMonth(const std::string& month) {
    int m = 0;
    if (month.size() == 3 && month[0] == 'm' && std::isdigit(static_cast<unsigned char>(month[1])) &&
        std::isdigit(static_cast<unsigned char>(month[2])))
        m = (month[1] - '0') * 10 + (month[2] - '0');
    // Keeps m + 1 within 1 to 12, which is also what lets "m", two digits and the terminating zero
    // fit the four bytes of out.
    if (m < 1 || m > 11) m = 0;
    char out[4];
    std::snprintf(out, sizeof out, "m%02d", m + 1);
    return out;
}

// With three badges, successive calls give the first, second, third and then the first again. An
// empty list or a session that is no table returns "" and leaves the session untouched.
std::string stepDebugBadge(Value session, const std::vector<std::string>& badges) {
    if (!session.isTable() || badges.empty()) return "";
    double idx = session["debugBadgeIndex"].toNumber(0);
    const double n = static_cast<double>(badges.size());
    // The stored count only marks that numbering has begun; wrapping uses the size of the list
    // passed in now. If the list has shrunk below the stored index, the step therefore lands on 1
    // and the lookup below stays in range.
    if (!session["debugNumBadges"].isNumber() || idx < 1) {
        idx = 1;
        session.set(Value("debugNumBadges"), n);
    } else {
        idx += 1;
        if (idx > n) idx = 1;
    }
    session.set(Value("debugBadgeIndex"), idx);
    const std::string& b = badges[static_cast<size_t>(idx) - 1];
    session.set(Value("debugBadge"), b);
    return b;
}

// stepDebugBadge() remembers only an index, so its steps make sense only while this order stays
// the same between presses. Entries with a non-string key or a value that is no table are left out
// and take no number.
std::vector<std::string> badgeNames(const Value& badges) {
    std::vector<std::string> out;
    if (!badges.isTable()) return out;
    badges.table()->forEach([&](const Value& k, const Value& v) {
        if (k.isString() && v.isTable()) out.push_back(k.toString());
        // Returning true keeps forEach going to the next entry.
        return true;
    });
    return out;
}

// With a client version of 5, a stored 5 becomes 6 and returns true; the next call sees 6 and
// writes 5 back, returning false. A missing version counts as 0, so the first press switches the
// incompatibility on.
bool toggleNestaraIncompat(Value nestara, double clientVersion) {
    if (!nestara.isTable()) return false;
    const bool on = nestara["serverVersion"].toNumber(0) <= clientVersion;
    nestara.set(Value("serverVersion"), on ? clientVersion + 1 : clientVersion);
    return on;
}

// The result's yard stays 0 until everything has been found, so a caller needs to test only that
// field. The random source is passed in, which makes the choice repeatable when pick is fixed.
CritterPick pickDebugCritter(const Value& yards, const std::vector<std::string>& ids, const std::function<double(double)>& pick) {
    CritterPick out;
    if (!yards.isTable() || ids.empty()) return out;
    // Turns pick's 1..n into an index 0..n-1 and clamps a result that is out by rounding or too
    // large. n must be at least 1; both calls below come after a check that their list has
    // entries.
    auto draw = [&](size_t n) { return std::clamp<size_t>(static_cast<size_t>(pick(static_cast<double>(n))), 1, n) - 1; };
    std::vector<std::string> present;
    int yard = 0;
    // The loop goes on after a yard with room is found, because the creatures of the later yards
    // must also be in present; otherwise one of them could be drawn a second time.
    for (size_t k = 1; k <= yards.length(); ++k) {
        Value list = yards[static_cast<int64_t>(k)]["critters"];
        const size_t n = list.isTable() ? list.length() : 0;
        for (size_t i = 1; i <= n; ++i) present.push_back(list[static_cast<int64_t>(i)]["id"].toString());
        if (yard == 0 && n < 6) yard = static_cast<int>(k);
    }
    if (yard == 0) return out;
    std::vector<std::string> candidates;
    for (const auto& id : ids)
        if (std::find(present.begin(), present.end(), id) == present.end()) candidates.push_back(id);
    if (candidates.empty()) candidates = ids;
    std::vector<int> free;
    Value list = yards[static_cast<int64_t>(yard)]["critters"];
    // Slots are read from the records, not taken from their count, as gaps may lie anywhere.
    // Creatures in slots 1, 2 and 4 leave 3, 5 and 6 free, and a draw of 2 then gives slot 5.
    // Fewer than six records can fill at most five slots, so the chosen yard has one left.
    for (int s = 1; s <= 6; ++s) {
        bool taken = false;
        for (size_t i = 1; list.isTable() && i <= list.length(); ++i) taken = taken || list[static_cast<int64_t>(i)]["slot"].toInt(0) == s;
        if (!taken) free.push_back(s);
    }
    if (free.empty()) return out;
    out.id = candidates[draw(candidates.size())];
    out.slot = free[draw(free.size())];
    out.yard = yard;
    return out;
}

bool chooseLanguage(const std::string& code) {
    if (!addons::addonL10N::chooseLanguage(code)) return false;
    // Out of the shelf's own touch: the shelf goes, and the scene is entered again, so both are
    // built in the new words; the shelf rule makes a new shelf for the scene.
    platform::engine().timers.performWithDelay(1, [](const Value&) {
        auto app = game::context();
        // Looked up again inside the timer, since the context may have changed since the press.
        // With no scene in the history there is nothing to enter again, and the present shelf
        // stays.
        if (!app || app->history.empty()) return;
        if (app->shelf) app->shelf->removeShelf();
        app->shelf = nullptr;
        data::shelfmenu::forget();  // its entries hold the texts looked up when it was described
        // A copy, so that path, options and transition stay valid whatever gotoView() does to the
        // history while it runs.
        const auto top = app->history.back();
        app->gotoView(top.path, top.options, top.transition);
    });
    return true;
}

// Each file is handled by itself: one that does not exist is skipped silently, and a failed rename
// is logged and left out of the result, so the other is still tried.
std::vector<std::string> moveSessionAside(double now) {
    std::vector<std::string> moved;
    // A write under way would land after the move.
    qvl1100::qvSessionManager::waitForWrites();
    // Taken once before the loop so that both files get the same suffix: a time of 1234.7 gives
    // "session.dat.deleted-1234" and "session.dattmp.deleted-1234".
    const std::string stamp = std::to_string(static_cast<long long>(std::floor(now)));
    for (const char* name : {"session.dat", "session.dattmp"}) {
        const std::string from = platform::pathFor(name, platform::Folder::Documents);
        if (from.empty() || !platform::fileExists(from)) continue;
        const std::string to = platform::pathFor(std::string(name) + ".deleted-" + stamp, platform::Folder::Documents);
        std::string err;
        if (platform::renameFile(from, to, &err)) moved.push_back(name);
        else Log::error("SES: {} could not be moved aside: {}", name, err);
    }
    return moved;
}

// FERAL and SICKNESS are matched against the table and post a single push, so they return 1 or 0.
// Any other kind falls through to the scheduling by meter and returns the count the push service
// gives.
int notifButton(const std::string& kind, const std::string& viewName, const std::shared_ptr<data::models::modelEgg>& egg) {
    auto app = game::context();
    if (viewName != "vNursery" || !egg || !app || !app->push) {
        Log::debug("Notif: {} only in the nursery with an egg", kind);
        return 0;
    }
    struct Post {
        const char* kind;
        const char* title;
        const char* text;
        const char* category;
    };
    // The title and text are localisation keys. The text goes out as a list of the key and the
    // egg's name, so the name can be filled in after the lookup.
    static constexpr Post kPosts[] = {{"FERAL", "NOTIF_TITLE_FERAL", "NOTIF_EGG_FERAL", "notifEggFeral"},
                                      {"SICKNESS", "NOTIF_TITLE_SICK", "NOTIF_EGG_SICK", "notifEggSick"}};
    for (const auto& p : kPosts)
        if (kind == p.kind)
            return app->push->PostEggNotification(tbl({{"egg", Value(egg)},
                                                        {"title", platform::arr({p.title})},
                                                        {"text", platform::arr({p.text, egg->getName()})},
                                                        {"category", p.category},
                                                        {"delay", 30}})) != 0;
    // The meters are named in lower case for the push service, so "FOOD" is sent as "food". The
    // cast to unsigned char is needed because tolower is undefined for negative char values.
    std::string stat = kind;
    std::transform(stat.begin(), stat.end(), stat.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return app->push->ScheduleEggNotifications(egg, tbl({{"statOverride", stat}, {"delayOverride", 30}}));
}

}  // namespace comps::shelfdev

namespace comps::shelfmenu {

using platform::tbl;
using platform::Value;

namespace {

// Null while there is no context or manager, or when the manager has no session user. The buttons
// call this on each press instead of keeping the pointer, so they act on the user of that moment.
std::shared_ptr<data::models::modelUser> user() {
    auto app = game::context();
    return app && app->manager ? app->manager->sessionUser() : nullptr;
}

// Collects the eggs of every house the manager holds, not just the current one. The returned
// shared pointers keep the eggs alive while a caller goes over them, even if a house gives one up
// meanwhile.
std::vector<std::shared_ptr<data::models::modelEgg>> allEggs() {
    std::vector<std::shared_ptr<data::models::modelEgg>> out;
    auto app = game::context();
    if (!app || !app->manager) return out;
    for (auto& [id, h] : app->manager->getHouses())
        if (h)
            for (auto& e : h->getEggs())
                if (e) out.push_back(e);
    return out;
}

using util::clock::wallSeconds;

// Does nothing without a manager. Callers that write directly into a model's data set its dirty
// flag first, and several edits are gathered before one call.
void save() {
    if (auto app = game::context(); app && app->manager) app->manager->saveAll(true);
}

std::string onlineName() {
    auto u = user();
    return u && u->data.isTable() ? u->data["nestara"]["userName"].toString() : std::string();
}

// A hatched creature of a fresh debug egg in a free slot, as a hatch would leave it.
void addDebugCritter() {
    auto app = game::context();
    auto u = user();
    if (!app || !app->manager || !u) return;
    std::vector<std::string> ids;
    const Value& table = data::critters::CDAT();
    if (table.isTable())
        table.table()->forEach([&](const Value& k, const Value& v) {
            if (k.isString() && v.isTable()) ids.push_back(k.toString());
            return true;
        });
    const shelfdev::CritterPick p = shelfdev::pickDebugCritter(u->getBackyard(), ids, [](double n) { return util::random(n); });
    if (p.yard == 0) {
        Log::debug("Critter: no yard has a free slot");
        return;
    }
    // The image name gives the egg type and the personality ("normal_athletic").
    const std::string img = data::critters::getData(p.id)["img"].toString();
    // Splits at the first underscore only: "normal_athletic" gives type "normal" and personality
    // "athletic", and any further underscore would stay in the personality.
    const size_t cut = img.find('_');
    if (cut == std::string::npos) {
        Log::debug("Critter: the creature {} has no image name of type and personality", p.id);
        return;
    }
    const std::string type = img.substr(0, cut), perst = img.substr(cut + 1);
    // One roll decides both whether the creature has a second owner and, further down, whether it
    // is shiny.
    const bool transferred = util::random(2) == 1;
    const std::string me = onlineName();
    auto house = data::models::sessionHouse();
    Value opts = tbl({{"eggtype", type},
                      {"perst", tbl({{perst, 9999999}})},
                      {"name", "Debug Critter"},
                      {"userid", u->_id}});
    if (house) opts.set("houseid", house->_id);
    // The rest runs in the callback, once the egg has an id. Everything it needs is captured by
    // value and the models as shared pointers, so it stays valid if the callback comes after this
    // function has returned.
    app->manager->createEgg(opts, [app, u, house, p, transferred, me](const Value& id, const std::shared_ptr<data::models::modelBase>& model, const Value&) {
        auto egg = std::dynamic_pointer_cast<data::models::modelEgg>(model);
        if (!egg || !egg->data.isTable()) return;
        egg->setStatus("hatched", true);
        // The status must be set before the checkpoint so that the card records a hatched egg. The
        // second checkpoint below likewise waits until the transfer fields and grades are in
        // place.
        egg->takeCheckpointOn(1);
        if (transferred) {
            // Handed over by the other owner: the second card takes its own checkpoint.
            egg->data.set("lastMultiplayerTransfer", 10000);
            egg->data.set("MultiplayerCreator", "Debug User 2");
            egg->data.set("owners", platform::arr({me, "Debug User 2"}));
            egg->initializeMultiplayerGrades();
            egg->takeCheckpointOn(2);
        } else {
            egg->data.set("lastMultiplayerTransfer", 0);
        }
        egg->dirty = true;
        Value rec = data::models::modelHouse::makeCritterData(
            tbl({{"id", p.id}, {"yard", p.yard}, {"slot", p.slot}, {"egg_id", id}, {"name", "Debug Critter"}, {"shiny", transferred}}));
        u->addCritter(rec);
        // The user's list may not exist yet, and append needs a table. The egg is entered here
        // before the house gives it up below, so its id is always held by one of the two.
        if (!u->data["eggs"].isTable()) u->data.set("eggs", platform::arr({}));
        u->data["eggs"].table()->append(Value(egg->_id));
        // Only needed when the backyard is the view on screen, where the creature has to appear at
        // once. Elsewhere the record added to the user is enough.
        if (auto yard = std::dynamic_pointer_cast<game::views::vBackyard>(app->getCurrentView())) yard->loadCritter(rec);
        if (house) house->removeEggById(tbl({{"id", egg->_id}, {"nodelete", true}, {"reason", "hatched"}}));
        app->manager->addHatchedEggToEncyclopedia(Value(std::static_pointer_cast<platform::Object>(egg)));
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggHatched"}, {"egg", Value(std::static_pointer_cast<platform::Object>(egg))}}));
        // A first creature also supplies the avatar while none is chosen (0 or missing). The
        // stored number is the position in the definitions counted from 1: if the third
        // definition's key is the creature's id, 3 is stored. Without a match the icon stays
        // unset.
        if (u->data["nestara"].isTable() && u->data["nestara"]["avatarIcon"].toNumber(0) == 0) {
            Value defs = data::icons::getAvatarIconDefs();
            for (size_t i = 1; defs.isTable() && i <= defs.length(); ++i)
                if (defs[static_cast<int64_t>(i)]["key"].toString() == p.id) {
                    u->data["nestara"].set("avatarIcon", static_cast<double>(i));
                    break;
                }
        }
        u->dirty = true;
        save();
    });
}

// Filled by position in buttons(), so the order of the fields matters. A negative x hangs the
// button from the right edge: -400 on a width of 768 gives 368. onRelease is left out for ordinary
// buttons, which act as soon as they are touched.
struct DevButton {
    std::string label;
    double x, y;  // x < 0: AS.width + x
    std::function<void(ShelfMenu&)> act;
    bool onRelease = false;
};

// Refused during a visit, before any record is touched. Otherwise the message comes first, then
// the shift, the dirty flags and one save.
void advance(ShelfMenu& shelf, double s, const char* what) {
    auto app = game::context();
    if (!app) return;
    if (app->isVisiting()) {
        shelf.hit("Time advance disabled in Nestara");
        return;
    }
    shelf.hit(std::string("Advancing time ") + what);
    std::vector<Value> eggs;
    // These values share their tables with the egg models, so the shift changes the models
    // themselves and nothing has to be copied back.
    for (auto& e : allEggs()) eggs.push_back(e->data);
    auto u = user();
    // Without a current store an empty value is passed, which timeShift() skips because it is no
    // table; the same goes for a missing user.
    Value store = app->manager->currentstore ? app->manager->currentstore->data : Value();
    shelfdev::timeShift(eggs, u ? u->data : Value(), store, s);
    for (auto& e : allEggs()) e->dirty = true;
    if (u) u->dirty = true;
    if (app->manager->currentstore) app->manager->currentstore->dirty = true;
    save();
}

// Builds a new list on each call, so the gift buttons and the bracketed language reflect the state
// when the shelf is built and do not follow later changes. The y positions are fixed by hand, so a
// new button needs a gap in its column.
std::vector<DevButton> buttons() {
    std::vector<DevButton> b;
    b.push_back({"debug bar", -370, 120, [](ShelfMenu&) {
                     if (auto app = game::context()) app->toggleDebugBar();
                 }});
    b.push_back({"micro debug", -380, 180, [](ShelfMenu& s) {
                     auto app = game::context();
                     if (!app) return;
                     app->microdebug = !app->microdebug;
                     s.hit(std::string("microgame debugging\n turned ") + (app->microdebug ? "ON" : "OFF"));
                 }});
    b.push_back({"skip tutorial", -380, 240, [](ShelfMenu& s) {
                     auto app = game::context();
                     auto u = user();
                     if (!app || !u) return;
                     for (const char* k : {"tutGame", "tutAll", "tutHood", "tutHouse", "tutNursery", "tutIntro", "tutBackyard"}) u->sess(k, "done");
                     app->session.set("housetut", Value());
                     app->session.set("intutorial", false);
                     save();
                     s.hit("Tutorial SKIPPED");
                 }});
    b.push_back({"force rate/like us", -410, 300, [](ShelfMenu& s) {
                     auto app = game::context();
                     if (!app || !app->manager) return;
                     app->manager->setLSItem("reviewed", false);
                     app->manager->setLSItem("liked", false);
                     // Sets the run count to the threshold itself, 4 when the tuning has no value,
                     // so that the prompt is due without further starts.
                     app->manager->setLSItem("runs", data::models::tuningValue("startsUntilRateUs").toNumber(4));
                     save();
                     s.hit("Rate Us and like us forced (NHood)!");
                 }});
    b.push_back({"force notif msg", -400, 360, [](ShelfMenu& s) {
                     auto app = game::context();
                     if (!app || !app->manager) return;
                     app->manager->setLSItem("notificationMessage", 0);
                     save();
                     s.hit("Notification message forced (NHood)!");
                 }});
    // Six buttons 50 apart take y 950 to 1200, just above the language rows that start at 1260.
    double notifY = 950;
    for (const char* kind : {"FOOD", "MOOD", "ENERGY", "CLEAN", "FERAL", "SICKNESS"}) {
        const std::string k = kind;
        b.push_back({"Notif: " + k, -400, notifY, [k](ShelfMenu&) {
                         auto app = game::context();
                         auto nursery = app ? std::dynamic_pointer_cast<game::views::vNursery>(app->currentView) : nullptr;
                         std::shared_ptr<data::models::modelEgg> egg = nursery ? nursery->showingegg : nullptr;
                         // The session's egg stands in only while the nursery is the current view.
                         // Elsewhere both the view name and the egg stay empty, and notifButton()
                         // answers with its debug line.
                         if (!egg && nursery) egg = app->session["egg"].as<data::models::modelEgg>();
                         shelfdev::notifButton(k, nursery ? "vNursery" : "", egg);
                     }});
        notifY += 50;
    }
    b.push_back({"Nestara incompat", -400, 420, [](ShelfMenu& s) {
                     auto u = user();
                     if (!u || !u->data.isTable()) return;
                     if (!u->data["nestara"].isTable()) u->data.set("nestara", tbl());
                     const bool on = shelfdev::toggleNestaraIncompat(u->data["nestara"], data::nestara::kNestaraClientVersion);
                     u->dirty = true;
                     save();
                     s.hit(on ? "Nestara version incompatibility enabled" : "Nestara version incompatibility disabled");
                 }});
    b.push_back({"Force MP Egg send/take locks", -400, 480, [](ShelfMenu&) {
                     const double t = wallSeconds();
                     for (auto& e : allEggs()) {
                         // The locks are end times, not durations: at time 1000 with the fallback
                         // of 3600, the field becomes 4600. Both use the same t, so every egg is
                         // measured from one moment.
                         e->data.set(Value("sendEggTime"), t + data::models::tuningValue("MP_SEND_EGG_DELAY").toNumber(3600));
                         e->data.set(Value("takeEggTime"), t + data::models::tuningValue("MP_TAKE_EGG_DELAY").toNumber(3600));
                         e->dirty = true;
                     }
                     save();
                 }});
    b.push_back({"Start Haunt Event", -400, 540, [](ShelfMenu&) {
                     auto house = data::HauntingEvents::hauntedHouse();
                     if (!house) {
                         Log::debug("Start Haunt Event: no haunted house");
                         return;
                     }
                     data::HauntingEvents::debugStartNow(house);
                     save();
                 }});
    const struct {
        const char* label;
        double s;
        const char* what;
        double y;
    } times[] = {{"Advance 1 minute", 60, "1 minute", 600},
                 {"Advance 10 minutes", 600, "10 minutes", 660},
                 {"Advance 1 hour", 3600, "1 hour", 720},
                 {"Advance 1 day", 86400, "1 day", 780}};
    // The duration and text are copied into the lambda because times is a local array, gone by the
    // time a button is pressed.
    for (auto& t : times) {
        double s = t.s;
        std::string what = t.what;
        b.push_back({t.label, -400, t.y, [s, what](ShelfMenu& sh) { advance(sh, s, what.c_str()); }});
    }
    b.push_back({"Season month advance", -400, 840, [](ShelfMenu& s) {
                     auto app = game::context();
                     if (!app) return;
                     std::string m = shelfdev::nextSeasonMonth(app->session["houseMonth"].toString());
                     app->session.set("houseMonth", m);
                     s.hit("Season month " + m);
                 }});
    b.push_back({"Next day weather", -400, 900, [](ShelfMenu&) {
                     auto app = game::context();
                     if (!app) return;
                     const double t = wallSeconds();
                     // The first press starts from the present, later ones from the stored date.
                     // Pressed at 1000 it stores 87400 and passes an offset of 86400; pressed
                     // again at 1010 it stores 173800 and passes 172790, as getDate() is given the
                     // distance from now.
                     app->debugWeatherDate = (app->debugWeatherDate > 0 ? app->debugWeatherDate : t) + 86400;
                     const auto date = addons::addonEnvEffects::getDate(true, app->debugWeatherDate - t);
                     const std::string weather = addons::addonEnvEffects::getWeatherData(date).weather;
                     if (app->enveffects) app->enveffects->debugSetEnvironment(tbl({{"weather", weather}}));
                 }});
    b.push_back({"Next Badge To Unlock", 250, 60, [](ShelfMenu& s) {
                     auto app = game::context();
                     if (!app) return;
                     std::string badge = shelfdev::stepDebugBadge(app->session, shelfdev::badgeNames(addons::addonAchievementTracker::badges()));
                     if (badge.empty()) s.hit("No badges to unlock");
                     else s.hit("Set " + badge + " as badge to unlock");
                 }});
    b.push_back({"Unlock Badge", 450, 60, [](ShelfMenu& s) {
                     auto app = game::context();
                     if (!app || !app->achievements) return;
                     const std::string badge = app->session["debugBadge"].toString();
                     app->achievements->debugUnlockBadge(badge);
                     save();
                     s.hit("Unlocked " + badge + " badge");
                 }});
    b.push_back({"Unlock Badges", 250, 120, [](ShelfMenu&) {
                     auto app = game::context();
                     if (!app || !app->achievements) return;
                     app->achievements->debugUnlockAllBadges();
                     save();
                 }});
    b.push_back({"Reset Badges", 250, 180, [](ShelfMenu&) {
                     auto app = game::context();
                     if (!app || !app->achievements) return;
                     app->achievements->debugResetBadges();
                     save();
                 }});
    b.push_back({"Dump Eggs to Log", 250, 300, [](ShelfMenu&) {
                     auto u = user();
                     Log::debug("Dump eggs: the user has {} eggs", u ? u->numEggs() : 0);
                     int i = 0;
                     for (auto& e : allEggs())
                         Log::debug("{} {} {} visuals {}", ++i, e->data["_id"].toString(), e->data["name"].toString(),
                                    e->data["visuals"].isTable() ? e->data["visuals"].length() : 0);
                 }});
    // Acts on release, and moves the files aside: a touch that begins a scroll of the shelf must
    // never cost the player the save.
    b.push_back({"SES", 215, 360, [](ShelfMenu& s) {
                     auto moved = shelfdev::moveSessionAside(wallSeconds());
                     s.hit(moved.empty() ? "No session files" : "Session files moved aside");
                 }, true});
    // Only for a player with an online name: a gift to the player's own name, and the gift list read
    // back and removed; the answers are only logged.
    if (const std::string me = onlineName(); !me.empty()) {
        b.push_back({"Send Event", 250, 480, [me](ShelfMenu&) {
                         online::socialActionSendValentine(me, "standard", "fdwater",
                                                           [](const Value& r) { Log::debug("Send Event: {}", r["resultcode"]); });
                     }});
        b.push_back({"Query Events", 250, 540, [me](ShelfMenu&) {
                         online::socialActionGetValentinesGiftList(me, "standard", [](const Value& r) {
                             Log::debug("Query Events: {}", r["resultcode"]);
                             Value list = r["resultdata"];
                             // An empty or missing list sends no removal request.
                             if (list.isTable() && list.length() > 0)
                                 online::socialActionRemoveEvents(list, [](const Value& rr) { Log::debug("Remove Events: {}", rr["resultcode"]); });
                         });
                     }});
    }
    b.push_back({"Yards", 300, 550, [](ShelfMenu&) {
                     auto u = user();
                     if (!u) return;
                     // One yard more than the number of expansions, for the first yard that is
                     // owned without any.
                     const double most = data::storedata::maxBackyardExpansions() + 1;
                     size_t guard = 0;
                     while (u->getBackyard().length() < most && guard++ < 64) u->addBackyard();
                     save();
                 }});
    b.push_back({"Critter", 300, 600, [](ShelfMenu&) { addDebugCritter(); }});
    b.push_back({"Hitboxes", 300, 650, [](ShelfMenu&) {
                     auto app = game::context();
                     if (!app || !app->manager) return;
                     app->manager->setLSItem("hitbox", !app->manager->getLSItem("hitbox", false).truthy());
                     save();
                     auto yard = std::dynamic_pointer_cast<game::views::vBackyard>(app->getCurrentView());
                     if (!yard) {
                         Log::debug("Hitboxes: the creatures' hit boxes show only in the backyard");
                         return;
                     }
                     for (auto& c : yard->critters) {
                         if (!c || !c->hitbox) continue;
                         c->hitbox->setFillColor(1, 0, 0, 0.35);
                         // Each box flips its own visibility and does not read the saved flag,
                         // which was already switched above.
                         c->hitbox->setVisible(!c->hitbox->isVisible());
                     }
                 }});
    b.push_back({"Mailbox Message", 300, 700, [](ShelfMenu&) {
                     auto u = user();
                     if (!u) return;
                     u->generateNewsMessage(tbl({{"subject", "Debug Message"},
                                                 {"content", "Debug message content"},
                                                 {"items", platform::arr({tbl({{"item", "fdtangelo"}, {"quantity", 1}})})},
                                                 {"expiry", wallSeconds() + 30}}));
                     save();
                 }});
    b.push_back({"Stickers", 300, 750, [](ShelfMenu&) {
                     auto u = user();
                     if (!u) return;
                     for (auto& t : data::stats::stattables::lookupTypes()) {
                         // State 2 is set for the type alone and then for each personality with
                         // it: two types and three personalities make 2 * (1 + 3) = 8 calls.
                         u->setStickerState(tbl({{"eggtype", t}}), 2);
                         for (auto& p : data::stats::stattables::lookupPerst()) u->setStickerState(tbl({{"eggtype", t}, {"personality", p}}), 2);
                     }
                     save();
                 }});
    // The language, as the title's developer grid chooses it (the current one in brackets), in
    // rows under both columns.
    const auto& codes = addons::addonL10N::languageCodes();
    // Four codes to a row: index 5 falls in column 1 of row 1, at x 370 and y 1320. The copy of
    // the code goes into the lambda.
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string code = codes[i];
        const std::string label = code == util::l10n::language() ? "[" + code + "]" : code;
        b.push_back({label, 250 + 120.0 * static_cast<double>(i % 4), 1260 + 60.0 * static_cast<double>(i / 4),
                     [code](ShelfMenu&) { shelfdev::chooseLanguage(code); }});
    }
    return b;
}

}  // namespace

namespace {
// Places every button in the shelf's own group, so they scroll and go away with it. The largest x
// + w is left on that group as devWidest for whoever lays out the shelf's width.
void addDeveloperButtons(ShelfMenu& shelf) {
    auto& as = AS();
    auto g = shelf.children;
    double widest = 0;
    // The listeners live in groups under the shelf. A strong pointer in them would make the shelf
    // own itself and never be freed, so each touch locks this one and gives up if the shelf is
    // gone.
    std::weak_ptr<ShelfMenu> weak = std::static_pointer_cast<ShelfMenu>(shelf.shared_from_this());
    for (auto& d : buttons()) {
        const double x = (d.x < 0 ? as.width + d.x : d.x) + shelf.columnShift;
        auto grp = platform::display::newGroup(g);
        platform::TextOptions t;
        t.text = d.label;
        t.font = "native.systemFontBold";
        t.fontSize = 20;
        t.align = "center";
        auto txt = platform::TextObject::create(t);
        // The background is sized from the rendered text, which is why the text is created first.
        // It is inserted after the rectangle so that it is drawn on top.
        const double w = txt->contentWidth() + 20;
        auto rect = platform::display::newRoundedRect(grp, 0, 0, w, 50, 16);
        rect->setFillColor(0.039, 0.039, 0.392, 1);
        rect->setStrokeColor(1, 1, 1, 0.588);
        rect->setStrokeWidth(2);
        grp->insert(txt);
        grp->setPosition(x, d.y);
        widest = std::max(widest, x + w);
        auto act = d.act;
        const bool onRelease = d.onRelease;
        // Shared because the start of a touch and its end arrive as separate calls, and the lambda
        // cannot change what it captures by value. Each button has its own.
        auto startY = std::make_shared<double>(0);
        grp->addEventListener("touch", [weak, act, onRelease, startY](const Value& ev) -> Value {
            auto s = weak.lock();
            if (!s || !s->benabled) return false;
            const std::string ph = ev["phase"].toString();
            if (!onRelease) {
                if (ph == "began") {
                    widgets::playSound("uibeep");
                    act(*s);
                }
                return ph == "began";
            }
            // On release, and only when the finger did not go on to scroll the shelf.
            if (ph == "began") {
                *startY = ev["y"].toNumber(0);
                widgets::playSound("uibeep");
                return true;
            }
            // Only vertical travel counts, as that is how the shelf scrolls. With the fallback
            // dead zone of 10, a touch from 400 to 405 acts, while one from 400 to 415 does not.
            if (ph == "ended" && std::abs(ev["y"].toNumber(0) - *startY) < data::models::tuningValue("SCROLL_DEADZONE").toNumber(10)) act(*s);
            return ph == "ended";
        });
    }
    g->userData().set("devWidest", widest);
}
}  // namespace

// Only stores the function; the buttons themselves are made when a shelf calls it.
void installDeveloperButtons() { developerButtons() = addDeveloperButtons; }

}  // namespace comps::shelfmenu
