/*
 * Plays a timed game in which bubbles drift through three lanes and the player taps those holding
 * items of the outfit shown on the egg. The update method drives it by playState: a wait, a
 * countdown or tutorial, play, the win sequence and the end. A completed level runs a chain of
 * callbacks (animation, curtain, counter) back into startLevel, or into the win sequence after the
 * last level. Delayed steps work on shared state, so they test for a destroyed view, and steps of
 * the level flow also test the over flag. The init method builds the display once;
 * initializeVariables resets a game and serves replays too.
 */
#include "game/minigames/fashion/svDozodaderidav.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "framework/Lumarind/lmDevTools.h"
#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/comps/actor/addonEggExpressions.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/fx/partclasses.h"
#include "game/minigames/rules.h"
#include "game/minigames/minigameover.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/time/clock.h"
#include "game/util/displayHelpers.h"
#include "game/util/l10n.h"
#include "game/util/later.h"
#include "game/util/numbers.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"

namespace minigames {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace fz = fashion;

namespace {
// Names an environment variable that init reads only when the application's env is at least
// ENV_DEV; its text goes through atof to become the seed.
constexpr const char* kSeedVariable = "HW_MG_FASHION_SEED";
constexpr const char* kStoreAtlas = "art/store/store";
constexpr const char* kSingularity = "art/minigames/space_egg/egg_singularity.png";
constexpr const char* kTextBurst = "art/menus/preference/bx_request_successful.png";
// Two channels, so the win sequence can fade the game music out while its own track is already
// playing; showOutro fades both.
constexpr int kGameChannel = 4, kSingularityChannel = 6;
// Indexed by colour minus 1: colours run from 1 to 3, as draw(1, 3) and nextColour give them.
const char* const kBubbleFrames[3] = {"bubble_blue", "bubble_pink", "bubble_purple"};
// Colour parts are written as 8-bit values over 255, because setFillColor takes the range 0 to 1.
constexpr double kInk[3] = {49 / 255.0, 47 / 255.0, 117 / 255.0};
constexpr double kLoss[3] = {201 / 255.0, 31 / 255.0, 32 / 255.0};
constexpr double kGain[3] = {72 / 255.0, 166 / 255.0, 48 / 255.0};

// A Value holds an Object pointer, so display objects are cast up before they go into option
// tables.
Value obj(const platform::DisplayObjectPtr& o) { return Value(std::static_pointer_cast<platform::Object>(o)); }

// Starts a transition and returns its handle. The tag lets a whole set be cancelled by name, as
// "singularity" and "fashionghost" are; an untagged tween can be stopped through its object.
platform::TransitionHandle tween(const platform::DisplayObjectPtr& o, std::vector<std::pair<std::string, double>> props,
                                 double ms, const std::string& easing = "linear", std::function<void()> done = nullptr,
                                 const std::string& tag = "", double delay = 0) {
    // A missing picture must not stall the game: with no object the completion runs at once,
    // inside this call, so a chain of steps hung on it still goes on.
    if (!o) {
        if (done) done();
        return nullptr;
    }
    platform::TransitionOptions t;
    t.time = ms;
    t.delay = delay;
    t.easing = easing;
    t.tag = tag;
    if (done) t.onComplete = [done](const platform::TweenablePtr&) { done(); };
    return platform::engine().transitions.to(o, props, t);
}

// Taking the array by reference to exactly three doubles makes the compiler refuse a colour of
// another length.
void ink(const platform::TextObjectPtr& t, const double (&c)[3]) {
    if (t) t->setFillColor(c[0], c[1], c[2]);
}


// Reads a tuning number by key; the fallback is the value the game uses when there is no tuned
// one.
double B(const char* key, double fallback) { return data::models::tuning(key, fallback); }
}  // namespace

// Wraps the view's own generator for the rule functions. The closure holds a bare this, so pass it
// into a call and don't store it beyond the view's life.
fz::Draw svDozodaderidav::draw() {
    return [this](int a, int b) { return static_cast<int>(rng.random(a, b)); };
}

// Registers a one-shot timer so that teardown can cancel it, and passes the handle through. A null
// handle is returned but not stored.
platform::TimerHandle svDozodaderidav::keep(platform::TimerHandle h) {
    if (h) timers_.push_back(h);
    return h;
}

// The screen can start above the content's zero, with a negative top. Half of that top shifts the
// content centre to the middle of the visible height: a centre of 480 and a top of -100 give 430.
double svDozodaderidav::playCentreY() const { return AS().content.centerY + AS().screen.top / 2; }

// ---- Creation ----

void svDozodaderidav::init(const Value& options) {
    // The base class is set up first; the host is then kept as a weak reference, so each later use
    // has to lock it and cope with it being gone.
    qvl1100::qvSpriteBase::init(options);
    auto host = options["host"].as<game::views::vGame>();
    host_ = host;
    group()->name = "sv_dozodaderidav";
    // A development run may fix the game's draws, so a scripted game repeats.
    std::optional<std::string> seed;
    if (auto app = game::context(); app && app->env >= qvl1100::qvApplicationBase::ENV_DEV)
        seed = Lumarind::lmDevTools::setting(kSeedVariable, app->env, [](const std::string& name) -> std::optional<std::string> {
            // getenv returns null for an unset variable, which must become nullopt before a string
            // is built from it.
            const char* v = std::getenv(name.c_str());
            return v ? std::optional<std::string>(v) : std::nullopt;
        });
    // The game draws from a generator of its own: the weather and the care scene's effects draw from
    // the shared one during play, and would otherwise move the bubbles a seeded run expects.
    if (seed) rng.randomseed(std::atof(seed->c_str()));
    else rng.randomseed(std::floor(util::clock::wallSeconds()) + std::floor(qvl1000::services().cpuMilliseconds()));

    // The stored record is repaired before use: anything but a table is replaced whole, and a
    // highScore or tutorialCompleted that is no number becomes 0, so the toNumber calls below
    // always meet numbers.
    persistent = frame.readRecord(kRecord);
    if (!persistent.isTable()) persistent = tbl({{"highScore", 0}, {"tutorialCompleted", 0}});
    if (!persistent["highScore"].isNumber()) persistent.set("highScore", 0);
    if (!persistent["tutorialCompleted"].isNumber()) persistent.set("tutorialCompleted", 0);
    // 0 means not completed, so a new player or a repaired record starts in the tutorial.
    tutorialMode = persistent["tutorialCompleted"].toNumber() == 0;

    // Must precede frame.enter, which is handed hudGroup, and initializeVariables, which resets
    // the labels, actor and curtain made here.
    buildDisplay();
    // The clothes table stays loaded while the game lives; what it loads it unloads on leaving.
    if (auto db = comps::dbmanager::instance()) loadedClothes_ = !db->isLoaded("clothes");
    // This call loads the clothes table when it is missing. The flag above therefore has to be
    // read first; read afterwards it would say the table was already there, and teardown would
    // leave it loaded.
    catalogue = fz::loadCatalogue();
    if (catalogue.tutorial.empty() && tutorialMode) {
        // Without a tutorial outfit that can be completed the tutorial would never end.
        Log::warn("fashion: no playable tutorial outfit; the tutorial is skipped");
        // Both values change together: the member steers this run, and the record keeps the next
        // one from starting the tutorial again.
        tutorialMode = false;
        persistent.set("tutorialCompleted", 1);
    }
    // One flag per outfit, in the same shape as catalogue.groups: chosen[g][i] belongs to
    // groups[g][i]. Both are indexed by tier minus 1 in dressEgg.
    chosen.clear();
    for (const auto& g : catalogue.groups) chosen.emplace_back(g.size(), false);
    // The prop pictures of the sheet list stay loaded while the game lives: one 512 frame each,
    // from the sheet's folder (its name without digits; hats in "hat", stickers in "sticker").
    for (const auto& name : catalogue.sheets) {
        std::string folder;
        // Builds the folder from the letters of the sheet's name. A sheet called "hats2" gives
        // "hats", then "hat", and so the path art/props/hat/hats2.png: the file keeps the full
        // name.
        for (char c : name)
            if (!std::isdigit(static_cast<unsigned char>(c))) folder += c;
        if (folder == "hats") folder = "hat";
        if (folder == "stickers") folder = "sticker";
        Value frames = platform::arr({tbl({{"x", 0}, {"y", 0}, {"width", 512}, {"height", 512}})});
        if (auto sh = disp::newImageSheet("art/props/" + folder + "/" + name + ".png", tbl({{"frames", frames}})))
            sheetRefs.push_back(sh);
    }

    // The callback is held by the frame, which is a member of this view; a strong pointer in it
    // would be a cycle that keeps the view alive.
    std::weak_ptr<svDozodaderidav> weak = self();
    frame.enter(host, hudGroup, "dozodaderidav", "", "svfashionroom", [weak] {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        if (s->frame.quitButton) s->frame.quitButton->setAlpha(0);
        // Quitting goes through endGame, so it settles the score and opens the results like any
        // other end. The button is made transparent first, which also makes handleABK ignore the
        // back key.
        s->endGame(Quit);
    });
    // Comes last, since it reads the record, the chosen flags and the display. It leaves playState
    // at Waiting, from which update starts the game.
    initializeVariables();
}

// Makes a picture from the game's atlas by frame name. The result is null when the sheet did not
// load or the name is unknown, so callers either test it or use fallback sizes.
platform::DisplayObjectPtr svDozodaderidav::frameImage(const platform::GroupPtr& parent, const char* name) {
    if (!sheet) return nullptr;
    auto f = art::getFrameIndex(table, name);
    if (!f) return nullptr;
    auto img = disp::newImage(parent, sheet, *f);
    if (img) img->name = name;
    return img;
}

// Builds what lasts for the life of the view; what changes from game to game is set again in
// initializeVariables.
void svDozodaderidav::buildDisplay() {
    auto& as = AS();
    auto g = group();
    const double top = as.screen.top;
    const double edge = B("edgeBuffer", 8);
    // The bounds lie 75 beyond the visible edges, so bubbles enter and leave out of sight. With a
    // top of -50 and a height of 960 they are -125 and 1035.
    topBound = top - 75;
    bottomBound = as.height + 75;
    // A frame index is looked up in the table and used on the sheet, so each pair must come from
    // the same atlas; the store atlas has its own pair.
    table = art::loadTable(kAtlas);
    sheet = art::newSheet(kAtlas);
    storeTable = art::loadTable(kStoreAtlas);
    storeSheet = art::newSheet(kStoreAtlas);
    auto layer = [&](const char* name) {
        auto l = disp::newGroup(g);
        l->name = name;
        return l;
    };
    // The layers are made from back to front, and this order is the drawing order: the curtain in
    // coverGroup hides the egg and bubbles but not the clock, the texts or the flashes.
    modelGroup = layer("modelGroup");
    objectGroup = layer("objectGroup");
    coverGroup = layer("coverGroup");
    hudGroup = layer("hudGroup");
    textGroup = layer("textGroup");
    flashGroup = layer("flashGroup");
    singularityGroup = layer("singularityGroup");
    // Created between singularityGroup and topGroup, which puts the particles over the singularity
    // picture and under the tutorial bubbles.
    gamelayer = qvl1000::qv2DLayer::create(tbl({{"timek", 2.5}, {"parent", obj(g)}, {"sort", false}}));
    topGroup = layer("topGroup");
    // The emitters name their particles by text, such as "parts.partfashionsparkle", so the
    // classes have to be registered before the first emit.
    fx::registerParticleClasses();

    // The tutorial's touch watcher lets every touch through.
    std::weak_ptr<svDozodaderidav> weak = self();
    // During step 6 a touch restarts the five second wait in updateTutorial, so the pointing hint
    // comes only after the player has been idle that long. Returning false passes the touch on to
    // the bubbles below.
    scrim = util::displayHelpers::createScrim(flashGroup, [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (s && !s->destroyed() && s->tutorialStep == 6 && e["phase"].toString() == "began") s->tutorialWaitFromTime = s->tutorialTime;
        return Value(false);
    });
    if (scrim) scrim->name = "tutorialScrim";

    auto host = host_.lock();
    if (host) {
        // The room's own actor is hidden while the game is up, and teardown shows it again. The
        // game dresses a separate actor without a shadow.
        host->setBG("bg_dozodaderidav", "dozodaderidav", true);
        if (host->actor) host->actor->group()->setVisible(false);
        if (host->egg) actor = host->egg->getActor(true, tbl({{"noShadow", true}}));
    }
    if (actor) {
        const double own = actor->group()->xScale();
        // Evens out the egg's size by its own scale: 1 shrinks to 0.92, 0.5 grows to 0.575, and
        // 0.75 stays as it is.
        const double k = own == 1 ? 0.92 : own <= 0.5 ? 1.15 : 1;
        actor->group()->setScale(own * k, own * k);
        // The egg's everyday clothes are hidden, so what it wears on stage is the outfit to find.
        actor->hideProps();
        actor->hideNonProps();
        modelGroup->insert(actor->group());
        actor->x = as.w75 - edge;
        actor->y = as.h95 + top / 2;
        actor->busy = true;
        actor->update();
        actor->group()->name = "fashionEgg";
    }
    createCurtain();

    // Clock box and label.
    auto timerGroup = disp::newGroup(hudGroup);
    timerGroup->name = "timerGroup";
    timerGroup->setPosition(as.w25 + 6, top);
    double tw = 255, th = 114;
    // The frame is the box's left half (its round end and clock on the left): it stands left of
    // the centre and its mirror right of it.
    if (auto a = frameImage(timerGroup, "bx_timer")) {
        tw = a->contentWidth(), th = a->contentHeight();
        a->setPosition(-tw / 2, th / 2);
        if (auto b = frameImage(timerGroup, "bx_timer")) {
            // A horizontal scale of -1 flips the half, so the two meet at the group's centre.
            b->setScale(-1, 1);
            b->setPosition(tw / 2, th / 2);
        }
    }
    // One options record serves the clock, level and burst labels in turn. Each block changes only
    // the fields that differ, so its order counts: the level number, for example, takes its x and
    // width from the header before it.
    platform::TextOptions t;
    t.text = fz::clockText(fz::kStartClockMs);
    t.x = as.w25 + 6;
    t.y = top + 0.42 * th;
    t.width = 0.9 * tw;
    t.font = popups::kit::fontAndesExtraBold();
    t.fontSize = 45;
    t.align = "center";
    timerLabel = disp::newText(textGroup, t);
    timerLabel->name = "timerLabel";
    ink(timerLabel, kInk);

    // Level box.
    auto levelsGroup = disp::newGroup(hudGroup);
    levelsGroup->name = "levelsGroup";
    levelsGroup->setPosition(as.w75 - edge, top);
    double lw = 262, lh = 102;
    if (auto a = frameImage(levelsGroup, "bx_round")) {
        lw = a->contentWidth(), lh = a->contentHeight();
        a->setPosition(0, lh / 2);
    }
    t.text = L("MG_FASHION_LEVEL");
    t.x = as.w75 - edge;
    t.y = top + 0.25 * lh;
    t.width = 0.9 * lw;
    t.fontSize = 25;
    levelsHeader = disp::newText(textGroup, t);
    levelsHeader->name = "levelsHeader";
    ink(levelsHeader, kInk);
    // The box counts down the levels still to play: level 1 shows 20 and level 20 shows 1. The
    // later values come from doTransition.
    t.text = std::to_string(fz::kLevels);
    t.y = top + 0.65 * lh;
    t.fontSize = 50;
    levelsLabel = disp::newText(textGroup, t);
    levelsLabel->name = "levelsLabel";
    ink(levelsLabel, kInk);

    // Flash, camera burst, singularity.
    auto f = disp::newRect(flashGroup, as.content.centerX, playCentreY(), as.screen.width + 20, as.screen.height + 20);
    // The white sheet is 20 larger than the screen each way, so no edge shows when it lights up.
    // It rests at alpha 0.
    f->setFillColor(1, 1, 1);
    f->setAlpha(0);
    f->name = "flash";
    flash = f;
    // May stay null; showCameraFlash then skips the effect and runs its continuation at once.
    burstImage = frameImage(flashGroup, "burst_positive_feedback");
    if (burstImage) {
        burstImage->setScale(0.75, 0.75);
        burstImage->setAlpha(0);
    }
    // May stay null as well; the win sequence then ends by a timer in place of the growing
    // picture.
    singularity = disp::newImage(singularityGroup, kSingularity);
    if (singularity) singularity->name = "singularity";

    // The eye target: the egg watches the lanes.
    auto eye = disp::newRect(topGroup, 400, playCentreY(), 10, 10);
    // Never seen: it only gives the actor a point to look at. It stands at x 400, the third lane's
    // centre, and the second tutorial bubble points at it too.
    eye->setVisible(false);
    eye->name = "invisibleRect";
    invisibleRect = eye;
    textBurst = disp::newImage(topGroup, kTextBurst);
    if (textBurst) {
        textBurst->setPosition(as.w50, as.h30);
        textBurst->setAlpha(0);
        textBurst->name = "textBurst";
    }
    t.text = "";
    t.x = as.w50 - 3;
    t.y = as.h30 - 3;
    // Clears the width left over from the level box, so the encouragement text is not wrapped to
    // that box.
    t.width = 0;
    t.fontSize = 50;
    textBurstLabel = disp::newText(topGroup, t);
    textBurstLabel->name = "textBurstLabel";
    textBurstLabel->setAlpha(0);
    ink(textBurstLabel, kInk);

    // The tutorial's three bubbles.
    struct Def {
        platform::DisplayObjectPtr target;
        double x, y;
        const char* key;
    };
    // Where the first bubble points: three quarters of the egg's height above its y. With y 900
    // and a height of 400 that is 600; without an egg the centre of play serves.
    double eggTop = playCentreY();
    if (actor) eggTop = actor->y - 0.75 * actor->group()->contentBounds().height();
    const Def defs[3] = {
        {actor ? actor->group() : nullptr, actor ? actor->x : as.w75, eggTop, "MG_FASHION_TUTORIAL_01"},
        {invisibleRect, as.content.centerX + 160, playCentreY(), "MG_FASHION_TUTORIAL_02"},
        {timerLabel, timerLabel->x(), timerLabel->y() + 160, "MG_FASHION_TUTORIAL_03"},
    };
    for (int i = 0; i < 3; ++i) {
        const int step = i == 0 ? 3 : i == 1 ? 5 : 10;
        auto b = widgets::InfoBubble::create(tbl({{"parent", obj(topGroup)},
                                                   {"x", defs[i].x},
                                                   {"y", defs[i].y},
                                                   {"hidden", true},
                                                   {"target", obj(defs[i].target)},
                                                   {"width", 320},
                                                   {"tooltip", true},
                                                   {"keepvisibleontouch", true},
                                                   {"noHide", true},
                                                   {"hideWhenFaded", true},
                                                   {"onRelease", platform::fn([weak, i, step](const platform::Args&) -> Value {
                                                        // The wait is tutorialTime minus
                                                        // tutorialWaitFromTime, so a start of -1e12 makes it
                                                        // longer than any limit and the next updateTutorial
                                                        // moves on. Bubble 0 waits in step 2, bubble 1 in
                                                        // steps 4 and 7, bubble 2 in step 9; in any other
                                                        // step the release changes nothing.
                                                        auto s = weak.lock();
                                                        if (!s || s->destroyed() || !s->tutorialMode) return true;
                                                        // Releasing a bubble leaves its wait at once.
                                                        if ((i == 0 && s->tutorialStep == 2) || (i == 1 && (s->tutorialStep == 4 || s->tutorialStep == 7)) ||
                                                            (i == 2 && s->tutorialStep == 9))
                                                            s->tutorialWaitFromTime = -1e12;
                                                        (void)step;
                                                        return true;
                                                    })}}));
        if (b) {
            b->setText(tbl({{"text", L(defs[i].key)}, {"fontSize", 30}, {"width", 320}}));
            // Hidden bubbles take no touches: the bubbles under them stay in reach.
            if (auto u = b->ui()) {
                u->name = std::string("tutorialBubble") + std::to_string(i + 1);
                u->setVisible(false);
            }
        }
        // A bubble that could not be made is stored as null on purpose: showTutorialBubble finds
        // bubbles by position, and leaving one out would shift the rest.
        tutorialBubbles.push_back(b);
    }

    if (auto app = game::context(); app && app->audio) {
        // Sounds are loaded ahead, so the first tap or warning does not wait for a file.
        for (const char* s : {"mg_eb_countdown", "mg_fashion_success_pop", "mg_fashion_invalid_pop", "mg_fashion_applause",
                              "mg_fashion_curtain", "mg_fashion_flash_01", "mg_fashion_flash_02", "mg_fashion_flash_03",
                              "feral_time_low", "feral_time_up.L"})
            app->audio->loadSound(s);
        app->audio->loadStream("bgm_minigame_dance");
        app->audio->loadStream("mg_fashion_2001_remix");
    }
}

// Covers the stage with four copies of one frame, every second one mirrored. They are spaced 5
// less than their width, so neighbours overlap and no gap shows: a frame 200 wide gives steps of
// 195, with left edges at -390, -195, 0 and 195 from the centre.
void svDozodaderidav::createCurtain() {
    auto& as = AS();
    curtainGroup = disp::newGroup(coverGroup);
    curtainGroup->name = "curtainGroup";
    auto probe = frameImage(curtainGroup, "curtain");
    if (!probe) return;
    const double W = probe->contentWidth() - 5, H = probe->contentHeight();
    // The first picture only served to measure the frame; left in place it would be a fifth piece.
    probe->removeSelf();
    for (int i = 1; i <= 4; ++i) {
        auto p = frameImage(curtainGroup, "curtain");
        const double left = as.content.centerX - 2 * W + (i - 1) * W;
        if (i % 2 == 0) {
            p->setScale(-1, 1);
            p->setPosition(left + p->contentWidth() / 2, playCentreY());
        } else {
            p->setPosition(left + p->contentWidth() / 2, playCentreY());
        }
    }
    // These are positions of the whole group: 0 is closed, and minus one frame height is open.
    curtainShownY = 0;
    curtainHiddenY = -H;
}

// Slides the curtain in 500 ms and then runs the next step. A destroyed view ends the chain here;
// testing over is left to the step itself, as the callers do.
void svDozodaderidav::moveCurtain(bool up, std::function<void(svDozodaderidav&)> then) {
    addons::playSound("mg_fashion_curtain");
    std::weak_ptr<svDozodaderidav> weak = self();
    tween(curtainGroup, {{"y", up ? curtainHiddenY : curtainShownY}}, 500, up ? "inQuart" : "outQuart", [weak, then] {
        auto s = weak.lock();
        if (s && !s->destroyed() && then) then(*s);
    });
}

// ---- A game ----

void svDozodaderidav::initializeVariables() {
    if (frame.quitButton) {
        frame.quitButton->setEnabled(true);
        frame.quitButton->setAlpha(1);
    }
    // Both start at the stored best. The second keeps the old value, so the results can be given
    // the best of before this game beside the current one.
    highestScore = prevHighScore = persistent["highScore"].toNumber();
    score = 0;
    gameStartTime = util::clock::wallSeconds();
    gameTime = fz::kStartClockMs;
    tutorialStep = 0;
    tutorialTime = tutorialWaitFromTime = 0;
    for (auto& b : tutorialBubbles)
        if (b && b->ui()) {
            // Running fades are cancelled before alpha is set, as a fade still at work would write
            // its own alpha over the 0.
            b->cancelFadeIn();
            b->cancelFadeOut();
            b->ui()->setAlpha(0);
            b->ui()->setVisible(false);
        }
    if (auto app = game::context(); app && app->displayeffects && finger) app->displayeffects->CancelGroup("tutorial", "finger");
    finger.reset();
    currentLevel = 1;
    // A fresh Level also drops the count that forces outfit items, which otherwise carries over
    // from level to level.
    level = fz::Level{};
    level.tier = 1;
    if (levelsLabel) levelsLabel->setText(std::to_string(fz::kLevels));
    // Two latches: countStarted lets the countdown be scheduled once, and started lets the play be
    // tracked and the music begin once a game.
    countStarted = started = false;
    clockFlags = fz::ClockFlags{};
    doTransitionNow = false;
    over = false;
    frames = 0;
    playState = Waiting;
    if (actor) {
        actor->clearMultiPreview();
        showEggExpression(false, true);
    }
    // Each outfit may be picked again in a new game.
    for (auto& c : chosen) std::fill(c.begin(), c.end(), false);
    endOutfitGhostEffect();

    for (int i = 0; i < fz::kLanes; ++i) {
        laneX[static_cast<size_t>(i)] = fz::kLaneX[static_cast<size_t>(i)];
        // -1 moves a lane up and 1 moves it down, since y grows downwards.
        laneDirections[static_cast<size_t>(i)] = draw(1, 2) == 1 ? -1 : 1;
        laneSpeeds[static_cast<size_t>(i)] = fz::kLaneBaseSpeeds[static_cast<size_t>(i)];
    }
    // A Fisher-Yates shuffle that gives the three base speeds to the lanes at random. From 170,
    // 180, 200, a draw of 0 at i = 2 gives 200, 180, 170; a draw of 1 at i = 1 then leaves it so.
    for (int i = fz::kLanes - 1; i > 0; --i) std::swap(laneSpeeds[static_cast<size_t>(i)], laneSpeeds[static_cast<size_t>(draw(0, i))]);
    // The shuffled base speeds are kept apart from the scaled ones, so a later tier multiplies the
    // base and not a speed that was already raised.
    for (int i = 0; i < fz::kLanes; ++i) laneTierSpeeds[static_cast<size_t>(i)] = laneSpeeds[static_cast<size_t>(i)] * fz::tier(1).speed;
    // The flag goes with the emptied lanes: it makes the next startLevel fill them again.
    clearLanes();
    createdInitialBubbles = false;

    // The presentation back at rest.
    if (curtainGroup) {
        // The move is cancelled before y is set; otherwise a replay begun while the curtain slides
        // would see it drift away from its closed place.
        platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(curtainGroup));
        curtainGroup->setY(curtainShownY);
    }
    if (textBurst) textBurst->setAlpha(0);
    if (textBurstLabel) {
        textBurstLabel->setAlpha(0);
        textBurstLabel->setText("");
    }
    if (flash) flash->setAlpha(0);
    if (burstImage) {
        burstImage->setScale(0.75, 0.75);
        burstImage->setAlpha(0);
    }
    if (singularity) {
        double h = 0;
        if (actor) h = actor->group()->contentBounds().height();
        // Centred 35 % of the egg's height above its y. It starts invisible at a quarter size,
        // ready to grow in the win sequence.
        singularity->setPosition(actor ? actor->x : AS().w75, (actor ? actor->y : playCentreY()) - 0.35 * h);
        singularity->setAlpha(0);
        singularity->setScale(0.25, 0.25);
    }
    if (timerLabel) {
        timerLabel->setText(fz::clockText(gameTime));
        ink(timerLabel, kInk);
    }
    if (gamelayer) {
        gamelayer->destroyAllParticles({}, true, true);
        // The win sequence takes this layer's alpha to 0, which would hide the sparkles of the
        // next game.
        if (gamelayer->group()) gamelayer->group()->setAlpha(1);
    }
    eyeLeft_ = eyeRight_ = nullptr;
}

void svDozodaderidav::startMusic() { frame.startMusic("bgm_minigame_dance", kGameChannel, 250); }

// Runs up to twice in one game: first for the tutorial and again when that ends. The started flag
// keeps the second call from tracking another play or restarting the music; a replay has reset the
// flag and counts anew.
void svDozodaderidav::startGame() {
    if (tutorialMode) {
        // Paused lets update run the tutorial, which sits idle at step 0 until the curtain is up
        // and startLevel's last callback sets step 1.
        playState = Paused;
        startLevel();
    } else {
        playState = Countdown;
        for (auto& b : tutorialBubbles)
            if (b && b->ui()) {
                b->ui()->setAlpha(0);
                b->ui()->setVisible(false);
            }
    }
    if (!started) {
        started = true;
        if (auto h = host_.lock()) h->trackMinigamePlays("dozodaderidav");
        startMusic();
    }
}

void svDozodaderidav::update() {
    qvl1100::qvSpriteBase::update();
    if (destroyed()) return;
    if (gamelayer) gamelayer->update();
    auto app = game::context();
    // The frame time is in seconds; without an application a thirtieth of a second stands in.
    const double dt = app ? app->fdiff : 1.0 / 30;
    switch (playState) {
        case Waiting:
            // Lets one update pass before the gate is asked; from the second on, the game starts
            // as soon as the gate is open.
            if (++frames < 2) return;
            if (!frame.gateOpen()) return;
            startGame();
            break;
        case Paused:
            if (tutorialMode) updateTutorial();
            break;
        case Countdown:
            if (!countStarted) {
                countStarted = true;
                keep(util::later(self(), 1000, [](svDozodaderidav& s) {
                    // The player may have quit during this second, so the state is tested again
                    // when the timer fires.
                    if (!s.over && s.playState == Countdown) s.showGetReady();
                }));
            }
            break;
        case Playing: {
            if (tutorialMode) updateTutorial();
            // The tutorial may just have paused the game in this very update; the lanes and the
            // completion test then have to wait.
            if (playState != Playing) break;
            updateTimer();
            // Lane movement is counted in ticks of a thirtieth of a second, so a frame of 1/60 s
            // is half a tick. In the tutorial the bubbles move only in step 6.
            if (!tutorialMode || tutorialStep == 6) updateLanes(dt * 30);
            // Finding the last item makes the level complete at once, but the switch waits for the
            // flag set 300 ms later, so the item's pulse can finish. The clock runs on in between.
            if (level.complete() && doTransitionNow) {
                doTransitionNow = false;
                doTransition();
                // Leaves before the clock is checked: when a level ends and time runs out in the
                // same update, the level counts.
                break;
            }
            if (!tutorialMode) {
                // Checked after updateTimer, so it sees this frame's time. A warning only plays a
                // sound; time up ends the game.
                auto e = fz::checkClock(gameTime, clockFlags);
                if (e == fz::ClockEvent::Warning) addons::playSound("feral_time_low");
                if (e == fz::ClockEvent::TimeUp) {
                    addons::playSound("feral_time_up.L");
                    endGame(TimeOut);
                }
            }
            break;
        }
        case Singularity:
            // The two emitters exist only from 1125 ms into the sequence. They follow the growing
            // picture: their offset of 70 is scaled with it, so at 1.5 they sit 105 to each side
            // and 105 above its centre.
            if (singularity && eyeLeft_ && eyeRight_) {
                const double sx = singularity->xScale(), sy = singularity->yScale();
                eyeLeft_->x = singularity->x() - 70 * sx, eyeLeft_->y = singularity->y() - 70 * sy;
                eyeRight_->x = singularity->x() + 70 * sx, eyeRight_->y = singularity->y() - 70 * sy;
            }
            break;
        case Over: break;
    }
}

// The state stays at Countdown through the count, the rising curtain and the outfit's pulse, so
// neither clock nor lanes move until startLevel sets Playing.
void svDozodaderidav::showGetReady() {
    std::weak_ptr<svDozodaderidav> weak = self();
    countdown.show(group(), [weak] {
        if (auto s = weak.lock(); s && !s->destroyed() && !s->over) s->startLevel();
    });
}

void svDozodaderidav::destroyGetReady() { countdown.clear(); }

// Dresses the egg behind the closed curtain, raises it, pulses the outfit and only then lets play
// begin. The lanes are filled once a game; at later levels the bubbles already there carry over.
void svDozodaderidav::startLevel() {
    level.found.clear();
    level.reversals = 0;
    // Has to run before dressEgg: it walks the images of the old outfit, which dressEgg replaces.
    endOutfitGhostEffect();
    dressEgg();
    startOutfitGhostEffect();
    showLevelText();
    if (!createdInitialBubbles) {
        createdInitialBubbles = true;
        // Needs the outfit that dressEgg has just set, because makeBubble draws on the level's
        // state.
        createInitialBubbles();
    }
    moveCurtain(true, [](svDozodaderidav& s) {
        if (s.over) return;
        s.pulseOutfit([](svDozodaderidav& t) {
            if (t.over) return;
            if (t.tutorialMode) {
                t.playState = Paused;
                // Starts the tutorial's steps now that the stage is visible; until here step 0 did
                // nothing.
                if (t.tutorialStep == 0) t.tutorialStep = 1;
            } else {
                t.playState = Playing;
            }
        });
    });
}

// Picks an unused outfit of the tier, hands it to the level and puts it on the egg. Missing actor
// or database means nothing is shown, but the level still has its outfit.
void svDozodaderidav::dressEgg() {
    if (actor) actor->clearMultiPreview();
    fz::Outfit outfit;
    const size_t g = static_cast<size_t>(level.tier - 1);
    if (g < catalogue.groups.size() && !catalogue.groups[g].empty()) {
        const int pick = fz::pickOutfit(chosen[g], draw());
        if (pick >= 0) outfit = catalogue.groups[g][static_cast<size_t>(pick)];
        // The tutorial wears its own outfit, so the one picked here is given back and stays
        // available to the real game.
        if (tutorialMode && pick >= 0) chosen[g][static_cast<size_t>(pick)] = false;
    }
    if (tutorialMode) outfit = catalogue.tutorial;
    if (outfit.empty()) {
        // No outfit this tier can be completed: the game ends rather than hold the player.
        Log::warn("fashion: no outfit for tier " + std::to_string(level.tier));
        level.start({});
        // Delayed by 1 ms because startLevel still has steps to run after this method returns.
        // Once endGame has set over, the curtain's callback stops the level.
        keep(util::later(self(), 1, [](svDozodaderidav& s) { s.endGame(TimeOut); }));
        return;
    }
    // From here level.outfit is the truth that bubbles, taps and the ghost effect work from.
    level.start(outfit);
    // The outfit's ids in the tree (hidden), for scripts and tree dumps.
    if (outfitNames) outfitNames->removeSelf();
    outfitNames = disp::newGroup(modelGroup);
    outfitNames->name = "outfit";
    outfitNames->setVisible(false);
    for (const auto& it : level.outfit) disp::newGroup(outfitNames)->name = it.id;
    auto db = comps::dbmanager::instance();
    for (const auto& it : level.outfit) {
        if (!actor || !db) break;
        auto item = db->getById(it.id, "clothes");
        if (!item) continue;
        // The placement is optional field by field: only the numbers given are passed on, so the
        // item's own values hold for the rest.
        Value o = tbl({{"multipreview", true}});
        for (const char* k : {"x", "y", "rot", "scale"})
            if (it.placement[k].isNumber()) o.set(k, it.placement[k]);
        actor->addProp(item, o);
    }
}

// Collects the pictures of one worn item, up to three. The list is empty without an actor or when
// the item is not worn, so callers can loop over it without a test.
std::vector<platform::DisplayObjectPtr> svDozodaderidav::outfitImages(const std::string& id) const {
    std::vector<platform::DisplayObjectPtr> out;
    if (!actor) return out;
    auto it = actor->multiPropPrev.find(id);
    if (it == actor->multiPropPrev.end() || !it->second) return out;
    for (const auto& img : {it->second->img, it->second->imgf, it->second->imgb})
        if (img) out.push_back(img);
    return out;
}

void svDozodaderidav::startOutfitGhostEffect() {
    // The effect marks what is still to find: missing items fade in and out, while found ones are
    // skipped and stand at full alpha.
    for (const auto& it : level.outfit)
        for (const auto& img : outfitImages(it.id)) img->setAlpha(0.9);
    // Each missing item breathes between 0.9 and 0.5; a check every 100 ms starts the next fade.
    ghostTimer = platform::engine().timers.performWithDelay(
        100,
        [weak = std::weak_ptr<svDozodaderidav>(self())](const Value&) {
            auto s = weak.lock();
            if (!s || s->destroyed()) return;
            for (const auto& it : s->level.outfit) {
                if (s->level.found.count(it.id)) continue;
                for (const auto& img : s->outfitImages(it.id)) {
                    // A fade lasts 800 ms and the check comes every 100 ms, so without this mark
                    // several fades would pile up on one picture.
                    if (img->userData()["ghostFading"].truthy()) continue;
                    img->userData().set("ghostFading", true);
                    std::weak_ptr<platform::DisplayObject> wi = img;
                    // The direction follows from the present alpha: above 0.7 it fades to 0.5,
                    // otherwise back to 0.9. Starting at 0.9, the picture goes down first.
                    tween(img, {{"alpha", img->alpha() > 0.7 ? 0.5 : 0.9}}, 800, "linear", [wi] {
                        if (auto i = wi.lock()) i->userData().set("ghostFading", false);
                    }, "fashionghost");
                }
            }
        },
        0);
}

// Stops the repeating check before the fades, so no new one starts. The marks are cleared by hand,
// since a cancelled fade does not reach the callback that would do it; a mark left set would keep
// the picture from fading again.
void svDozodaderidav::endOutfitGhostEffect() {
    if (ghostTimer) platform::engine().timers.cancel(ghostTimer);
    ghostTimer = nullptr;
    platform::engine().transitions.cancel(std::string("fashionghost"));
    for (const auto& it : level.outfit)
        for (const auto& img : outfitImages(it.id)) img->userData().set("ghostFading", false);
}

// Grows each picture by 1.35 and back, 150 ms each way. The next step hangs on a timer of 300 ms
// and not on the pictures, so it also runs when there are none.
void svDozodaderidav::pulseOutfit(std::function<void(svDozodaderidav&)> then) {
    for (const auto& it : level.outfit)
        for (const auto& img : outfitImages(it.id)) {
            const double sx = img->xScale(), sy = img->yScale();
            tween(img, {{"xScale", sx * 1.35}, {"yScale", sy * 1.35}}, 150, "linear",
                  [img, sx, sy] { tween(img, {{"xScale", sx}, {"yScale", sy}}, 150); });
        }
    keep(util::later(self(), 300, [then](svDozodaderidav& s) { then(s); }));
}

// Marks an item as found on the egg with sparkles, full alpha and a pulse, and on the last one
// schedules the change of level.
void svDozodaderidav::applyCorrectItemEffect(const std::string& id, bool complete) {
    auto imgs = outfitImages(id);
    if (!imgs.empty()) {
        auto p = imgs.back()->localToContent(0, 0);
        spawnCorrectParticles(p.x, p.y, actor ? actor->group()->xScale() : 1);
    }
    for (const auto& img : imgs) {
        // Ends the ghost fade on this picture first; left running it would fight the tween to
        // alpha 1.
        platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(img));
        const double sx = img->xScale(), sy = img->yScale();
        tween(img, {{"alpha", 1}, {"xScale", sx * 1.35}, {"yScale", sy * 1.35}}, 150, "linear",
              [img, sx, sy] { tween(img, {{"xScale", sx}, {"yScale", sy}}, 150); });
    }
    // The delay equals the pulse of twice 150 ms. The flag is then picked up by update and not
    // acted on here, so the transition starts from the Playing state.
    keep(util::later(self(), 300, [complete](svDozodaderidav& s) {
        if (complete && !s.over) s.doTransitionNow = true;
    }));
}

// Sends ten sparkles from a point. The scale is the egg's, with a spread up to 0.25 above it, so
// an egg at 0.575 gives sizes from 0.575 to 0.825.
void svDozodaderidav::spawnCorrectParticles(double x, double y, double scale) {
    if (!gamelayer || !sheet) return;
    auto f = art::getFrameIndex(table, "particle_positive_feedback");
    gamelayer->emit(tbl({{"classes", "parts.partfashionsparkle"},
                         {"x", x},
                         {"y", y},
                         {"rate", 1},
                         {"count", 10},
                         {"duration", 100},
                         {"forMin", arr({-100, -100, 0})},
                         {"forMax", arr({100, 100, 0})},
                         {"gMin", arr({0, 0, 0})},
                         {"gMax", arr({0, 0, 0})},
                         {"scale", arr({scale, scale + 0.25})},
                         {"pargs", tbl({{"imgsheet", Value(std::static_pointer_cast<platform::Object>(sheet))}, {"frame", f ? *f : 1}})}}));
}

// ---- Bubbles ----

platform::GroupPtr svDozodaderidav::createItemOnManeggquin(const platform::GroupPtr& parent, const std::string& id) {
    auto g = disp::newGroup(parent);
    g->name = "maneggquin";
    // Four groups in drawing order: an item may have parts behind the figure and parts in front of
    // it, and getIcon is given both groups for them.
    auto back = disp::newGroup(g), man = disp::newGroup(g), item = disp::newGroup(g), front = disp::newGroup(g);
    double manH = 256 * 0.4;
    if (storeSheet)
        if (auto f = art::getFrameIndex(storeTable, "maneggquin_large")) {
            auto m = disp::newImage(man, storeSheet, *f);
            m->setScale(0.4, 0.4);
            manH = m->contentHeight() * 0.4;
        }
    auto db = comps::dbmanager::instance();
    auto it = db ? db->getById(id, "clothes") : nullptr;
    // An unknown item leaves the bare figure in the bubble; the bubble still works, as taps go by
    // its id.
    if (!it) return g;
    auto icon = it->getIcon(item, false, front, back);
    if (!icon) return g;
    Value def = db->getRecord(id, "clothes");
    // The record's scale is brought down to bubble size, and the offsets follow it: scale 1 gives
    // about 0.236, and a dx of 100 then moves the icon about 11.8.
    double s = def["scale"].toNumber(1) * 0.4 * 0.589473;
    double ox = def["dx"].toNumber(0) * s * 0.5, oy = def["dy"].toNumber(0) * s * 0.5;
    // Ids beginning with "st" are moved 10 left and 30 down and made larger by 0.1. This comes
    // after the offsets are worked out, so the extra size does not change them.
    if (id.rfind("st", 0) == 0) {
        ox -= 10;
        oy += 30;
        s += 0.1;
    }
    icon->setRotation(def["rot"].toNumber(0));
    icon->setPosition(icon->x() + ox, oy - manH / 2 + manH * 0.5);
    icon->setScale(s, s);
    return g;
}

// Makes a bubble, shows it and adds it to its lane. Lanes and colours count from 1, the arrays
// from 0. The lane list owns the bubble; updateLanes moves what is in it.
svDozodaderidav::BubblePtr svDozodaderidav::createBubble(int lane, int color, double y, const std::optional<std::string>& itemId) {
    auto b = std::make_shared<Bubble>();
    b->lane = lane;
    b->color = color;
    // Takes the level by reference, since making a bubble also keeps the count of bubbles without
    // an outfit item. Calling it for a bubble that is not shown would upset that count.
    auto content = fz::makeBubble(level, catalogue, itemId, draw());
    b->isTime = content.isTime;
    b->itemId = content.itemId;
    b->group = disp::newGroup(objectGroup);
    b->group->name = b->isTime ? "bubble:time" : "bubble:" + b->itemId;
    b->group->setPosition(laneX[static_cast<size_t>(lane - 1)], y);
    frameImage(b->group, kBubbleFrames[(color - 1) % 3]);
    auto inner = disp::newGroup(b->group);
    inner->name = "objectsGroup";
    if (b->isTime) {
        auto icon = frameImage(inner, "icon_timer_increase");
        const double w = icon ? icon->contentWidth() : 121, h = icon ? icon->contentHeight() : 99;
        // The digit is written out and matches kTimeGainMs of 3000; a change to that constant
        // needs one here too.
        auto n = disp::newText(inner, "3", 0.2 * w + 5, 0.3 * h - 4, popups::kit::fontAndesExtraBold(), 25);
        n->setFillColor(1, 1, 1);
    } else if (!b->itemId.empty()) {
        createItemOnManeggquin(inner, b->itemId);
    }
    lanes[static_cast<size_t>(lane - 1)].push_back(b);
    std::weak_ptr<svDozodaderidav> weak = self();
    // The bubble owns the group and the group owns the listener, so a strong pointer in the
    // listener would keep all of them alive.
    std::weak_ptr<Bubble> wb = b;
    b->group->addEventListener("touch", [weak, wb](const Value& e) -> Value {
        auto s = weak.lock();
        auto bub = wb.lock();
        if (!s || s->destroyed() || !bub) return Value(true);
        // Acts on the start of a touch, as the bubble is moving. The listener returns true in
        // every case, so the touch goes no further.
        if (e["phase"].toString() == "began") s->tapBubble(bub);
        return Value(true);
    });
    return b;
}

void svDozodaderidav::createInitialBubbles() {
    auto& as = AS();
    // Taller screens, with a negative top, get wider gaps: a top of 0 gives 158, one of -100 gives
    // 178.
    const double spacing = 158 - 0.2 * as.screen.top;
    for (int lane = 1; lane <= fz::kLanes; ++lane) {
        const int dir = laneDirections[static_cast<size_t>(lane - 1)];
        // A lane is filled from its entry bound in the direction of travel. Going down with a top
        // of 0, the five bubbles stand at -75, 83, 241, 399 and 557.
        const double start = dir < 0 ? bottomBound : topBound;
        int c = draw(1, 3);
        for (int k = 1; k <= fz::kBubblesPerLane; ++k) {
            c = c % 3 + 1;
            std::optional<std::string> given;
            // In the tutorial each lane gets one sure item of the outfit: the first bubble in lane
            // 1, the second in lane 2, the third in lane 3. The player thus always starts with
            // something right to tap.
            if (tutorialMode && k == lane && !catalogue.tutorial.empty())
                given = catalogue.tutorial[static_cast<size_t>(draw(1, static_cast<int>(catalogue.tutorial.size())) - 1)].id;
            createBubble(lane, c, start + spacing * dir * (k - 1), given);
        }
    }
}

// Moves the lanes and brings bubbles that left back in at the other end. Speeds are per second:
// 180 over half a tick (1/60 s) moves 3.
void svDozodaderidav::updateLanes(double ticks) {
    for (int lane = 1; lane <= fz::kLanes; ++lane) {
        auto& list = lanes[static_cast<size_t>(lane - 1)];
        const int dir = laneDirections[static_cast<size_t>(lane - 1)];
        const double step = laneTierSpeeds[static_cast<size_t>(lane - 1)] / 30 * ticks * dir;
        for (auto& b : list) b->group->setY(b->group->y() + step);
        // At most one bubble a lane a frame goes round.
        for (size_t i = list.size(); i-- > 0;) {
            auto b = list[i];
            const double y = b->group->y();
            if (!fz::pastExit(y, dir, topBound, bottomBound)) continue;
            // The entry is erased before createBubble appends its replacement to the same list.
            // The local pointer keeps the old bubble alive until it is removed, and the break ends
            // the walk over the changed list.
            list.erase(list.begin() + static_cast<long>(i));
            const int color = fz::nextColour(b->color);
            // The distance past the bound is carried into the new position, so long frames do not
            // squeeze the gaps between bubbles.
            const double ny = fz::reenterY(y, dir, topBound, bottomBound);
            removeBubble(b);
            createBubble(lane, color, ny);
            break;
        }
    }
}

// Takes a bubble off the screen but not out of its lane list, which is the caller's task. The null
// group marks it as removed, so a second call does nothing.
void svDozodaderidav::removeBubble(const BubblePtr& b) {
    if (!b || !b->group) return;
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(b->group));
    b->group->removeSelf();
    b->group = nullptr;
}

void svDozodaderidav::clearLanes() {
    for (auto& list : lanes) {
        for (auto& b : list) removeBubble(b);
        list.clear();
    }
}

// Handles one tap and tells whether it counted. Taps outside Playing and on a bubble already burst
// are ignored, so one bubble cannot pay twice.
bool svDozodaderidav::tapBubble(const BubblePtr& b) {
    if (playState != Playing || b->burst) return false;
    const int lane = b->lane;
    if (b->isTime) {
        showEggExpression(true, false);
        burstBubble(b, true, true, false);
    } else {
        const auto tap = fz::tapItem(level, b->itemId);
        if (tap == fz::Tap::Found) {
            // Asked after tapItem, which has just added the item to the found set; the answer
            // therefore includes this tap.
            const bool complete = level.complete();
            // The last item shows no mood of its own, because doTransition sets one and plays an
            // animation.
            if (!complete) showEggExpression(true, false);
            applyCorrectItemEffect(b->itemId, complete);
        } else if (tap == fz::Tap::Wrong) {
            showEggExpression(false, false);
        }
        // A repeat passes false for correct, so it has the sound of a wrong tap, but the last
        // argument leaves the clock alone.
        burstBubble(b, tap == fz::Tap::Found, false, tap == fz::Tap::Repeat);
    }
    // Each counted tap may turn its lane round, time bubbles included. Bubbles then travel back
    // the way they came and leave at the other bound.
    if (fz::reverses(level, draw())) laneDirections[static_cast<size_t>(lane - 1)] *= -1;
    return true;
}

void svDozodaderidav::burstBubble(const BubblePtr& b, bool correct, bool time, bool noTimeChange) {
    // The flag blocks further taps. The bubble fades but stays in its lane as an empty place,
    // which keeps the spacing, and is replaced when it passes the bound.
    b->burst = true;
    // Child indexes start at 1 here, up to and including numChildren.
    for (int i = 1; i <= b->group->numChildren(); ++i)
        tween(b->group->child(i), {{"xScale", 1.25}, {"yScale", 1.25}, {"alpha", 0}}, 75);
    auto p = b->group->localToContent(0, 0);
    if (correct || time) {
        if (auto img = frameImage(flashGroup, "burst_positive_feedback")) {
            img->setPosition(p.x, p.y);
            img->setScale(1.25, 1.25);
            std::weak_ptr<platform::DisplayObject> wi = img;
            tween(img, {{"xScale", 0.75}, {"yScale", 0.75}, {"alpha", 0}}, 500, "linear", [wi] {
                if (auto i = wi.lock()) i->removeSelf();
            });
        }
        spawnCorrectParticles(p.x, p.y, actor ? actor->group()->xScale() : 1);
        addons::playSound("mg_fashion_success_pop");
    } else {
        addons::playSound("mg_fashion_invalid_pop");
    }
    if (noTimeChange) return;
    // Time bubbles add 3000 ms and found items 2000 ms, while a wrong tap costs 5000 ms; the sign
    // of the value also picks the icon and the colour.
    doTimeChange(p.x, p.y, time ? fz::kTimeGainMs : correct ? fz::kFoundGainMs : -fz::kWrongLossMs);
}

// Flies a sign from the bubble to the clock and changes the time only on arrival, 700 ms after the
// tap (150 + 400 + 150). Time runs on meanwhile: a gain tapped at 1500 ms comes too late, as the
// clock reaches the 900 ms limit first. The tutorial has no clock, so nothing happens there.
void svDozodaderidav::doTimeChange(double x, double y, double ms) {
    if (tutorialMode || over) return;
    auto sign = disp::newGroup(hudGroup);
    sign->name = ms > 0 ? "clockSign:gain" : "clockSign:loss";
    sign->setPosition(x, y);
    sign->setScale(1.15, 1.15);
    sign->setAlpha(0);
    auto icon = frameImage(sign, ms > 0 ? "icon_timer_increase" : "icon_timer_decrease");
    const double w = icon ? icon->contentWidth() : 121, h = icon ? icon->contentHeight() : 99;
    auto n = disp::newText(sign, std::to_string(static_cast<int>(std::abs(ms) / 1000)), 0.2 * w + 5, 0.3 * h - 4,
                           popups::kit::fontAndesExtraBold(), 25);
    n->setFillColor(1, 1, 1);
    std::weak_ptr<svDozodaderidav> weak = self();
    // The target is the label's place when the sign is made, a little off its centre.
    const double tx = timerLabel->x() + 5, ty = timerLabel->y() - 10;
    tween(sign, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 150, "linear", [weak, sign, tx, ty, ms] {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        tween(sign, {{"x", tx}, {"y", ty}}, 400, "linear", [weak, sign, ms] {
            auto s2 = weak.lock();
            if (!s2 || s2->destroyed()) return;
            tween(sign, {{"alpha", 0}}, 150, "linear", [sign] { sign->removeSelf(); });
            tween(s2->timerLabel, {{"xScale", 1.15}, {"yScale", 1.15}}, 150, "linear", [weak, ms] {
                auto s3 = weak.lock();
                if (!s3 || s3->destroyed()) return;
                ink(s3->timerLabel, ms > 0 ? kGain : kLoss);
                // A loss stops at 0, so the text never shows a negative time; the next clock check
                // then ends the game.
                s3->gameTime = std::max(0.0, s3->gameTime + ms);
                // A gain clears the warnings given so far, so they sound again when time runs low
                // once more.
                if (ms > 0) s3->clockFlags.gain();
                s3->timerLabel->setText(fz::clockText(s3->gameTime));
                tween(s3->timerLabel, {{"xScale", 1}, {"yScale", 1}}, 150, "linear", [weak] {
                    if (auto s4 = weak.lock(); s4 && !s4->destroyed()) ink(s4->timerLabel, kInk);
                });
            });
        });
    });
}

void svDozodaderidav::updateTimer() {
    if (tutorialMode || over) return;
    auto app = game::context();
    // Turns the frame time into milliseconds and stops at 0; 33 ms stands in without an
    // application.
    gameTime = std::max(0.0, gameTime - (app ? app->fdiff * 1000 : 33));
    timerLabel->setText(fz::clockText(gameTime));
}

// ---- Moods and texts ----

void svDozodaderidav::showEggExpression(bool positive, bool resting) {
    if (!actor) return;
    // Drawn for reactions too, since the timer below returns the egg to this mood.
    const std::string rest = draw(1, 2) == 1 ? "happy" : "extracute";
    // At rest the first argument has no effect, and the egg looks towards the lanes.
    if (resting) {
        actor->setMood(rest);
        actor->trackTarget(obj(invisibleRect));
        return;
    }
    const std::string mood = positive ? (draw(1, 2) == 1 ? "excited" : "laughing") : (draw(1, 2) == 1 ? "confused" : "worried");
    actor->setMood(mood);
    actor->trackTarget(Value());
    // A new reaction drops the pending return, so the two seconds count from the latest tap. This
    // timer is kept outside timers_, and teardown cancels it by itself.
    if (moodTimer) platform::engine().timers.cancel(moodTimer);
    moodTimer = util::later(self(), 2000, [rest](svDozodaderidav& s) {
        s.moodTimer = nullptr;
        if (!s.actor) return;
        s.actor->setMood(rest);
        s.actor->trackTarget(obj(s.invisibleRect));
    });
}

// Shows the level's encouragement, if it has one. It appears in 100 ms, starts to rise at 200 and
// to fade at 900, and is gone by 1800; at 2000 ms it is put back in place and its text emptied.
void svDozodaderidav::showLevelText() {
    const std::string key = fz::encouragementKey(currentLevel);
    if (key.empty() || !textBurstLabel) return;
    auto& as = AS();
    textBurstLabel->setText(L(key));
    for (const auto& o : {textBurst, std::static_pointer_cast<platform::DisplayObject>(textBurstLabel)}) {
        if (!o) continue;
        // The resting place is remembered for the end of the rise; without the return each text
        // would start 100 higher than the last.
        const double hx = o->x(), hy = o->y();
        tween(o, {{"alpha", 0.9}}, 100);
        tween(o, {{"y", hy - 100}}, 1800, "linear", [o, hx, hy] { o->setPosition(hx, hy); }, "", 200);
        tween(o, {{"alpha", 0}}, 900, "linear", nullptr, "", 900);
    }
    (void)as;
    keep(util::later(self(), 2000, [](svDozodaderidav& s) {
        if (s.textBurstLabel) s.textBurstLabel->setText("");
    }));
}

// ---- Flashes ----

void svDozodaderidav::showCameraFlash(double x, double y, double delay, std::function<void(svDozodaderidav&)> then) {
    // Without the pictures the continuation still runs, so a chain of flashes reaches its end.
    if (!burstImage || !flash) {
        if (then) then(*this);
        return;
    }
    burstImage->setPosition(x, y);
    burstImage->setScale(0.75, 0.75);
    burstImage->setAlpha(0);
    flash->setAlpha(0);
    static const char* const kFlashes[3] = {"mg_fashion_flash_01", "mg_fashion_flash_02", "mg_fashion_flash_03"};
    // The sound plays at once, even when a delay holds back the picture.
    addons::playSound(kFlashes[draw()(1, 3) - 1]);
    std::weak_ptr<svDozodaderidav> weak = self();
    tween(burstImage, {{"xScale", 1.5}, {"yScale", 1.5}, {"alpha", 1}}, 150, "linear", [weak, then] {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        s->flash->setAlpha(0.5);
        tween(s->burstImage, {{"alpha", 0}}, 150, "linear", [weak, then] {
            auto t = weak.lock();
            if (!t || t->destroyed()) return;
            // In the win sequence another tween is taking the white sheet to full alpha; setting 0
            // here would break into it.
            if (t->playState != Singularity) t->flash->setAlpha(0);
            if (then) then(*t);
        });
    }, "", delay);
}

void svDozodaderidav::showTransitionCameraFlashes() {
    const int s = draw(1, 2) == 1 ? 1 : -1;
    const double cx = AS().content.centerX, cy = playCentreY();
    const int a = draw(100, 150), b = draw(50, 100);
    showCameraFlash(cx + 230 + a * s, cy - b, 0, [s, cx, cy](svDozodaderidav& v) {
        auto d = v.draw();
        const int a2 = d(100, 150), b2 = d(50, 100);
        v.showCameraFlash(cx + 230 - a2 * s, cy - b2, 0, nullptr);
    });
}

// Runs four flashes, each started by the one before with i raised by one. The test for 4 comes
// first, as i then indexes arrays of four. Each call draws its side and offsets anew and uses only
// entry i.
void svDozodaderidav::showWinCameraFlashes(int i) {
    static const double kDelays[4] = {250, 250, 100, 250};
    if (i >= 4) return;
    const int s = draw(1, 2) == 1 ? 1 : -1;
    const double cx = AS().content.centerX, cy = playCentreY();
    const int a = draw(100, 150), b = draw(50, 100);
    const double xs[4] = {cx + 230 + a * s, cx + 230 - a * s, cx + 230 + a * s, cx + 230 - a * s};
    const double ys[4] = {cy + 230 - b, cy - b, cy - b, cy + 230 - b};
    showCameraFlash(xs[i], ys[i], kDelays[i], [i](svDozodaderidav& v) { v.showWinCameraFlashes(i + 1); });
}

// ---- Levels, the win ----

void svDozodaderidav::playCanned(const std::string& module, std::function<void(svDozodaderidav&)> then) {
    std::weak_ptr<svDozodaderidav> weak = self();
    auto done = [weak, then] {
        auto s = weak.lock();
        if (s && !s->destroyed() && then) then(*s);
    };
    // A missing or refused animation queues nothing and never ends: go on at once.
    if (!actor || addons::addonEggExpressions::load(module).isNil()) {
        Log::warn("fashion: the animation " + module + " cannot be played");
        // Goes on after 1 ms and not inside this call, so the caller finishes its own steps first,
        // as it would with a real animation.
        keep(util::later(self(), 1, [then](svDozodaderidav& s) {
            if (then) then(s);
        }));
        return;
    }
    actor->queueAnimFile(module, {}, done);
}

// Swells the level number, changes it at its largest and lets it shrink, then goes on. In the
// tutorial it does not swell and takes 100 ms where the game takes 300.
void svDozodaderidav::levelCounterTo(int shown, std::function<void(svDozodaderidav&)> then) {
    const double k = tutorialMode ? 1 : 1.15, ms = tutorialMode ? 50 : 150;
    std::weak_ptr<svDozodaderidav> weak = self();
    tween(levelsLabel, {{"xScale", k}, {"yScale", k}}, ms, "linear", [weak, shown, ms, then] {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        s->levelsLabel->setText(std::to_string(shown));
        tween(s->levelsLabel, {{"xScale", 1}, {"yScale", 1}}, ms, "linear", [weak, then] {
            auto t = weak.lock();
            if (t && !t->destroyed() && then) then(*t);
        });
    });
}

// Closes a finished level and leads to the next. Paused comes first: it stops the lanes, the clock
// and taps while the animations run.
void svDozodaderidav::doTransition() {
    playState = Paused;
    if (!tutorialMode) {
        // Scored with the tier of the level just finished, so it must come before the tier below
        // is updated.
        score += fz::tier(level.tier).score;
        ++currentLevel;
        const int t = fz::tierOfLevel(currentLevel);
        if (t != level.tier) {
            level.tier = t;
            // Works from the base speeds, so tiers do not multiply up; each lane keeps its place
            // in the shuffle.
            for (size_t i = 0; i < 3; ++i) laneTierSpeeds[i] = laneSpeeds[i] * fz::tier(t).speed;
        }
    }
    // Reached after level 20, when currentLevel is 21. The tutorial does not raise the level and
    // so cannot get here.
    if (currentLevel > fz::kLevels) {
        startWinSequence();
        return;
    }
    addons::playSound("mg_fashion_applause");
    keep(util::later(self(), 250, [](svDozodaderidav& s) {
        if (!s.over) s.showTransitionCameraFlashes();
    }));
    if (actor) actor->setMood("happy");
    playCanned("data.animations.expression1_fbf", [](svDozodaderidav& s) {
        if (s.over) return;
        // The curtain falls before startLevel changes the clothes, so the player does not see the
        // egg being dressed.
        s.moveCurtain(false, [](svDozodaderidav& t) {
            if (t.over) return;
            t.showEggExpression(false, true);
            // currentLevel is already the new level: 2 shows 19. After the tutorial it is still 1
            // and shows 20.
            t.levelCounterTo(fz::kLevels + 1 - t.currentLevel, [](svDozodaderidav& u) {
                if (u.over) return;
                if (u.tutorialMode) {
                    // Hands over to the tutorial's last part, the bubble about the clock;
                    // updateTutorial takes it from there.
                    u.tutorialStep = 8;
                    u.playState = Paused;
                } else {
                    u.startLevel();
                }
            });
        });
    });
}

void svDozodaderidav::startWinSequence() {
    playState = Paused;
    addons::playSound("mg_fashion_applause");
    keep(util::later(self(), 150, [](svDozodaderidav& s) {
        if (!s.over) s.showWinCameraFlashes();
    }));
    playCanned("data.animations.dozodaderidav_win", [](svDozodaderidav& s) {
        if (!s.over) s.startSingularitySequence();
    });
}

// Ends a won game: the picture grows for 4500 ms while the screen turns white, and its completion
// calls endGame. The tweens share a tag, so an earlier end can stop them all.
void svDozodaderidav::startSingularitySequence() {
    playState = Singularity;
    if (frame.quitButton) frame.quitButton->setEnabled(false);
    std::weak_ptr<svDozodaderidav> weak = self();
    if (singularity) {
        tween(singularity, {{"alpha", 1}}, 2250, "linear", nullptr, "singularity");
        tween(singularity, {{"xScale", 1.5}, {"yScale", 1.5}}, 4500, "linear", [weak] {
            if (auto s = weak.lock(); s && !s->destroyed()) s->endGame(Win);
        }, "singularity");
    } else {
        // Takes the same 4500 ms as the growing picture, so the win still reaches endGame.
        keep(util::later(self(), 4500, [](svDozodaderidav& s) { s.endGame(Win); }));
    }
    // Hides sparkles left from play. The layer fades in again from 1125 ms on, once it holds the
    // new emitters.
    if (gamelayer && gamelayer->group()) gamelayer->group()->setAlpha(0);
    keep(util::later(self(), 1125, [](svDozodaderidav& s) {
        if (!s.gamelayer || !s.singularity) return;
        // Builds one of two mirrored streams: the arguments bound the sideways force, -200 to -50
        // for the left and 50 to 200 for the right.
        auto emitter = [&](double vx0, double vx1) {
            return s.gamelayer->emit(tbl({{"classes", "parts.partsingularity"},
                                          {"x", s.singularity->x()},
                                          {"y", s.singularity->y()},
                                          {"rate", 20},
                                          {"timek", 1},
                                          {"offMin", arr({-40, -40, 0})},
                                          {"offMax", arr({40, 40, 0})},
                                          {"forMin", arr({vx0, -200, 0})},
                                          {"forMax", arr({vx1, -50, 0})},
                                          {"gMin", arr({0, 0, 0})},
                                          {"gMax", arr({0, 0, 0})},
                                          {"scale", arr({0.5, 1.75})}}));
        };
        // Setting these two pointers is what makes update move the emitters with the picture.
        s.eyeLeft_ = emitter(-200, -50);
        s.eyeRight_ = emitter(50, 200);
        tween(s.gamelayer->group(), {{"alpha", 1}}, 2250, "linear", nullptr, "singularity");
    }));
    if (flash) tween(flash, {{"alpha", 1}}, 250, "linear", nullptr, "singularity");
    if (auto app = game::context(); app && app->audio) {
        app->audio->fadeOut(kGameChannel);
        app->audio->play("mg_fashion_2001_remix", tbl({{"channel", kSingularityChannel}}));
    }
}

// ---- The end ----

void svDozodaderidav::endGame(Reason reason) {
    // A quit, the clock and the win may all call this; the first one counts, so a game is settled
    // once.
    if (over) return;
    over = true;
    playState = Over;
    // Also stops the tween whose completion would end the game with a win.
    platform::engine().transitions.cancel(std::string("singularity"));
    destroyGetReady();
    endOutfitGhostEffect();
    showOutro(reason);
}

// Settles the game and opens the results. The reason is not used here: a quit, a time out and a
// win are paid by score alone.
void svDozodaderidav::showOutro(Reason) {
    if (auto app = game::context(); app && app->audio) {
        app->audio->fadeOut(kGameChannel);
        app->audio->fadeOut(kSingularityChannel);
    }
    // Comes before the results, which are given highestScore; prevHighScore still holds the best
    // from before.
    frame.keepBest(kRecord, persistent, highestScore, score);
    const double coins = rules::coinsFor(score, B("DOZODADERIDAV_COIN_MULTIPLIER", 0.2));
    frame.settle(coins, B("DOZODADERIDAV_ENERGY_COST_MULTIPLIER", 30), B("DOZODADERIDAV_ENERGY_COST_MIN", 1200),
                 B("DOZODADERIDAV_ENERGY_COST_MAX", 7200), false);
    if (auto app = game::context(); app && app->displayeffects) app->displayeffects->CancelGroup("tutorial", "finger");
    finger.reset();
    auto a = GameFrame::resultsArgs(
        "dozodaderidav", score, highestScore, prevHighScore, coins,
        {B("DOZODADERIDAV_TIER_1", 100), B("DOZODADERIDAV_TIER_2", 250), B("DOZODADERIDAV_TIER_3", 450)},
        {static_cast<int>(B("DOZODADERIDAV_CHARMS_1", 1)), static_cast<int>(B("DOZODADERIDAV_CHARMS_2", 2)),
         static_cast<int>(B("DOZODADERIDAV_CHARMS_3", 3))});
    a.analyticEvent = "svfashionresults";
    // currentLevel is the level being played, so one less is the number finished: 20 after a win,
    // 0 when the first was not completed.
    a.analyticData = tbl({{"roundsCompleted", currentLevel - 1}});
    results = GameFrame::openResults(a, self(), gameStartTime, &svDozodaderidav::quitToRoom, &svDozodaderidav::replay);
}

void svDozodaderidav::quitToRoom() { frame.quitToRoom(host_); }

void svDozodaderidav::replay() {
    auto h = host_.lock();
    if (!h || h->destroyed()) return;
    // The game may have become unavailable since it began; a replay then turns into leaving for
    // the room.
    if (!h->minigameAvailable()) return quitToRoom();
    results = nullptr;
    destroyGetReady();
    // Resets the state and starts directly, without the Waiting state and its gate, which belong
    // to entering the view.
    initializeVariables();
    startGame();
    if (frame.quitButton) frame.quitButton->setAlpha(1);
}

void svDozodaderidav::handleABK() {
    // Works like the quit button. Its alpha serves as the latch: both ways of quitting set it to
    // 0, so a second press does nothing.
    if (frame.quitButton && frame.quitButton->alpha() >= 1) {
        frame.quitButton->setAlpha(0);
        endGame(Quit);
    }
}

// ---- The tutorial ----

void svDozodaderidav::showTutorialBubble(int i, bool on) {
    if (i < 0 || i >= static_cast<int>(tutorialBubbles.size()) || !tutorialBubbles[static_cast<size_t>(i)]) return;
    auto& b = tutorialBubbles[static_cast<size_t>(i)];
    if (on) {
        // Visibility comes before the fade, because a hidden bubble would stay unseen whatever its
        // alpha. After fading out the bubble hides itself through its hideWhenFaded option.
        if (b->ui()) b->ui()->setVisible(true);
        b->fadeIn(true);
    } else {
        b->fadeOut();
    }
}

// Steps 1 to 4 show the bubbles on the egg and the lanes; 5 to 7 alternate play with a hint until
// the level is complete; doTransition then sets 8, and 8 to 10 explain the clock and start the
// real game. Odd jumps in the order come from those outside settings of tutorialStep.
void svDozodaderidav::updateTutorial() {
    auto app = game::context();
    tutorialTime += app ? app->fdiff * 1000 : 33;
    const double waited = tutorialTime - tutorialWaitFromTime;
    // Each step's wait counts from its start, so step and start time have to change together.
    auto enter = [this](int step) {
        tutorialStep = step;
        tutorialWaitFromTime = tutorialTime;
    };
    switch (tutorialStep) {
        case 1:
            showTutorialBubble(0, true);
            enter(2);
            break;
        case 2:
            if (waited >= 3000) {
                showTutorialBubble(0, false);
                enter(3);
            }
            break;
        case 3:
            showTutorialBubble(1, true);
            enter(4);
            break;
        case 4:
            if (waited >= 3000) {
                showTutorialBubble(1, false);
                enter(5);
            }
            break;
        case 5:
            // Lets the lanes move and taps count. Step 7 comes back here after each hint.
            playState = Playing;
            enter(6);
            break;
        case 6:
            // Five seconds without a touch, as the scrim resets the start of the wait. The game is
            // paused, so the bubble pointed at stays in place.
            if (waited >= 5000) {
                playState = Paused;
                showTutorialBubble(1, true);
                // The finger points at an outfit item's bubble well inside the screen.
                BubblePtr target;
                // Searched from lane 3 to lane 1, taking the first match. When no such bubble is
                // in view the text alone serves as the hint.
                for (int lane = fz::kLanes; lane >= 1 && !target; --lane)
                    for (const auto& b : lanes[static_cast<size_t>(lane - 1)])
                        if (!b->isTime && level.keys.count(b->itemId) && b->group->y() >= AS().h20 && b->group->y() <= AS().h80) {
                            target = b;
                            break;
                        }
                if (target && app && app->displayeffects)
                    finger = app->displayeffects->pointto(tbl({{"target", obj(target->group)},
                                                                {"radius", 100},
                                                                {"angle", 0},
                                                                {"offset", 0},
                                                                {"group", "tutorial"},
                                                                {"subgroup", "finger"}}));
                enter(7);
            }
            break;
        case 7:
            if (waited >= 3000) {
                showTutorialBubble(1, false);
                // The finger goes before play resumes, as its bubble is about to move.
                if (app && app->displayeffects) app->displayeffects->CancelGroup("tutorial", "finger");
                finger.reset();
                enter(5);
            }
            break;
        case 8:
            playState = Paused;
            showTutorialBubble(2, true);
            enter(9);
            break;
        case 9:
            if (waited >= 3000) {
                showTutorialBubble(2, false);
                enter(10);
            }
            break;
        case 10:
            // Cleared before startGame, which reads it to choose the countdown over the tutorial.
            // Level 1 is then played for real with a picked outfit and a running clock; the
            // tutorial's bubbles stay in the lanes.
            tutorialMode = false;
            persistent.set("tutorialCompleted", 1);
            enter(11);
            startGame();
            break;
        default: break;
    }
}

// ---- Leaving ----

void svDozodaderidav::teardown() {
    // Timers go first, so none fires into the parts taken down below.
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    timers_.clear();
    destroyGetReady();
    endOutfitGhostEffect();
    if (moodTimer) platform::engine().timers.cancel(moodTimer);
    moodTimer = nullptr;
    platform::engine().transitions.cancel(std::string("singularity"));
    if (auto app = game::context(); app && app->displayeffects) app->displayeffects->CancelGroup("tutorial", "finger");
    // Closed by force, and only while it is still open: the results hold callbacks into this view.
    if (results && !results->destroyed && results->enabled && results->close) results->close(tbl({{"force", true}}));
    results = nullptr;
    clearLanes();
    for (auto& b : tutorialBubbles)
        if (b) b->removeSelf();
    tutorialBubbles.clear();
    if (gamelayer) {
        // Emitters are finished before the particles are destroyed, so no new ones appear in
        // between; the layer itself goes last.
        gamelayer->completeAllEmitters();
        gamelayer->destroyAllParticles({}, true, true);
        gamelayer->destroy();
    }
    gamelayer = nullptr;
    eyeLeft_ = eyeRight_ = nullptr;
    if (actor) {
        actor->clearMultiPreview();
        // This actor was made for the game; the room's own was only hidden and is shown again
        // below.
        actor->destroy();
    }
    actor = nullptr;
    frame.leave();
    // Unloaded only if this game caused the loading; otherwise others may still be using the
    // table. The bubbles and the dressed egg are gone by now.
    if (auto db = comps::dbmanager::instance(); db && loadedClothes_) db->unload("clothes");
    if (auto h = host_.lock(); h && h->actor) {
        h->actor->group()->setVisible(true);
        h->actor->update();
    }
    if (auto app = game::context()) app->triggerInterstitial();
    // The base class comes last, since the steps above still need the view's groups and members.
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace minigames
