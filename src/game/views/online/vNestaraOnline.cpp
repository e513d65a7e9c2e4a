/*
 * Shows other players' islands in one cover flow per view mode and lets the player search for,
 * befriend and visit them. init fills the flows from the online record and ends in switchViewMode,
 * which shows one flow and passes its entry to updateCurrentPlayer. A tap runs from houseTouched
 * through sendVisit to visitUserCallback; a search runs from userInput through
 * searchResultsCallback to finishSearch. These steps share viewMode, currentIndex, benabled,
 * searchInProgress and cancelSearch. Entry positions count from 1 and 0 means nobody. Delayed
 * callbacks hold the scene weakly, and torn_ marks a scene already taken down.
 */
#include "game/views/online/vNestaraOnline.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/ui/controls/qvCoverFlow.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/art/sheets.h"
#include "game/services/hudCommon.h"
#include "game/comps/loads/trainLoad.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/comps/meters/wifiTicketMeter.h"
#include "game/data/icons.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/uiservices/navHelpers.h"
#include "game/util/require.h"
#include "game/views/online/nestaraBrowser.h"
#include "game/views/nhood/vDock.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace nr = data::nestara;
namespace nb = nestaraBrowser;

namespace {

// Colours are red, green and blue fractions from 0 to 1. text() reads three numbers through a bare
// pointer, so an array passed to it needs at least three.
constexpr double kName[3] = {52 / 255.0, 52 / 255.0, 117 / 255.0};
constexpr double kPrompt[3] = {117 / 255.0, 133 / 255.0, 202 / 255.0};
constexpr double kLabel[3] = {0.19, 0.18, 0.46};
constexpr const char* kIslands = "art/nestara/online/islands";

using comps::hud::ownUserName;
using data::models::tuning;
// The player's online record.
Value online() { return comps::hud::nestara(); }

using nestaraBrowser::islandFrame;
// Types other than 2 and 3, unknown ones included, count as standard. The result goes to
// dockMusic::play, and init loads a stream called bgm_ plus each of these three names, so a new
// house name needs its stream there too.
const char* houseName(double houseType) {
    if (houseType == 2) return "enchanted";
    if (houseType == 3) return "haunted";
    return "standard";
}

// The result may be null when no text object could be made, which is why the callers test it
// before use. A width of 0 is the default for text that needs no set width.
platform::TextObjectPtr text(const platform::GroupPtr& g, const std::string& s, double x, double y, const char* font, double size,
                             const double* color, double width = 0, const std::string& align = "center") {
    platform::TextOptions o;
    o.text = s;
    o.x = x;
    o.y = y;
    o.font = font;
    o.fontSize = size;
    o.align = align;
    o.width = width;
    auto t = display::newText(g, o);
    if (t) t->setFillColor(color[0], color[1], color[2]);
    return t;
}

// A programming error of the browser: it stops a development build; a live one ignores the tap.
void programmingError(const std::string& why) {
    // Both ways out return to the caller, so a caller must leave its own method after reporting.
    // Without a context the message is only logged.
    auto app = game::context();
    if (app && app->env >= qvl1100::qvApplicationBase::ENV_DEV) {
        app->error(Value(why));
        return;
    }
    Log::error("vNestaraOnline: {}; ignored", why);
}

}  // namespace

// The scene is registered under the game namespace, a dot and kModule, with a factory that passes
// the options on to create.
void vNestaraOnline::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModule,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// Looks the mode up with find, because flows[mode] would add an empty flow for a wrong number. The
// pointer dies when discardFlow erases that mode, so it is not to be kept across calls.
vNestaraOnline::Flow* vNestaraOnline::getListForViewMode(int mode) {
    auto it = flows.find(mode);
    if (it == flows.end()) {
        programmingError("Invalid button ID when switching view mode.");
        return nullptr;
    }
    return &it->second;
}

// Makes an empty, hidden cover flow for a mode. An entry list already stored under the mode is not
// cleared, so a rebuild has to call discardFlow first, as the friends and search rebuilds do.
void vNestaraOnline::buildFlow(int mode, const platform::GroupPtr& parent) {
    auto& as = AS();
    Flow& f = flows[mode];
    f.items = display::newGroup();
    f.flow = qvl1100::qvCoverFlow::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
                                                {"snapon", as.w30},
                                                {"width", as.w80},
                                                {"x", as.w10},
                                                {"xf", 2.06},
                                                {"xd", 584},
                                                {"yf", 1.2},
                                                {"yd", 180},
                                                {"sf", 1.75},
                                                {"sd", 0.6},
                                                {"updateitems", false},
                                                {"itemui", Value(std::static_pointer_cast<platform::Object>(f.items))}}));
    // Leaving here keeps the mode's entry in flows with no usable flow. Later code therefore tests
    // f.flow, and the entry list can still be filled.
    if (!f.flow || !f.flow->ui) return;
    if (auto fg = std::dynamic_pointer_cast<platform::Group>(f.flow->ui)) fg->insert(f.items);
    f.items->setPosition(0, 0);
    f.flow->ui->setY(as.content.top + as.content.height * 0.55);
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    // A snap counts only after onStart and only for the mode on show. Flows also snap while init
    // fills them or while they are hidden, and that must not change currentIndex, which belongs to
    // viewMode.
    f.flow->ui->addEventListener("snapped", [weak, mode](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->torn_ || !s->started || mode != s->viewMode) return {};
        const int idx = e["idx"].toInt(0);
        auto* fl = s->getListForViewMode(mode);
        if (!fl || idx < 1 || idx > static_cast<int>(fl->list.size())) return {};
        s->updateCurrentPlayer(mode, idx);
        // With oldidx 0 or absent there was no earlier island, so the first snap of a flow makes
        // no sound.
        if (e["oldidx"].toNumber(0) > 0) addons::playSound("island_scroll");
        return {};
    });
    // Visibility is left to switchViewMode, which shows the flow of the current mode and hides the
    // others.
    f.flow->ui->setVisible(false);
}

// Appends one player to a mode's flow: the island goes into the flow, the avatar into the name
// panel's box. The callers pass records that came through checkedPlayer. Missing fields fall back
// to 0 hearts, avatar 1 and house type 1.
void vNestaraOnline::addEntry(int mode, const Value& record) {
    Flow& f = flows[mode];
    Entry e;
    e.username = record["UN"].toString("");
    e.hearts = record["H"].toNumber(0);
    e.avatarIcon = record["AI"].toNumber(1);
    e.houseType = record["HT"].toNumber(1);
    e.notificationID = record["N"];
    auto pic = display::newGroup(f.items);
    auto sheet = art::newSheet(kIslands);
    auto n = art::getFrameIndex(art::loadTable(kIslands), islandFrame(e.houseType));
    platform::DisplayObjectPtr island;
    if (sheet && n) island = display::newImage(pic, sheet, *n);
    // Without the sheet or the frame a plain rectangle takes the island's place, so the entry
    // still has something to see and touch and the positions stay in step with the list.
    if (!island) island = display::newRect(pic, 0, 0, 380, 370);
    pic->name = "island";
    e.sprite = pic;
    // A tap: a touch that begins and ends on the same island without a drag between.
    const int position = static_cast<int>(f.list.size()) + 1;
    // The start lies far outside the screen until a touch begins here. An "ended" whose "began"
    // fell on another island then measures a huge distance and is no tap. The listener shares this
    // pair between its calls.
    auto start = std::make_shared<std::pair<double, double>>(-1e9, -1e9);
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    // The answer is false for a tap as well, so this listener never claims the touch. The position
    // is fixed when the entry is made, which holds because lists only grow until the whole flow is
    // discarded.
    pic->addEventListener("touch", [weak, position, start, mode](const Value& t) -> Value {
        auto s = weak.lock();
        if (!s || s->torn_) return false;
        const std::string phase = t["phase"].toString("");
        const double x = t["x"].toNumber(0), y = t["y"].toNumber(0);
        if (phase == "began") *start = {x, y};
        if (phase == "ended" && std::hypot(x - start->first, y - start->second) < qvl1100::qvCoverFlow::kDragThreshold &&
            mode == s->viewMode)
            s->houseTouched(position);
        return false;
    });
    if (f.flow) f.flow->addItem(Value(std::static_pointer_cast<platform::Object>(pic)));
    // The avatar picture: a trophy avatar (above 500) shows its plain one.
    double ai = e.avatarIcon > data::icons::kTrophyBase ? e.avatarIcon - data::icons::kTrophyBase : e.avatarIcon;
    // Avatar 503 is looked up as 3, while 500 itself is not above the base and stays 500. Only the
    // picture changes: e.avatarIcon keeps 503, and addTouched stores that number with the friend.
    Value def = data::icons::getAvatarInfo(Value(ai))["def"];
    // A number without a picture falls back to the first avatar definition, so the player is still
    // listed with a face.
    if (!def["img"].isString()) {
        Log::debug("Invalid avatar icon ID encountered: {}", e.avatarIcon);
        def = data::icons::getAvatarIconDefs()[1];
    }
    // The picture is a child of avatarBox and not of the flow, so removing the flow does not
    // remove it. discardFlow takes these pictures away one by one.
    if (avatarBox && def["img"].isString()) e.avatarImage = display::newImage(avatarBox, def["img"].str());
    if (e.avatarImage) {
        // Shrinks the picture to at most 90 on its longer side and never enlarges it: 180 by 120
        // gives 90 / 180 = 0.5, while 60 by 40 would give 1.5 and is held at 1. The inner 1.0
        // avoids a division by zero for a picture without size.
        const double fit = std::min(1.0, 90 / std::max(1.0, std::max(e.avatarImage->contentWidth(), e.avatarImage->contentHeight())));
        e.avatarImage->setScale(fit, fit);
        // All the entries' pictures lie on top of each other in the box; showEntryAvatar turns on
        // the one that belongs to the current player.
        e.avatarImage->setVisible(false);
    }
    // From here the entry sits at the position its touch listener was given above, so nothing else
    // may be added to this list in between.
    f.list.push_back(e);
}

// Takes a mode's flow off the screen at once and frees its name in flows, so buildFlow can make a
// new one under the same mode straight away. A mode that has no flow is left alone.
void vNestaraOnline::discardFlow(int mode) {
    auto it = flows.find(mode);
    if (it == flows.end()) return;
    for (auto& e : it->second.list) {
        if (e.avatarImage) e.avatarImage->removeSelf();
        if (e.sprite) e.sprite->setVisible(false);
    }
    if (it->second.flow && it->second.flow->ui) it->second.flow->ui->setVisible(false);
    // The timer's copy of this pointer keeps the flow alive after the erase, until its display
    // object is removed 10 ms later.
    auto flow = it->second.flow;
    flows.erase(it);
    // Destroyed a little later: the flow may be handing out the touch that led here.
    platform::engine().timers.performWithDelay(10, [flow](const Value&) {
        if (flow && flow->ui) flow->ui->removeSelf();
    });
}

// Builds the friends list anew from the saved friends and leaves it hidden; the caller follows
// with switchViewMode. It goes into flowGroup, which lies under the buttons, so a rebuild during
// play does not cover them.
void vNestaraOnline::recreateFriendsFlow() {
    discardFlow(nb::kViewModeFriends);
    buildFlow(nb::kViewModeFriends, flowGroup);
    // A friend whose record fails checkedPlayer gets no island but stays in the saved list, since
    // nothing is written back here.
    const Value friends = online()["friends"];
    for (size_t i = 1; friends.isTable() && i <= friends.length(); ++i) {
        const Value f = nb::checkedPlayer(friends[static_cast<int>(i)]);
        if (f.isTable()) addEntry(nb::kViewModeFriends, f);
    }
    if (auto& fl = flows[nb::kViewModeFriends].flow) {
        fl->loadingComplete();
        fl->ui->setVisible(false);
    }
}

// The order of creation is the drawing order: background, flows, buttons, search group, notices,
// and last the loading overlay. The first mode is chosen only when all of these exist, because
// switchViewMode uses many of them without a test.
void vNestaraOnline::init(const Value& options) {
    name = "vNestaraOnline";
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    auto app = game::context();
    // The option eventToDispatch wins over event. The name is kept until onStart, which sends the
    // event; an empty name sends nothing.
    eventToDispatch = options["eventToDispatch"].toString(options["event"].toString(""));
    backView = options["backView"];
    backArgs = options["backArgs"];
    if (auto& a = addons::addonAudio::service()) {
        for (const char* st : {"bgm_enchanted", "bgm_haunted", "bgm_standard"}) a->loadStream(st);
        a->loadSound("island_scroll");
    }
    if (auto bg = display::newImage(g, "art/nestara/online/bg_nestara_online.png")) bg->setPosition(as.content.centerX, as.content.centerY);

    // The name panel first: the entries put their avatars into its box.
    namePanel = display::newGroup();
    avatarBox = display::newGroup(namePanel);
    auto boxImage = display::newImage(avatarBox, "art/nestara/online/bx_avatar.png");
    auto nameBox = display::newImage(namePanel, "art/nestara/online/bx_avatar_name.png");
    const double aw = boxImage ? boxImage->contentWidth() : 110, nw = nameBox ? nameBox->contentWidth() : 300;
    // Centres box, 16 point gap and name box together on the panel's origin. With widths 110 and
    // 300 the whole is 426 wide: the avatar box sits at -213 + 55 = -158, the name box at -158 +
    // 55 + 16 + 150 = 63, and its right edge at 213.
    avatarBox->setX(-(aw + 16 + nw) / 2 + aw / 2);
    if (nameBox) nameBox->setX(avatarBox->x() + aw / 2 + 16 + nw / 2);
    // The name keeps clear of the friend button at the box's right end.
    nameText = text(namePanel, "", (nameBox ? nameBox->x() : 0) - 40, 0, "Andes", kNameSize, kName, nw - 16 - 80);
    // Leaves 20 points of the box's height free. showName shrinks a name until it fits this limit,
    // so a box 80 high gives a name 60.
    nameMaxHeight = (nameBox ? nameBox->contentHeight() : 80) - 20;

    flowGroup = display::newGroup(g);
    for (int m : {nb::kViewModeRandom, nb::kViewModeFriends, nb::kViewModeTopPlayers}) buildFlow(m, flowGroup);
    // The loading mode has a flow that never gets an entry. switchViewMode can then treat it like
    // the others, and its empty list clears the name and fades the music.
    buildFlow(nb::kViewModeLoading, g);

    // Random players: the next batch each opening.
    const Value lists = online()["toplists"];
    const Value random = lists["randomUsers"];
    const int count = static_cast<int>(random.isTable() ? random.length() : 0);
    const nb::Batch batch = nb::randomBatch(count, static_cast<int>(online()["nextRandomUser"].toNumber(1)),
                                            static_cast<int>(tuning("NESTARA_ONLINE_MAX_RANDOM_USER", 10)));
    for (int i : batch.indices)
        if (Value p = nb::checkedPlayer(random[i]); p.isTable()) addEntry(nb::kViewModeRandom, p);
    // The place for the next batch moves on even when checkedPlayer refused some of this one, so
    // unusable records do not hold the list up. The user is marked dirty here and not saved at
    // once.
    if (count > 0) {
        online().set("nextRandomUser", batch.next);
        if (auto u = data::models::sessionUser()) u->dirty = true;
    }
    recreateFriendsFlow();
    const Value top = lists["topUsers"];
    for (size_t i = 1; top.isTable() && i <= top.length(); ++i)
        if (Value p = nb::checkedPlayer(top[static_cast<int>(i)]); p.isTable()) addEntry(nb::kViewModeTopPlayers, p);
    const Value kept = app ? app->getNestaraSearchResults() : Value();
    if (kept.isTable() && kept.length() > 0) {
        // A search flow exists only when results were kept or a search was sent. Code that asks
        // for it must allow for its absence.
        buildFlow(nb::kViewModeSearch, g);
        for (size_t i = 1; i <= kept.length(); ++i)
            if (Value p = nb::checkedPlayer(kept[static_cast<int>(i)]); p.isTable()) addEntry(nb::kViewModeSearch, p);
    }
    for (auto& [mode, f] : flows)
        if (f.flow) {
            // The entries are all in by now. searchResultsCallback has to unlock a flow again
            // before it adds more to it.
            f.flow->loadingComplete();
            f.flow->ui->setVisible(false);
        }

    buttonLayer = display::newGroup(g);
    // Mode buttons: friends centred 16 above the bottom, random to its left, top players to its right.
    struct ModeButton {
        int mode;
        const char *id, *image, *label;
    } defs[] = {{nb::kViewModeRandom, "randombtn", "btn_random", "nestaraBtnRandomPlayer"},
                {nb::kViewModeFriends, "friendbtn", "btn_friends", "nestaraBtnFriends"},
                {nb::kViewModeTopPlayers, "topplayerbtn", "btn_top_players", "nestaraBtnTopPlayers"}};
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    // These sizes serve when no button could be made. Otherwise the last button made sets the
    // width and height used to place all three.
    double bw = 210, bh = 72;
    for (const auto& d : defs) {
        const std::string img = std::string("art/nestara/online/") + d.image + ".png";
        auto b = widgets::Button::create(tbl({{"id", d.id},
                                              {"defaultFile", img},
                                              {"parent", Value(std::static_pointer_cast<platform::Object>(buttonLayer))},
                                              {"onRelease", platform::fn([weak, m = d.mode](const platform::Args&) -> Value {
                                                   if (auto s = weak.lock(); s && !s->torn_) s->viewModePressed(m);
                                                   return true;
                                               })}}));
        if (b) {
            b->name = d.id;
            bw = b->contentWidth();
            bh = b->contentHeight();
        }
        // The overlay is the button's lit look. switchViewMode shows it in place of the button of
        // the current mode, so that mode cannot be pressed again.
        auto over = display::newGroup(buttonLayer);
        display::newImage(over, std::string("art/nestara/online/") + d.image + "_on.png");
        over->setVisible(false);
        modeButtons[d.mode] = b;
        modeOverlays[d.mode] = over;
    }
    const double by = as.screen.bottom - 16 - bh / 2;
    for (const auto& d : defs) {
        // The offset comes from the difference of the mode numbers. With buttons 210 wide, a mode
        // one below friends lies 226 to the left and one above it 226 to the right, so renumbering
        // the modes would move the buttons.
        const double x = as.content.centerX + (d.mode - nb::kViewModeFriends) * (bw + 16);
        if (modeButtons[d.mode]) modeButtons[d.mode]->setPosition(x, by);
        modeOverlays[d.mode]->setPosition(x, by);
        // One label over the button and its overlay, 24 right and 6 up.
        if (auto label = text(buttonLayer, L(d.label), x + 24, by - 6, "BangoPro", 24, kLabel, bw - 70)) label->setHitTestable(false);
    }

    // The search group at the top left.
    searchGroup = display::newGroup(g);
    auto searchBox = display::newImage(searchGroup, "art/nestara/online/bx_avatar_name.png");
    const double sw = searchBox ? searchBox->contentWidth() : 300, sh = searchBox ? searchBox->contentHeight() : 80;
    if (searchBox) searchBox->setPosition(sw / 2, sh / 2);
    auto icon = art::newSheet("art/nestara/nestara_common");
    auto iconN = art::getFrameIndex(art::loadTable("art/nestara/nestara_common"), "btn_search");
    double iconW = 40;
    if (icon && iconN)
        if (auto i = display::newImage(searchGroup, icon, *iconN)) {
            // Scaled before it is measured, so iconW is the width as drawn. The prompt and the
            // field both take their left edge from it.
            i->setScale(0.8, 0.8);
            iconW = i->contentWidth();
            i->setPosition(10 + iconW / 2, sh / 2);
        }
    searchPrompt = text(searchGroup, L("NESTARA_ONLINE_SEARCH"), 20 + iconW, sh / 2, "Andes", 28, kPrompt, sw - 40 - iconW, "left");
    // Anchored at its left edge, the prompt starts where typed text starts, whatever its length in
    // the player's language.
    if (searchPrompt) searchPrompt->setAnchor(0, 0.5);
    // Without a context there is no field, so the other methods test searchField before they use
    // it.
    if (app) {
        searchField = app->newTextField(0, 0, sw - 40 - iconW / 2, sh - 24, searchGroup);
        if (searchField) {
            // The position is the field's centre, chosen so that its left edge meets the prompt's.
            // With a box 300 wide and an icon of 40 the field is 240 wide and centred at 180, so
            // it runs from 60 to 300.
            searchField->setPosition(20 + iconW + (sw - 40 - iconW / 2) / 2, sh / 2);
            // With no background of its own the field lets the drawn box and the prompt show.
            // userInput hides the prompt when typing begins, or the two texts would overlap.
            searchField->setHasBackground(false);
            searchField->setFont("native.systemFont", 28);
            searchField->setAlign("left");
            searchField->setTextColor({kName[0], kName[1], kName[2], 1});
            searchField->name = "searchEditField";
            searchField->addEventListener("userInput", [weak](const Value& e) -> Value {
                if (auto s = weak.lock(); s && !s->torn_) s->userInput(e["phase"].toString(""));
                return {};
            });
        }
    }
    searchGroup->setPosition(as.screen.left + 16, as.screen.top + 16);

    // The three notices share one place, and switchViewMode shows at most one of them at a time.
    friendNotice = text(g, L("NESTARA_ONLINE_FRIEND_EMPTY"), as.content.centerX, as.content.centerY - 120, "Andes", 28, kName, 300);
    noResultNotice = text(g, L("NESTARA_ONLINE_SEARCH_NORESULT"), as.content.centerX, as.content.centerY - 120, "Andes", 28, kName, 300);
    emptyListNotice = text(g, L("NESTARA_ONLINE_LIST_EMPTY"), as.content.centerX, as.content.centerY - 120, "Andes", 28, kName, 300);
    for (auto& n : {friendNotice, noResultNotice, emptyListNotice})
        if (n) n->setVisible(false);

    backButton = widgets::Button::create(tbl({
        {"id", "backbtn"},
        {"defaultFile", "art/global_assets/buttons/btn_exit.png"},
        {"parent", Value(std::static_pointer_cast<platform::Object>(buttonLayer))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             auto s = weak.lock();
             // While a visit is being started benabled is false, and leaving is refused.
             if (!s || s->torn_ || !s->benabled) return true;
             const Value view = s->backView.isString() ? s->backView : Value("views.vNestaraCentral");
             const Value args = s->backArgs;
             // The view and its arguments are captured by value, so the callback given to showLoad
             // does not need this scene to be alive when it runs.
             if (auto a = game::context())
                 a->showLoad([view, args] {
                     if (auto b = game::context()) b->gotoView(view.str(), args);
                 });
             return true;
         })},
    }));
    const double edge = tuning("edgeBuffer", 8);
    if (backButton)
        backButton->setPosition(as.screen.right - edge - backButton->contentWidth() / 2,
                                as.screen.bottom - edge - backButton->contentHeight() / 2);

    // The name panel 16 points above the mode buttons, with its friend buttons.
    buttonLayer->insert(namePanel);
    // Puts the panel's lower edge 16 above the buttons' upper edge. With buttons 72 high and an
    // avatar box of 110 its centre is 36 + 16 + 55 = 107 above theirs.
    namePanel->setPosition(as.content.centerX, by - bh / 2 - 16 - (boxImage ? boxImage->contentHeight() : 110) / 2);
    const double nameRight = (nameBox ? nameBox->x() + nw / 2 : 150);
    addButton = widgets::Button::create(tbl({{"id", "addbtn"},
                                             {"defaultFile", "art/menus/social/add_friend.png"},
                                             {"parent", Value(std::static_pointer_cast<platform::Object>(namePanel))},
                                             {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                  if (auto s = weak.lock(); s && !s->torn_) s->addTouched();
                                                  return true;
                                              })}}));
    removeButton = widgets::Button::create(tbl({{"id", "removebtn"},
                                                {"defaultFile", "art/menus/adoption/btn_remove.png"},
                                                {"parent", Value(std::static_pointer_cast<platform::Object>(namePanel))},
                                                {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                     if (auto s = weak.lock(); s && !s->torn_) s->removeTouched();
                                                     return true;
                                                 })}}));
    // Scaled first, because the position uses the width as drawn to keep 8 points from the name
    // box's right edge. The button starts hidden; updateCurrentPlayer decides whether the shown
    // player can be added or removed.
    if (addButton) {
        addButton->setScale(0.6, 0.6);
        addButton->setPosition(nameRight - 8 - addButton->contentWidth() / 2, 0);
        addButton->setVisible(false);
    }
    if (removeButton) {
        removeButton->setScale(0.8, 0.8);
        removeButton->setPosition(nameRight - 11 - removeButton->contentWidth() / 2, 0);
        removeButton->setVisible(false);
    }

    ticketMeter = comps::wifiTicketMeter::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(buttonLayer))}}));

    // The loading overlay: a nearly clear scrim that catches touches, and the spinner.
    loadingOverlay = display::newGroup(g);
    loadingOverlay->setPosition(as.content.centerX, as.content.centerY);
    // Twice the app's size around the centre, so the scrim reaches past the content area to the
    // screen's edges.
    auto scrim = display::newRect(loadingOverlay, 0, 0, as.width * 2, as.height * 2);
    scrim->setFillColor(1, 1, 1);
    scrim->setAlpha(0.01);
    // Touches of all phases are claimed, so islands and buttons underneath get none while the
    // overlay is up. Only the end of a touch gives up the search.
    scrim->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (s && !s->torn_ && e["phase"].toString("") == "ended") s->scrimTouched();
        return true;
    });
    spinner = display::newImage(loadingOverlay, "art/menus/loading/spinner_loading.png");
    if (spinner) spinner->setY(-50);
    loadingOverlay->setVisible(false);

    addons::addonEnvEffects::pauseWeather("nestara");
    if (app && app->enveffects && app->enveffects->vfx) app->enveffects->vfx->clear();

    // The first mode: kept search results, else friends when there are some, else top players.
    const bool searched = flows.count(nb::kViewModeSearch) && !flows[nb::kViewModeSearch].list.empty();
    const bool friends = !flows[nb::kViewModeFriends].list.empty();
    int first = searched ? nb::kViewModeSearch : friends ? nb::kViewModeFriends : nb::kViewModeTopPlayers;
    // viewModePressed reports the friends view when its button is pressed. The first mode does not
    // pass through there, so it is reported here.
    if (!searched && friends && app) app->AT("viewfriends", tbl());
    // Zero means that no mode has been shown yet, so switchViewMode finds no earlier flow whose
    // avatars it would have to hide.
    viewMode = 0;
    switchViewMode(first);
    const std::string from = options["fromView"].toString("");
    if (app && (from == "vMrZaruStore" || from == "vNhood" || from == "neighborhood")) app->hideLoad();
}

// Makes a mode the current one and brings the whole scene in line with it: flows, overlay,
// notices, search group, name panel, buttons and current player. It can be called again for the
// same mode, as finishSearch may do when more answers arrive.
void vNestaraOnline::switchViewMode(int mode) {
    if (!nb::modeRow(mode)) {
        programmingError("Invalid button ID when switching view mode.");
        return;
    }
    auto app = game::context();
    // Leaving for another list gives up a running search. The request itself goes on, and
    // searchResultsCallback drops its answer when it sees the mark. The loading mode is left out
    // because it is part of searching.
    if (searchInProgress && mode != nb::kViewModeSearch && mode != nb::kViewModeLoading) cancelSearch = true;
    const int old = viewMode;
    // The flow of the old mode may be gone already, since resetSearchFeature discards the search
    // flow while viewMode still names it. Hence the count before the lookup.
    if (Flow* of = flows.count(old) ? &flows[old] : nullptr)
        for (auto& e : of->list)
            if (e.avatarImage) e.avatarImage->setVisible(false);
    viewMode = mode;
    for (auto& [m, f] : flows)
        if (f.flow && f.flow->ui) f.flow->ui->setVisible(m == mode);
    if (loadingOverlay) loadingOverlay->setVisible(mode == nb::kViewModeLoading || (mode == nb::kViewModeSearch && searchInProgress));
    if (mode == nb::kViewModeLoading) startSpinner();
    // Kept results are for coming back to the search list, so choosing another list forgets them.
    // The loading mode leaves them alone.
    if (mode != nb::kViewModeSearch && mode != nb::kViewModeLoading && app) app->clearNestaraSearchResults();

    Flow& f = flows[mode];
    const bool empty = f.list.empty();
    auto& as = AS();
    // Centres a search box about 300 wide just under a notice. A notice at y 200 and 60 high puts
    // the group's top at 200 + 30 + 10 = 240.
    auto placeSearchBelow = [&](const platform::TextObjectPtr& notice) {
        if (!notice || !searchGroup) return;
        searchGroup->setPosition(as.content.centerX - 150, notice->y() + notice->contentHeight() / 2 + 10);
    };
    if (friendNotice) friendNotice->setVisible(false);
    if (noResultNotice) noResultNotice->setVisible(false);
    if (emptyListNotice) emptyListNotice->setVisible(false);
    if (mode == nb::kViewModeFriends && empty) {
        friendNotice->setVisible(true);
        searchGroup->setVisible(true);
        placeSearchBelow(friendNotice);
        namePanel->setVisible(false);
    } else if (mode == nb::kViewModeSearch && empty && !searchInProgress) {
        // An empty search list means no result only when the search has ended. While answers are
        // still expected the last branch applies instead.
        noResultNotice->setVisible(true);
        searchGroup->setVisible(true);
        placeSearchBelow(noResultNotice);
        namePanel->setVisible(false);
    } else if ((mode == nb::kViewModeRandom || mode == nb::kViewModeTopPlayers) && empty) {
        // No one the online world named passed the checks: words, not an empty plate.
        emptyListNotice->setVisible(true);
        searchGroup->setPosition(as.screen.left + 16, as.screen.top + 16);
        searchGroup->setVisible(!searchInProgress);
        namePanel->setVisible(false);
    } else if (mode == nb::kViewModeLoading) {
        searchGroup->setVisible(false);
        namePanel->setVisible(false);
    } else {
        // The group may still stand under a notice from the mode before, so it is moved back to
        // its corner.
        searchGroup->setPosition(as.screen.left + 16, as.screen.top + 16);
        searchGroup->setVisible(!searchInProgress);
        // The panel is hidden only in a search that is still running and has found nobody yet;
        // otherwise there is a player to name.
        namePanel->setVisible(mode != nb::kViewModeSearch || !searchInProgress || !empty);
    }
    // The field's visibility is set by itself to follow its group, so that no input field is left
    // on screen without its box.
    if (searchField) searchField->setVisible(searchGroup->isVisible());
    for (auto& [m, b] : modeButtons) {
        if (b) b->setVisible(m != mode);
        if (modeOverlays[m]) modeOverlays[m]->setVisible(m == mode);
    }
    // Turns the flow's selected index into a position that exists: with five entries 0 becomes 1
    // and 7 becomes 5. An empty list gives 0, for nobody.
    int index = empty ? 0 : (f.flow ? std::clamp(f.flow->sidx, 1, static_cast<int>(f.list.size())) : 1);
    updateCurrentPlayer(mode, index);
}

// Handles the three mode buttons. The order matters: the search is cleared and the friends list
// rebuilt before switchViewMode picks the entry to show.
void vNestaraOnline::viewModePressed(int mode) {
    if (mode == viewMode) return;
    if (mode != nb::kViewModeRandom && mode != nb::kViewModeFriends && mode != nb::kViewModeTopPlayers) {
        programmingError("Invalid button ID when switching view mode.");
        return;
    }
    if (viewMode == nb::kViewModeSearch) resetSearchFeature();
    if (mode == nb::kViewModeFriends) {
        if (auto a = game::context()) a->AT("viewfriends", tbl());
        // Adding or removing a friend only sets this mark. The rebuild waits until the friends
        // list is opened by its button, so the islands do not change under the player's hands.
        if (rebuildFriendsList) {
            rebuildFriendsList = false;
            recreateFriendsFlow();
        }
    }
    switchViewMode(mode);
}

// Shows the avatar at a position counted from 1 and hides the others of that mode; 0 hides them
// all.
void vNestaraOnline::showEntryAvatar(int mode, int index) {
    Flow& f = flows[mode];
    for (size_t i = 0; i < f.list.size(); ++i)
        if (f.list[i].avatarImage) f.list[i].avatarImage->setVisible(static_cast<int>(i) + 1 == index);
}

void vNestaraOnline::showName(const std::string& name) {
    if (!nameText) return;
    // A long name (up to 32 bytes, often without a space) takes a smaller size, never more lines
    // than its box holds.
    nameText->setSize(kNameSize);
    // Measured at full size first, so a short name after a long one is large again. The loop then
    // takes off one point at a time until the text fits or the smallest size is reached; at that
    // size it stays, even if still too high.
    nameText->setText(name);
    while (nameText->height() > nameMaxHeight && nameText->size() > kSmallestNameSize) nameText->setSize(nameText->size() - 1);
}

// Brings name, avatar, friend buttons and music in line with one entry. The mode given must be the
// current one, because addTouched and removeTouched later pair currentIndex with viewMode; both
// callers see to that.
void vNestaraOnline::updateCurrentPlayer(int mode, int index) {
    Flow& f = flows[mode];
    // Never points past the list, so for an empty list any index becomes 0 or less and takes the
    // branch for nobody.
    index = std::min(index, static_cast<int>(f.list.size()));
    currentIndex = index;
    if (index <= 0) {
        auto audio = dockMusic::serviceAudio();
        dockMusic::fadeAllOut(audio, tuning("AUDIO_FADE_TIME", 1000));
        if (nameText) nameText->setText("");
        if (addButton) addButton->setVisible(false);
        if (removeButton) removeButton->setVisible(false);
        showEntryAvatar(mode, 0);
        return;
    }
    const Entry& e = f.list[static_cast<size_t>(index) - 1];
    showName(e.username);
    showEntryAvatar(mode, index);
    auto u = data::models::sessionUser();
    const Value friends = online()["friends"];
    // The choice of buttons takes in the mode, whether this player is already a friend or is the
    // user, and how full the friends list is.
    const nb::Buttons b = nb::friendButtons(mode, u && u->isUserInFriendsList(e.username), e.username == ownUserName(),
                                            friends.isTable() ? friends.length() : 0,
                                            static_cast<size_t>(tuning("maxFriendsCount", 100)));
    if (addButton) addButton->setVisible(b.add);
    if (removeButton) removeButton->setVisible(b.remove);
    auto audio = dockMusic::serviceAudio();
    dockMusic::play(houseName(e.houseType), audio, tuning("AUDIO_FADE_TIME", 1000));
}

void vNestaraOnline::addTouched() {
    if (!benabled || currentIndex <= 0) return;
    Flow& f = flows[viewMode];
    // The position was stored earlier, so it is checked against the list as it is now before an
    // entry is read.
    if (currentIndex > static_cast<int>(f.list.size())) return;
    const Entry& e = f.list[static_cast<size_t>(currentIndex) - 1];
    auto u = data::models::sessionUser();
    // Keeps a player from being stored twice in the friends list.
    if (!u || u->isUserInFriendsList(e.username)) return;
    Value n = u->data["nestara"];
    if (!n["friends"].isTable()) n.set("friends", platform::arr({}));
    // The keys are those that addEntry reads back, so a new field has to be added in both places.
    n["friends"].table()->append(tbl({{"UN", e.username}, {"AI", e.avatarIcon}, {"H", e.hearts}, {"HT", e.houseType}, {"N", e.notificationID}}));
    u->dirty = true;
    u->save(true);
    // The array is indexed by viewMode, so its order follows the mode numbers. A new mode needs
    // its word here, or the lookup would run past the end.
    static const char* sources[] = {"", "random", "friends", "top players", "search", ""};
    platform::runtime().dispatchEvent(tbl({{"name", "evtFriendAdded"}, {"username", e.username}, {"source", sources[viewMode]}}));
    // Equality reports the limit once, on the add that reaches it: with a limit of 100, going from
    // 99 to 100 friends.
    if (n["friends"].length() == static_cast<size_t>(tuning("maxFriendsCount", 100)))
        if (auto a = game::context()) a->AT("friendsmaxed", tbl({{"username", ownUserName()}}));
    // No snap follows a press, so the buttons are swapped here and not by updateCurrentPlayer.
    if (addButton) addButton->setVisible(false);
    if (removeButton) removeButton->setVisible(true);
    // Undoes the dimming by removeTouched when a friend just removed is added back.
    if (viewMode == nb::kViewModeFriends && e.sprite) e.sprite->setAlpha(1);
    if (searchInProgress) cancelSearch = true;
    rebuildFriendsList = true;
}

void vNestaraOnline::removeTouched() {
    if (!benabled || currentIndex <= 0) return;
    Flow& f = flows[viewMode];
    if (currentIndex > static_cast<int>(f.list.size())) return;
    const Entry& e = f.list[static_cast<size_t>(currentIndex) - 1];
    auto u = data::models::sessionUser();
    if (!u) return;
    Value friends = u->data["nestara"]["friends"];
    // Copies the list without the first friend of that name and puts the copy in its place. Later
    // records of the same name stay: A, B, A without A becomes B, A. When the name is not found
    // the copy is equal to the old list.
    Value kept = platform::arr({});
    bool removed = false;
    for (size_t i = 1; friends.isTable() && i <= friends.length(); ++i) {
        const Value fr = friends[static_cast<int>(i)];
        if (!removed && fr["UN"].toString("") == e.username) {
            removed = true;
            continue;
        }
        kept.table()->append(fr);
    }
    u->data["nestara"].set("friends", kept);
    u->dirty = true;
    u->save(true);
    if (addButton) addButton->setVisible(true);
    if (removeButton) removeButton->setVisible(false);
    // The island stays in the friends list, dimmed, until the next rebuild, so the player can
    // still take the removal back.
    if (viewMode == nb::kViewModeFriends && e.sprite) e.sprite->setAlpha(0.4);
    if (searchInProgress) cancelSearch = true;
    rebuildFriendsList = true;
}

void vNestaraOnline::houseTouched(int index) {
    if (!benabled) return;
    Flow& f = flows[viewMode];
    if (index < 1 || index > static_cast<int>(f.list.size())) {
        programmingError("Tapped user index out of bounds: " + std::to_string(index) + " " + std::to_string(f.list.size()));
        return;
    }
    // Blocks further taps, the friend buttons and the back button, so one visit is started at a
    // time. It is lifted when no ticket could be spent or the visit fails.
    benabled = false;
    platform::native::setKeyboardFocus(nullptr);
    if (searchField) searchField->setText("");
    if (searchInProgress) cancelSearch = true;
    // A copy, since the flow that holds the entry may be discarded before the answer comes.
    // selectedPlayer keeps it for sendVisit and visitUserCallback.
    const Entry e = f.list[static_cast<size_t>(index) - 1];
    // The player's own island leads home directly, with no ticket and no request. benabled stays
    // false because the scene is being left.
    if (e.username == ownUserName()) {
        util::navHelpers::gotoNeighborhood();
        return;
    }
    selectedPlayer = e;
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    platform::engine().timers.performWithDelay(100, [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->torn_) return;
        const bool spent = comps::trainLoad::startTicket([weak] {
            if (auto t = weak.lock(); t && !t->torn_) t->sendVisit();
        });
        // No ticket: the purchase popup is open; the scene takes taps again.
        if (!spent) s->benabled = true;
    });
}

// Sends only the name of selectedPlayer, so that must be set first. It spends no ticket itself;
// houseTouched reaches it through startTicket.
void vNestaraOnline::sendVisit() {
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    online::socialActionVisit(tbl({{"UN", selectedPlayer.username}}), [weak](const Value& r) {
        auto s = weak.lock();
        if (!s || s->torn_) {
            Log::debug("vNestaraOnline: a visit answer after the scene left");
            return;
        }
        s->visitUserCallback(r);
    });
}

void vNestaraOnline::visitUserCallback(const Value& r) {
    // An answer without a result code counts as unreachable, so it takes the path for failures.
    const int code = static_cast<int>(r["resultcode"].toNumber(nr::kResultUnavailableUnreachable));
    const std::string request = r["request"].toString("");
    if (code == nr::kResultSuccess) {
        if (request != nr::kNestaraRequestVisit) return;
        auto app = game::context();
        // Only modes whose row names a visit mode write it to the session; the others leave the
        // earlier value.
        const nb::ModeRow* row = nb::modeRow(viewMode);
        if (app && row && row->visitMode) app->session.set("visitMode", *row->visitMode);
        auto u = data::models::sessionUser();
        const Value data = r["resultdata"];
        // The visit is of the player tapped: an answer naming nobody plain, or someone else, does
        // not rename them ("???") nor make a friend a stranger to add.
        const Value checked = nb::checkedPlayer(data);
        if (app && (!checked.isTable() || checked["UN"].toString("") != selectedPlayer.username)) {
            app->session.set("visitUN", selectedPlayer.username);
            app->session.set("visitAI", selectedPlayer.avatarIcon);
        }
        // A friend takes the avatar the answer names; an answer without one keeps the friend's.
        const bool answeredAvatar = checked.isTable() && comps::hud::wholeNumber(data["AI"], 0, 100000).has_value();
        if (u && answeredAvatar && u->isUserInFriendsList(data["UN"].str())) {
            Value friends = u->data["nestara"]["friends"];
            for (size_t i = 1; i <= friends.length(); ++i)
                if (friends[static_cast<int>(i)]["UN"] == data["UN"]) friends[static_cast<int>(i)].set("AI", checked["AI"]);
            u->dirty = true;
        }
        util::navHelpers::gotoNeighborhood();
        return;
    }
    if (request == nr::kNestaraRequestVisit || request.empty())
        if (auto u = data::models::sessionUser()) u->refundTicket();
    benabled = true;
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    online::openNestaraResultDialog(code, [weak](const Value& d) {
        auto s = weak.lock();
        if (!s || s->torn_) return;
        if (d["isContentUpToDate"].truthy()) s->sendVisit();  // no ticket for the retry
        else if (auto a = game::context()) a->hideLoad();
    });
}

// Follows the field's phases: "began" hides the prompt, "editing" limits the length, and "ended"
// or "submitted" gives up the keyboard. Only a submitted text that is not empty starts a search.
void vNestaraOnline::userInput(const std::string& phase) {
    if (!searchField) return;
    if (phase == "began") {
        if (searchPrompt) searchPrompt->setVisible(false);
        return;
    }
    if (phase == "editing") {
        const size_t max = static_cast<size_t>(tuning("NESTARA_SEARCH_MAX_LENGTH", 30));
        const std::string cut = nb::cutSearchText(searchField->text(), max);
        // Written back only when something was cut off, so ordinary typing is not disturbed.
        if (cut != searchField->text()) searchField->setText(cut);
        return;
    }
    if (phase != "ended" && phase != "submitted") return;
    const std::string t = searchField->text();
    if (searchPrompt) searchPrompt->setVisible(t.empty());
    platform::native::setKeyboardFocus(nullptr);
    if (phase != "submitted" || t.empty()) return;
    // Removes the islands of the last search first, because buildFlow keeps an existing entry list
    // and old and new results would mix.
    discardFlow(nb::kViewModeSearch);
    buildFlow(nb::kViewModeSearch, group());
    if (nameText) nameText->setText("");
    if (addButton) addButton->setVisible(false);
    if (removeButton) removeButton->setVisible(false);
    // The new flow was added to the scene last and would cover the buttons and the overlay. They
    // are raised in this order, so the overlay ends on top and catches touches.
    for (auto& o : {std::static_pointer_cast<platform::DisplayObject>(buttonLayer), std::static_pointer_cast<platform::DisplayObject>(loadingOverlay)})
        if (o) o->toFront();
    if (auto a = game::context()) a->clearNestaraSearchResults();
    searchArgs = nb::isAddressSearch(t) ? tbl({{"E", t}}) : tbl({{"UN", t}});
    // Set before the loading mode is shown, because the spinner starts another turn only while a
    // search is in progress.
    searchInProgress = true;
    cancelSearch = false;
    switchViewMode(nb::kViewModeLoading);
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    online::socialActionFindUser(searchArgs, [weak](const Value& r) {
        if (auto s = weak.lock()) s->searchResultsCallback(r);
    });
}

// Takes one page of found players, asks for the next while the answer says there is more, and
// shows what has come so far. The continued request calls back here, so this runs once for each
// page.
void vNestaraOnline::searchResultsCallback(const Value& r) {
    // Drops the answer of a search given up, and clears both marks for the next one. After
    // teardown no display object is touched.
    if (torn_ || cancelSearch) {
        cancelSearch = false;
        searchInProgress = false;
        if (!torn_ && loadingOverlay) loadingOverlay->setVisible(false);
        return;
    }
    const int code = static_cast<int>(r["resultcode"].toNumber(nr::kResultUnavailableUnreachable));
    if (code != nr::kResultSuccess) {
        searchInProgress = false;
        if (loadingOverlay) loadingOverlay->setVisible(false);
        std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
        online::openNestaraResultDialog(code, [weak](const Value&) {
            if (auto s = weak.lock(); s && !s->torn_) s->switchViewMode(nb::kViewModeFriends);
        });
        return;
    }
    Flow& f = flows[nb::kViewModeSearch];
    // 1 tells finishSearch to open the search list. When entries are already there and a page
    // brings more, it becomes the first new position, such as 5 after four entries.
    int firstNew = 1;
    const Value page = r["resultdata"];
    if (page.isTable() && page.length() > 0) {
        if (!f.list.empty()) {
            if (f.flow) f.flow->unlockForLoading();
            firstNew = static_cast<int>(f.list.size()) + 1;
        }
        Value checked = platform::arr({});
        for (size_t i = 1; i <= page.length(); ++i) {
            const Value p = nb::checkedPlayer(page[static_cast<int>(i)]);
            if (!p.isTable()) {
                Log::warn("finduser: a found player without a usable name left out");
                continue;
            }
            checked.table()->append(p);
            bool listed = false;
            // addEntry grows this same list, so a name that comes twice within one page is caught
            // as well as one from an earlier page.
            for (const auto& e : f.list) listed = listed || e.username == p["UN"].str();
            if (!listed) addEntry(nb::kViewModeSearch, p);
        }
        if (auto a = game::context()) a->addNestaraSearchResults(checked);
    }
    if (r["cancontinue"].toNumber(0) == 1) {
        // A deep copy, so continueScan does not end up in searchArgs, which is copied afresh for
        // each further page.
        Value next = searchArgs.isTable() ? Value(searchArgs.table()->deepCopy()) : tbl({});
        next.set("continueScan", 1);
        std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
        online::socialActionFindUser(next, [weak](const Value& res) {
            if (auto s = weak.lock()) s->searchResultsCallback(res);
        });
    } else {
        searchInProgress = false;
        // Reported only when the last page is in and the whole address search found nobody.
        if (searchArgs["E"].isString() && f.list.empty())
            platform::engine().timers.performWithDelay(100, [](const Value&) {
                platform::runtime().dispatchEvent(tbl({{"name", "evtNestaraEmailSearchFailed"}}));
            });
    }
    finishSearch(firstNew);
}

// Called after each good page and when the player gives up. With firstNew 1 it switches to the
// search list shortly after; a later page that adds players leaves the current view and selection
// alone.
void vNestaraOnline::finishSearch(int firstNew) {
    Flow& f = flows[nb::kViewModeSearch];
    if (f.flow) f.flow->loadingComplete();
    if (loadingOverlay) loadingOverlay->setVisible(false);
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    if (firstNew == 1)
        platform::engine().timers.performWithDelay(10, [weak](const Value&) {
            if (auto s = weak.lock(); s && !s->torn_) s->switchViewMode(nb::kViewModeSearch);
        });
}

// Gives up waiting. The search list opens as it stands, and searchInProgress remains set until the
// late answer arrives and is dropped.
void vNestaraOnline::scrimTouched() {
    if (viewMode != nb::kViewModeLoading) return;
    cancelSearch = true;
    finishSearch(1);
}

// Clears text, flow and arguments together, so the next visit to the search starts from nothing.
// It does not change viewMode; the caller switches right after.
void vNestaraOnline::resetSearchFeature() {
    if (searchField) searchField->setText("");
    if (searchPrompt) searchPrompt->setVisible(true);
    discardFlow(nb::kViewModeSearch);
    searchArgs = Value();
}

// Turns the spinner once in 1.5 seconds and starts itself again while a search is in progress.
// Each turn stops one degree short of full, so the jump back to 0 carries the motion on.
void vNestaraOnline::startSpinner() {
    if (!spinner) return;
    spinner->setRotation(0);
    platform::TransitionOptions o;
    o.time = 1500;
    std::weak_ptr<vNestaraOnline> weak = std::static_pointer_cast<vNestaraOnline>(shared_from_this());
    o.onComplete = [weak](const std::shared_ptr<platform::Tweenable>&) {
        if (auto s = weak.lock(); s && !s->torn_ && s->searchInProgress) s->startSpinner();
    };
    platform::engine().transitions.to(spinner, {{"rotation", -359}}, o);
}

void vNestaraOnline::update() {
    auto audio = dockMusic::serviceAudio();
    dockMusic::settle(audio);
    // Hidden flows are updated as well as the one on show, so a flow's state does not wait for its
    // mode to be chosen.
    for (auto& [m, f] : flows)
        if (f.flow) f.flow->update();
}

bool vNestaraOnline::onStart() {
    auto app = game::context();
    if (app) app->AT("viewnronline", tbl());
    comps::trainLoad::stop();
    benabled = true;
    // Opens the way for the "snapped" listeners, which ignore what happens before this point.
    started = true;
    if (!eventToDispatch.empty()) platform::runtime().dispatchEvent(tbl({{"name", eventToDispatch}}));
    return false;
}

void vNestaraOnline::teardown() {
    // Set first, so callbacks that come during or after the teardown leave at once; the object
    // itself may live longer than the scene, and a successful lock alone is not enough.
    torn_ = true;
    if (spinner) platform::engine().transitions.cancel(spinner);
    // The field is removed by its own call, before the base class takes the view down.
    if (searchField) searchField->removeSelf();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
