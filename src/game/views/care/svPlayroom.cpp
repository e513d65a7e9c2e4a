/*
 * Builds the care scene's playroom and runs its light switch, snoring and spell bottles. init
 * places the furniture and the dark overlay, then picks lights on or off by whether the egg
 * sleeps. Lamp taps go through setSleepMode, which toggles the lights and starts or wakes the
 * sleep microgame; wake and sleep events come back through runtime listeners. The overlay's fadeOn
 * flag is the shared light state that decides which way a tap goes. Most callbacks hold the room
 * weakly and check it before use, and teardown undoes what init hooked into the scene, in an order
 * that matters.
 */
#include "game/views/care/svPlayroom.h"
#include "game/util/time/clock.h"
#include "game/views/care/sleepmgReturn.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/spellRecords.h"
#include "game/microgames/mgSleep.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/require.h"
#include "game/util/textBox.h"
#include "game/comps/actor/spellAnimation.h"
#include "game/views/care/svRooms.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

using util::clock::gameMs;

std::shared_ptr<addons::addonAudio> audio() {
    auto app = game::context();
    return app ? app->audio : nullptr;
}

bool inTutorial() {
    auto app = game::context();
    return app && app->session["intutorial"].truthy();
}

// Transitions already running on the object are cancelled first, so quick switching never leaves
// two fades pulling at one alpha. done is tied to completion only: a fade replaced halfway does
// not run it, which keeps a late lightsOn step from moving the lamp after the lights went out
// again. A null object gives an empty handle and done is not called.
platform::TransitionHandle fade(const platform::DisplayObjectPtr& o, double alpha, double ms,
                                std::function<void(const platform::TweenablePtr&)> done = nullptr) {
    if (!o) return {};
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(o));
    platform::TransitionOptions t;
    t.time = ms;
    t.onComplete = std::move(done);
    return platform::engine().transitions.to(o, {{"alpha", alpha}}, t);
}

// Returns null when the house data has no table for this piece or the image fails to load, so
// callers must test the result. Missing offsets count as 0. offsetLater places the image at the
// base point and then shifts it by the offset.
platform::DisplayObjectPtr accessory(const platform::GroupPtr& layer, const Value& entry, double x, double y,
                                     bool offsetLater = false) {
    if (!layer || !entry.isTable()) return nullptr;
    auto img = disp::newImage(layer, entry["img"].toString());
    if (!img) return nullptr;
    const double ox = entry["offsetX"].toNumber(0), oy = entry["offsetY"].toNumber(0);
    img->setPosition(x, y);
    if (offsetLater) img->translate(ox, oy);
    else img->setPosition(x + ox, y + oy);
    return img;
}

// The user's change reaches the session file at the end of the frame.
void saveUser(data::models::modelUser& user) {
    user.dirty = true;
    user.save();
    if (auto app = game::context(); app && app->manager) app->manager->requestSessionWrite();
}

}  // namespace

// Treats a destroyed scene like a missing one, so callers need a single null test. teardown locks
// host directly instead, because it must still reach a scene that is itself being destroyed.
std::shared_ptr<vGame> svPlayroom::scene() const {
    auto h = host.lock();
    return h && !h->destroyed() ? h : nullptr;
}

// The result is a point in game time, not a delay. The upper bound is raised to the lower one, so
// a tuning of 4000 and 3000 gives exactly 4000 ms instead of a reversed range.
double svPlayroom::nextSnoreTime() const {
    const double lo = data::models::tuning("SNORE_SOUND_TIME_MIN", 4000);
    const double hi = std::max(lo, data::models::tuning("SNORE_SOUND_TIME_MAX", 7000));
    return gameMs() + std::floor(util::random(lo, hi));
}

// Reads the flag, not the alpha: it changes as soon as the lights are switched, while the overlay
// still needs 500 ms to fade. Without an overlay the lights count as on.
bool svPlayroom::fadeOn() const { return lampFade && lampFade->userData()["fadeOn"].truthy(); }

void svPlayroom::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto h = options["host"].as<vGame>();
    host = h;
    group()->name = "sv_playroom";
    // Without a scene only the empty group exists: no listeners, no drag function and no
    // furniture, so the other methods have to cope with null members.
    if (!h) return;
    auto app = game::context();
    visiting = h->visiting;
    h->setBG();
    // If no house is found, housedata stays empty, the accessory lookups return null and the room
    // simply has no books or lamp.
    if (auto house = data::models::sessionHouse()) housedata = data::models::modelHouse::getHouseData(*house).first;
    Value acc = housedata["roomAccessories"];
    auto& as = AS();
    const double H = as.content.height;
    books = accessory(h->mground, acc["books"], 95, H - 188);
    if (books) {
        books->name = "playroomBooks";
        // The lamp is sent to the back later than the books, so it ends up behind them.
        books->toBack();
    }
    auto user = data::models::sessionUser();
    const bool tutDone = user && user->sess("tutAll").toString() == "done";
    if (tutDone && acc["lamp"].isTable()) {
        // A visitor gets a plain picture of the lamp; only in the player's own room is it a button
        // that can switch the lights.
        if (visiting) {
            lamp = accessory(h->mground, acc["lamp"], 150, H - 450);
        } else {
            std::weak_ptr<svPlayroom> weak = std::static_pointer_cast<svPlayroom>(shared_from_this());
            auto b = widgets::Button::create(tbl({
                {"defaultFile", acc["lamp"]["img"].toString()},
                {"parent", Value(std::static_pointer_cast<platform::Object>(h->mground))},
                {"sound", "none"},
                {"onRelease", platform::fn([weak](const platform::Args& a) -> Value {
                     if (auto s = weak.lock(); s && !s->destroyed())
                         s->setSleepMode(a.empty() || !a[0].isTable() ? tbl({{"phase", "ended"}}) : a[0]);
                     return {};
                 })},
            }));
            if (b) {
                // The button takes the same base point and offsets that accessory() would use, so
                // it lines up with the glow placed from 150, H - 450 below.
                b->setPosition(150 + acc["lamp"]["offsetX"].toNumber(0), H - 450 + acc["lamp"]["offsetY"].toNumber(0));
                lamp = b;
            }
        }
        if (lamp) {
            lamp->name = "playroomLamp";
            lamp->toBack();
        }
        // Back from the sleep minigame: the room's pieces fade in behind its blocker.
        if (h->sleepmgBlocker) {
            // update() hands the books and the lamp to sleepmgReturn::step every frame, so they
            // start invisible here.
            if (books) books->setAlpha(0);
            if (lamp) lamp->setAlpha(0);
        }
        lampGlow = accessory(h->mground, acc["lampGlow"], 150, H - 450, true);
        if (lampGlow) {
            lampGlow->name = "playroomLampGlow";
            lampGlow->setAlpha(0);
        }
        // A little smaller, hanging from the same top: at full size its foot stood under the
        // mailbox button in the corner.
        constexpr double kLampScale = 0.85;
        for (const auto& o : {lamp, lampGlow}) {
            if (!o) continue;
            // The height is read before scaling, and the piece is moved up by half of what it
            // loses, since it shrinks around its centre. A lamp 400 high becomes 340 and moves up
            // 30, so its top stays 200 above the old centre.
            const double h0 = o->contentHeight();
            o->setScale(kLampScale, kLampScale);
            o->setY(o->y() - h0 * (1 - kLampScale) / 2);
        }
    }
    {
        std::weak_ptr<svPlayroom> weak = std::static_pointer_cast<svPlayroom>(shared_from_this());
        // The scene keeps this function, so it holds the room weakly. Once the room is gone it
        // still answers true, as onSelectedMove does.
        h->setDragFn([weak](const Value& e) {
            auto s = weak.lock();
            return s && !s->destroyed() ? s->onSelectedMove(e) : true;
        });
    }
    if (h->fground) {
        // Twice the content width on both sides and centred, so the dark also covers screen area
        // beyond the content. The fill is only 0.4 opaque and the object's alpha multiplies it: at
        // the default lights-out alpha of 1 the room is darkened by 40 percent.
        lampFade = disp::newRect(h->fground, as.content.centerX, as.content.centerY, as.content.width * 2,
                                 as.content.width * 2);
        lampFade->name = "playroomDark";
        lampFade->setFillColor(0, 0, 0, 0.4);
        // The overlay lies over the room, so it must not take touches meant for the egg or the
        // lamp.
        lampFade->setHitTestable(false);
        lampFade->userData().set("fadeOn", true);
    }
    if (!inTutorial()) {
        if (!visiting) {
            // The shelf depends on who is here: the owner gets books and minigames, a visitor gets
            // spells to cast. During the tutorial the shelf is left alone.
            h->setShelfMenu(platform::arr({"books", "minigames"}));
            if (user) buildSpells();
        } else {
            h->setShelfMenu(platform::arr({"spells"}));
        }
    }
    if (app) app->AT("svplayroom");
    // The circle's centre is taken once, 250 above where the actor stands now; it does not follow
    // the actor afterwards.
    if (h->actor) {
        cx = h->actor->x;
        cy = h->actor->y - 250;
    }
    dir = 1;
    circmax = 2;
    circcur = 0;
    lastr = 0;
    // Gives a ring from 60 (190 - 130) to 320 (190 + 130) around the centre. The squares, 3600 and
    // 102400, let feedMoved compare distances without a square root.
    const double radius = 190, width = 260;
    inc = radius - 0.5 * width;
    outc = radius + 0.5 * width;
    inc2 = inc * inc;
    outc2 = outc * outc;
    h->showMeters();
    // An egg that is already asleep needs the sleep microgame and the dark at once. The overlay
    // and glow must exist by now, because setupMG passes them to the microgame.
    if (h->egg && h->egg->isSleeping()) {
        setupMG();
        lightsOut();
    } else {
        // Sets the lit state directly, so the room does not open with a visible fade from dark. In
        // the tutorial this is all that happens, and lightsOn does not touch the music.
        if (lampFade) {
            lampFade->setAlpha(0);
            lampFade->userData().set("fadeOn", false);
        }
        if (lampGlow) lampGlow->setAlpha(0);
        if (!inTutorial()) lightsOn();
    }
    std::weak_ptr<svPlayroom> weak = std::static_pointer_cast<svPlayroom>(shared_from_this());
    // Each listener id is kept so that teardown can remove it; the weak pointer covers an event
    // that arrives after the room has been destroyed.
    auto on = [&](const char* event, void (svPlayroom::*fn)(const Value&)) {
        listeners_.push_back(platform::runtime().addEventListener(event, [weak, fn](const Value& e) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) ((*s).*fn)(e);
            return {};
        }));
    };
    on("eggWakeupEvent", &svPlayroom::eggWakeupEvent);
    on("evtEggAsleep", &svPlayroom::evtEggAsleep);
    if (h->ticklemg) h->ticklemg->enable(true);
    snoretime = nextSnoreTime();
    if (app && app->isLoading()) app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
}

// The lamp and its glow go back to the middle layer only when the dark has faded out. Moved
// earlier, they would fall behind the overlay and darken while it is still visible.
void svPlayroom::lightsOn() {
    auto h = scene();
    std::weak_ptr<svPlayroom> weak = std::static_pointer_cast<svPlayroom>(shared_from_this());
    fade(lampFade, 0, 500, [weak](const platform::TweenablePtr&) {
        auto s = weak.lock();
        auto sc = s ? s->scene() : nullptr;
        if (!s || s->destroyed() || !sc || !sc->mground) return;
        if (s->lampGlow) {
            sc->mground->insert(s->lampGlow);
            s->lampGlow->toFront();
        }
        if (s->lamp) {
            sc->mground->insert(s->lamp);
            s->lamp->toBack();
        }
    });
    fade(lampGlow, data::models::tuning("SLEEPMG_PLAYROOM_LAMP_GLOW_ALPHA", 0.8), 500);
    if (lampFade) lampFade->userData().set("fadeOn", false);
    // A pause still pending from lightsOut would otherwise stop the music again after this resume.
    // lightsOut cancels the pending resume for the same reason.
    platform::engine().timers.cancel(bgmPauseTimer);
    if (auto a = audio()) bgmResumeTimer = a->resume(1, data::models::tuning("AUDIO_FADE_TIME", 1000));
}

// Moves the lamp to the foreground at once, unlike lightsOn, which waits for its fade. The glow is
// raised after the lamp so that it is drawn over it.
void svPlayroom::lightsOut() {
    auto h = scene();
    fade(lampFade, data::models::tuning("SLEEPMG_PLAYROOM_FADE_ALPHA", 1), 500);
    fade(lampGlow, 0, 500);
    if (lampFade) lampFade->userData().set("fadeOn", true);
    // In front of the dark, so the lamp stays lit.
    if (h && h->fground) {
        if (lamp) {
            h->fground->insert(lamp);
            lamp->toFront();
        }
        if (lampGlow) {
            h->fground->insert(lampGlow);
            lampGlow->toFront();
        }
    }
    platform::engine().timers.cancel(bgmResumeTimer);
    if (auto a = audio()) bgmPauseTimer = a->pause(1, data::models::tuning("AUDIO_FADE_TIME", 1000));
}

// Toggles on fadeOn. The on branch also wakes the current microgame, if there is one, and returns;
// the off branch makes sure that mgSleep is running. Only the switch-off sound is played here, as
// the switch-on sound belongs to eggWakeupEvent.
void svPlayroom::setSleepMode(const Value& touch) {
    if (touch["phase"].toString() != "ended") return;
    auto h = scene();
    if (!h) return;
    if (fadeOn()) {
        lightsOn();
        if (h->mg) h->mg->wakeup();
        return;
    }
    if (auto a = audio()) a->play("lightswitch_off");
    lightsOut();
    setupMG();
    // setupMG may have kept an mgSleep that was already there, so the lamp check is switched on
    // here for old and new alike.
    if (auto m = std::dynamic_pointer_cast<microgames::mgSleep>(h->mg)) m->setLampCheck(true);
    platform::runtime().dispatchEvent(tbl({{"name", "evtPlayroomLightsOut"}}));
}

// Can be called repeatedly: a running mgSleep is kept. loadingmg turns away a nested call made
// while clearMG or create is still at work, which would otherwise build a second microgame.
void svPlayroom::setupMG() {
    auto h = scene();
    if (destroyed() || !h || loadingmg || (h->mg && h->mg->name == "mgSleep")) return;
    loadingmg = true;
    h->clearMG();
    h->mg = microgames::mgSleep::create(tbl({{"host", Value(std::static_pointer_cast<platform::Object>(h))},
                                             {"lampFade", Value(std::static_pointer_cast<platform::Object>(lampFade))},
                                             {"lampGlow", Value(std::static_pointer_cast<platform::Object>(lampGlow))}}));
    h->mgName = microgames::mgSleep::kModule;
    loadingmg = false;
}

void svPlayroom::eggWakeupEvent(const Value&) {
    auto h = scene();
    if (auto a = audio()) a->play("lightswitch_on");
    // The lights must be on before clearMG. The scene then reports back through
    // sleepMicrogameCleared, which finds fadeOn false and does nothing; in the other order it
    // would throw the switch a second time.
    lightsOn();
    if (h) {
        if (auto m = std::dynamic_pointer_cast<microgames::mgSleep>(h->mg)) m->setLampCheck(false);
        h->clearMG();
    }
    platform::runtime().dispatchEvent(tbl({{"name", "evtPlayroomLightsOn"}}));
}

void svPlayroom::sleepMicrogameCleared() {
    // setSleepMode is a toggle, so without this test clearing the microgame in a lit room would
    // turn the lights out.
    if (fadeOn()) setSleepMode(tbl({{"phase", "ended"}}));
}

void svPlayroom::evtEggAsleep(const Value&) { snoretime = nextSnoreTime(); }

void svPlayroom::update() {
    qvl1100::qvSpriteBase::update();
    auto h = scene();
    if (!h || !h->egg) return;
    sleepmgReturn::step(*h, {books, lamp});
    updateFeeding();
    // The time is drawn anew after each snore and also when the egg falls asleep, so a time that
    // ran out while it was awake does not cause an immediate snore.
    if (h->egg->isSleeping() && gameMs() > snoretime) {
        if (auto a = audio()) a->play(util::random() < 0.5 ? "sleep_snore_01" : "sleep_snore_02");
        snoretime = nextSnoreTime();
    }
}

void svPlayroom::buildSpells() {
    auto h = scene();
    auto user = data::models::sessionUser();
    if (!h || !user || !h->egg || !h->hud || !h->fground) return;
    Value spells = data::spellRecords::userSpells(user->data);
    // Faulty records are removed from the user's own list, so the cleaned list is saved even if no
    // bottle is shown afterwards.
    if (data::spellRecords::dropFaulty(spells) > 0) saveUser(*user);
    if (spells.length() == 0) return;
    auto& as = AS();
    spellBannerGroup = disp::newGroup(h->hud);
    spellBannerGroup->name = "spellBanner";
    spellBanner = disp::newImage(spellBannerGroup, kBanner);
    const double bw = spellBanner ? spellBanner->contentWidth() : 600, bh = spellBanner ? spellBanner->contentHeight() : 160;
    // Both lines start as a single space and get their real text in onSpellTouch, followed by
    // forceRefresh.
    auto line = [&](const std::string& font, double size, double y) {
        auto ft = util::textBox::createFormattedText(tbl({{"text", " "},
                                                          {"width", std::floor(bw * 0.9)},
                                                          {"align", "center"},
                                                          {"font", font},
                                                          {"fontSize", size},
                                                          {"fontColor", platform::arr({100, 75, 45})},
                                                          {"altFontColor", platform::arr({0.2, 0.2, 1})},
                                                          {"strokeWidth", 0},
                                                          {"x", 0},
                                                          {"y", y},
                                                          {"parent", Value(std::static_pointer_cast<platform::Object>(spellBannerGroup))}}));
        return ft;
    };
    spellMessageText = line(popups::kit::fontBangoPro(), 40, -40);
    spellSenderText = line(popups::kit::fontAndes(), 24, 16);
    spellBannerGroup->setPosition(as.content.centerX, as.screen.top + bh * 0.5 + 16);
    spellBannerGroup->setVisible(false);
    spellBottleGrp = disp::newGroup(h->fground);
    spellBottleGrp->name = "spellBottles";
    auto db = comps::dbmanager::instance();
    db->load(std::vector<std::string>{"spells"});
    // Value lists count from 1. The limit applies to bottles built, not records read: records for
    // other eggs or unknown items are skipped without using up one of the five places and stay in
    // the list.
    for (int i = 1; i <= static_cast<int>(spells.length()) && spellBottles.size() < kMaxBottles; ++i) {
        Value rec = spells[i];
        if (rec["EP4"].toString() != h->egg->_id) continue;
        auto item = db->getById(rec["EP1"].toString(), "spells");
        if (!item) continue;
        auto icon = item->getIcon(spellBottleGrp);
        if (!icon) continue;
        const double y = (h->actor ? h->actor->y : as.content.height - 26) - icon->contentHeight() * 0.5;
        // Spreads the bottles from 199 left of the centre to 150 right of it, standing on the
        // actor's ground line.
        icon->setPosition(as.content.centerX - 200 + util::random(1, 350), y);
        icon->name = "spellBottle";
        // The touch handler finds its bottle by this index, so entries must not be erased or
        // reordered while the room lives. Opened bottles are only hidden.
        const size_t index = spellBottles.size();
        std::weak_ptr<svPlayroom> weak = std::static_pointer_cast<svPlayroom>(shared_from_this());
        icon->addEventListener("touch", [weak, index](const Value& e) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) s->onSpellTouch(index, e);
            return Value(false);
        });
        Bottle b;
        b.icon = icon;
        b.spellInfo = rec;
        b.animation = vfx::spellAnimation::create(data::spellRecords::animationOf(rec["EP1"].str()), h->fground,
                                                  h->actor, rec);
        spellBottles.push_back(std::move(b));
    }
}

void svPlayroom::onSpellTouch(size_t index, const Value& touch) {
    if (touch["phase"].toString() != "ended" || index >= spellBottles.size()) return;
    Bottle& b = spellBottles[index];
    // An empty record marks a bottle that was already opened. While the banner's transition handle
    // is set, no other bottle opens, so a greeting is not overwritten.
    if (!b.spellInfo.isTable() || spellBannerTrans) return;
    Value rec = b.spellInfo;
    b.spellInfo = Value();
    if (auto app = game::context()) app->AT("spellreceived", tbl({{"sender", rec["SU"]}, {"spell", rec["EP1"]}}));
    if (spellBannerGroup) {
        spellBannerGroup->setVisible(true);
        spellBannerGroup->setAlpha(1);
        spellBannerGroup->toFront();
        if (spellMessageText) {
            spellMessageText->text = L(data::spellRecords::greetingKey(rec["EP2"].toInt(1))) +
                                     L(data::spellRecords::messageKey(rec["EP3"].toInt(1)));
            spellMessageText->forceRefresh();
        }
        if (spellSenderText) {
            spellSenderText->text = L("NESTARA_SPELL_OPENED") + rec["SU"].toString();
            spellSenderText->forceRefresh();
        }
        std::weak_ptr<svPlayroom> weak = std::static_pointer_cast<svPlayroom>(shared_from_this());
        platform::TransitionOptions t;
        t.time = 300;
        t.delay = 2000;
        // The handle marks the banner as busy for 2300 ms: 2000 standing and 300 fading. It is
        // cleared on cancel too, or no further bottle could be opened.
        t.onComplete = [weak](const platform::TweenablePtr&) {
            if (auto s = weak.lock()) s->spellBannerTrans.reset();
        };
        t.onCancel = t.onComplete;
        spellBannerTrans = platform::engine().transitions.to(spellBannerGroup, {{"alpha", 0}}, t);
    }
    // The removal must reach the file, or the bottle comes back with the next start.
    if (auto user = data::models::sessionUser()) {
        // Takes out one match only, so a second identical spell keeps its record for its own
        // bottle.
        if (data::spellRecords::removeFirstMatching(data::spellRecords::userSpells(user->data), rec)) saveUser(*user);
    }
    std::weak_ptr<svPlayroom> weak = std::static_pointer_cast<svPlayroom>(shared_from_this());
    // The short delay lets the icon's touch handler finish before the icon is hidden. The index is
    // tested again because teardown empties the list.
    timers_.push_back(platform::engine().timers.performWithDelay(10, [weak, index](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed() || index >= s->spellBottles.size()) return;
        auto& bottle = s->spellBottles[index];
        if (bottle.icon) bottle.icon->setVisible(false);
        if (bottle.animation) bottle.animation->play();
    }));
    platform::runtime().dispatchEvent(tbl({{"name", "evtSpellBottleOpened"}, {"spell", rec["EP1"]}}));
}

// Listeners and timers go first, so that none of them runs into a half-dismantled room. host is
// released last because the steps in between still need the scene.
void svPlayroom::teardown() {
    auto h = host.lock();
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    timers_.clear();
    qvl1100::qvSpriteBase::teardown();
    if (h) h->setDragFn();
    hideSwirl();
    if (eatemit) eatemit->stop();
    eatemit.reset();
    selected.reset();
    for (auto* o : {&books, &lamp, &lampGlow}) {
        if (*o) (*o)->removeSelf();
        o->reset();
    }
    if (lampFade) {
        platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(lampFade));
        lampFade->removeSelf();
        lampFade.reset();
    }
    // Must come after lampFade is reset: fadeOn is then false, so a sleepMicrogameCleared call
    // from here cannot switch the lights of a room that is going away.
    if (h && h->mg) h->clearMG();
    for (auto& b : spellBottles)
        if (b.animation) b.animation->destroy();
    spellBottles.clear();
    if (spellBottleGrp) spellBottleGrp->removeSelf();
    spellBottleGrp.reset();
    if (spellBannerTrans) platform::engine().transitions.cancel(spellBannerTrans);
    if (spellBannerGroup) spellBannerGroup->removeSelf();
    spellBannerGroup.reset();
    // Leaving with the lights out would keep the music paused, so a pending pause is cancelled and
    // channel 1 is resumed unless it is already playing.
    platform::engine().timers.cancel(bgmPauseTimer);
    if (auto a = audio(); a && !a->isChannelPlaying(1)) a->resume(1, data::models::tuning("AUDIO_FADE_TIME", 1000));
    host.reset();
}

}  // namespace game::views
