/*
 * Builds the tables that describe the settings shelf, the notifications shelf and the mailbox
 * filters, and carries out what their controls do. Entries are appended in order and refer to one
 * another by id, so a box or a toggle finds its partner only through a matching string. Callbacks
 * run later: onInitialize brings a control in line with the stored state or answers false where
 * the entry does not belong on this platform, and onActivate changes that state. Sound and cloud
 * changes each pass through one function that updates both the picture and the switch. The
 * finished tables are cached by describe() until forget() is called.
 */
#include "game/comps/shelf/menus/shelfmenu.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonCloudsave.h"
#include "game/addons/addonDialog.h"
#include "game/art/sheets.h"
#include "game/addons/addonVideoAds.h"
#include "game/online/redeemCode.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/config.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/online/startupChain.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/addons/push.h"
#include "game/uiservices/sharePictures.h"
#include "game/widgets/button.h"
#include "game/widgets/switch.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/sprite.h"
#include "platform/native/device.h"
#include "platform/net/http.h"

namespace data::shelfmenu {

using platform::arr;
using platform::tbl;
using platform::Value;

// Local settings that the notifications shelf compares between opening and closing. They must
// match the keys in the rows of buildNotifications(): a toggle whose key is absent here still
// works, but its change is never reported.
const char* const kNotifKeys[6] = {"notifEggCare", "notifEggFeral", "notifEggSick", "notifEggGrowHatch", "notifNhood", "notifMulti"};

namespace {

double B(const char* key, double fallback) { return data::models::tuningValue(key).toNumber(fallback); }

// Without a manager the write is dropped silently, so a caller cannot tell from here whether the
// setting was stored.
void setLs(const std::string& key, const Value& v) {
    if (auto m = manager()) m->setLSItem(key, v);
}

// Null when there is no manager or no session user; callers have to check before touching user
// data.
std::shared_ptr<data::models::modelUser> user() {
    auto m = manager();
    return m ? m->sessionUser() : nullptr;
}

void push(const Value& list, Value v) { list.table()->append(std::move(v)); }

// Gives null, not an error, when the value holds no object or one of another type, which is why
// the callbacks test the result before using it.
template <class T>
std::shared_ptr<T> as(const Value& v) {
    return std::dynamic_pointer_cast<T>(v.as<platform::Object>());
}

// The cache behind describe() and forget(). It is returned by reference so that both work on the
// same value; a value that is not a table means nothing has been built yet.
Value& built() {
    static Value v;
    return v;
}

// ---- Art ----

constexpr const char* kShelf = "art/menus/shelf/shelfmenu";

Value shelfSheet() {
    return tbl({{"filename", art::imagePath(kShelf)}, {"options", art::sheetOptions(art::loadTable(kShelf))}});
}

// Frame numbers start at 1. An unknown name is logged and falls back to frame 1, so a misspelt
// name shows up as the wrong picture and an error line while the menu is still built.
int frame(const char* name) {
    auto f = art::getFrameIndex(art::loadTable(kShelf), name);
    if (!f) Log::error("shelf: the shelf sheet has no frame {}", name);
    return f.value_or(1);
}

// The three frames have different sizes, and the declared 116 by 75 is the size of the third.
// Toggles pick from them by position as 1, 2, 2, 3, so reordering this list changes what each
// toggle shows.
Value switchSheet() {
    return tbl({{"filename", kSwitchSheet},
                {"mask", kSwitchMask},
                {"options", tbl({{"width", 116},
                                 {"height", 75},
                                 {"frames", arr({tbl({{"x", 2}, {"y", 2}, {"width", 223}, {"height", 74}}),
                                                 tbl({{"x", 2}, {"y", 78}, {"width", 56}, {"height", 60}}),
                                                 tbl({{"x", 60}, {"y", 78}, {"width", 116}, {"height", 75}})})},
                                 {"sheetContentWidth", 256},
                                 {"sheetContentHeight", 256}})}});
}

// Wraps a picture that has no sheet of its own as a sheet with a single 142 by 75 frame. A file of
// another size would be cut or scaled wrongly, and frame 1 is the only valid index.
Value singleSheet(const char* file) {
    return tbl({{"filename", file},
                {"options", tbl({{"frames", arr({tbl({{"x", 0}, {"y", 0}, {"width", 142}, {"height", 75}})})},
                                 {"sheetContentWidth", 142},
                                 {"sheetContentHeight", 75}})}});
}

// ---- Text styles ----

Value header(const char* key, const char* bgFrame = "bg_shelf_section") {
    return tbl({{"type", "label"},
                {"text", L(key)},
                {"font", "BangoPro"},
                {"fontSize", 25},
                {"fontColor", arr({0.565, 0.451, 0.192})},
                {"imagesheet", shelfSheet()},
                {"frames", arr({frame(bgFrame)})}});
}

Value option(const char* id, const char* key) {
    return tbl({{"type", "label"}, {"id", id}, {"text", L(key)}, {"font", "Andes"}, {"fontSize", 24}, {"fontColor", arr({0.114, 0.09, 0.353})}});
}

// With `setting` the text is left-aligned in a fixed width of 320, so the labels of the toggle
// rows start at the same edge whatever their length. The title and the description leave both
// properties unset.
Value notifText(const char* id, const char* key, bool setting) {
    Value e = tbl({{"type", "label"}, {"id", id}, {"text", L(key)}, {"font", "Andes"}, {"fontSize", 30}, {"fontColor", arr({0.192, 0.184, 0.459})}});
    if (setting) {
        e.set(Value("labelAlign"), "left");
        e.set(Value("width"), 320);
    }
    return e;
}

// The same frame is given twice, so the pressed state has no picture of its own. A null id leaves
// the entry unnamed; use one when a box or shelf.entry() has to find the button.
Value button(const char* id, const char* frameName, platform::NativeFunction act) {
    int f = frame(frameName);
    Value e = tbl({{"type", "button"}, {"imagesheet", shelfSheet()}, {"frames", arr({f, f})}, {"onActivate", platform::fn(std::move(act))}});
    if (id) e.set(Value("id"), id);
    return e;
}

// `held` lists ids, not entries: the members are described separately and pushed to the same list
// by the caller. An id here that no entry carries leaves the box naming something that does not
// exist.
Value boxOf(const char* id, const char* frameName, std::initializer_list<const char*> held, double bufferY, bool radio) {
    Value kids = platform::Table::make();
    for (auto h : held) push(kids, Value(h));
    Value e = tbl({{"type", "bounding"}, {"imagesheet", shelfSheet()}, {"frames", arr({frame(frameName)})}, {"children", kids}, {"bufferY", bufferY}});
    if (id) e.set(Value("id"), id);
    if (radio) e.set(Value("styles"), arr({"radio"}));
    return e;
}

// The view name is copied into a string owned by the closure. The current view is asked for when
// the button is pressed, not when the description is built, because the description is cached and
// may be used from another view later.
platform::NativeFunction goTo(const char* view, bool withFrom = false) {
    std::string v = view;
    return [v, withFrom](const platform::Args&) -> Value {
        Value opts = platform::Table::make();
        if (withFrom) opts.set(Value("fromView"), services().currentViewName());
        services().loadThenGoto(v, opts);
        return {};
    };
}

// A built object of the shelf's children, cast.
template <class T>
std::shared_ptr<T> sibling(comps::ShelfMenu& shelf, const char* id) {
    // Null when the shelf has no such entry or it is of another type. That is a normal case, for
    // example for the cloud picture on a platform that does not show it.
    return std::dynamic_pointer_cast<T>(shelf.entry(id));
}

// Objects other than buttons, and null, are left alone. Disabling multiplies nothing: it sets each
// child's fill to a grey of 0.75 by default, and enabling sets it to full white, so any tint a
// child had before is lost.
void setDisabledLook(const platform::DisplayObjectPtr& o, bool enabled) {
    if (!o) return;
    double f = enabled ? 1 : B("BUTTON_PRESS_DARKENING", 0.75);
    if (auto b = std::dynamic_pointer_cast<widgets::Button>(o)) {
        b->setEnabled(enabled);
        for (auto& c : b->children())
            c->setFillColor(f, f, f, 1);
    }
}

// ---- Music and sound ----

Value soundSprite(const char* id, const char* off, const char* on, bool music) {
    // The name of the running sequence doubles as the control's state. It starts as "on" and
    // onInitialize replaces it with the stored setting, where a missing setting counts as 1, that
    // is on.
    int fOff = frame(off), fOn = frame(on);
    return tbl({{"type", "sprite"},
                {"id", id},
                {"imagesheet", shelfSheet()},
                {"sequenceData", arr({tbl({{"name", "off"}, {"frames", arr({fOff})}}), tbl({{"name", "on"}, {"frames", arr({fOn})}})})},
                {"defaultSequence", "on"},
                {"onInitialize", platform::fn([music](const platform::Args& a) -> Value {
                     auto sp = as<platform::SpriteObject>(a[0]);
                     if (sp) {
                         sp->setSequence(ls(music ? "music" : "sfx", 1).toNumber(1) == 1 ? "on" : "off");
                         sp->play();
                     }
                     return {};
                 })},
                {"onActivate", platform::fn([music](const platform::Args& a) -> Value {
                     auto shelf = comps::ShelfMenu::from(a[0]["shelf"]);
                     auto sp = as<platform::SpriteObject>(a[0]["target"]);
                     // The picture does not change by itself when touched, so the wanted state is
                     // the opposite of the one shown: touching it while it shows "off" asks for
                     // on. setSound then changes the sequence.
                     if (shelf && sp) setSound(*shelf, music, sp->sequence() == "off");
                     return {};
                 })}});
}

Value soundToggle(const char* id, const char* label, bool music) {
    return tbl({{"type", "toggle"},
                {"id", id},
                {"label", label},
                {"imagesheet", switchSheet()},
                {"frames", arr({1, 2, 2, 3})},
                {"onInitialize", platform::fn([music](const platform::Args& a) -> Value {
                     // The qualified call runs the platform switch's own setState and not whatever
                     // widgets::Switch declares under that name. Here the switch is only being
                     // matched to the stored setting, not operated by the player.
                     if (auto sw = as<widgets::Switch>(a[0])) sw->platform::widgets::Switch::setState(ls(music ? "music" : "sfx", 1).toNumber(1) == 1);
                     return {};
                 })},
                {"onActivate", platform::fn([music](const platform::Args& a) -> Value {
                     auto shelf = comps::ShelfMenu::from(a[0]["shelf"]);
                     auto sw = as<widgets::Switch>(a[0]["target"]);
                     // Unlike the picture, the switch is read as it stands: isOn() is already the
                     // wanted state, so inverting it here would undo the player's choice.
                     if (shelf && sw) setSound(*shelf, music, sw->isOn());
                     return {};
                 })}});
}

// ---- Cloud save ----

void cloudResult(comps::ShelfMenu& shelf, bool result, bool touchAchievements) {
    // Both controls are set to the reported result, not to what was asked for. If turning on ends
    // with false, a switch the player has just moved goes back to off and the picture agrees with
    // it.
    if (auto sp = sibling<platform::SpriteObject>(shelf, "cloudSprite")) {
        sp->setSequence(result ? "on" : "off");
        sp->play();
    }
    if (auto sw = sibling<widgets::Switch>(shelf, "cloudToggle")) sw->platform::widgets::Switch::setState(result);
    if (touchAchievements) setDisabledLook(shelf.entry("achievements"), result);
}

// The answer may come after the shelf has been closed, so only a weak reference is kept and a late
// result is dropped. With an app context the request is handed to showLoad; without one it runs at
// once.
void cloudRequest(const Value& shelfV, bool want, bool touchAchievements) {
    std::weak_ptr<comps::ShelfMenu> weak = comps::ShelfMenu::from(shelfV);
    auto go = [weak, want, touchAchievements] {
        services().cloudToggle(want, [weak, touchAchievements](bool result) {
            if (auto s = weak.lock()) cloudResult(*s, result, touchAchievements);
        });
    };
    if (auto app = game::context()) app->showLoad(go);
    else go();
}

Value cloudSprite(const char* off, const char* on, bool googlePlay) {
    int fOff = frame(off), fOn = frame(on);
    return tbl({{"type", "sprite"},
                {"id", "cloudSprite"},
                {"imagesheet", shelfSheet()},
                {"sequenceData", arr({tbl({{"name", "off"}, {"frames", arr({fOff})}}), tbl({{"name", "on"}, {"frames", arr({fOn})}})})},
                {"defaultSequence", "on"},
                {"onInitialize", platform::fn([googlePlay](const platform::Args& a) -> Value {
                     // Two entries share the id "cloudSprite", and this test lets at most one of
                     // them through: one for Google Play, the other where neither Google Play nor
                     // iOS applies. If both passed, lookups by that id would be ambiguous.
                     const bool present = googlePlay ? services().isGooglePlay() : (!services().isIOS() && !services().isGooglePlay());
                     if (!present) return false;
                     if (auto sp = as<platform::SpriteObject>(a[0])) {
                         sp->setSequence(services().cloudOn() ? "on" : "off");
                         sp->play();
                     }
                     return {};
                 })},
                {"onActivate", platform::fn([googlePlay](const platform::Args& a) -> Value {
                     auto sp = as<platform::SpriteObject>(a[0]["target"]);
                     // The same flag decides whether the result also enables or dims the
                     // achievements button, since that button is present only with Google Play.
                     if (sp) cloudRequest(a[0]["shelf"], sp->sequence() == "off", googlePlay);
                     return {};
                 })}});
}

// ---- Rate and like: locked during their pig-wizard visit ----

platform::NativeFunction wizardLock(const char* visit) {
    // The returned function is an onInitialize handler, so the visit is checked once, when the
    // button is set up. If the active event has the given name, the button is dimmed until that
    // event reports its end.
    std::string name = visit;
    return [name](const platform::Args& a) -> Value {
        auto u = user();
        auto o = as<platform::DisplayObject>(a[0]);
        if (!u || !o) return {};
        // The active event may come as a table with a name or as a plain value, so both forms are
        // reduced to a string before comparing.
        Value active = u->getActivePigWizardEvent();
        const std::string activeName = active.isTable() ? active["name"].toString() : active.toString();
        if (activeName != name) return {};
        setDisabledLook(o, false);
        std::weak_ptr<platform::DisplayObject> wo = o;
        // The listener has to remove itself, but its id is known only once addEventListener has
        // returned. The shared holder lets both lambdas read the id that is filled in afterwards.
        auto id = std::make_shared<platform::ListenerId>(0);
        *id = platform::runtime().addEventListener("evtPigWizardFinished", [wo, name, id](const Value& e) -> Value {
            // The runtime's listener does not belong to the button, so it holds the button weakly.
            // If the button is gone or removed by the time an event arrives, the listener
            // unregisters itself instead of touching it.
            auto d = wo.lock();
            if (!d || d->isRemoved()) {
                platform::runtime().removeEventListener(*id);
                return {};
            }
            if (e["eventName"].toString() == name) setDisabledLook(d, true);
            return {};
        });
        // Ties the runtime listener to the button's life: without this, every rebuilt shelf would
        // leave another listener behind until the next finished event.
        o->addEventListener("finalize", [id](const Value&) -> Value {
            platform::runtime().removeEventListener(*id);
            return {};
        });
        return {};
    };
}

// ---- Notifications shelf ----

Value notifToggle(const char* id, const char* label, const char* key, bool tag) {
    // `label` is the id of the text entry this toggle goes with and `key` the local setting it
    // writes as 1 or 0. With `tag` the value is also sent through sendTag; the neighbourhood row
    // passes false and stays local.
    std::string k = key;
    return tbl({{"type", "toggle"},
                {"id", id},
                {"label", label},
                {"imagesheet", switchSheet()},
                {"frames", arr({1, 2, 2, 3})},
                {"onInitialize", platform::fn([k](const platform::Args& a) -> Value {
                     if (auto sw = as<widgets::Switch>(a[0])) sw->platform::widgets::Switch::setState(ls(k, 1).toNumber(1) == 1);
                     return {};
                 })},
                {"onActivate", platform::fn([k, tag](const platform::Args& a) -> Value {
                     auto sw = as<widgets::Switch>(a[0]["target"]);
                     if (!sw) return {};
                     const int v = sw->isOn() ? 1 : 0;
                     setLs(k, v);
                     if (tag) services().sendTag(k, v);
                     services().save();
                     return {};
                 })}});
}

Value buildNotifications() {
    Value d = platform::Table::make();
    Value title = notifText("title", "SHELFMENU_NOTIFICATIONS_TITLE", false);
    title.set(Value("font"), "BangoPro");
    title.set(Value("fontSize"), 35);
    push(d, title);
    push(d, notifText("desc", "SHELFMENU_NOTIFICATIONS_DESC", false));
    // Each row yields two entries, the text and then its toggle, tied together by the label id. A
    // new row also needs its key in kNotifKeys, or the change report on closing will miss it.
    struct Row {
        const char *label, *toggle, *text, *key;
        bool tag;
    } rows[] = {
        {"eggCareLabel", "eggCareToggle", "SHELFMENU_NOTIFICATIONS_EGG_CARE", "notifEggCare", true},
        {"eggFeralLabel", "eggFeralToggle", "SHELFMENU_NOTIFICATIONS_EGG_FERAL", "notifEggFeral", true},
        {"eggSickLabel", "eggSickToggle", "SHELFMENU_NOTIFICATIONS_EGG_SICK", "notifEggSick", true},
        {"eggGrowHatchLabel", "eggGrowHatchToggle", "SHELFMENU_NOTIFICATIONS_EGG_GROW_HATCH", "notifEggGrowHatch", true},
        {"nhoodLabel", "nhoodToggle", "SHELFMENU_NOTIFICATIONS_NHOOD", "notifNhood", false},
        {"multiLabel", "multiToggle", "SHELFMENU_NOTIFICATIONS_MULTI", "notifMulti", true},
    };
    for (auto& r : rows) {
        push(d, notifText(r.label, r.text, true));
        push(d, notifToggle(r.toggle, r.label, r.key, r.tag));
    }
    return d;
}

platform::NativeFunction buildNotificationShelf() {
    return [](const platform::Args& a) -> Value {
        // An onInitialize handler receives the shelf as its second argument, whereas onActivate
        // handlers find it in the "shelf" field of the first.
        auto shelf = comps::ShelfMenu::from(a[1]);
        if (!shelf) return {};
        // Shared by the two callbacks below, which outlive this function. It stays empty until the
        // shelf has been opened once.
        auto snapshot = std::make_shared<std::map<std::string, double>>();
        auto parent = shelf->parent();
        // The second shelf is created under the same parent as the main one, not inside it.
        // Calling describe() here works because this runs when the button is initialised; a call
        // while buildDefault() is still running would recurse, as the cache is filled only
        // afterwards.
        shelf->notificationShelf = comps::ShelfMenu::create(tbl({{"parent", Value(parent)},
                                                                 {"children", describe()["notifications"]},
                                                                 {"enableHamburgerButton", false},
                                                                 {"enableRetractButton", true},
                                                                 {"padding", B("SHELFMENU_NOTIF_PADDING", 12)},
                                                                 {"background", kNotifBackground}}));
        auto& n = *shelf->notificationShelf;
        n.owner = shelf;
        shelf->userData().set("notificationShelfState", n.state);
        n.onOpened = [snapshot] {
            for (auto k : kNotifKeys) (*snapshot)[k] = ls(k, 1).toNumber(1);
        };
        // Reports once per visit and only for a net change. Switching egg care from 1 to 0 and
        // back to 1 sends nothing; leaving it at 0 sends one event with the values of all six
        // keys, since the snapshot is updated before it is copied.
        n.onClosed = [snapshot] {
            bool changed = false;
            for (auto k : kNotifKeys) {
                double now = ls(k, 1).toNumber(1);
                auto it = snapshot->find(k);
                if (it != snapshot->end() && it->second != now) {
                    it->second = now;
                    changed = true;
                }
            }
            if (!changed) return;
            Value copy = platform::Table::make();
            for (auto& [k, v] : *snapshot) copy.set(Value(k), v);
            services().analytics("changenotif", copy);
        };
        return {};
    };
}

// ---- The descriptions ----

Value filterButton(const char* id, const char* frameName, bool mail, int value) {
    // Both filter groups use the same values: 0 allows all, 1 friends only, 2 blocks all.
    // chooseFilter relies on 2 meaning block, so the numbers must not be reassigned.
    return button(id, frameName, [mail, value](const platform::Args& a) -> Value {
        auto shelf = comps::ShelfMenu::from(a[0]["shelf"]);
        if (shelf) chooseFilter(*shelf, a[0]["target"], mail, value);
        return {};
    });
}

Value buildDefault() {
    Value d = platform::Table::make();
    push(d, header("SHELF_LABEL_MEMORIES", "bg_section_memories"));
    // Lists count from 1, so this is the header just pushed. Anything inserted ahead of it would
    // receive these offsets instead.
    d[1].set(Value("bgOffsetY"), -12);
    d[1].set(Value("offsetY"), 10);
    // This box and the next are alternatives: their handlers give opposite answers, so exactly one
    // applies. The Google Play one also holds the achievements button and is reduced to 0.8 of its
    // height.
    Value memories = boxOf(nullptr, "bg_buttons_memories", {"badges", "scrapbook"}, 10, false);
    memories.set(Value("onInitialize"), platform::fn([](const platform::Args&) -> Value { return !services().isGooglePlay(); }));
    push(d, memories);
    Value block = boxOf(nullptr, "bg_buttons_block", {"badges", "scrapbook", "achievements"}, 10, false);
    block.set(Value("yScale"), 0.8);
    block.set(Value("onInitialize"), platform::fn([](const platform::Args&) -> Value { return services().isGooglePlay(); }));
    push(d, block);
    {
        int f = frame("btn_badge");
        push(d, tbl({{"type", "button"}, {"id", "badges"}, {"imagesheet", shelfSheet()}, {"frames", arr({f})}, {"onActivate", platform::fn(goTo("views.vBadgeBox"))}}));
    }
    push(d, button("scrapbook", "btn_scrapbook", goTo("views.vScrapbook", true)));
    Value ach = button("achievements", "btn_google_achievement", [](const platform::Args&) -> Value {
        services().showAchievements();
        return {};
    });
    // Outside Google Play the answer is false. With it, the button starts enabled only if cloud
    // saving is on, the same rule cloudResult applies after each later change.
    ach.set(Value("onInitialize"), platform::fn([](const platform::Args& a) -> Value {
                if (!services().isGooglePlay()) return false;
                setDisabledLook(as<platform::DisplayObject>(a[0]), services().cloudOn());
                return {};
            }));
    push(d, ach);
    push(d, header("SHELF_LABEL_SETTINGS"));
    push(d, soundSprite("musicSprite", "btn_music_off", "btn_music_on", true));
    push(d, soundToggle("musicToggle", "musicSprite", true));
    push(d, soundSprite("soundSprite", "btn_sound_off", "btn_sound_on", false));
    push(d, soundToggle("soundToggle", "soundSprite", false));
    push(d, cloudSprite("btn_cloud_off", "btn_cloud_on", false));
    push(d, cloudSprite("google_play_off", "google_play_on", true));
    push(d, tbl({{"type", "toggle"},
                  {"id", "cloudToggle"},
                  {"label", "cloudSprite"},
                  {"imagesheet", switchSheet()},
                  {"frames", arr({1, 2, 2, 3})},
                  {"onInitialize", platform::fn([](const platform::Args& a) -> Value {
                       if (auto sw = as<widgets::Switch>(a[0])) sw->platform::widgets::Switch::setState(services().cloudOn());
                       // Answers false on iOS, where neither cloud picture passes its own test and
                       // the toggle's label "cloudSprite" would have no entry to point to.
                       return !services().isIOS();
                   })},
                  {"onActivate", platform::fn([](const platform::Args& a) -> Value {
                       auto sw = as<widgets::Switch>(a[0]["target"]);
                       if (sw) cloudRequest(a[0]["shelf"], sw->isOn(), true);
                       return {};
                   })}}));
    Value notif = button(nullptr, "btn_notifications", [](const platform::Args& a) -> Value {
        auto shelf = comps::ShelfMenu::from(a[0]["shelf"]);
        if (shelf && shelf->notificationShelf) shelf->notificationShelf->open();
        return {};
    });
    notif.set(Value("sound"), "swoosh2");
    notif.set(Value("onInitialize"), platform::fn(buildNotificationShelf()));
    push(d, notif);
    push(d, header("SHELF_LABEL_SPELLS"));
    // The ids come in pairs, each button followed by its label, in the order in which the options
    // are pushed below. The last argument gives the box the radio style.
    push(d, boxOf("spellsgroup", "bg_buttons_block",
                   {"spellsall", "spellsalllabel", "spellsfriends", "spellsfriendslabel", "spellsnone", "spellsnonelabel"}, 0, true));
    push(d, filterButton("spellsall", "btn_allowall", false, 0));
    push(d, option("spellsalllabel", "SPELL_ALLOW_ALL"));
    push(d, filterButton("spellsfriends", "btn_friendsonly", false, 1));
    push(d, option("spellsfriendslabel", "SPELL_ALLOW_FRIENDS"));
    push(d, filterButton("spellsnone", "btn_blockall", false, 2));
    push(d, option("spellsnonelabel", "SPELL_ALLOW_NONE"));
    push(d, header("SHELF_LABEL_SOCIAL"));
    Value rate = button(nullptr, "btn_rate", [](const platform::Args&) -> Value {
        ratePressed(false);
        return {};
    });
    rate.set(Value("onInitialize"), platform::fn(wizardLock("PigWizardRateUs")));
    push(d, rate);
    Value like = button(nullptr, "btn_facebook", [](const platform::Args&) -> Value {
        ratePressed(true);
        return {};
    });
    like.set(Value("onInitialize"), platform::fn(wizardLock("PigWizardLikeUs")));
    push(d, like);
    push(d, tbl({{"type", "button"},
                  {"imagesheet", singleSheet("art/global_assets/buttons/btn_invite.png")},
                  {"frames", arr({1, 1})},
                  {"onActivate", platform::fn([](const platform::Args&) -> Value {
                       services().shareFriendCode();
                       return {};
                   })}}));
    push(d, tbl({{"type", "button"},
                  {"id", "watchVideo"},
                  {"imagesheet", singleSheet("art/global_assets/buttons/btn_watch_ads.png")},
                  {"frames", arr({1, 1})},
                  {"onActivate", platform::fn([](const platform::Args&) -> Value {
                       videoPressed();
                       return {};
                   })}}));
    push(d, header("SHELF_LABEL_OTHER"));
    push(d, button(nullptr, "btn_eula", goTo("views.vEula")));
    push(d, button(nullptr, "btn_credits", goTo("views.vCredits")));
    // Unlike the entries that decide in onInitialize, this one is left out of the list while it is
    // being built, so the choice is fixed for as long as the description stays cached.
    if (!services().isIOS())
        push(d, button(nullptr, "btn_code", [](const platform::Args&) -> Value {
            services().redeemCode();
            return {};
        }));
    push(d, tbl({{"type", "label"},
                  {"text", std::string("v").append(std::to_string(game::config::kVersion))},
                  {"font", "Andes"},
                  {"fontSize", 17},
                  // A deeper lilac than the first (197, 166, 209), which stood at 2:1 on the shelf's cream.
                  {"fontColor", arr({120.0 / 255, 90.0 / 255, 140.0 / 255})}}));
    return d;
}

Value buildMailBox() {
    Value d = platform::Table::make();
    push(d, header("MAILBOX_FILTERS"));
    push(d, boxOf("mpfiltergroup", "bg_buttons_block", {"mpall", "mpalllabel", "mpfriends", "mpfriendslabel", "mpnone", "mpnonelabel"}, 0, true));
    push(d, filterButton("mpall", "btn_allowall", true, 0));
    push(d, option("mpalllabel", "MAIL_ALLOW_ALL"));
    push(d, filterButton("mpfriends", "btn_friendsonly", true, 1));
    push(d, option("mpfriendslabel", "MAIL_FRIENDS_ONLY"));
    push(d, filterButton("mpnone", "btn_blockall", true, 2));
    push(d, option("mpnonelabel", "MAIL_BLOCK_ALL"));
    return d;
}

}  // namespace


// Builds all three lists on the first call and returns the same tables afterwards. Texts from L()
// and frame numbers are therefore fixed at that moment, and a change made to a returned table is
// seen by later callers.
Value describe() {
    Value& b = built();
    if (!b.isTable()) b = tbl({{"default", buildDefault()}, {"notifications", buildNotifications()}, {"MailBox", buildMailBox()}});
    return b;
}

// Needed after anything the built texts depend on has changed, such as the language; the next
// describe() then builds the lists again. Shelves that already exist are not rebuilt by this.
void forget() { built() = Value(); }

// The picture and the switch both end here, and both are updated whichever was touched, so they
// cannot show different states. The setting is written before the audio is looked up, so it is
// kept even when no audio is available.
void setSound(comps::ShelfMenu& shelf, bool music, bool on) {
    const char* key = music ? "music" : "sfx";
    setLs(key, on ? 1 : 0);
    if (auto app = game::context(); app && app->audio) {
        // Music uses channels 1 to 8 and sound effects those from 9 up to the last. A sound played
        // on a channel of the other range would follow the wrong switch.
        if (music) app->audio->setVolumes(on ? 1 : 0, 1, 8);
        else app->audio->setVolumes(on ? 1 : 0, 9, app->audio->totalChannels);
    }
    if (auto sp = sibling<platform::SpriteObject>(shelf, music ? "musicSprite" : "soundSprite")) {
        sp->setSequence(on ? "on" : "off");
        sp->play();
    }
    if (auto sw = sibling<widgets::Switch>(shelf, music ? "musicToggle" : "soundToggle")) sw->platform::widgets::Switch::setState(on);
    services().save();
}

// The highlight moves first, before any check, so the tapped option is marked even when there is
// no user data to store the choice in.
void chooseFilter(comps::ShelfMenu& shelf, const Value& buttonV, bool mail, int value) {
    shelf.moveRadioHighlight(as<platform::DisplayObject>(buttonV));
    auto u = user();
    if (!u || !u->data.isTable()) return;
    Value nes = u->data["nestara"];
    if (!nes.isTable()) return;
    Value f = nes["eventFilters"];
    // The new table is hung into the user data before it is filled; later writes through `f` reach
    // it because both handles refer to one table.
    if (!f.isTable()) {
        f = platform::Table::make();
        nes.set(Value("eventFilters"), f);
    }
    const char* key = mail ? "mpInvites" : "spells";
    // Choosing the current value again must not mark data dirty, save or send an event. The
    // isNumber test keeps a missing filter apart from 0, so a first explicit choice of "all" is
    // still stored.
    if (f[key].isNumber() && f[key].toNumber() == value) return;
    f.set(Value(key), value);
    f.set(Value(mail ? "mpInvitesDirty" : "spellsDirty"), true);
    // Blocking all mail records the current time in whole seconds, so 1000.7 is stored as 1000;
    // either of the other choices resets it to 0. The spell filter has no such time.
    if (mail) f.set(Value("mpInvitesBlockAllTimeStamp"), value == 2 ? std::floor(platform::engine().clock.wallSeconds()) : 0.0);
    u->dirty = true;
    services().save();
    if (mail) services().analytics("mpfilterchange", tbl({{"mp_block_status", value}}));
    else services().analytics("spellfilterchange", tbl({{"spell_block_status", value}}));
}

void ratePressed(bool like) {
    auto& s = services();
    const char* flag = like ? "liked" : "reviewed";
    auto open = [like, &s] {
        if (like) s.openURL(data::models::tuningValue("likeUsURL").toString());
        else s.openURL(s.rateUsURL());
    };
    // Once the flag is set, a press goes straight to the page, with no prompt, reward or event.
    if (ls(flag, false).truthy()) {
        open();
        return;
    }
    // True only for rating on Google Play. It selects other texts and, in the OK handler, leaves
    // out the reward; liking behaves the same on each platform.
    const bool gp = !like && s.isGooglePlay();
    const char* title = like ? "LIKE_US_POPUP_TITLE" : (gp ? "RATE_US_POPUP_TITLE_GOOGLE" : "RATE_US_POPUP_TITLE");
    const char* body = like ? "LIKE_US_POPUP_BODY" : (gp ? "RATE_US_EVENT_GOOGLE_BODY" : "RATE_US_POPUP_BODY");
    const char* event = like ? "fb_incent" : "review_incent";
    std::string std_ = event, fl = flag;
    Value ok = tbl({{"onRelease", platform::fn([open, gp, like, std_, fl](const platform::Args&) -> Value {
                         auto& sv = services();
                         open();
                         // Paid once: a second OK (a prompt opened twice) finds the flag set.
                         const bool already = ls(fl, false).truthy();
                         // The flag has to be read before it is set here, otherwise `already`
                         // would be true each time and no charms would ever be paid. It is set on
                         // Google Play too, although nothing is paid there.
                         setLs(fl, true);
                         if (!gp && !already) {
                             if (auto u = user()) u->adjustCharms(tbl({{"charms", B(like ? "likeUsReward" : "rateUsReward", 25)}}));
                         }
                         sv.save();
                         sv.analytics(std_, tbl({{"accepted", true}}));
                         const char* t2 = like ? "LIKE_US_POPUP_ACCEPT_TITLE" : "RATE_US_POPUP_ACCEPT_TITLE";
                         const char* b2 = like ? "LIKE_US_POPUP_ACCEPT_BODY" : (gp ? "RATE_US_GOOGLEPLAY_ACCEPT" : "RATE_US_POPUP_ACCEPT_BODY");
                         std::string tt = L(t2), bb = L(b2);
                         // The texts are looked up now and captured as strings, so the delayed
                         // popup depends on nothing from this handler, which has long returned by
                         // then.
                         sv.after(1000, [tt, bb] {
                             services().popup("Ok", tbl({{"title", tbl({{"text", tt}})}, {"body", tbl({{"text", bb}})}}));
                         });
                         return {};
                     })}});
    // Declining only sends the event. The flag stays unset, so the next press shows the prompt
    // again and the reward can still be earned.
    Value cancel = tbl({{"onRelease", platform::fn([std_](const platform::Args&) -> Value {
                             services().analytics(std_, tbl({{"accepted", false}}));
                             return {};
                         })}});
    s.popup("OkCancel", tbl({{"title", tbl({{"text", L(title)}})}, {"body", tbl({{"text", L(body)}})}, {"buttons", tbl({{"ok", ok}, {"cancel", cancel}})}}));
}

}  // namespace data::shelfmenu
