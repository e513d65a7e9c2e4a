// The twenty-second move from the old house to the new one: the van drives up, the passengers
// board, the old house is towed off while the new one comes down, the van backs up, the passengers
// get out and the van flies away. Every step runs from a timer held weakly by the scene and checks
// that the scene and the objects it moves still exist.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HauntingEvents.h"
#include "game/data/critters/critterData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/fx/particles.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/uiservices/pinchZoom.h"
#include "game/util/random.h"
#include "game/views/nhood/vNhood.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/image.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

using addons::playSound;

// n distinct positions of 0..size-1, drawn at random.
std::vector<size_t> pick(size_t size, size_t n) {
    std::vector<size_t> all(size);
    for (size_t i = 0; i < size; ++i) all[i] = i;
    std::vector<size_t> out;
    // Taking each drawn position out of the pool keeps the results distinct. When the pool runs
    // dry first, the result is shorter than n: pick(1, 2) returns one position, and callers check
    // the size.
    while (out.size() < n && !all.empty()) {
        // The draw counts from 1, so one is taken off: for three entries, 1 to 3 becomes index 0
        // to 2.
        const size_t k = static_cast<size_t>(util::random(1, static_cast<double>(all.size()))) - 1;
        out.push_back(all[k]);
        all.erase(all.begin() + static_cast<long>(k));
    }
    return out;
}

// A sound and its time in milliseconds from the start of the move. Each entry gets its own timer,
// so two may share a time, as the pair at 12000 does.
struct Sound {
    double at;
    const char* name;
};
constexpr Sound kSounds[] = {{10, "moving_drive_in"},      {2000, "moving_crowd"},        {4000, "moving_crash"},
                             {7500, "moving_house_latch"}, {9500, "moving_house_fall"},   {12000, "moving_house_latch"},
                             {12000, "moving_drive_reverse"}, {15000, "moving_crowd"},    {17000, "moving_drive_out"}};

}  // namespace

// Rocks the van between its high and low lines, one tween per step. bounce(4, 500, 0) heads high
// at 0 ms, low at 500, high at 1000 and low at 1500, so an even count ends on the low line. The
// two heights are read at the call, so vanLowY and vanHighY must be set before it.
void vNhood::bounce(int steps, double stepMs, double delay) {
    for (int i = 0; i < steps; ++i) {
        const double y = i % 2 == 0 ? vanHighY : vanLowY;
        later(delay + i * stepMs, [y, stepMs](vNhood& s) { s.tween(s.vanGroup, {{"y", y}}, stepMs); });
    }
}

// Plays the move once; moveStarted turns a second call away. It first builds the van, its
// passengers and the smoke layer, then schedules the steps as timers counted from this moment. It
// relies on the groups setupIslands makes in moving mode. Steps nested inside another step count
// from that step's own start, so later(500) within the 7000 ms step fires at 7500.
void vNhood::performHouseSwitch() {
    if (moveStarted) return;
    moveStarted = true;
    auto app = game::context();
    auto& as = AS();
    auto g = group();
    // An invisible sheet twice the screen's size that answers true to touch and tap, which keeps
    // input from the scene until moveEnd removes it.
    blockScrim = display::newRect(g, as.content.centerX, as.content.centerY, as.width * 2, as.height * 2);
    blockScrim->setFillColor(0, 0, 0, 0);
    blockScrim->setHitTestable(true);
    blockScrim->addEventListener("touch", [](const Value&) -> Value { return true; });
    blockScrim->addEventListener("tap", [](const Value&) -> Value { return true; });
    if (pinch) pinch->manualZoom(0.55, as.content.centerX);
    // The mail icon and the shelf stay hidden during the move and fade back in at 19000 ms.
    if (mailIcon) mailIcon->setAlpha(0);
    if (app && app->shelf) app->shelf->setAlpha(0);

    vanGroup = display::newGroup(g);
    vanGroup->setPosition(as.screen.left, as.h65);
    passengerGroup = display::newGroup(vanGroup);
    vanLowY = as.h65;
    // y grows downward, so the high line is the smaller number.
    vanHighY = vanLowY - 15;
    vanHouseX = as.w40 - 15;
    vanStoreX = as.w85 - 5;
    // The exit point lies 100 beyond the right edge and 100 above the top. With w100 = 320 and
    // screen.left = -20, vanFlyX is 320 + 100 + 20 = 440.
    vanFlyX = as.w100 + 100 - as.screen.left;
    vanFlyY = -100 + as.screen.top;
    houseSlideX = 1000 - as.screen.left;

    // Egg seats: up to two actors with distinct moods; boxes for the rest.
    std::vector<std::shared_ptr<comps::zaririactor>> actors;
    if (app && app->manager)
        for (const auto& [id, egg] : app->manager->eggs)
            if (egg)
                if (auto a = egg->getActor(false, tbl({{"blockFeral", true}}))) actors.push_back(a);
    // Actors were made for all eggs that can give one, and up to two of them ride. Those not
    // picked are destroyed right below; the riders are kept in eggActors until moveEnd destroys
    // them.
    const auto chosen = pick(actors.size(), 2);
    std::vector<std::string> moods = {"happy", "excited", "superexcited"};
    // Two distinct positions out of three moods, so the riding eggs never show the same one.
    const auto moodOrder = pick(moods.size(), 2);
    for (size_t i = 0; i < actors.size(); ++i)
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) actors[i]->destroy();
    eggSeats.clear();
    critterSeats.clear();
    // Runs twice whatever the number of eggs, so eggSeats ends with two entries and a box fills
    // any seat without an egg.
    for (size_t k = 0; k < 2; ++k) {
        platform::DisplayObjectPtr seat;
        if (k < chosen.size()) {
            auto a = actors[chosen[k]];
            a->setMood(moods[moodOrder[k]]);
            a->busy = true;
            for (const auto& layer : {a->partui, a->stinkui, a->fleaui, a->sicknessui, a->particleui, a->jealousyGroup, a->eggPrefLayer})
                if (layer) layer->setVisible(false);
            if (a->ui) {
                passengerGroup->insert(a->ui);
                a->ui->setScale(0.15, 0.15);
                a->ui->setPosition(-90, 15);
                a->ui->setAlpha(0);
                a->ui->toBack();
                seat = a->ui;
                a->ui->userData().set("isActor", true);
            }
            // Kept even if the actor had no ui and a box takes its seat, so that moveEnd still
            // destroys it.
            eggActors.push_back(a);
        }
        if (!seat) {
            auto box = display::newImage(passengerGroup, "art/npc/mrpeeg/van_box.png");
            box->setScale(0.4, 0.4);
            box->setPosition(-90, -15);
            box->setAlpha(0);
            box->toBack();
            seat = box;
        }
        eggSeats.push_back(seat);
    }
    // Creature seats: only the first yard's creatures ride.
    std::vector<platform::DisplayObjectPtr> crits;
    Value yard = user ? user->getBackyard(Value(1)) : Value();
    for (size_t i = 1; i <= yard["critters"].length(); ++i) {
        Value rec = yard["critters"][static_cast<int>(i)];
        Value row = data::critters::getData(rec["id"].toString());
        // Creatures without a data row or a picture are passed over, so the draw below is made
        // among pictures that really loaded.
        if (!row.isTable()) continue;
        auto img = display::newImage(passengerGroup, "art/critters/" + row["img"].toString() + ".png");
        if (!img) continue;
        if (rec["shiny"].truthy())
            if (auto fx = img->setFillEffect("filter.hue")) fx->params->set("angle", row["shinyhue"].toNumber(0));
        crits.push_back(img);
    }
    const auto critPicked = pick(crits.size(), 2);
    // Pictures that were not drawn leave the display here; otherwise they would stay in the
    // passenger group.
    for (size_t i = 0; i < crits.size(); ++i)
        if (std::find(critPicked.begin(), critPicked.end(), i) == critPicked.end()) crits[i]->removeSelf();
    for (size_t k = 0; k < 2; ++k) {
        platform::DisplayObjectPtr seat;
        if (k < critPicked.size()) {
            seat = crits[critPicked[k]];
            seat->setScale(0.25, 0.25);
        } else {
            seat = display::newImage(passengerGroup, "art/npc/mrpeeg/van_box.png");
            seat->setScale(0.4, 0.4);
        }
        seat->setPosition(-90, -15);
        seat->setAlpha(0);
        seat->toBack();
        critterSeats.push_back(seat);
    }
    // Egg 1 frontmost, then egg 2, creature 1, creature 2.
    for (auto it = critterSeats.rbegin(); it != critterSeats.rend(); ++it) (*it)->toBack();
    // Both indexes exist because the loop above filled two egg seats.
    eggSeats[1]->toFront();
    eggSeats[0]->toFront();

    vanBliknerOff = display::newImage(vanGroup, "art/npc/mrpeeg/van_blinker_off.png");
    vanBliknerOn = display::newImage(vanGroup, "art/npc/mrpeeg/van_blinker_on.png");
    van = display::newImage(vanGroup, "art/npc/mrpeeg/van.png");
    van->setAnchor(0, 0.5);
    // A negative x scale mirrors the van about its anchor at the left edge, so it reaches to the
    // left of the group's origin. A picture 400 wide covers -200 to 0, which is why the group can
    // start at the screen's left edge with the van still out of view.
    van->setScale(-0.5, 0.5);
    auto mask = display::newMask("art/npc/mrpeeg/van_mask.png");
    if (mask) {
        passengerGroup->setMask(mask);
        // The van covers half its picture's width to the left of the origin, so a quarter of that
        // width to the left is its middle. The mask uses the van's own scales, mirrored as well,
        // to stay in line with it. Without a mask picture the passengers are simply not clipped.
        passengerGroup->tweenSet("maskX", -van->width() * 0.25);
        passengerGroup->tweenSet("maskScaleX", -0.5);
        passengerGroup->tweenSet("maskScaleY", 0.5);
    }
    // The van's drawn width, which puts the blinkers 6 in from its left end.
    const double vw = van->width() * 0.5;
    for (const auto& b : {vanBliknerOff, vanBliknerOn}) {
        b->setScale(0.25, 0.25);
        b->setPosition(-vw + 6, 15);
        b->toBack();
    }
    vanBliknerOn->setAlpha(0);
    exhaustlayer = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))}, {"sort", false}}));
    // The van and the smoke layer joined the group after the scrim, so it is raised again to stay
    // above them and go on catching touches.
    if (blockScrim) blockScrim->toFront();

    for (const auto& s : kSounds) {
        const std::string n = s.name;
        later(s.at, [n](vNhood&) { playSound(n); });
    }

    // 0 ms: the van drives up to the house.
    tween(vanGroup, {{"x", vanHouseX}}, 2000);
    // Four steps of 500 ms fill the 2000 ms of the drive. The two short tweens after it let the
    // van dip and come to rest 2 above its low line, which the 4000 ms step takes back with its y
    // + 2.
    bounce(4, 500, 0);
    later(1900, [](vNhood& s) { s.tween(s.vanGroup, {{"y", s.vanLowY + 2}}, 100); });
    later(2100, [](vNhood& s) { s.tween(s.vanGroup, {{"y", s.vanLowY - 2}}, 100); });
    for (double t : {1000.0, 1500.0, 2000.0}) performExhaust(t);

    // 2000 ms: boarding.
    struct Board {
        int seat;  // 0, 1 eggs; 2, 3 creatures
        double after, by, over;
    };
    // The passenger boarding first goes deepest. From x = -90 the four end at -210, -180, -150 and
    // -120. The last one starts at 2000 + 1050 and slides for 950 ms, so it is seated at 4000 ms,
    // just as the van drives on; a change to these times has to respect that.
    static constexpr Board kBoard[] = {{3, 0, 120, 1100}, {2, 350, 90, 1050}, {1, 700, 60, 1000}, {0, 1050, 30, 950}};
    // Takes the scene as an argument and captures nothing, so copies of it can sit in timers
    // without keeping the scene alive. An index past the end gives null, which callers test.
    auto seatAt = [](vNhood& s, int i) -> platform::DisplayObjectPtr {
        if (i < 2) return i < static_cast<int>(s.eggSeats.size()) ? s.eggSeats[static_cast<size_t>(i)] : nullptr;
        return i - 2 < static_cast<int>(s.critterSeats.size()) ? s.critterSeats[static_cast<size_t>(i - 2)] : nullptr;
    };
    for (const auto& b : kBoard)
        later(2000 + b.after, [b, seatAt](vNhood& s) {
            auto o = seatAt(s, b.seat);
            if (!o) return;
            s.tween(o, {{"alpha", 1}}, 250);
            s.tween(o, {{"x", o->x() - b.by}}, b.over);
        });

    // 4000 ms: to the shop's side.
    later(4000, [](vNhood& s) {
        s.tween(s.vanGroup, {{"x", s.vanGroup->x() - 2}, {"y", s.vanGroup->y() + 2}}, 100, "outSine");
        // Waits out the 100 ms nudge, then drives from 4200 to 6000 ms. The bounce has the same
        // delay and length, 4 times 450, so the rocking stops with the van.
        s.tween(s.vanGroup, {{"x", s.vanStoreX}}, 1800, "inQuad", 200);
        s.bounce(4, 450, 200);
        for (double t : {10.0, 500.0, 1000.0, 1500.0, 2000.0}) s.performExhaust(t);
    });
    // 6000 ms: the tilt.
    later(6000, [](vNhood& s) {
        s.tween(s.vanGroup, {{"rotation", 10}}, 350);
        s.tween(s.vanGroup, {{"rotation", 0}}, 200, "inOutSine", 350);
        const double y0 = s.vanGroup->y();
        // The shifts add up to zero, so the van ends where it began: from y0 = 400 it goes to 402,
        // 400, 401 and 400. The starts are 150 ms apart and a tween takes 100, so they do not
        // overlap.
        const double dy[] = {2, -2, 1, -1}, at[] = {450, 600, 750, 900};
        double y = y0;
        for (int i = 0; i < 4; ++i) {
            y += dy[i];
            s.tween(s.vanGroup, {{"y", y}}, 100, "linear", at[i]);
        }
    });
    // 7000 ms: the houses change places.
    later(7000, [](vNhood& s) {
        // The old house and the shop's side shake together before they part. The shifts are
        // measured from x0 and not added up: from 0 the targets are 2, -4, 4 and -2. The shake
        // lasts 400 ms, so it is over before the old house slides off at 500.
        for (const auto& grp : {s.oldHouseGroup, s.currentStoreGroup}) {
            if (!grp) continue;
            const double x0 = grp->x();
            const double dx[] = {2, -4, 4, -2};
            for (int i = 0; i < 4; ++i) s.tween(grp, {{"x", x0 + dx[i]}}, 100, "linear", i * 100);
        }
        s.performDirtDislodge(400, "bridge");
        s.later(500, [](vNhood& s) {
            if (s.oldHouseGroup) s.tween(s.oldHouseGroup, {{"x", s.oldHouseGroup->x() - s.houseSlideX}}, 1000, "inSine");
        });
        // The new house's island lifts off the old dock.
        platform::DisplayObjectPtr lift;
        const std::string newType = s.user ? s.user->getHouseType() : std::string();
        if (s.dockOld)
            for (int i = 1; i <= s.dockOld->numChildren(); ++i)
                if (auto c = s.dockOld->child(i); c && c->userData()["type"].toString() == newType) lift = c;
        // The descent of the new house is scheduled in here, so it depends on the old dock holding
        // a picture of the new type.
        if (lift) {
            // Rising to the height where the new house group waits while growing to three times
            // its size, the dock's small island appears to fly up and come back as the full one.
            s.tween(lift, {{"x", lift->x() + 200}, {"y", s.houseSwitchInitialOffsetY}, {"xScale", 3}, {"yScale", 3}}, 2000, "inSine");
            // Counted from the start of the move, the group drops from 9000 to 10000 ms to 50
            // below its rest height, rises to 0 between 10100 and 11000, then slides right from
            // -150 to 0 by 12000. Each tween starts after the one before has ended, so no two pull
            // on the group at once.
            s.later(2000, [](vNhood& s) {
                if (!s.currentHouseGroup) return;
                s.tween(s.currentHouseGroup, {{"y", 50}}, 1000, "outSine");
            });
            s.performDirtDislodge(2800, "");
            s.later(3100, [](vNhood& s) {
                if (s.currentHouseGroup) s.tween(s.currentHouseGroup, {{"y", 0}}, 900, "outSine");
            });
            s.later(4000, [](vNhood& s) {
                if (s.currentHouseGroup) s.tween(s.currentHouseGroup, {{"x", 0}}, 1000);
            });
            s.performDirtDislodge(5000, "bridge");
            // The new house meets the shop's side at 12000 ms: both groups shake, together with
            // the latch sound and the dirt at the bridge.
            s.later(5000, [](vNhood& s) {
                const double dx[] = {1, -2, 2, -1};
                if (s.currentHouseGroup)
                    for (int i = 0; i < 4; ++i) s.tween(s.currentHouseGroup, {{"x", dx[i]}}, 100, "linear", i * 100);
                if (s.currentStoreGroup) {
                    const double x0 = s.currentStoreGroup->x();
                    for (int i = 0; i < 4; ++i) s.tween(s.currentStoreGroup, {{"x", x0 + dx[i]}}, 100, "linear", i * 100);
                }
            });
        }
        // At 9600 ms, when the lifted island's 2000 ms flight is over, the docks are swapped.
        s.later(2600, [](vNhood& s) {
            if (s.dockOld) s.dockOld->setVisible(false);
            if (s.dock) s.dock->setVisible(true);
        });
    });
    // 12000 ms: the van backs up to the house.
    later(12000, [](vNhood& s) {
        // The height is stored before the nudge so that the last tween can bring the van back to
        // it. The drive runs from 12200 to 15000 ms, and the van settles at y0 by 15100, as the
        // passengers begin to get out.
        const double y0 = s.vanGroup->y();
        s.tween(s.vanGroup, {{"x", s.vanGroup->x() + 2}, {"y", y0 + 2}}, 100);
        s.tween(s.vanGroup, {{"x", s.vanHouseX}}, 2800, "inOutSine", 200);
        s.bounce(6, 450, 200);
        s.tween(s.vanGroup, {{"y", y0 + 1}}, 100, "inOutSine", 2800);
        s.tween(s.vanGroup, {{"y", y0}}, 100, "inOutSine", 3000);
        s.performExhaust(10);
        // Four flashes 700 ms apart: the light comes on at 0, 700, 1400 and 2100 and starts to go
        // out 200 ms after each, so it is dark again by 2400.
        for (int i = 0; i < 4; ++i) {
            s.tween(s.vanBliknerOn, {{"alpha", 1}}, 100, "linear", i * 700);
            s.tween(s.vanBliknerOn, {{"alpha", 0}}, 100, "linear", i * 700 + 200);
        }
    });
    // 15000 ms: getting out.
    struct Out {
        int seat;
        double slideAfter, by, over, fadeAfter;
    };
    // The reverse of boarding: egg 1 leaves first, and each seat slides back by the distance it
    // came in, to x = -90. Each fade starts 150 ms before its slide ends, as 800 against 950 for
    // egg 1. The last slide runs from 15900 to 17000 ms, when the van pulls away.
    static constexpr Out kOut[] = {{0, 0, 30, 950, 800}, {1, 300, 60, 1000, 1150}, {2, 600, 90, 1050, 1500}, {3, 900, 120, 1100, 1850}};
    for (const auto& o : kOut) {
        later(15000 + o.slideAfter, [o, seatAt](vNhood& s) {
            if (auto seat = seatAt(s, o.seat)) s.tween(seat, {{"x", seat->x() + o.by}}, o.over, "inSine");
        });
        later(15000 + o.fadeAfter, [o, seatAt](vNhood& s) {
            if (auto seat = seatAt(s, o.seat)) s.tween(seat, {{"alpha", 0}}, 250);
        });
    }
    // 17000 ms: the van leaves.
    later(17000, [](vNhood& s) {
        s.tween(s.vanGroup, {{"x", s.vanGroup->x() - 5}, {"y", s.vanGroup->y() + 5}}, 200);
        // Leaves from 17300 to 19000 ms, so the van is gone when the shelf and the zoom are
        // restored.
        s.tween(s.vanGroup, {{"x", s.vanFlyX}, {"y", s.vanFlyY}}, 1700, "inOutSine", 300);
        for (double t : {10.0, 500.0, 1000.0, 1500.0}) s.performExhaust(t);
    });
    // 19000 ms: the end.
    later(19000, [](vNhood& s) {
        auto app = game::context();
        if (s.pinch && s.gui) s.pinch->transitionZoom(s.gui->xScale(), AS().w5, 10, 100);
        if (app && app->shelf) s.tween(app->shelf, {{"alpha", 1}}, 1000);
        // Asked again here because messages may have been read or added since the icon was hidden;
        // the fade ends at 20000 ms, together with moveEnd.
        if (s.mailIcon && s.user && s.user->hasUnreadMessage()) s.tween(s.mailIcon, {{"alpha", 1}}, 1000);
    });
    later(kMoveMs, [](vNhood& s) { s.moveEnd(); });
}

// Gives the scene back to the player: it unblocks input, leaves moving mode, tells the listeners,
// and then releases the actors and shows what had been waiting for the move to finish.
void vNhood::moveEnd() {
    if (blockScrim) blockScrim->removeSelf();
    blockScrim = nullptr;
    moveFinished = true;
    // The pig wizard may come at the end of the move, with the welcome tips.
    data::models::appSession().set("hidePigWizard", Value());
    // Cleared before the event goes out, so a listener that asks nhoodMoving() already gets false.
    oldhousetype.clear();
    platform::runtime().dispatchEvent(tbl({{"name", "evtMovingAnimationCompleted"}}));
    // A listener of the event may have ended the scene, so nothing after this point runs on a
    // destroyed one.
    if (destroyed_) return;
    for (auto& a : eggActors)
        if (a) a->destroy();
    eggActors.clear();
    auto app = game::context();
    const std::string type = user ? user->getHouseType() : std::string("standard");
    // The welcome sound plays once for each house type, remembered under "seen" plus the type, and
    // not for the standard house. An absent entry reads as 0, meaning not seen yet.
    if (type != "standard" && app && app->manager && app->manager->getLSItem("seen" + type, Value(0)).toNumber(0) == 0) {
        playSound("enter_new_house");
        ++enterNewHousePlays;
        app->manager->setLSItem("seen" + type, 1);
    }
    showBackyardMonster();
    if (app && app->newHousePurchased) {
        // Reset before the sheet is shown, so one purchase brings it up once.
        app->newHousePurchased = false;
        if (app->sharesheet) app->sharesheet->show(tbl({{"id", "neighborhood"}, {"hideObjs", platform::arr({Value(app->shelf)})}}));
    }
    // The hook may be unset, so it is tested before the call.
    if (data::HauntingEvents::showQueuedHauntingPopup) data::HauntingEvents::showQueuedHauntingPopup();
}

void vNhood::performExhaust(double delayMs) {
    later(delayMs, [](vNhood& s) {
        if (!s.van || !s.vanGroup) return;
        // The van's position is read when the timer fires, so each puff starts at the van's left
        // end wherever it has driven. With a 400 by 200 picture and the group at 300, 400, that is
        // x = 100, y = 430.
        s.emitExhaust(s.vanGroup->x() - s.van->width() * 0.5, s.vanGroup->y() + 0.3 * s.van->height() * 0.5, 4, 25, 0.25);
    });
}

// A puff of the game's smoke: it grows, drifts up and to the left, and fades after its delay.
void vNhood::emitExhaust(double x, double y, int count, double spread, double scale) {
    if (!exhaustlayer) return;
    for (int i = 0; i < count; ++i) {
        auto p = fx::partsmoke(tbl({{"x", x + util::random(-spread, spread)}, {"y", y + util::random(-spread, spread)},
                                    {"scale", scale}, {"fadedelay", 100}}));
        if (!p) return;
        // Friction takes 7 % a frame: twice the distance to travel, as a speed, covers it.
        const double v = 2 * util::random(25, 150);
        // The same speed on both axes, between 50 and 300, sends the puff along a diagonal up and
        // to the left.
        p->applyImpulseV(qvl1000::qvVector3(-v, -v, 0));
        exhaustlayer->add(p);
    }
}

// Throws dirt after the delay, at places given in percent of the screen. "bridge" makes a single
// burst of five pieces near the middle; any other kind, such as the empty string for the landing,
// makes the five bursts below. On a 320 by 480 screen the bridge burst is at 155, 283.
void vNhood::performDirtDislodge(double delayMs, const std::string& kind) {
    later(delayMs, [kind](vNhood& s) {
        auto& as = AS();
        auto w = [&](double p) { return as.width * p / 100; };
        auto h = [&](double p) { return as.height * p / 100; };
        if (kind == "bridge") {
            s.emitDirtDislodge(w(50) - 5, h(60) - 5, 5, 5, 0.25);
            return;
        }
        struct Burst {
            double x, y;
            int n;
            double spread, scale;
        };
        // The bursts follow a shallow curve across the left part of the screen, lowest, largest
        // and densest in the middle, 18 pieces in all.
        const Burst bursts[] = {{5, 80, 2, 50, 0.25}, {10, 85, 4, 50, 0.3}, {20, 90, 6, 50, 0.35}, {30, 85, 4, 50, 0.3}, {35, 80, 2, 50, 0.25}};
        for (const auto& b : bursts) s.emitDirtDislodge(w(b.x) - 5, h(b.y) - 5, b.n, b.spread, b.scale);
    });
}

// Dirt: pieces thrown outward to the side and down, fading after half a second.
void vNhood::emitDirtDislodge(double x, double y, int count, double spread, double scale) {
    if (!gamelayer) return;
    for (int i = 0; i < count; ++i) {
        auto p = display::newImage(gamelayer, "art/neighborhood/dirt.png");
        if (!p) return;
        const double px = x + util::random(-spread, spread), py = y + util::random(-spread, spread);
        p->setPosition(px, py);
        p->setScale(scale, scale);
        // The angle from the burst's centre to the piece decides just the sideways throw; the fall
        // is the full v. A piece level with the centre and to its right has angle 0, so with v =
        // 100 it moves 100 right and 100 down, while one straight below the centre falls without
        // drifting.
        const double a = std::atan2(py - y, px - x), v = util::random(50, 200);
        tween(p, {{"x", px + std::cos(a) * v}, {"y", py + v}}, 900, "outQuad");
        std::weak_ptr<platform::DisplayObject> wp = p;
        // The fade starts at 500 ms and takes 400, so it ends with the 900 ms flight and the piece
        // is then removed. The callback holds it weakly, so it does not keep alive a piece that
        // has already gone.
        tween(p, {{"alpha", 0}}, 400, "linear", 500, [wp] {
            if (auto o = wp.lock()) o->removeSelf();
        });
    }
}

}  // namespace game::views
