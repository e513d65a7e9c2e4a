/*
 * Builds and runs the online world's central scene: a wide island of tappable buildings that can
 * be dragged and pinched, with the player's own house following behind it. init draws the layers
 * back to front, sets the start position and may open the sign-up; taps are ignored until onStart
 * sets started_. A touch goes through touch to tapBuilding, which opens a popup, a notice, the
 * video offer or another scene, or hands gated buildings to stationTapped. Callbacks that outlive
 * a call hold the scene weakly and check torn_, which teardown sets.
 */
#include "game/views/online/vNestaraCentral.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonEnvEffects.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonReferenceTracker.h"
#include "game/addons/addonVideoAds.h"
#include "game/art/sheets.h"
#include "game/comps/loads/cloudLoad.h"
#include "game/services/hudCommon.h"
#include "game/comps/loads/trainLoad.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/comps/meters/wifiTicketMeter.h"
#include "game/data/icons.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/online/client.h"
#include "game/online/registration.h"
#include "game/online/requests.h"
#include "game/widgets/popups/base.h"
#include "game/util/datatable.h"
#include "game/util/l10n.h"
#include "game/uiservices/pinchZoom.h"
#include "game/util/require.h"
#include "game/views/online/nestaraBrowser.h"
#include "game/views/online/nestaraHub.h"
#include "game/views/online/nestaraRefresh.h"
#include "platform/core/engine.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace nr = data::nestara;

namespace {

// Where the sign-up leads when the options or the session name no other scene, and the scene given
// to checkPendingActions once the train's content check succeeds.
constexpr const char* kOnline = "views.vNestaraOnline";

using comps::hud::ownUserName;
using data::models::tuning;
// The player's online record.
Value online() { return comps::hud::nestara(); }
// Only a server number above the client's counts as outdated; equal versions pass, and a record
// without serverVersion reads as 0.
bool outdated() { return online()["serverVersion"].toNumber(0) > nr::kNestaraClientVersion; }

// A frame of a sheet as a picture, or a plain box of the size when the sheet lacks it.
platform::DisplayObjectPtr framePicture(const platform::GroupPtr& parent, const std::string& table, const std::string& frame,
                                        double w = 160, double h = 140) {
    auto sheet = art::newSheet(table);
    auto n = art::getFrameIndex(art::loadTable(table), frame);
    platform::DisplayObjectPtr pic;
    if (sheet && n) pic = display::newImage(parent, sheet, *n);
    if (!pic) {
        Log::warn("vNestaraCentral: no frame {} in {}", frame, table);
        pic = display::newRect(parent, 0, 0, w, h);
    }
    return pic;
}

using nestaraBrowser::islandFrame;

void okNotice(const std::string& title, const std::string& body) {
    comps::hud::okPopup(title, body);
}

}  // namespace

void vNestaraCentral::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModule,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// Drawing order is creation order, so the steps can't be shuffled freely: sky, weather behind,
// house, island, weather in front, touch area, then the buttons on top. The ticket meter must
// exist before showWorldNotice places its text under it, and the island before getBounds is asked
// for the start position.
void vNestaraCentral::init(const Value& options) {
    name = "vNestaraCentral";
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    auto app = game::context();
    auto user = data::models::sessionUser();
    // The gate of a player without an online name comes here for the sign-up.
    doRegister = options["register"].truthy() ||
                 (user && !user->hasNestaraAccount() && !data::models::isVisiting() && !options["noRegister"].truthy());
    // The session carries the sign-up's follow-up because the end of init reads it back from
    // there. A postRegistrationView that isn't a string falls back to kOnline; teardown clears the
    // event and the next view.
    if (doRegister && app) {
        app->session.set("postRegistrationEvent", options["event"]);
        app->session.set("nextViewAfterRegistration", options["postRegistrationView"].isString() ? options["postRegistrationView"] : Value(kOnline));
        if (!options["postRegistrationArgs"].isNil()) app->session.set("nextViewAfterRegArgs", options["postRegistrationArgs"]);
    }
    // The common sheet stays loaded for the online world's other scenes.
    if (app && app->reftracker)
        app->reftracker->createReference(addons::addonReferenceTracker::TTYPE_IMAGESHEET, addons::categories::NESTARA, Value(),
                                         "Nestara common imagesheet", art::newSheet("art/nestara/nestara_common"));
    // Only "winter" changes the art; any other season uses the ordinary island, sheet and frames.
    season = addons::addonEnvEffects::getWeather().second;
    const bool winter = season == "winter";

    auto sky = display::newRect(g, as.content.centerX, as.content.centerY, as.width * 1.2, as.height * 1.2);
    sky->setFillColor(0.55, 0.78, 0.95);
    auto vfx = app && app->enveffects ? app->enveffects->vfx : nullptr;
    if (vfx) vfx->addBGEffects(g, "nestara");

    // The own house behind the island, following it at 0.8 of its distance from the centre.
    houseGroup = display::newGroup(g);
    houseGroup->setPosition(as.content.centerX, as.content.centerY - 150 + as.screen.top);
    const double houseType = data::models::sessionHouse() ? data::models::sessionHouse()->data["housetype"].toNumber(1) : 1;
    house = framePicture(houseGroup, "art/nestara/online/islands", islandFrame(houseType), 380, 370);
    house->setScale(0.8, 0.8);

    islandGroup = display::newGroup(g);
    islandGroup->setPosition(as.content.centerX, as.content.centerY + 138 + as.screen.top);
    island = display::newImage(islandGroup, winter ? "art/nestara/island_winter.png" : "art/nestara/island.png");
    if (!island) island = display::newRect(islandGroup, 0, 0, 1900, 460);
    island->setY(-30);
    const std::string sheet = winter ? "art/nestara/central_winter" : "art/nestara/central";
    const bool videos = app && app->videoAds && app->videoAds->videoAdsAvailable;
    const Value rows = nestaraHub::buildingTable();
    for (size_t i = 1; i <= rows.length(); ++i) {
        // Rows count from 1, as in a Lua table, hence the loop's start at 1 and its inclusive end.
        const Value row = rows[static_cast<int>(i)];
        const std::string frame = row[winter ? "winterFrame" : "frame"].toString("");
        auto pic = framePicture(islandGroup, sheet, frame);
        pic->setPosition(row["x"].toNumber(0), row["y"].toNumber(0));
        const std::string summer = row["frame"].toString("");
        pic->name = summer;  // a building is found by its summer frame (the scripts, the exerciser)
        // The two projector pictures override the row's hidden flag so that exactly one of the
        // pair shows: without video ads the enabled one is hidden and the disabled one visible.
        // Both stay in tappables, and buildingAt skips the invisible one.
        bool shown = !row["hidden"].truthy();
        if (summer == "btn_projectorscreen_enabled") shown = videos;
        if (summer == "btn_projectorscreen_disabled") shown = !videos;
        pic->setVisible(shown);
        // touch_.target is a raw pointer to an element of tappables. Adding to or clearing the
        // container while a finger is down could leave that pointer dangling, so it is filled
        // here, before any touch can arrive.
        tappables.push_back({row, pic});
    }
    if (vfx) vfx->addFGEffects(display::newGroup(g), "nestara");
    addons::addonEnvEffects::resumeWeather();

    // Every touch of the scene below the buttons: building taps, the drag, the own house.
    touchArea = display::newRect(g, as.content.centerX, as.content.centerY, as.width * 2, as.height * 2);
    // An invisible object normally gets no touches; setHitTestable turns them back on, so both
    // calls are needed for an area that is felt but not seen.
    touchArea->setVisible(false);
    touchArea->setHitTestable(true);
    // A strong pointer in the listeners would close a cycle, the scene holding its display objects
    // and their listeners holding the scene. The torn_ check beside each lock covers a scene that
    // is torn down but still referenced elsewhere.
    std::weak_ptr<vNestaraCentral> weak = std::static_pointer_cast<vNestaraCentral>(shared_from_this());
    touchArea->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        return s && !s->torn_ ? s->touch(e) : Value(true);
    });
    // The drag and the pinch, over the touch area (one finger passes on to it) and under the buttons.
    util::pinchZoom::Options po;
    po.scrollObject = islandGroup;
    po.host = g;
    po.overscroll = true;
    po.getBounds = [weak](util::pinchZoom&) {
        auto s = weak.lock();
        if (!s) return std::pair<double, double>{0, 0};
        const auto [lo, hi] = s->getBounds(tuning("OVERSCROLL_LIMIT", 120));
        // The pair is handed over as high then low, the reverse of what getBounds returns.
        return std::pair<double, double>{hi, lo};
    };
    po.childObject = houseGroup;
    // The same houseX that moveIsland uses, so the house sits in the same place whether the island
    // was dragged or placed by code.
    po.childPosition = [](double x) { return houseX(x); };
    po.childScale = [](double scale) { return houseScale(scale); };
    po.fn = [weak](const Value& e) {
        // Two fingers never tap a building or the house.
        if (auto s = weak.lock(); s && e["state"].toString("") == "pinchstart") {
            s->touch_.target = nullptr;
            s->touch_.onHouse = false;
        }
        return false;
    };
    pinch = util::pinchZoom::create(po);

    buttons = display::newGroup(g);
    if (!ownUserName().empty()) {
        auto box = display::newGroup(buttons);
        auto frame = framePicture(box, sheet, "bx_avatar_info", 220, 90);
        const double bw = frame->contentWidth(), bh = frame->contentHeight();
        box->setPosition(as.screen.left + 16 + bw / 2, as.screen.top + 16 + bh / 2);
        const Value def = data::icons::getAvatarInfo(online()["avatarIcon"])["def"];
        platform::DisplayObjectPtr avatar;
        if (def["img"].isString()) avatar = display::newImage(box, def["img"].str());
        if (avatar) {
            // Fitted into the box's left square.
            const double fit = std::min(1.0, (bh - 16) / std::max(1.0, std::max(avatar->contentWidth(), avatar->contentHeight())));
            // In a box 90 high an avatar 148 wide gets (90 - 16) / 148 = 0.5. The cap at 1 leaves
            // smaller pictures at their own size, and the inner max keeps an empty picture from
            // dividing by zero.
            avatar->setScale(fit, fit);
            avatar->setPosition(-bw / 2 + bh / 2, 0);
        }
        auto more = framePicture(box, "art/nestara/nestara_common", "btn_more_info", 40, 40);
        // The shared sheet's mark is drawn button-sized; as a mark in the box's corner it is half that.
        more->setScale(0.5, 0.5);
        more->setPosition(bw / 2 - 10 - more->contentWidth() / 2, bh / 2 - 13 - more->contentHeight() / 2);
        // The name between the avatar and the mark, cut to the room there.
        const double room = bw - bh - more->contentWidth() - 24;
        // With a box of 220 by 90 and a mark drawn 20 wide, the room is 220 - 90 - 20 - 24 = 86
        // and the text's centre is at -110 + 90 + 43 = 23. The name then spans -20 to 66, and the
        // mark starts at 80. The mark has to be scaled before this, as contentWidth gives the
        // scaled width.
        platform::TextOptions to;
        to.text = ownUserName();
        to.x = -bw / 2 + bh + room / 2;
        to.y = -4;
        to.font = "Andes";
        to.fontSize = 22;
        to.width = room;
        to.align = "center";
        if (auto name = display::newText(box, to)) name->setFillColor(0.204, 0.204, 0.459);
        avatarBox = box;
        box->addEventListener("tap", [weak](const Value&) -> Value {
            auto s = weak.lock();
            if (!s || s->torn_) return true;
            if (auto a = game::context())
                a->showLoad([] {
                    if (auto b = game::context()) b->gotoView("views.vNestaraProfile");
                });
            return true;
        });
    }
    ticketMeter = comps::wifiTicketMeter::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(buttons))}}));
    backButton = widgets::Button::create(tbl({
        {"id", "backbtn"},
        {"defaultFile", "art/global_assets/buttons/btn_exit.png"},
        {"parent", Value(std::static_pointer_cast<platform::Object>(buttons))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             auto s = weak.lock();
             // A release before onStart is swallowed, as touch does with building taps, so the
             // scene can't be left before it has started.
             if (!s || s->torn_ || !s->started_) return true;
             comps::cloudLoad::show([] {
                 comps::cloudLoad::takeBackKey();  // the trip is the way back already
                 if (auto a = game::context()) a->gotoView("views.vNhood");
             });
             return true;
         })},
    }));
    const double edge = tuning("edgeBuffer", 8);
    if (backButton)
        backButton->setPosition(as.screen.right - edge - backButton->contentWidth() / 2,
                                as.screen.bottom - edge - backButton->contentHeight() / 2);

    if (app && app->env >= qvl1100::qvApplicationBase::ENV_DEV) addDeveloperButtons();

    // The start: a remembered place (from the store), clamped, then forgotten; else the left end.
    const double limit = tuning("OVERSCROLL_LIMIT", 120);
    Value startX = app ? app->session["NestaraCentralStartX"] : Value();
    const auto [lo, hi] = getBounds(limit);
    if (startX.isNumber()) {
        // The stored x may have been taken with the island pinched to another size, when other
        // bounds applied, so it is clamped to the present ones. With bounds 194 to 830 a
        // remembered 900 becomes 830.
        moveIsland(std::clamp(startX.toNumber(), lo, hi));
        if (app) app->session.set("NestaraCentralStartX", Value());
    } else {
        moveIsland(hi);
    }

    // A signed-up player is told at once that no world is there; the sign-up's own answer says so
    // for the others.
    if (!doRegister && online::closed()) showWorldNotice("nestaraInvalidInitializationDialogTitle");

    // A profileReg table in the session resumes a sign-up already begun, even when the options and
    // the account don't ask for one.
    if (doRegister || (app && app->session["profileReg"].isTable())) {
        // The refresh's step for the sign-up runs once the hub is the last scene (onStart).
        refreshAtStart_ = true;
        // With the online world closed the refresh's "closed" answer is all the player sees: a form
        // shown first would only flash before it.
        if (online::closed()) return;
        // Read from the session and not from the options: when only profileReg led here, nothing
        // was stored above, and whatever the session still holds applies, with kOnline as the
        // fallback.
        online::RegistrationOptions o;
        o.nextView = app ? app->session["nextViewAfterRegistration"].toString(kOnline) : kOnline;
        if (app) o.nextViewArgs = app->session["nextViewAfterRegArgs"];
        if (app) o.event = app->session["postRegistrationEvent"].toString("");
        online::startRegistration(o);
    }
}

// Gives the lowest and highest x of the island's centre; the margin, scaled with the island, holds
// back some of its width at both ends for the overscroll. With a content width of 1024, screen
// left 0, an island 1900 wide, scale 1 and margin 120, lo is 1024 - 950 + 120 = 194 and hi is 950
// - 120 = 830. At hi the island's left end is in view, at lo its right end.
std::pair<double, double> vNestaraCentral::getBounds(double margin) const {
    auto& as = AS();
    const double m = margin * (islandGroup ? islandGroup->xScale() : 1);
    const double half = (island ? island->contentWidth() : 1900) / 2;
    const double lo = as.content.width + as.screen.left - half + m;
    const double hi = as.screen.left + half - m;
    // An island too narrow to scroll would give crossed bounds, and std::clamp is undefined when
    // low exceeds high. Returning the centre twice keeps the pair ordered and holds the island in
    // the middle.
    if (lo > hi) return {as.content.centerX, as.content.centerX};
    return {lo, hi};
}

// The house covers 0.8 of the island's way from the centre, which makes it look farther off. With
// the centre at 512 and the island at 830 it stands at 512 + 0.8 * 318 = 766.4.
double vNestaraCentral::houseX(double islandX) {
    const double cx = AS().content.centerX;
    return cx + 0.8 * (islandX - cx);
}

// The house takes half of the island's change in size: an island at 0.6 gives 0.6 + 0.4 * 0.5 =
// 0.8, and at 1 both are unchanged.
double vNestaraCentral::houseScale(double islandScale) { return islandScale + (1 - islandScale) * 0.5; }

// Sets x as given, without clamping, so callers have to bring it within getBounds first. The y of
// both groups stays as it was.
void vNestaraCentral::moveIsland(double x) {
    if (!islandGroup) return;
    islandGroup->setX(x);
    if (houseGroup) houseGroup->setX(houseX(x));
}

// The returned wrapper belongs to the static pointer and is replaced by the next call on the same
// thread, from any instance of this scene. Callers must use it at once and neither keep nor delete
// it.
widgets::PinchSwitch* vNestaraCentral::pinchZoom() {
    static thread_local std::unique_ptr<util::pinchZoomSwitch> sw;
    sw = std::make_unique<util::pinchZoomSwitch>(pinch);
    return sw.get();
}

void vNestaraCentral::addDeveloperButtons() {
    auto& as = AS();
    std::weak_ptr<vNestaraCentral> weak = std::static_pointer_cast<vNestaraCentral>(shared_from_this());
    auto button = [&](const char* label, double x, std::function<void(vNestaraCentral&)> act) {
        auto b = widgets::Button::create(tbl({
            {"defaultFile", "art/menus/quickbtnbg.png"},
            {"label", label},
            {"fontSize", 28},
            {"labelColor", tbl({{"default", platform::arr({1, 1, 1, 1})}, {"over", platform::arr({0, 0, 0, 0.5})}})},
            {"parent", Value(std::static_pointer_cast<platform::Object>(buttons))},
            {"onRelease", platform::fn([weak, act](const platform::Args&) -> Value {
                 if (auto s = weak.lock(); s && !s->torn_) act(*s);
                 return true;
             })},
        }));
        if (!b) return b;
        b->setScale(0.6, 0.6);
        b->setPosition(as.screen.left + x + b->contentWidth() / 2, as.screen.bottom - 8 - b->contentHeight() / 2);
        return b;
    };
    posButton = button("Pos", 8, [](vNestaraCentral& s) { s.logPosition(); });
    // The second button starts 8 past the first one's scaled width: a first button drawn 90 wide
    // gives 8 + 90 + 8 = 106. If the first could not be made, 120 is used.
    const double next = posButton ? 8 + posButton->contentWidth() + 8 : 120;
    useTicketButton = button("Use TX", next, [](vNestaraCentral& s) { s.spendTicket(); });
}

void vNestaraCentral::logPosition() const {
    if (islandGroup) Log::info("vNestaraCentral: island at {}, {}", islandGroup->x(), islandGroup->y());
}

// useTicket comes first and its refusal ends the call, so the user is saved only when a ticket was
// really taken.
void vNestaraCentral::spendTicket() {
    auto user = data::models::sessionUser();
    if (!user) return;
    if (!user->useTicket()) {
        Log::info("vNestaraCentral: no visit ticket to spend");
        return;
    }
    user->save(true);
    Log::info("vNestaraCentral: {} visit tickets left", user->data["nestara"]["tickets"].toNumber(0));
}

// An empty key hides the notice but keeps its objects for the next call. They are made on first
// use, which needs buttons to exist; later calls only change the text and show it again.
// worldNoticeKey holds the last key, empty when hidden.
void vNestaraCentral::showWorldNotice(const std::string& key) {
    worldNoticeKey = key;
    if (key.empty()) {
        if (worldNotice) worldNotice->setVisible(false);
        return;
    }
    if (!worldNotice) {
        auto& as = AS();
        worldNotice = display::newGroup(buttons);
        auto backing = display::newRoundedRect(worldNotice, 0, 0, 360, 48, 14);
        backing->setFillColor(1, 1, 1, 0.85);
        platform::TextOptions to;
        to.font = "Andes";
        to.fontSize = 24;
        to.width = 340;
        to.align = "center";
        worldNoticeText = display::newText(worldNotice, to);
        worldNoticeText->setFillColor(0.204, 0.204, 0.459);
        // Right under the ticket meter, by the offline mark, clear of the avatar box and the buttons.
        double top = as.screen.top + tuning("edgeBuffer", 8);
        if (ticketMeter && ticketMeter->group) top = ticketMeter->group->contentBounds().yMax;
        // The backing is 360 by 48 and placed by its centre, hence 180 and 24. With the meter's
        // bottom at 70 the centre is at 70 + 8 + 24 = 102, so the backing starts at 78, 8 below
        // the meter.
        worldNotice->setPosition(as.screen.right - tuning("edgeBuffer", 8) - 180, top + 8 + 24);
    }
    worldNoticeText->setText(L(key));
    worldNotice->setVisible(true);
}

const vNestaraCentral::Building* vNestaraCentral::buildingAt(double x, double y) const {
    // The last made lies on top.
    for (auto it = tappables.rbegin(); it != tappables.rend(); ++it) {
        if (!it->picture || !it->picture->isVisible()) continue;
        // Decor passes the touch on to what lies below it.
        if (!nestaraHub::acts(it->row)) continue;
        // contentBounds already includes the drag and the pinch, so the event's coordinates
        // compare directly. The test is on the bounding box, so transparent corners of a picture
        // count as hits.
        const auto b = it->picture->contentBounds();
        if (x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax) return &*it;
    }
    return nullptr;
}

// Looks up the summer frame whatever the season, and finds hidden buildings too. Null when no row
// has that frame.
const vNestaraCentral::Building* vNestaraCentral::building(const std::string& frame) const {
    for (const auto& b : tappables)
        if (b.row["frame"].toString("") == frame) return &b;
    return nullptr;
}

// Decides at the first contact what may be tapped and acts only when the touch finishes. A
// building takes precedence over the house, which is considered only when no acting building lies
// under the finger.
Value vNestaraCentral::touch(const Value& e) {
    const std::string phase = e["phase"].toString("");
    const double x = e["x"].toNumber(0), y = e["y"].toNumber(0);
    if (phase == "began") {
        touch_ = {};
        touch_.active = true;
        touch_.x0 = x;
        touch_.y0 = y;
        touch_.target = buildingAt(x, y);
        if (house) {
            const auto b = house->contentBounds();
            touch_.onHouse = !touch_.target && x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
        }
        return true;
    }
    // Later phases without a "began" of their own, such as from a finger already down when the
    // scene appeared, are swallowed here.
    if (!touch_.active) return true;
    const double dx = x - touch_.x0, dy = y - touch_.y0;
    // Dropping the target is final for this touch: a finger that wanders off and returns to its
    // start no longer taps. The house has its own limit, kHouseSlop, checked on each axis.
    if (!nestaraHub::isTap(dx, dy)) touch_.target = nullptr;
    if (std::fabs(dx) >= kHouseSlop || std::fabs(dy) >= kHouseSlop) touch_.onHouse = false;
    if (phase == "ended" || phase == "cancelled") {
        touch_.active = false;
        if (!started_) return true;
        if (touch_.target) {
            tapBuilding(*touch_.target);
        } else if (touch_.onHouse) {
            comps::cloudLoad::show([] {
                comps::cloudLoad::takeBackKey();  // the trip is the way back already
                if (auto a = game::context()) a->gotoView("views.vNhood");
            });
        }
    }
    return true;
}

// The first matching kind wins, in the order popup, notice, video, scene, so a row with both a
// popup and a view opens only the popup.
void vNestaraCentral::tapBuilding(const Building& b) {
    const Value row = b.row;
    auto app = game::context();
    if (!app) return;
    // Stored before the branches, so a flagged building records the place whatever it opens. The
    // next init reads the value once and then clears it.
    if (row["recordPosition"].truthy() && islandGroup) app->session.set("NestaraCentralStartX", islandGroup->x());
    const std::string frame = row["frame"].toString("");
    if (row["popup"].isString()) {
        // The doctor and the newsstand: their popups (the doctor wants a healthy egg).
        nestaraHub::openBuildingPopup(row, Value(shared_from_this()));
        return;
    }
    if (row["notice"].isTable()) {
        okNotice(row["notice"]["title"].toString(""), row["notice"]["body"].toString(""));
        return;
    }
    if (row["special"].toString("") == "showVideo") {
        // The same offer as the shelf's: the connection, the service, then the watch popup.
        data::shelfmenu::videoPressed();
        return;
    }
    if (!row["view"].isString()) return;  // decor
    const std::string view = row["view"].str();
    if (row["train"].truthy() || row["accountRequired"].truthy()) {
        stationTapped(view, row["train"].truthy());
        return;
    }
    // The view name is captured by copy, so the callback needs neither the row nor this scene when
    // it runs.
    app->showLoad([view] {
        if (auto a = game::context()) a->gotoView(view);
    });
}

// Gate for buildings that need an online name or ride the train. The train holds back background
// requests from here on, and teardown lifts that again.
void vNestaraCentral::stationTapped(const std::string& view, bool train) {
    if (train) nestaraHub::setCancelBackgroundRequests(true);
    // Asked before the name, so a player with an outdated client isn't led through a sign-up
    // first.
    if (outdated()) {
        online::openNestaraResultDialog(nr::kResultIncompatibleVersion);
        return;
    }
    if (ownUserName().empty()) {
        online::RegistrationOptions o;
        o.nextView = view;
        online::startRegistration(o);
        return;
    }
    if (!train) {
        if (auto a = game::context())
            a->showLoad([view] {
                if (auto b = game::context()) b->gotoView(view);
            });
        return;
    }
    std::weak_ptr<vNestaraCentral> weak = std::static_pointer_cast<vNestaraCentral>(shared_from_this());
    comps::trainLoad::start([weak] {
        if (auto s = weak.lock(); s && !s->torn_) s->checkContentVersion();
    });
}

// Asks for the content version and acts on the answer, calling itself again through timers when a
// retry makes sense. The chain ends with success, with a dialog that leaves the content out of
// date, or when the scene is torn down.
void vNestaraCentral::checkContentVersion() {
    std::weak_ptr<vNestaraCentral> weak = std::static_pointer_cast<vNestaraCentral>(shared_from_this());
    online::socialActionGetContentVersion([weak](const Value& r) {
        auto s = weak.lock();
        if (!s || s->torn_) return;
        // An answer without a result code is treated as an unreachable server, so it ends in the
        // dialog and not in the success branch.
        const int code = static_cast<int>(r["resultcode"].toNumber(nr::kResultUnavailableUnreachable));
        if (code == nr::kResultSuccess) {
            online::checkPendingActions(kOnline);
            return;
        }
        if (code == nr::kResultFloodProtection) {
            // Flood protection is the server asking for a slower pace, so the question is repeated
            // after a pause without troubling the player. The number of repeats has no limit; the
            // torn_ check stops them once the scene goes.
            platform::engine().timers.performWithDelay(500, [weak](const Value&) {
                if (auto t = weak.lock(); t && !t->torn_) t->checkContentVersion();
            });
            return;
        }
        online::openNestaraResultDialog(code, [weak](const Value& d) {
            auto t = weak.lock();
            if (!t || t->torn_) return;
            if (d["isContentUpToDate"].truthy()) {
                // The new request starts from a timer, after the dialog's callback has returned,
                // and not from inside it. Otherwise the loading overlay is taken down so the
                // player can use the island again.
                platform::engine().timers.performWithDelay(1, [weak](const Value&) {
                    if (auto u = weak.lock(); u && !u->torn_) u->checkContentVersion();
                });
            } else if (auto a = game::context()) {
                a->hideLoad();
            }
        });
    });
}

// Runs once the scene is shown: lifts the loading overlay, opens the scene to taps through
// started_, and starts the refresh that init asked for through refreshAtStart_.
bool vNestaraCentral::onStart() {
    auto app = game::context();
    if (app) {
        app->AT("viewnrcentral", tbl());
        app->hideLoad();
    }
    started_ = true;
    if (refreshAtStart_) nestaraHub::checkForOnlineUpdates();
    // The connection check is left out when the scene was opened for a sign-up, which has its own
    // refresh step. The scene and the context are looked up again at each stage, as either may be
    // gone by then.
    if (!doRegister) {
        std::weak_ptr<vNestaraCentral> weak = std::static_pointer_cast<vNestaraCentral>(shared_from_this());
        platform::engine().timers.performWithDelay(10, [weak](const Value&) {
            auto s = weak.lock();
            auto a = game::context();
            if (!s || s->torn_ || !a || !a->nestara) return;
            a->nestara->checkInternetConnection([weak](bool connected) {
                auto t = weak.lock();
                if (!t || t->torn_) return;
                if (connected) {
                    t->showWorldNotice("");
                    nestaraHub::checkForOnlineUpdates();
                } else if (!online::closed()) {
                    // Shown only while the world isn't closed, so the notice init put up for a
                    // closed world isn't replaced by the one about no answer.
                    t->showWorldNotice("nestaraNoAnswerDialogTitle");
                }
            });
        });
    }
    // Cleared so that a later start of the same scene checks the connection like an ordinary
    // visit.
    doRegister = false;
    return false;
}

// May be called more than once: torn_ lets the scene's own clean-up run a single time, while the
// base teardown runs on each call. The flag is set first, so a callback set off by the clean-up
// already finds the scene closed.
void vNestaraCentral::teardown() {
    if (!torn_) {
        torn_ = true;
        if (auto app = game::context()) {
            app->session.set("postRegistrationEvent", Value());
            app->session.set("nextViewAfterRegistration", Value());
            // Has to come before the base teardown, as the effects are released by the group they
            // were added to.
            if (app->enveffects && app->enveffects->vfx) app->enveffects->vfx->releaseEffects(group().get());
        }
        nestaraHub::setCancelBackgroundRequests(false);
        if (pinch) pinch->destroy();
        pinch = nullptr;
    }
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
