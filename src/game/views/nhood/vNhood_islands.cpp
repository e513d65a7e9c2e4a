// The neighbourhood's world: islands, decorations, bridge, moon, buildings and the dock, and in
// moving mode the pieces of the house being left.
#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/comps/shelf/harvestObject.h"
#include "game/data/HouseData.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/addons/addonAudio.h"
#include "game/views/nhood/nhoodArt.h"
#include "game/views/nhood/vNhood.h"
#include "game/widgets/islands.h"
#include "platform/core/engine.h"
#include "platform/display/image.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// Art inputs for one house: T is the record of its own type, S the "standard" record, which the
// nhoodArt calls take beside it, and state is the condition that picks the house picture.
struct TypeArt {
    Value T, S;
    std::string state;
};

// Turns a house into its art inputs and accepts null. A missing house, or one whose record is not
// a table, gets the standard record as T, and an empty state becomes "normal", so setupIslands can
// use the result without testing the house first.
TypeArt artOf(const std::shared_ptr<data::models::modelHouse>& h) {
    TypeArt a;
    a.S = data::HouseData::getType("standard");
    if (h) {
        auto [rec, state] = data::models::modelHouse::getHouseData(*h);
        a.T = rec;
        a.state = state;
    }
    if (!a.T.isTable()) a.T = a.S;
    if (a.state.empty()) a.state = "normal";
    return a;
}

// Loads the chosen picture at x, y plus the choice's own offsets. An empty choice gives null, as
// does a picture that does not load, so callers test the result. The choice's scale is not applied
// here; a building that needs it, such as the backyard, is scaled by the caller.
platform::ImageObjectPtr placed(const platform::GroupPtr& g, const nhoodArt::Choice& c, double x, double y) {
    if (!c) return nullptr;
    auto img = display::newImage(g, c.img);
    if (img) img->setPosition(x + c.offsetX, y + c.offsetY);
    return img;
}

}  // namespace

// Adds island i and its decoration to chain, with leftEdge as the island's left side in world
// units. The island is stored before the decoration is tried, and either may be missing, so
// detailOut can end up shorter than islandOut. Nothing is cleared here; the caller empties the
// lists or passes fresh ones.
void vNhood::buildIsland(const platform::GroupPtr& chain, const Value& T, const Value& S, int i, double leftEdge,
                         std::vector<platform::ImageObjectPtr>& islandOut, std::vector<platform::ImageObjectPtr>& detailOut) {
    const std::string m = data::models::appSession()["houseMonth"].toString();
    nhoodArt::Choice bg = nhoodArt::houseBackground(T, S, m);
    auto isl = display::newImage(chain, bg ? bg.img : std::string("art/neighborhood/houses/mushroom/island.png"));
    if (!isl) return;
    isl->setScale(bg.scale, bg.scale);
    isl->setAnchor(0, 0.5);
    const double W = isl->width() * bg.scale, H = isl->height() * bg.scale;
    // The anchor at the left edge and mid height makes x the island's left side and y its centre.
    // A picture 800 by 400 at scale 0.5 gives W = 400 and H = 200, so the centre lies at y = 80.
    isl->setPosition(leftEdge, 0.4 * H);
    isl->userData().set("piece", "island " + std::to_string(i));
    islandOut.push_back(isl);
    nhoodArt::Choice d = nhoodArt::houseDetails(T, S, m, i);
    if (!d) return;
    auto det = display::newImage(chain, d.img);
    if (!det) return;
    det->setScale(d.scale, d.scale);
    det->setAnchor(0.5, 1);
    // Anchored at its bottom centre, the decoration stands on the middle of the island. With
    // leftEdge -200, W 400 and offsetX 10, x is -200 + 200 + 10 - 5 = 5.
    det->setPosition(leftEdge + W / 2 + d.offsetX - 5, 0.4 * H + d.offsetY - 5);
    detailOut.push_back(det);
}

// Builds a dock in bgui showing the house types that dockTypes gives for typeLeft. It returns null
// when there are none, so both callers test the result before using it.
platform::GroupPtr vNhood::makeDock(const std::string& typeLeft, double x, double y) {
    Value list = platform::arr();
    // The list counts from 1, so setting index length() + 1 appends.
    for (const auto& t : nhoodArt::dockTypes(data::HouseData::HTYPES(), typeLeft)) list.set(static_cast<int64_t>(list.length() + 1), Value(t));
    if (list.length() == 0) return nullptr;
    // Three fifths of the widget's own size: so it fits, bobbing, between the shelf menu's button
    // and the monster peeking over the backyard fence.
    return widgets::islands::create(tbl({{"parent", Value(bgui)}, {"houses", list}, {"houseScales", platform::arr({0.42, 0.3})},
                                         {"numIslands", 2}, {"numClouds", 0}, {"x", x}, {"y", y}}));
}

// Builds the world in dependency order: the art records, then the islands, then the buildings
// placed from the islands' measurements, and in moving mode the regrouping of it all for the
// animation. The groups gui and bgui must exist beforehand, as must oldhousetype if a move is to
// be played, since that string alone switches moving mode on.
void vNhood::setupIslands(const std::vector<std::shared_ptr<data::models::modelHouse>>& houses) {
    auto app = game::context();
    const std::string m = data::models::appSession()["houseMonth"].toString();
    const bool visiting = data::models::isVisiting();
    const bool moving = !oldhousetype.empty();
    house = user ? user->getHouseData() : nullptr;
    // The user's own house comes first and the list's first entry stands in for it. The result may
    // still be null, which artOf accepts and the dock code below tests for.
    if (!house && !houses.empty()) house = houses.front();
    TypeArt cur = artOf(house);
    std::shared_ptr<data::models::modelHouse> oldHouse;
    if (moving)
        for (const auto& h : houses)
            if (h && h->data["housetype"].toString() == oldhousetype) oldHouse = h;
    // Outside moving mode, or when no house in the list has the old type, oldHouse is null here
    // and the old art is the standard one.
    TypeArt old = artOf(oldHouse);
    // One clock reading serves both the night test and the moon's state, so the two agree even if
    // the hour turns while the scene is being built.
    const double now = platform::engine().clock.wallSeconds();
    const bool night = getTimeOfDay(now) == "night";
    const std::string moonState = nhoodArt::moonStateAt(now);

    // Makes a moon whatever the hour and hides it by day through alpha 0, so the object exists
    // either way. It is not hit testable, so taps go through it to whatever lies behind. Moving
    // mode calls this a second time for the old house.
    auto makeMoon = [&](const TypeArt& a) -> platform::ImageObjectPtr {
        nhoodArt::Choice c = nhoodArt::houseMoon(a.T, moonState, m);
        if (!c) return nullptr;
        auto img = display::newImage(gui, c.img);
        if (img) {
            img->setPosition(0, 0);
            img->setAlpha(night ? 1 : 0);
            img->setHitTestable(false);
        }
        return img;
    };
    moon = makeMoon(cur);

    // The island chain.
    bgChain = display::newGroup(gui);
    islands.clear();
    islandDetails.clear();
    {
        // Island 1 centred on the world origin, island 2 where it ends.
        auto probe = nhoodArt::houseBackground(cur.T, cur.S, m);
        // This first picture is loaded just to learn its width, because the left edge has to be
        // known before buildIsland can place anything. With W = 400 the first island starts at
        // -200 and is centred on 0, and the second starts at 200, where the first ends.
        auto first = display::newImage(bgChain, probe ? probe.img : std::string("art/neighborhood/houses/mushroom/island.png"));
        const double W = first ? first->width() * probe.scale : 0;
        if (first) first->removeSelf();
        buildIsland(bgChain, cur.T, cur.S, 1, -W / 2, islands, islandDetails);
        buildIsland(bgChain, cur.T, cur.S, 2, -W / 2 + W, islands, islandDetails);
    }
    // All positions below derive from the first island, so without one the method stops here and
    // makes no buildings, gate or dock.
    if (islands.empty()) {
        Log::error("vNhood: no island picture for {}", m);
        return;
    }
    islandW = islands[0]->width();
    islandH = islands[0]->height();
    islandX = islands[0]->x();
    islandY = islands[0]->y();
    const double Wi = islandW, Hi = islandH;
    // The second island's real left side is used when it exists; otherwise the spot one island
    // width to the right of the first takes its place.
    const double left1 = islandX, left2 = islands.size() > 1 ? islands[1]->x() : islandX + Wi;
    const double cy = islandY;
    // On a visit the second island shows up to three station pieces in place of its usual
    // decoration. A record that is not a table, or a picture that cannot be made, skips that piece
    // and the loop goes on.
    if (visiting) {
        if (islandDetails.size() > 1) islandDetails[1]->setVisible(false);
        for (int i = 1; i <= 3; ++i) {
            Value rec = nhoodArt::stationDetails(cur.T, cur.S, m, i);
            if (!rec.isTable()) continue;
            platform::ImageObjectPtr img;
            if (rec["img"].isString()) {
                img = display::newImage(bgChain, rec["img"].str());
            } else {
                std::string sheetPath = rec["sheet"].toString();
                // Cuts the four characters of the file extension, so "art/x.png" becomes "art/x",
                // the name under which both the sheet and its frame table are looked up. A path of
                // four characters or fewer is left as it is.
                std::string table = sheetPath.size() > 4 ? sheetPath.substr(0, sheetPath.size() - 4) : sheetPath;
                auto sheet = art::newSheet(table);
                auto idx = art::getFrameIndex(art::loadTable(table), rec["frame"].toString());
                if (sheet && idx) img = display::newImage(bgChain, sheet, *idx);
            }
            if (!img) continue;
            const double sc = rec["scale"].toNumber(1);
            img->setScale(sc, sc);
            img->setAnchor(0.5, 1);
            img->setPosition(left2 + Wi / 2 + rec["offsetX"].toNumber(0) - 5, cy + rec["offsetY"].toNumber(0) - 5);
            stationDetails.push_back(img);
        }
    }
    bridge = display::newImage(bgChain, "art/neighborhood/houses/mushroom/bridge.png");
    // contentWidth is the size on screen with gui's zoom included, so dividing by gui's scale
    // brings it back to world units: 200 on screen at zoom 0.5 is 400 in the world. The lower
    // limit of 1e-9 prevents a division by zero.
    if (bridge) bridge->setPosition(left1 + 1.01 * islands[0]->contentWidth() / std::max(1e-9, gui->xScale()), cy - 0.27 * Hi);

    // Moving mode: the old house's first island, at the very back.
    std::vector<platform::ImageObjectPtr> oldIslands, oldDetails;
    if (moving) {
        bgChainOld = display::newGroup(gui);
        auto probe = nhoodArt::houseBackground(old.T, old.S, m);
        auto tmp = display::newImage(bgChainOld, probe ? probe.img : std::string("art/neighborhood/houses/mushroom/island.png"));
        // The old house's island may differ in width from the new one, so it is measured
        // separately. If its picture does not load, the new island's width is used.
        const double W = tmp ? tmp->width() * probe.scale : Wi;
        if (tmp) tmp->removeSelf();
        buildIsland(bgChainOld, old.T, old.S, 1, -W / 2, oldIslands, oldDetails);
        if (!oldIslands.empty()) islandsOld = oldIslands[0];
        if (!oldDetails.empty()) islandDetailsOld = oldDetails[0];
        // Each toBack goes beneath the one before it, so the order of these calls sets the depth.
        // From the back it becomes oldHouseGroup, currentHouseGroup, currentStoreGroup,
        // bgChainOld, then the rest of gui. The new house thus comes down in front of the old one
        // and behind the shop's island.
        bgChainOld->toBack();
        currentStoreGroup = display::newGroup(gui);
        currentStoreGroup->toBack();
        currentHouseGroup = display::newGroup(gui);
        currentHouseGroup->toBack();
        oldHouseGroup = display::newGroup(gui);
        oldHouseGroup->toBack();
        currentStoreGroup->name = "currentStoreGroup";
        currentHouseGroup->name = "currentHouseGroup";
        oldHouseGroup->name = "oldHouseGroup";
        moonOld = makeMoon(old);
    }
    // Without an old island, the old buildings are placed by the new island's measurements.
    const double oWi = islandsOld ? islandsOld->width() : Wi, oHi = islandsOld ? islandsOld->height() : Hi;
    const double oLeft = islandsOld ? islandsOld->x() : left1, oCy = islandsOld ? islandsOld->y() : cy;

    // Mailbox.
    const auto& am = anchor("mail");
    // Anchors are fractions of the island: x runs right from its left side, y runs up from its
    // centre. With left1 -200, Wi 400, cy 120, Hi 300 and an anchor of 0.25, 0.1, the mailbox goes
    // to x = -100, y = 90, plus its art's offsets.
    mailObj = placed(gui, nhoodArt::building(cur.T, cur.S, "mailBox", m), left1 + am.x * Wi, cy - am.y * Hi);
    if (moving) mailObjOld = placed(gui, nhoodArt::building(old.T, old.S, "mailBox", m), oLeft + am.x * oWi, oCy - am.y * oHi);
    if (!visiting) {
        tappable(mailObj, [](vNhood& self) { self.onMailboxTouch(); });
        // Runs before hasUnreadMessage is asked below, so the icon starts from the updated
        // messages.
        if (user) user->updateCreatureMessages();
        if (mailObj) {
            mailIcon = display::newImage(gui, "art/menus/npc_state_alert_mailbox.png");
            if (mailIcon) {
                mailIcon->setPosition(mailObj->x() + 30, mailObj->y() - mailIcon->height() - 12);
                mailIconOy = mailIcon->y();
                mailIconStart = app ? app->gtime : 0;
                const bool unread = user && user->hasUnreadMessage();
                mailIcon->setAlpha(unread ? 1 : 0);
                if (app) app->mailIconPresent = unread;
                tappable(mailIcon, [](vNhood& self) { self.onMailboxTouch(); });
            }
        }
        auto weak = weakSelf();
        // The icon is made even with nothing unread, at alpha 0, so that this listener has
        // something to fade in. The listener holds the scene weakly, and its alpha test leaves
        // alone an icon that is already showing.
        messageListener_ = platform::runtime().addEventListener("evtMessageInserted", [weak](const Value&) -> Value {
            auto self = weak.lock();
            if (self && !self->destroyed_ && self->mailIcon && self->mailIcon->alpha() == 0)
                self->tween(self->mailIcon, {{"alpha", 1}}, 500, "linear");
            return {};
        });
        const auto& as = anchor("store");
        storeObj = placed(gui, nhoodArt::building(cur.T, cur.S, "zaruStore", m), left2 + as.x * Wi, cy - as.y * Hi);
        tappable(storeObj, [](vNhood& self) { self.onStoreTouch(); });
    }
    const auto& an = anchor("nestara");
    nestaraObj = placed(gui, nhoodArt::nestaraDock(cur.T, cur.S, m, visiting), left2 + an.x * Wi, cy - an.y * Hi - 45);
    tappable(nestaraObj, [](vNhood& self) { self.onNestaraTouch(); });
    const auto& ar = anchor("rainbow");
    rainbow = display::newImage(gui, "art/neighborhood/magic.png");
    if (rainbow) rainbow->setPosition(left2 + ar.x * Wi, cy - ar.y * Hi);
    if (!visiting) {
        comps::harvestObject::Options o;
        o.parent = gui;
        o.isNeighborHood = true;
        o.user = user;
        o.house = house;
        o.winter = m == "m12" || m == "m01" || m == "m02";
        // The sound and analytics services are looked up at the moment of the call and tested, so
        // the harvest tree keeps no pointer to either.
        o.sound = [](const std::string& s) {
            if (auto& audio = addons::addonAudio::service()) audio->play(s);
        };
        o.analytics = [](const std::string& k, const Value& f) {
            if (auto a = game::context()) a->AT(k, f);
        };
        harvestObject = comps::harvestObject::create(o);
        const auto& ah = anchor("harvest");
        if (harvestObject && harvestObject->group) harvestObject->group->setPosition(left2 + ah.x * Wi, cy - ah.y * Hi);
    }
    const auto& ab = anchor("backyard");
    backyardObj = placed(gui, nhoodArt::building(cur.T, cur.S, "backyard", m), left1 + ab.x * Wi, cy - ab.y * Hi);
    if (backyardObj) {
        // The choice is asked for again because placed() used its picture and offsets but not its
        // scale.
        nhoodArt::Choice c = nhoodArt::building(cur.T, cur.S, "backyard", m);
        backyardObj->setScale(c.scale, c.scale);
    }
    tappable(backyardObj, [](vNhood& self) { self.onBackyardTouch(); });
    if (moving) {
        nhoodArt::Choice c = nhoodArt::building(old.T, old.S, "backyard", m);
        backyardObjOld = placed(gui, c, oLeft + ab.x * oWi, oCy - ab.y * oHi);
        if (backyardObjOld) backyardObjOld->setScale(c.scale, c.scale);
    }
    const auto& ahs = anchor("house");
    // Makes a house standing on its anchor by its bottom centre. The island's measurements are
    // parameters, so the new and the old house can share this code while their islands differ in
    // size.
    auto makeHouse = [&](const TypeArt& a, double left, double w, double centre, double h) -> platform::ImageObjectPtr {
        nhoodArt::Choice c = nhoodArt::houseImage(a.T, a.S, a.state, m);
        if (!c) return nullptr;
        auto img = display::newImage(gui, c.img);
        if (!img) return nullptr;
        img->setScale(c.scale, c.scale);
        img->setAnchor(0.5, 1);
        img->setPosition(left + ahs.x * w + (c.hasOffsets ? c.offsetX : 0), centre - ahs.y * h + (c.hasOffsets ? c.offsetY : 0));
        return img;
    };
    houseObj = makeHouse(cur, left1, Wi, cy, Hi);
    tappable(houseObj, [](vNhood& self) { self.onHouseTouch(); });
    if (moving) houseObjOld = makeHouse(old, oLeft, oWi, oCy, oHi);

    if (!visiting) {
        const auto& ad = anchor("dock");
        const std::string curType = house ? house->data["housetype"].toString() : std::string("standard");
        // A little higher than its anchor: bobbing, it stays clear of the shelf menu's button
        // above it and of the backyard's monster below.
        constexpr double kDockDrop = -21;
        dock = makeDock(curType, left1 + ad.x * Wi, cy - ad.y * Hi + kDockDrop);
        if (dock) {
            dock->toBack();
            dockBob.clear();
            // Children count from 1. The first two are remembered with their rest height, which
            // has to be read now, before any bobbing has moved them.
            for (int i = 1; i <= dock->numChildren() && dockBob.size() < 2; ++i) {
                auto c = dock->child(i);
                dockBob.emplace_back(c, c->y());
            }
            dockBobStart = platform::engine().clock.platformMs();
            tappable(dock, [](vNhood& self) { self.onDockTouch(); });
        }
        if (moving) {
            // The dock as seen from the old house. performHouseSwitch searches its children for
            // the new house's type and lifts that one off.
            dockOld = makeDock(oldhousetype, oLeft + ad.x * oWi, oCy - ad.y * oHi + kDockDrop);
            if (dockOld) dockOld->toBack();
        }
    }
    for (auto& [o, n] : std::vector<std::pair<platform::DisplayObjectPtr, const char*>>{
             {moon, "moon"}, {bridge, "bridge"}, {mailObj, "mailbox"}, {mailIcon, "mailIcon"}, {storeObj, "store"},
             {nestaraObj, "nestaraGate"}, {rainbow, "rainbow"}, {backyardObj, "backyardBuilding"}, {houseObj, "house"},
             {dock, "dock"}, {houseObjOld, "oldHouse"}, {dockOld, "oldDock"}})
        if (o) o->name = n;
    for (size_t i = 0; i < islands.size(); ++i) islands[i]->name = "island " + std::to_string(i + 1);
    if (moving) {
        auto& asz = AS();
        // The new house waits 150 to the left and 1200 above the screen's top; with screen.top at
        // -40 that is y = -1240. Its pieces keep their world positions inside the group, so moving
        // the group to 0, 0 puts them where they belong.
        houseSwitchInitialOffsetX = -150;
        houseSwitchInitialOffsetY = -1200 + asz.screen.top;
        // Inserting a piece takes it out of its former parent. The first island and its decoration
        // therefore leave bgChain, and when bgChain joins currentStoreGroup below it carries the
        // second island and the bridge.
        for (const auto& o : std::vector<platform::DisplayObjectPtr>{moon, islands[0], islandDetails.empty() ? nullptr : islandDetails[0],
                                                                      mailObj, backyardObj, houseObj})
            if (o) currentHouseGroup->insert(o);
        currentHouseGroup->setPosition(houseSwitchInitialOffsetX, houseSwitchInitialOffsetY);
        for (const auto& o : std::vector<platform::DisplayObjectPtr>{moonOld, islandsOld, islandDetailsOld, mailObjOld,
                                                                      backyardObjOld, houseObjOld})
            if (o) oldHouseGroup->insert(o);
        for (const auto& o : std::vector<platform::DisplayObjectPtr>{bgChain, nestaraObj, storeObj,
                                                                      harvestObject ? harvestObject->group : nullptr})
            if (o) currentStoreGroup->insert(o);
        // The new dock stays hidden while the old one is on show; the move swaps them 9.6 seconds
        // in.
        if (dock) dock->setVisible(false);
    }
}

}  // namespace game::views
