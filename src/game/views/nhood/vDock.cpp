/*
 * Builds a scene in which the player flicks through house islands in a cover flow, hears the
 * matching tune, and travels to a house or buys it with charms. init fills houseData from the
 * options or the session, makes the cards and panel, then sends itself a first "snapped" event.
 * From then on snapped sets destinationIdx, and checkSale and chooseHouse work from that index. A
 * tap on an unlocked house travels at once, while a locked one opens a popup whose callback leads
 * to buy. The music maps are function statics shared by successive scenes, so update has to keep
 * calling settle to finish their fades.
 */
#include "game/views/nhood/vDock.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/ui/controls/qvCoverFlow.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/art/palette.h"
#include "game/art/sheets.h"
#include "game/comps/dialogs/charmsPopup.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/HouseData.h"
#include "game/data/tuning/balancing.h"
#include "game/data/items/dbmanager.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/moonPhases.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/uiservices/navHelpers.h"
#include "game/util/require.h"
#include "game/util/time/timestamp.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/image.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

// ---------------------------------------------------------------------------------------------
// Music bookkeeping: module state that outlives the scene.

namespace dockMusic {

namespace {
// Maps a tune type to the channel it was started on. An entry goes when its channel is taken over,
// when its playback reports its end, or on reset; a mere fade-out keeps it, so the tune can be
// brought back.
std::map<std::string, int>& channels() {
    static std::map<std::string, int> m;
    return m;
}
// True marks a channel on its way to silence, which settle may stop once the volume is down. A
// channel not yet in the map reads as false.
std::map<int, bool>& fading() {
    static std::map<int, bool> m;
    return m;
}
}  // namespace

// Each lambda fetches the service anew at call time, so the table can be built before the service
// exists. Without a service nothing plays, the volume reads 0 and the other calls do nothing.
Audio serviceAudio() {
    Audio a;
    a.isPlaying = [](int ch) {
        auto& s = addons::addonAudio::service();
        return s && s->isChannelPlaying(ch);
    };
    a.volume = [](int ch) {
        auto& s = addons::addonAudio::service();
        return s && s->platformAudio() ? s->platformAudio()->getVolume(ch) : 0.0;
    };
    a.fade = [](int ch, double v, double ms) {
        if (auto& s = addons::addonAudio::service()) s->fade(tbl({{"channel", ch}, {"volume", v}, {"time", ms}}));
    };
    a.stop = [](int ch) {
        if (auto& s = addons::addonAudio::service()) s->stop(Value(ch));
    };
    a.setVolume = [](int ch, double v) {
        auto& s = addons::addonAudio::service();
        if (s && s->platformAudio()) s->platformAudio()->setVolume(ch, v);
    };
    a.playLoop = [](const std::string& stream, int ch, double fadeMs, std::function<void()> ended) {
        auto& s = addons::addonAudio::service();
        if (!s) return;
        s->play(stream, tbl({{"channel", ch}, {"loops", -1}, {"fadein", fadeMs}, {"onComplete", platform::fn([ended](const platform::Args&) -> Value {
                                 if (ended) ended();
                                 return {};
                             })}}));
    };
    return a;
}

// Returns the channel that carries the tune. A type already in the map is faded up on its old
// channel and not started again; otherwise a channel is picked, the other playing ones fade out,
// and the loop starts there.
int play(const std::string& type, Audio& audio, double fadeMs) {
    auto it = channels().find(type);
    if (it != channels().end()) {
        const int mine = it->second;
        for (int ch = kFirst; ch <= kLast; ++ch)
            if (ch != mine && audio.isPlaying(ch)) {
                audio.fade(ch, 0, fadeMs);
                fading()[ch] = true;
            }
        audio.fade(mine, 1, fadeMs);
        // The tune may have been fading out when it was asked for again. Without this reset settle
        // could stop it while its volume is still at 0.
        fading()[mine] = false;
        return mine;
    }
    // 0 means that no free channel was found.
    int chosen = 0;
    for (int ch = kFirst; ch <= kLast; ++ch) {
        if (audio.isPlaying(ch)) {
            audio.fade(ch, 0, fadeMs);
            fading()[ch] = true;
        } else {
            chosen = ch;  // the highest free one
        }
    }
    // With every channel busy the last one is cut off at once, although the loop above has just
    // begun to fade it, because the new tune can't wait for a fade to end.
    if (chosen == 0) {
        chosen = kLast;
        audio.stop(chosen);
    }
    // A channel taken over forgets the tune it had.
    for (auto i = channels().begin(); i != channels().end();)
        i = i->second == chosen ? channels().erase(i) : std::next(i);
    channels()[type] = chosen;
    // The loop above flags the last channel as fading when all are busy. Left set, the flag would
    // let settle stop the new tune at the silent start of its fade-in.
    fading()[chosen] = false;
    // The callback compares the channel before erasing: if the same tune has since been started on
    // another channel, the late end of the old playback must not remove the newer entry.
    audio.playLoop("bgm_" + type, chosen, fadeMs, [type, chosen] {
        auto i = channels().find(type);
        if (i != channels().end() && i->second == chosen) channels().erase(i);
    });
    return chosen;
}

// Finishes the fade-outs begun by play and fadeAllOut, so it must be called repeatedly. Only
// flagged channels are looked at; one still above 0 is left for a later call.
void settle(Audio& audio) {
    for (int ch = kFirst; ch <= kLast; ++ch) {
        if (!fading()[ch] || audio.volume(ch) > 0) continue;
        // The fade left the channel at 0, and it goes back to full volume so that its next user
        // doesn't inherit the silence.
        audio.setVolume(ch, 1);
        audio.stop(ch);
        fading()[ch] = false;
    }
}

// Only starts the fades and flags the channels. The types stay in the channel map, so a play of
// the same type soon afterwards turns the fade round.
void fadeAllOut(Audio& audio, double fadeMs) {
    for (int ch = kFirst; ch <= kLast; ++ch)
        if (audio.isPlaying(ch)) {
            audio.fade(ch, 0, fadeMs);
            fading()[ch] = true;
        }
}

std::optional<int> channelOf(const std::string& type) {
    auto it = channels().find(type);
    if (it == channels().end()) return std::nullopt;
    return it->second;
}
bool isFading(int channel) { return fading()[channel]; }
// Forgets the bookkeeping only; no channel is stopped or faded here.
void reset() {
    channels().clear();
    fading().clear();
}

}  // namespace dockMusic

// ---------------------------------------------------------------------------------------------

namespace {

using data::balancing::number;
// In milliseconds, the unit in which play and fadeAllOut pass it on.
double fadeTime() { return number("AUDIO_FADE_TIME", addons::addonAudio::kDefaultFadeTime); }

using addons::playSound;

// One table serves all scenes of this class, built at first use.
dockMusic::Audio& audio() {
    static dockMusic::Audio a = dockMusic::serviceAudio();
    return a;
}

constexpr const char* kIslands = "art/nestara/online/islands";

// The store table's row of a product; nil when the table or the row is missing.
Value storeRow(const std::string& pid) {
    auto db = comps::dbmanager::instance();
    if (!db || pid.empty()) return {};
    // The table is loaded on the first lookup that needs it; later lookups find it loaded.
    if (!db->isLoaded("store")) db->load(std::vector<std::string>{"store"});
    return db->getRecord(pid, "store");
}

}  // namespace

// Returns a fresh map on each call, keyed by the same string as the card's type, which lets init
// and chooseHouse look a card up by house type. Colours are red, green and blue from 0 to 1. The
// display objects and houseIndex are left for init to fill.
std::map<std::string, vDock::Card> vDock::cardRecords() {
    auto card = [](const char* type, const char* frame, const char* banner, const char* title, std::vector<std::string> text,
                   std::array<double, 3> t, std::array<double, 3> sub, std::array<double, 3> lock, bool sold) {
        Card c;
        c.type = c.ordertype = type;
        c.frame = frame;
        c.titleImg = banner;
        c.titleText = title;
        c.buttonText = std::move(text);
        for (int i = 0; i < 3; ++i) c.title[i] = t[static_cast<size_t>(i)], c.subtitle[i] = sub[static_cast<size_t>(i)],
                                    c.locked[i] = lock[static_cast<size_t>(i)];
        c.sold = sold;
        return c;
    };
    std::map<std::string, Card> m;
    m["enchanted"] = card("enchanted", "island_enchantedcastle", "art/neighborhood/dock/banner_enchanted_castle.png",
                          "CUSTOM_HOUSE_EC_TITLE", {"CUSTOM_HOUSE_EC_BONUS_01", "CUSTOM_HOUSE_EC_BONUS_02", "CUSTOM_HOUSE_EC_BONUS_03"},
                          {0.588, 0.369, 0.471}, {0.329, 0.529, 0.271}, {0.192, 0.184, 0.459}, true);
    m["haunted"] = card("haunted", "island_hauntedhouse", "art/neighborhood/dock/banner_haunted_house.png", "CUSTOM_HOUSE_HH_TITLE",
                        {"CUSTOM_HOUSE_HH_BONUS_01", "CUSTOM_HOUSE_HH_BONUS_02", "CUSTOM_HOUSE_HH_BONUS_03"},
                        {0.91, 0.749, 0.412}, {0.494, 0.996, 0.38}, {1, 0.435, 0.38}, true);
    // The standard house is never sold: its locked colour is its owned one.
    m["standard"] = card("standard", "island_mushroomhouse", "art/neighborhood/dock/banner_mushroom_house.png",
                         "CUSTOM_HOUSE_MH_TITLE", {"CUSTOM_HOUSE_MH_BODY"}, {0.549, 0.439, 0.314}, {0.329, 0.529, 0.271},
                         {0.329, 0.529, 0.271}, false);
    return m;
}

// Rounds the saving up to a whole percent: 300 instead of 400 gives "25%", and 200 instead of 300
// saves 33.3 and gives "34%". The tiny subtraction keeps floating-point noise just above a whole
// number from adding a percent. A price of zero or less would break the division and yields "0%".
std::string vDock::discountText(double salePrice, double price) {
    if (price <= 0) return "0%";
    return std::to_string(static_cast<int>(std::ceil(100 - salePrice / price * 100 - 1e-9))) + "%";
}

// All four sale fields must be present with the right type, or there is no sale. Both bounds are
// exclusive, so the exact start and end moments don't count as on sale.
bool vDock::onSale(const Value& row, double now) {
    Value sale = row["sale"];
    if (!sale.isTable() || !sale["startDate"].isString() || !sale["endDate"].isString() || !sale["price"].isNumber() ||
        !sale["salePrice"].isNumber())
        return false;
    const double start = util::makeTimeStamp(sale["startDate"]), end = util::makeTimeStamp(sale["endDate"]);
    return start < now && now < end;
}

// Whole days and the hours left over until the next full moon; minutes are dropped. For 200000
// seconds d is 2, the total is 55 whole hours, and 55 - 48 leaves h at 7. Empty when the table
// gives no next moon.
std::optional<std::pair<int, int>> vDock::countdown(double now) {
    auto next = data::moonPhases::getNextFullMoonStart(now);
    if (!next) return std::nullopt;
    const double secs = std::max(0.0, *next - now);
    const int d = std::max(0, static_cast<int>(secs / 86400));
    const int h = std::max(0, static_cast<int>(secs / 3600) - 24 * d);
    return std::make_pair(d, h);
}

void vDock::registerScene() {
    auto& reg = qvl1000::classes();
    reg.add(std::string(util::kGameNamespace) + ".views.vDock",
            [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// Callbacks capture this weak pointer so that a listener, timer or popup doesn't keep the scene
// alive. It relies on shared_from_this, so a shared_ptr must already own the scene.
std::weak_ptr<vDock> vDock::weakSelf() { return std::static_pointer_cast<vDock>(shared_from_this()); }

// The first house of the type wins when there are several; null when there is none.
std::shared_ptr<data::models::modelHouse> vDock::getHouseFromType(const std::string& type) const {
    for (const auto& h : houseData)
        if (h && h->data["housetype"].toString() == type) return h;
    return nullptr;
}

// Runs once, guarded by built_. The order matters: houseData comes before the cards that index
// into it, and the panel before the closing "snapped" event that writes to it.
void vDock::init(const Value& options) {
    if (built_) return;
    built_ = true;
    name = "vDock";
    qvl1000::qvViewBase::init(options);
    auto app = game::context();
    if (app && app->manager) app->manager->checkForHauntingWindow();
    auto g = group();
    auto& as = AS();
    if (auto bg = display::newImage(g, "art/nestara/online/bg_nestara_online.png")) {
        bg->setPosition(as.content.centerX, as.content.centerY - bg->height() * 0.06);
        bg->setHitTestable(false);
    }
    houses = cardRecords();
    if (auto& a = addons::addonAudio::service()) {
        // play asks for "bgm_" plus the type, so these names have to match the card types.
        for (const char* s : {"bgm_enchanted", "bgm_haunted", "bgm_standard"}) a->loadStream(s);
        a->loadSound("island_scroll");
    }
    Value session = data::models::appSession();
    Value hdata = options["hdata"].isTable() ? options["hdata"] : session["tempHouseDataReference"];
    houseType = options["housetype"].isString() ? options["housetype"].str() : session["tempHouseTypeReference"].toString();
    // The hand-over is good for one visit. Both keys are cleared even when the options supplied
    // the data, so that a stale list can't turn up in a later visit; chooseHouse writes them again
    // when the player leaves to buy charms.
    session.set("tempHouseDataReference", Value());
    session.set("tempHouseTypeReference", Value());
    // The script list counts from 1. Entries that aren't a modelHouse are dropped, so positions in
    // houseData can differ from those in hdata.
    for (size_t i = 1; i <= hdata.length(); ++i)
        if (auto h = hdata[static_cast<int>(i)].as<data::models::modelHouse>()) houseData.push_back(h);
    house = getHouseFromType(houseType);
    if (!house) house = data::models::sessionUser() ? data::models::sessionUser()->getHouseData() : nullptr;
    // The type the player is at now. Its card is removed below, since there is no point in
    // travelling to where one already is.
    const std::string current = house ? house->data["housetype"].toString() : houseType;

    gamelayer = display::newGroup();
    // Our cover flow measures its snap point from its own group: the layer sits so the centred
    // card stands in the middle of the screen, above the panel.
    gamelayer->setPosition(0, as.h5 - 6);
    auto weak = weakSelf();
    auto sheet = art::newSheet(kIslands);
    const Value table = art::loadTable(kIslands);
    for (auto it = houses.begin(); it != houses.end();) {
        Card& c = it->second;
        // Only types the house table still holds with art are listed.
        if (c.type == current || !data::HouseData::getType(c.type)["islandWidgets"].isTable()) {
            it = houses.erase(it);
            continue;
        }
        c.obj = display::newGroup();
        auto idx = art::getFrameIndex(table, c.frame);
        // Without the sheet or the frame the whole image file stands in for the island.
        c.island = sheet && idx ? display::newImage(c.obj, sheet, *idx) : display::newImage(c.obj, std::string(kIslands) + ".png");
        c.island->userData().set("type", c.type);
        const std::string type = c.type;
        // Only a tap on the island in the centre counts as a choice. Taps on the side islands fail
        // the scrollHouse comparison.
        c.island->addEventListener("touch", [weak, type](const Value& e) -> Value {
            auto self = weak.lock();
            if (self && !self->destroyed_ && self->houses.count(type) && self->scrollHouse == self->houses[type].island)
                self->chooseHouse(e);
            return false;  // the cover flow sees it too
        });
        // Counts from 1, with 0 for a card that has no house model: a match at houseData[1] is
        // stored as 2. snapped turns 0 into an empty destinationIdx.
        c.houseIndex = 0;
        for (size_t i = 0; i < houseData.size(); ++i)
            if (houseData[i] && houseData[i]->data["housetype"].toString() == c.type) {
                c.houseIndex = static_cast<int>(i) + 1;
                break;
            }
        ++it;
    }
    scroll = qvl1100::qvCoverFlow::create(tbl({{"parent", Value(g)},
                                                {"snapon", as.w30},
                                                {"width", as.w80},
                                                {"x", as.w10},
                                                {"xf", 2.06},
                                                {"xd", 584},
                                                {"yf", 1.2},
                                                {"yd", 180},
                                                {"sf", 1.75},
                                                {"sd", 0.6},
                                                {"itemui", Value(gamelayer)}}));
    if (scroll && scroll->ui) {
        if (auto sg = std::dynamic_pointer_cast<platform::Group>(scroll->ui)) sg->insert(gamelayer);
        scroll->ui->setY(as.h35);
        // The listener is kept in a member so that teardown can take it off again. A missing
        // oldidx is passed on as empty, which snapped reads as no previous card.
        snappedListener_ = scroll->ui->addEventListener("snapped", [weak](const Value& e) -> Value {
            auto self = weak.lock();
            if (!self || self->destroyed_) return {};
            std::optional<int> old;
            if (e["oldidx"].isNumber()) old = e["oldidx"].toInt(0);
            self->snapped(e["idx"].toInt(0), old);
            return {};
        });
    }
    // Items must enter the cover flow in the sequence of this list, because snapped finds the card
    // for item idx at order[idx - 1].
    order.clear();
    for (const auto& [t, c] : houses) order.push_back(t);
    std::sort(order.begin(), order.end(), [this](const std::string& a, const std::string& b) {
        return houses[a].ordertype < houses[b].ordertype;
    });
    if (scroll) {
        for (const auto& t : order) scroll->addItem(Value(houses[t].obj));
        scroll->loadingComplete();
    }

    const double eb = number("edgeBuffer", 8);
    salePlane = display::newGroup(g);
    auto tag = display::newImage(salePlane, "art/neighborhood/dock/bx_sale_house.png");
    platform::TextOptions to;
    to.text = L("STORE_TAG_SALE_CAPS");
    to.font = "AndesExtraBold";
    to.fontSize = 28;
    auto saleText = display::newText(salePlane, to);
    saleText->setFillColor(1, 1, 1);
    // The resting height, kept in a member because update swings the tag around it each frame.
    // Half the tag's height is added since it is placed by its centre; 30 stands in when the image
    // is missing.
    saleRestY_ = as.screen.top + (tag ? tag->height() / 2 : 30) + 2 * eb;
    salePlane->setPosition(as.content.centerX, saleRestY_);
    salePlane->setVisible(false);

    destinationMenu = display::newGroup(g);
    destinationMenu->setVisible(false);
    auto panel = display::newImage(destinationMenu, "art/global_assets/popup/popup_landscape_info.png");
    const double pw = panel ? panel->width() : 600, ph = panel ? panel->height() : 200;
    destinationMenu->setPosition(as.content.centerX, as.screen.bottom - ph / 2);
    // Uses a fresh set of records because houses has already lost some cards. All banners start
    // hidden, and snapped shows the one whose key equals sid.
    for (const auto& [t, c] : cardRecords()) {
        auto b = display::newImage(destinationMenu, c.titleImg);
        if (!b) continue;
        b->setPosition(0, -ph / 2);
        b->setVisible(false);
        banners[t] = b;
    }
    // This text stays until snapped reaches a card with a house model and puts that card's title
    // here.
    platform::TextOptions tt;
    tt.text = "Select a destination";
    tt.font = "BangoPro";
    tt.fontSize = 32;
    tt.y = -ph / 2;
    title = display::newText(destinationMenu, tt);
    title->setFillColor(art::kInk);
    platform::TextOptions st;
    st.text = L("VT_VACATION_HOUSE_LOCKED");
    st.font = "Andes";
    st.fontSize = 24;
    st.y = -ph / 2 + 44;
    subtitle = display::newText(destinationMenu, st);
    subtitle->setFillColor(art::kInk);
    titleCharm = display::newImage(destinationMenu, "art/neighborhood/dock/icon_charm_banner.png");
    if (titleCharm) {
        titleCharm->setPosition(-subtitle->width() / 2 - 24, st.y);
        titleCharm->setVisible(false);
    }
    // Copied from the subtitle's options so that the price has the same size and height and can
    // share its line.
    platform::TextOptions pt = st;
    pt.text = "";
    pt.font = "AndesExtraBold";
    priceText = display::newText(destinationMenu, pt);
    priceText->name = "dockPrice";
    priceText->setFillColor(art::kInk);
    priceText->setVisible(false);
    // An invisible rectangle the size of the panel, which makes the whole panel one button. It is
    // declared hit testable explicitly because its fill has an alpha of 0.
    destinationButton = display::newRect(destinationMenu, 0, 0, pw, ph);
    destinationButton->setFillColor(0, 0, 0, 0);
    destinationButton->setHitTestable(true);
    destinationButton->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (self && !self->destroyed_) self->chooseHouse(e);
        return true;
    });
    platform::TextOptions bt;
    bt.text = L("HAUNTED_HOUSE_TITLE");
    bt.font = "Andes";
    bt.fontSize = 24;
    bt.width = pw * 0.8;
    bt.align = "center";
    bt.y = 10;
    destinationButtonText = display::newText(destinationMenu, bt);
    destinationButtonText->setFillColor(art::kInk);
    // The text is drawn over the button, so it must let touches through to it.
    destinationButtonText->setHitTestable(false);

    moonGroup = display::newGroup(destinationMenu);
    moonGroup->setY(ph / 2 - 40);
    const double now = platform::engine().clock.wallSeconds();
    // Worked out once, here; the numbers don't run down while the scene stays open.
    auto cd = countdown(now);
    hasCountdown_ = cd.has_value();
    platform::TextOptions mt;
    mt.text = cd ? util::formatv(L("CUSTOM_HOUSE_HH_MOON_TIMER"), cd->first, cd->second) : std::string();
    mt.font = "AndesExtraBold";
    mt.fontSize = 36;
    timerText = display::newText(moonGroup, mt);
    timerText->setFillColor(art::kInk);
    crescentMoonIcon = display::newImage(moonGroup, "art/neighborhood/dock/icon_moon_timer.png");
    // The icon's place depends on the width of the finished text, so the text is made first.
    if (crescentMoonIcon) crescentMoonIcon->setX(-timerText->width() / 2 - 30);
    moonGroup->setVisible(false);
    if (!cd) Log::info("vDock: no later full moon in the table; the countdown stays hidden");

    if (app) app->hideLoad();
    btn_back = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_exit.png"},
        {"x", as.screen.right - eb - 40},
        {"y", as.screen.bottom - eb - 40},
        {"width", 80},
        {"height", 80},
        {"parent", Value(g)},
        {"onRelease", platform::fn([](const platform::Args&) -> Value {
             util::navHelpers::gotoNeighborhood();
             return {};
         })},
    }));
    // Selects the first card as if the flow had snapped to it. Without oldidx no scroll sound is
    // played, and with no cards at all snapped's range check ignores the event.
    if (scroll && scroll->ui) scroll->ui->dispatchEvent(tbl({{"name", "snapped"}, {"idx", 1}}));
    addons::addonEnvEffects::pauseAndClearWeather("vDock");
    // Store buttons that are already inhibited are left alone, and the change is remembered, so
    // that teardown lifts only an inhibition set here.
    if (app && app->coind && !app->coind->areButtonsInhibited()) {
        app->coind->inhibitStoreButtons(true);
        changedWalletState = true;
    }
}

bool vDock::onStart() {
    auto app = game::context();
    if (app) app->AT("viewdock");
    auto weak = weakSelf();
    // Hides the loading display a second time, 100 ms after the start; init has already done so
    // once. The weak pointer covers a scene that goes away before then.
    platform::engine().timers.performWithDelay(100, [weak](const Value&) {
        auto self = weak.lock();
        if (self && !self->destroyed_)
            if (auto app = game::context()) app->hideLoad();
    });
    return false;
}

void vDock::update() {
    qvl1000::qvViewBase::update();
    // Checked after the base update, because teardown resets scroll and removes the panel.
    if (destroyed_) return;
    if (scroll) scroll->update();
    // The sale tag swings 10 units either side of its resting height once every 3000 ms: at 750 ms
    // the sine is 1 and the tag is 10 below it, at 2250 ms 10 above.
    if (salePlane) salePlane->setY(saleRestY_ + 10 * std::sin(2 * M_PI * platform::engine().clock.platformMs() / 3000));
    dockMusic::settle(audio());
}

// Brings music, sale tag, texts and banner in line with the card at idx, which counts from 1. An
// index outside the list is ignored.
void vDock::snapped(int idx, std::optional<int> oldidx) {
    // The cover flow reports while its items are added; the panel is built after them.
    if (idx < 1 || idx > static_cast<int>(order.size()) || !destinationMenu || !salePlane) return;
    if (oldidx && *oldidx > 0) playSound("island_scroll");
    Card& c = houses[order[static_cast<size_t>(idx - 1)]];
    // The touch listener on the islands compares against this to tell the centred one.
    scrollHouse = c.island;
    sid = c.type;
    // Must be set before checkSale below, which reads it.
    destinationIdx = c.houseIndex > 0 ? std::optional<int>(c.houseIndex) : std::nullopt;
    playMusic(sid);
    salePlane->setVisible(checkSale());
    destinationMenu->setVisible(true);
    if (destinationIdx) {
        title->setText(L(c.titleText));
        title->setFillColor(c.title[0], c.title[1], c.title[2]);
        std::string text;
        // One line per key; the empty test keeps a line break from leading the text.
        for (const auto& k : c.buttonText) text += (text.empty() ? "" : "\n") + L(k);
        destinationButtonText->setText(text);
        auto h = houseData[static_cast<size_t>(*destinationIdx - 1)];
        const bool locked = h && h->data["state"].toString() == "locked";
        countdownShown = false;
        priceText->setVisible(false);
        // A locked haunted house shows the wait for the moon where other locked houses show a
        // price. The countdown itself appears only if init found a next full moon.
        if (locked && c.type == "haunted") {
            subtitle->setText(L("CUSTOM_HOUSE_HH_MOON_LOCKED"));
            subtitle->setFillColor(c.locked[0], c.locked[1], c.locked[2]);
            destinationButtonText->setText(L("CUSTOM_HOUSE_HH_MOON_CRESCENT"));
            countdownShown = hasCountdown_;
            if (titleCharm) titleCharm->setVisible(false);
        } else if (locked) {
            subtitle->setText(L("VT_VACATION_HOUSE_LOCKED"));
            subtitle->setFillColor(c.locked[0], c.locked[1], c.locked[2]);
            if (titleCharm) titleCharm->setVisible(true);
            // Without a full set of sale fields no price is shown, matching chooseHouse, which
            // then offers no purchase.
            if (const auto price = askingPrice(c.type)) {
                priceText->setText(N(Value(*price)));
                priceText->setVisible(true);
            }
        } else {
            subtitle->setText(L("VT_VACATION_HOUSE_OWNED"));
            subtitle->setFillColor(c.subtitle[0], c.subtitle[1], c.subtitle[2]);
            if (titleCharm) titleCharm->setVisible(false);
            // checkSale looks at the store row and not at the house's state, so the tag it may
            // have switched on is taken away again for an owned house.
            salePlane->setVisible(false);
        }
        moonGroup->setVisible(countdownShown);
        // "For sale", the charm and the price, centred as one line; the charm alone before the text
        // when no price is shown.
        if (priceText->isVisible() && titleCharm) {
            // Places three centred objects with gaps of 8 and 6. For widths of 100, 30 and 50 the
            // total is 194: the subtitle goes to -47, the charm to 26 and the price to 72, filling
            // -97 to 97. The widths must be read after the texts are set.
            const double sw = subtitle->width(), cw = titleCharm->contentWidth(), pw2 = priceText->width();
            const double total = sw + 8 + cw + 6 + pw2;
            subtitle->setX(-total / 2 + sw / 2);
            titleCharm->setX(-total / 2 + sw + 8 + cw / 2);
            priceText->setX(total / 2 - pw2 / 2);
            priceText->setY(subtitle->y());
        } else {
            subtitle->setX(0);
            if (titleCharm) titleCharm->setX(-subtitle->width() / 2 - 24);
        }
    }
    for (auto& [t, b] : banners) b->setVisible(t == sid);
}

// False as well when the card has no house model or its type has no product id.
bool vDock::checkSale() const {
    if (!destinationIdx) return false;
    auto h = houseData[static_cast<size_t>(*destinationIdx - 1)];
    if (!h) return false;
    const std::string pid = data::HouseData::getIAPIDForHouseType(h->data["housetype"].toString());
    if (pid.empty()) return false;
    return onSale(storeRow(pid), platform::engine().clock.wallSeconds());
}

void vDock::playMusic(const std::string& type) { dockMusic::play(type, audio(), fadeTime()); }

// The user's current house is changed in the callback handed to gotoHouse, not here. h is read at
// once, so it must not be null.
void vDock::travel(const std::shared_ptr<data::models::modelHouse>& h) {
    const std::string type = h->data["housetype"].toString();
    auto user = data::models::sessionUser();
    util::navHelpers::gotoHouse(
        type, [user, h] { if (user) user->setHouse(h); }, "views.vNhood", nullptr, type, Value());
}

// Both prices come from the sale table, even outside the sale window: with price 400 and salePrice
// 300 the answer is 300 during the sale and 400 otherwise. Empty when there is no product id or
// one of the four fields is missing.
std::optional<double> vDock::askingPrice(const std::string& type) const {
    const std::string pid = data::HouseData::getIAPIDForHouseType(type);
    Value row = pid.empty() ? Value() : storeRow(pid);
    Value sale = row["sale"];
    const bool full = sale.isTable() && sale["price"].isNumber() && sale["salePrice"].isNumber() &&
                      sale["startDate"].isString() && sale["endDate"].isString();
    if (pid.empty() || !full) return std::nullopt;
    return onSale(row, platform::engine().clock.wallSeconds()) ? sale["salePrice"].toNumber() : sale["price"].toNumber();
}

// Reached from the centred island and from the panel button. Only the end of a touch counts, so
// one tap acts once.
void vDock::chooseHouse(const Value& event) {
    if (event["phase"].toString() != "ended" || !destinationIdx) return;
    auto h = houseData[static_cast<size_t>(*destinationIdx - 1)];
    if (!h) return;
    if (h->data["state"].toString() != "locked") {
        travel(h);
        return;
    }
    const std::string type = h->data["housetype"].toString();
    const std::string pid = data::HouseData::getIAPIDForHouseType(type);
    const auto asked = askingPrice(type);
    if (!asked) {
        // A locked house without a price: shown as locked, never sold for nothing.
        Log::warn("vDock: {} is locked but its store row {} has no price; not for sale", type, pid);
        return;
    }
    Value row = storeRow(pid);
    Value sale = row["sale"];
    // Means that the sale window is open, not that the house is sold. It picks the popup's
    // template and whether the old price and discount are passed.
    const bool sold = onSale(row, platform::engine().clock.wallSeconds());
    const double price = *asked;
    // The entry exists: destinationIdx was taken from a card whose type equals this house's type.
    Card& c = houses[type];
    Value o = tbl({{"template", sold ? "HousePurchaseSale" : "HousePurchase"},
                   {"titleText", L(c.titleText)},
                   {"bodyText", L("HOUSE_PURCHASE")},
                   {"body2Text", L("HOUSE_NO_WORRY")},
                   {"price", price}});
    // The card's banner in its title colour over the popup, and its island as the icon.
    o.set("titleFilename", c.titleImg);
    o.set("titleFontColor", platform::arr({c.title[0], c.title[1], c.title[2]}));
    const Value islands = art::loadTable(kIslands);
    if (auto idx = art::getFrameIndex(islands, c.frame)) {
        o.set("iconSheet", tbl({{"filename", art::imagePath(kIslands)}, {"options", art::sheetOptions(islands)}}));
        o.set("iconFrames", platform::arr({*idx}));
    }
    if (sold) {
        o.set("oldPrice", sale["price"].toNumber());
        o.set("discount", discountText(price, sale["price"].toNumber()));
    }
    auto weak = weakSelf();
    // The popup tests the purse again at the confirming tap; buy takes the charms once.
    o.set("callBack", platform::fn([weak, h, pid, price](const platform::Args&) -> Value {
              if (auto self = weak.lock(); self && !self->destroyed_) self->buy(h, pid, price);
              return {};
          }));
    // Copies are captured instead of the scene, so the callback can still save the list after the
    // scene is gone. It writes the two session keys that init reads, which lets a later visit
    // start with the same houses.
    auto hd = houseData;
    const std::string ht = houseType;
    o.set("buyCharmsCallBack", platform::fn([hd, ht](const platform::Args&) -> Value {
              Value list = platform::arr();
              for (const auto& x : hd) list.set(static_cast<int64_t>(list.length() + 1), Value(x));
              data::models::appSession().set("tempHouseDataReference", list);
              data::models::appSession().set("tempHouseTypeReference", ht);
              return {};
          }));
    comps::charmsPopup::create(o);
}

void vDock::buy(const std::shared_ptr<data::models::modelHouse>& h, const std::string& productId, double price) {
    auto user = data::models::sessionUser();
    // Never sold twice, never for fewer charms than the price.
    if (!user || h->data["state"].toString() != "locked" || user->getCharms() < price) return;
    h->setOwned(productId);
    h->checkGiftInventoryItems();
    user->adjustCharms(tbl({{"charms", -price}}));
    ++purchases;
    // Logged after the charms are taken, so playerCharms is what is left after the purchase.
    if (auto app = game::context())
        app->AT("purchase", tbl({{"item", productId},
                                 {"cost", price},
                                 {"quantity", 1},
                                 {"playerCharms", user->getCharms()},
                                 {"playerCoins", user->getCoins()},
                                 {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
    // Saved before travelling, so the purchase is handed to storage before the scene is left.
    if (auto app = game::context(); app && app->manager) app->manager->saveAll();
    data::models::appSession().set("justPurchasedHouse", true);
    travel(h);
}

// The scene's own cleanup runs once however often this is called; the base teardown runs on each
// call.
void vDock::teardown() {
    if (!destroyed_) {
        // Set first, so that callbacks arriving during the cleanup find the scene gone and do
        // nothing.
        destroyed_ = true;
        dockMusic::fadeAllOut(audio(), fadeTime());
        auto app = game::context();
        if (app && app->coind) {
            app->coind->hide();
            if (changedWalletState) app->coind->inhibitStoreButtons(false);
        }
        // Has to come before scroll is destroyed and reset, since the listener hangs on its group.
        if (snappedListener_ && scroll && scroll->ui) scroll->ui->removeEventListener(snappedListener_);
        if (destinationButton) destinationButton->removeSelf();
        if (destinationMenu) destinationMenu->removeSelf();
        // Weather is resumed only if this scene is still the one on record as having paused it.
        if (addons::addonEnvEffects::weatherPausedBy() == "vDock") addons::addonEnvEffects::resumeWeather();
        if (scroll) scroll->destroy();
        scroll = nullptr;
    }
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
