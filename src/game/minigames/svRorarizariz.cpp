/*
 * Plays a code-breaking game: the egg thinks of a hidden row of objects, the player fills the
 * slots from a wheel, and submitted guesses are marked and stacked in a history until the code is
 * matched or the attempts run out. The state field moves through Loading, Ready, Choosing,
 * Thinking, Guessing, Checking and Over, and decides which taps and timed steps count. The display
 * objects are created once, for the hard difficulty, then shown, hidden and moved for each round.
 * Timed steps of a round share phaseTimer, which quitting and teardown cancel. Won, lost and quit
 * rounds all end in showOutro, and replay returns to the difficulty dialog.
 */
#include "game/minigames/svRorarizariz.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>

#include "framework/Lumarind/lmDevTools.h"
#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/data/models/modelOwner.h"
#include "game/addons/addonDialog.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/minigames/rules.h"
#include "game/minigames/minigameover.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/util/later.h"
#include "game/util/numbers.h"
#include "platform/core/engine.h"

namespace minigames {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
constexpr const char* kSheet = "art/minigames/rorarizariz/rorarizariz";
constexpr const char* kPanel = "art/minigames/rorarizariz/guessbackground_animated.png";
constexpr const char* kShared = "art/minigames/minigames";
// Item tables that init loads when they are missing; the ones it loaded itself are unloaded again
// in teardown.
const char* const kTables[] = {"food", "books", "medicine", "hygene", "clothes"};
// Frames of the atlas.
constexpr int kStrip = 49, kChair = 50, kSecret = 51, kRowLeft = 52, kRowRight = 53, kSlot = 54, kSlotLit = 55;
constexpr int kSmallWheel = 95, kLargeWheel = 94, kSubmitOff = 118, kSubmitOn = 119;
// These frames do not run in the order of the mark codes: showResult maps code 1 to 121, code 2 to
// 122 and anything else to 120.
constexpr int kMarkExact = 121, kMarkMisplaced = 122, kMarkNone = 120;
constexpr const char* kCodeSeedVariable = "HW_MG_CODE_SEED";
// First frame of each cloud's three-frame run, in the order the clouds appear: 115 to 117, 59 to
// 61, then 56 to 58.
const int kCloudFrames[3] = {115, 59, 56};
// Wheel positions of objects 1, 2, ... from the wheel's centre.
const double kSmallPos[6][2] = {{122, -6}, {52, 94}, {-52, 94}, {-122, -6}, {-62, -126}, {62, -126}};
// The small wheel has six places and this one eight, so layoutDifficulty must not read the small
// table past index 5.
const double kLargePos[8][2] = {{142, -12}, {94, 78}, {0, 120}, {-94, 78}, {-142, -12}, {-100, -116}, {0, -160}, {100, -116}};
// The three arrays share one index. These keys name the dialog images and are what setDifficulty
// receives; index 0 becomes difficulty 1.
const char* const kDiffKeys[3] = {"easy", "medium", "hard"};
const char* const kDiffImages[3] = {"difficulty_easy", "difficulty_med", "difficulty_hard"};
const char* const kDiffTexts[3] = {"emDescriptionEasy", "emDescriptionMedium", "emDescriptionHard"};

// Formats a code or a guess for the debug log: 3, 1, 4 gives "[3, 1, 4]" and an empty vector gives
// "[]".
std::string joined(const std::vector<int>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

// Makes a touch area that is never drawn. An invisible object gets no touches by default, so the
// hit-testable flag is what makes it work, and hiding such an area does not by itself stop its
// taps.
platform::RectObjectPtr area(const platform::GroupPtr& g, double w, double h) {
    auto r = disp::newRect(g, 0, 0, w, h);
    r->setVisible(false);
    r->setHitTestable(true);
    return r;
}
}  // namespace

// Gives the sheet frames for the object numbers, where object n is at index n - 1. The first eight
// entries are the objects and the last, 124, is the blank shared by all the sets. Some sets are
// not consecutive (nerdy jumps from 68 to 77), so a frame can't be computed from the first one.
std::array<int, 9> svRorarizariz::objectFrames(const std::string& personality) {
    if (personality == "athletic") return {1, 2, 3, 4, 5, 6, 7, 8, 124};
    if (personality == "cute") return {17, 18, 19, 20, 21, 22, 23, 24, 124};
    if (personality == "dark") return {33, 34, 35, 36, 37, 38, 39, 40, 124};
    if (personality == "nerdy") return {62, 63, 64, 65, 66, 67, 68, 77, 124};
    if (personality == "pretty") return {99, 100, 101, 102, 103, 104, 105, 114, 124};
    return {78, 79, 80, 81, 82, 83, 92, 93, 124};  // normal, and an egg without weights
}

// The single sequence starts at frame 1 and spans the whole sheet, so setFrame takes the atlas
// frame number directly. Returns null when the sheet did not load, which is why callers test their
// sprites before using them.
platform::SpriteObjectPtr svRorarizariz::sprite(const platform::GroupPtr& parent, int frame) {
    if (!sheet) return nullptr;
    auto s = disp::newSprite(parent, sheet, tbl({{"name", "all"}, {"start", 1}, {"count", sheet->numFrames()}}));
    if (s) s->setFrame(frame);
    return s;
}

// Sets up everything that needs no choice from the player. The frames and the sheet must be ready
// before build, which makes sprites from both, and the state is set to Loading at the end so that
// update takes over from there.
void svRorarizariz::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto host = options["host"].as<game::views::vGame>();
    host_ = host;
    group()->name = "sv_rorarizariz";
    tune = tuning::code();
    // Callbacks stored in the frame, the listeners and the transitions hold this weak pointer; a
    // strong one would let the view's own children keep it alive.
    std::weak_ptr<svRorarizariz> weak = std::static_pointer_cast<svRorarizariz>(shared_from_this());
    frame.enter(host, group(), "rorarizariz", "Rorarizariz", "sveggmindroom", [weak] {
        if (auto s = weak.lock(); s && !s->destroyed()) s->quit();
    });
    frame.interstitial = true;
    // Quitting makes sense once a round exists, so the button stays off until setupRound turns it
    // on.
    if (frame.quitButton) frame.quitButton->setEnabled(false);
    // The record, completed with defaults but written only when a game is won or lost.
    record = frame.readRecord(kRecord);
    if (!record.isTable()) record = tbl({});
    if (!record["stats"].isTable()) record.set("stats", platform::arr({}));
    // Stats are numbered from 1 like the difficulty field, while tune.difficulties counts from 0,
    // hence the i - 1. The default for fewestGuesses is the full number of attempts, so a first
    // win on the last attempt leaves it unchanged.
    for (int i = 1; i <= 3; ++i)
        if (!record["stats"][i].isTable())
            record["stats"].set(i, tbl({{"gamesCompleted", 0},
                                        {"fewestGuesses", tune.difficulties[static_cast<size_t>(i - 1)].attempts},
                                        {"highestRank", 0},
                                        {"highScore", 0}}));
    if (host) host->setBG("bg_rorarizariz", "rorarizariz", true);
    if (auto app = game::context(); app && app->items)
        for (const char* t : kTables)
            if (!app->items->isLoaded(t)) {
                // Remembering the table marks it as loaded by this game; tables that were already
                // there stay loaded after teardown.
                app->items->load(std::vector<std::string>{t});
                loadedTables.push_back(t);
            }
    // "normal" stands when there is no host, no egg or no highest personality, and objectFrames
    // falls back to the same set for a name it doesn't know.
    std::string person = "normal";
    if (host && host->egg)
        if (auto p = host->egg->getHighestPersonality()) person = *p;
    frames = objectFrames(person);
    sheet = art::newSheet(kSheet);
    build();
    if (auto app = game::context(); app && app->audio)
        for (const char* s : {"eggmindthoughtbubble", "pop1", "mechclick", "chaching", "swoosh3", "uibeep"}) app->audio->loadSound(s);
    setMood("eggmindDefault");
    gameStartTime = util::clock::wallSeconds();
    state = Loading;
}

// Does nothing when the host or its actor is gone, so timed steps can call it without checking
// first.
void svRorarizariz::setMood(const std::string& mood) {
    if (auto h = host_.lock(); h && h->actor) h->actor->setMood(mood);
}

// Creates the objects in drawing order, from the strip at the back to the wheel in front. Sizes
// that depend on the difficulty are left to layoutDifficulty, and the slots get their places in
// startRound.
void svRorarizariz::build() {
    auto g = group();
    auto& as = AS();
    auto h = host_.lock();
    // Ratio of the screen to the content width, never below 1, used to widen the panel's left
    // margin: a 1280 wide screen over 1024 wide content gives 1.25 and a margin of 40 instead of
    // 32.
    const double k = std::max(1.0, as.screen.width / as.content.width);
    const double edge = data::models::tuning("edgeBuffer", 8);
    // The guess strip along the bottom.
    strip = sprite(g, kStrip);
    // These values stand in for the strip's real size when its sprite is missing, so the layout
    // that hangs on the strip still gets usable numbers.
    double stripH = 110, stripY = as.screen.bottom - 55;
    if (strip) {
        stripH = strip->contentHeight();
        stripY = as.screen.bottom - stripH / 2;
        strip->setPosition(as.content.centerX, stripY);
        if (strip->contentWidth() < as.screen.width) strip->setScale(as.screen.width / strip->contentWidth(), 1);
        strip->name = "strip";
    }
    // The result panel at the top left, the history on it.
    auto panelSheet = disp::newImageSheet(kPanel, tbl({{"frames", platform::arr({tbl({{"x", 2}, {"y", 2}, {"width", 421}, {"height", 720}}),
                                                                                  tbl({{"x", 425}, {"y", 2}, {"width", 421}, {"height", 720}})})}}));
    // The panel fills the height between the screen's top and the strip. Its frame is 720 high, so
    // 540 of free height gives a scale of 0.75 and a width of about 316.
    const double panelH = stripY - stripH / 2 - as.screen.top;
    const double ps = panelH / 720;
    if (panelSheet) {
        auto p = disp::newImage(g, panelSheet, 1);
        p->setScale(ps, ps);
        p->setPosition(as.screen.left + 32 * k + 421 * ps / 2, as.screen.top + panelH / 2);
        p->name = "resultPanel";
        panel = p;
    }
    const double panelLeft = as.screen.left + 32 * k, panelW = 421 * ps;
    history = disp::newGroup(g);
    history->name = "history";
    history->setPosition(panelLeft, as.screen.top);
    // Hidden home for history rows that hold no guess yet. A row moves to the history in
    // showResult and comes back here in layoutDifficulty or setupRound.
    parked = disp::newGroup(g);
    parked->setVisible(false);
    // Rows and slots are made once with the hard difficulty's counts and reused by the others.
    // Later code indexes them by the chosen difficulty's attempts and slots, so hard must have at
    // least as many of both as easy and medium.
    const auto& hard = tune.difficulties[2];
    for (int a = 0; a < hard.attempts; ++a) {
        Row r;
        r.g = disp::newGroup(parked);
        auto left = sprite(r.g, kRowLeft), right = sprite(r.g, kRowRight);
        if (left) left->setPosition(-150, 0);
        if (right) right->setPosition(150, 0);
        for (int s = 0; s < hard.slots; ++s) {
            r.marks.push_back(sprite(r.g, kMarkNone));
            r.objects.push_back(sprite(r.g, frames[kBlank - 1]));
        }
        rows.push_back(std::move(r));
    }
    (void)panelW;
    // The egg on its chair, right of the panel, on the strip.
    if (h && h->actor) {
        // The actor belongs to the host, so its position and scale are saved before it is moved;
        // eggMoved tells teardown that there is something to put back.
        eggX = h->actor->x, eggY = h->actor->y;
        eggScale = h->actor->group()->xScale();
        eggMoved = true;
        auto b = h->actor->group()->contentBounds();
        // Measured before the actor is scaled down, hence the factor 0.75 wherever this height is
        // used below. The clamp keeps the chair and the clouds at a sensible distance when the
        // bounds are empty or very large.
        const double bh = std::clamp(b.yMax - b.yMin, 80.0, 260.0);
        h->actor->x = as.content.centerX + 80;  // right of the history, clear of the submit button
        h->actor->y = stripY - stripH / 2;
        h->actor->group()->setScale(eggScale * 0.75, eggScale * 0.75);
        h->actor->update();
        if (h->mground) {
            // The chair goes into the host's mground and not into this view's group, so it would
            // outlive the game unless teardown removed it by hand.
            chair = sprite(h->mground, kChair);
            if (chair) {
                chair->setPosition(h->actor->x, h->actor->y - bh * 0.75 / 3);
                chair->toBack();
                chair->name = "chair";
            }
        }
        // Thought clouds over the egg, the secret on the third.
        clouds = disp::newGroup(g);
        clouds->name = "clouds";
        // Centre of the third cloud, where the secret also appears. With an egg 200 high it lies
        // 135 + 110 = 245 above the actor's y, and the two smaller clouds stand at 140 and 70
        // above it.
        const double cx = h->actor->x, cy = h->actor->y - bh * 0.75 * 0.9 - 110;
        const double pos[3][2] = {{cx + 105, cy + 175}, {cx + 130, cy + 105}, {cx, cy}};  // rising from beside the egg
        for (int i = 0; i < 3; ++i) {
            // Three frames a cloud, 1500 ms a cycle.
            const int f = kCloudFrames[i];
            auto c = sheet ? disp::newSprite(clouds, sheet, tbl({{"name", "puff"}, {"frames", platform::arr({f, f + 1, f + 2})}, {"time", 1500}}))
                           : nullptr;
            // A cloud that can't be made is skipped, so cloudImages may hold fewer than three; the
            // thinking steps check its size.
            if (!c) continue;
            c->setPosition(pos[i][0], pos[i][1]);
            c->setVisible(false);
            cloudImages.push_back(c);
        }
        secret = sprite(clouds, kSecret);
        if (secret) {
            secret->setPosition(cx, cy);
            secret->setScale(0.6, 0.6);
            secret->setVisible(false);
            secret->name = "secret";
        }
    }
    // The submit button at the right edge, above the strip.
    submit = sprite(g, kSubmitOff);
    std::weak_ptr<svRorarizariz> weak = std::static_pointer_cast<svRorarizariz>(shared_from_this());
    double submitLeft = as.screen.right;
    if (submit) {
        submit->setScale(0.75, 0.75);
        const double w = submit->contentWidth() * 0.75;
        submit->setPosition(as.screen.right - w / 2 - edge, stripY - 74);
        submit->name = "submit";
        keepSubmitOnScreen();
        submitLeft = submit->contentBounds().xMin;
        submit->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            if (!s || s->destroyed() || e["phase"].toString() != "began") return Value(true);
            // The button has no enabled flag of its own: the frame set by submitLook is the test,
            // so changing how the frame is chosen also changes when a guess can be sent.
            if (s->state == Guessing && s->submit->sheetFrame() == kSubmitOn) s->submitGuess();
            return Value(true);
        });
    }
    // The slots, left of the submit button.
    for (int i = 0; i < hard.slots; ++i) {
        Slot s;
        s.slot = sprite(g, kSlot);
        if (s.slot) s.slot->setScale(0.75, 0.75);
        s.object = sprite(g, frames[kBlank - 1]);
        if (s.object) s.object->setScale(0.75, 0.75);
        s.area = area(g, 80, 100);
        s.area->name = "slot" + std::to_string(i + 1);
        // The listener passes a slot number from 1 and leaves the checks to tapSlot, because the
        // area exists for every hard slot, even those the current difficulty doesn't use.
        s.area->addEventListener("touch", [weak, i](const Value& e) -> Value {
            auto sv = weak.lock();
            if (sv && !sv->destroyed() && e["phase"].toString() == "began") sv->tapSlot(i + 1);
            return Value(true);
        });
        // Hidden areas still take touches, so the parts also wait far off the screen until
        // startRound places them.
        for (const auto& d : std::initializer_list<platform::DisplayObjectPtr>{s.slot, s.object, s.area})
            if (d) d->setVisible(false), d->setPosition(-1000, -1000);
        s.area->setVisible(false);
        slots.push_back(std::move(s));
    }
    (void)submitLeft;
    // The wheel with its backdrop, hidden.
    wheelGroup = disp::newGroup(g);
    wheelGroup->name = "wheel";
    wheelGroup->setVisible(false);
    // Made first in the wheel's group, so it lies beneath the objects, and twice the screen's
    // size, so it covers the screen even when the wheel is moved sideways. A tap that misses the
    // objects lands here and closes the wheel.
    backdrop = area(wheelGroup, as.screen.width * 2, as.screen.height * 2);
    backdrop->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (s && !s->destroyed() && e["phase"].toString() == "began" && s->wheelOpen) s->closeWheel();
        return Value(true);
    });
    smallWheel = sprite(wheelGroup, kSmallWheel);
    largeWheel = sprite(wheelGroup, kLargeWheel);
    for (int o = 0; o < 8; ++o) {
        auto obj = sprite(wheelGroup, frames[static_cast<size_t>(o)]);
        // The touch area is a fixed 90 by 90, whatever the size of the object's drawing, and
        // exists even when the sprite is null.
        auto a = area(wheelGroup, 90, 90);
        a->name = "object" + std::to_string(o + 1);
        a->addEventListener("touch", [weak, o](const Value& e) -> Value {
            auto s = weak.lock();
            if (s && !s->destroyed() && e["phase"].toString() == "began") s->pickObject(o + 1);
            return Value(true);
        });
        wheelObjects.push_back(obj);
        wheelAreas.push_back(a);
    }
    wheelGroup->setPosition(as.content.centerX, as.content.centerY - 0.9 * stripH);
}

// The first frame only moves Loading to Ready and calls the gate once without using the answer, so
// the difficulty dialog opens on the second frame at the earliest. After that the gate is asked
// each frame until it opens.
void svRorarizariz::update() {
    qvl1100::qvSpriteBase::update();
    if (destroyed()) return;
    if (state == Loading) {
        state = Ready;
        frame.gateOpen();
        return;
    }
    if (state == Ready && frame.gateOpen()) startDifficultySelect();
}

// Reached from update for the first game and from replay for later ones. It opens a dialog without
// buttons and fills its gui with the three difficulty pictures, which act as the buttons.
void svRorarizariz::startDifficultySelect() {
    frame.startMusic();
    state = Choosing;
    auto& as = AS();
    std::weak_ptr<svRorarizariz> weak = std::static_pointer_cast<svRorarizariz>(shared_from_this());
    auto opened = addons::addonDialog::openDialog(tbl({{"title", L("emDifficultyTitle")}, {"buttons", platform::arr({})}}));
    difficultyDialog = comps::dialogOf(opened.dialog);
    auto d = difficultyDialog;
    if (!d || !d->gui) return;
    d->name = "difficultyDialog";
    d->gui->setAlpha(0);
    platform::TransitionOptions fade;
    // Starts from the alpha of 0 set above, so the contents added below fade in together with the
    // dialog.
    fade.time = 250;
    platform::engine().transitions.to(d->gui, {{"alpha", 1}}, fade);
    Value shared = art::loadTable(kShared);
    auto s = art::newSheet(kShared);
    const double cx = as.w50, cy = as.h50 + 10;
    // The descriptions stand under the panel, clear of its border.
    double below = cy + 90;
    if (s)
        if (auto f = art::getFrameIndex(shared, "bx_difficulty")) {
            auto box = disp::newImage(d->gui, s, *f);
            box->setPosition(cx, cy);
            box->name = "difficultyPanel";
            below = box->contentBounds().yMax + 14;
        }
    // Shared by the three listeners of this dialog, so the first finished tap wins and taps during
    // the bounce or the fade are dropped. Each opening makes a new flag.
    auto taken = std::make_shared<bool>(false);
    const double dw = d->dw > 0 ? d->dw : 700;
    for (int i = 0; i < 3; ++i) {
        if (!s) break;
        auto f = art::getFrameIndex(shared, kDiffImages[i]);
        if (!f) continue;
        auto img = disp::newImage(d->gui, s, *f);
        img->setPosition(cx + (i - 1) * 145, cy - 20);
        img->name = kDiffKeys[i];
        // The column is at most 130 wide, which fits the 145 between the pictures. A 700 wide
        // dialog would allow (700 - 128) / 3, about 191, and so gets 130; a 500 wide one gets 124.
        auto t = disp::newText(d->gui, platform::TextOptions::fromValue(tbl({{"text", L(kDiffTexts[i])},
                                            {"x", cx + (i - 1) * 145},
                                            {"y", below},
                                            {"width", std::min(130.0, (dw - 128) / 3)},
                                            {"font", popups::kit::fontAndesExtraBold()},
                                            {"fontSize", 18},
                                            {"align", "center"}})));
        if (t) {
            t->setFillColor(0.192, 0.184, 0.459);
            t->setAnchorY(0);
            t->name = std::string("difficultyText_") + kDiffKeys[i];
        }
        const std::string key = kDiffKeys[i];
        // The picture owns its listener, so a strong pointer captured there would form a cycle and
        // keep the picture alive.
        std::weak_ptr<platform::ImageObject> wimg = img;
        img->addEventListener("touch", [weak, key, taken, wimg](const Value& e) -> Value {
            if (e["phase"].toString() != "ended" || *taken) return Value(true);
            *taken = true;
            addons::playSound("uibeep");
            // Three bounces, then the choice; the dialog fades out after it.
            const double end = bounceThrice(wimg.lock());
            if (auto sv = weak.lock())
                util::later(sv, end, [key](svRorarizariz& s) {
                    // The round starts before the fade, so the egg is already thinking while the
                    // dialog disappears over it.
                    s.setDifficulty(key);
                    auto dlg = s.difficultyDialog;
                    if (!dlg) return;
                    platform::TransitionOptions out;
                    out.time = 250;
                    std::weak_ptr<svRorarizariz> w2 = std::static_pointer_cast<svRorarizariz>(s.shared_from_this());
                    out.onComplete = [w2, dlg](const platform::TweenablePtr&) {
                        addons::addonDialog::closeDialog(Value(std::static_pointer_cast<platform::Object>(dlg)));
                        // Clears the pointer only if it still names the dialog that was closed, so
                        // a dialog opened in the meantime is not forgotten.
                        if (auto t = w2.lock(); t && t->difficultyDialog == dlg) t->difficultyDialog = nullptr;
                    };
                    if (dlg->gui) platform::engine().transitions.to(dlg->gui, {{"alpha", 0}}, out);
                });
            return Value(true);
        });
    }
}

void svRorarizariz::notifyDialogClosing(const std::shared_ptr<comps::dialogBase>& dialog) {
    // Only the back key on the difficulty dialog leaves the game.
    if (!difficultyDialog || dialog != difficultyDialog) return;
    // Cleared before leaving, so a second notice about the same dialog stops at the check above.
    // The change of room waits for a timer, so it runs after this call has returned.
    difficultyDialog = nullptr;
    util::later(std::static_pointer_cast<svRorarizariz>(shared_from_this()), 1, [](svRorarizariz& s) {
        toPrevRoom(s.host_);
    });
}

// Ignored outside Choosing, so a late call can't restart a running round. A key other than easy or
// medium counts as hard. The layout is redone only when the difficulty changes, while the round
// itself is set up every time.
void svRorarizariz::setDifficulty(const std::string& key) {
    if (state != Choosing) return;
    const int index = key == "easy" ? 1 : key == "medium" ? 2 : 3;
    const bool changed = index != difficulty;
    difficulty = index;
    if (changed) layoutDifficulty();
    setupRound();
}

// Fits the wheel and the history rows to the chosen difficulty. It places and hides parts that
// build made and creates nothing, so it can run again whenever another difficulty is picked.
void svRorarizariz::layoutDifficulty() {
    auto& as = AS();
    const auto& d = diff();
    const bool small = d.objects == 6;
    if (smallWheel) smallWheel->setVisible(small);
    if (largeWheel) largeWheel->setVisible(!small);
    for (int o = 0; o < 8; ++o) {
        const bool used = o < d.objects;
        auto& obj = wheelObjects[static_cast<size_t>(o)];
        auto& a = wheelAreas[static_cast<size_t>(o)];
        // With the small wheel, objects 7 and 8 borrow the first position to stay inside the
        // six-entry table; they are hidden and take no touches, so the overlap doesn't show.
        const double* p = small ? (o < 6 ? kSmallPos[o] : kSmallPos[0]) : kLargePos[o];
        if (obj) {
            obj->setPosition(p[0], p[1]);
            obj->setVisible(used);
        }
        a->setPosition(p[0], p[1]);
        a->setHitTestable(used);
    }
    // History rows for this difficulty's attempts, stacked in the panel, newest on top.
    for (auto& r : rows) parked->insert(r.g);
    const double panelW = panel ? panel->contentWidth() * panel->xScale() : 300;
    const double panelH = panel ? panel->contentHeight() * panel->yScale() : 500;
    // A row is drawn 600 wide and 90 high, and the smaller scale wins so that all the attempts fit
    // the panel. For a 350 by 600 panel and 10 attempts it is min(0.583, 580 / 900 = 0.644), so
    // 0.583.
    const double rs = std::min(panelW / 600, (panelH - 20) / (d.attempts * 90.0));
    const double hardSlots = tune.difficulties[2].slots;
    for (auto& r : rows) {
        r.g->setScale(rs, rs);
        for (int s = 0; s < static_cast<int>(r.marks.size()); ++s) {
            const bool used = s < d.slots;
            double mx = 150, my = 0;
            // The marks form a triangle for three slots, a square for four, and a square with a
            // centre mark otherwise, all around x = 150 in the row's right half. The modulo keeps
            // the index in range for the surplus marks, which are hidden.
            if (d.slots == 3) {
                const double tri[3][2] = {{0, -18}, {-22, 18}, {22, 18}};
                mx += tri[s % 3][0], my = tri[s % 3][1];
            } else if (d.slots == 4) {
                const double sq[4][2] = {{-22, -18}, {22, -18}, {-22, 18}, {22, 18}};
                mx += sq[s % 4][0], my = sq[s % 4][1];
            } else {
                const double five[5][2] = {{-26, -22}, {26, -22}, {0, 0}, {-26, 22}, {26, 22}};
                mx += five[s % 5][0], my = five[s % 5][1];
            }
            if (r.marks[static_cast<size_t>(s)]) {
                r.marks[static_cast<size_t>(s)]->setPosition(mx, my);
                r.marks[static_cast<size_t>(s)]->setVisible(used);
            }
            // The objects share the row's left half, from -300 to 0. Three slots give cells of 100
            // with centres at -250, -150 and -50.
            const double cell = 300.0 / d.slots;
            if (auto& o = r.objects[static_cast<size_t>(s)]) {
                o->setPosition(-300 + cell * (s + 0.5), 0);
                // Fewer slots leave more room, so the objects grow by 0.05 for each slot below the
                // hard count: with 5 hard slots, a row of 3 is drawn at 0.6.
                const double sc = 0.5 + (hardSlots - d.slots) * 0.05;
                o->setScale(sc, sc);
                o->setVisible(used);
            }
        }
    }
    (void)as;
}

// Resets what the last round left behind, then starts the thinking phase. It runs after every
// choice of difficulty, so it must not rely on layoutDifficulty having just run.
void svRorarizariz::setupRound() {
    if (auto h = host_.lock()) h->trackMinigamePlays("rorarizariz");
    if (frame.quitButton) frame.quitButton->setEnabled(true);
    state = Thinking;
    attempts = 0;
    setupPattern();
    // Must come before submitLook, which turns the button off because it finds blanks in the
    // guess.
    guess.assign(static_cast<size_t>(diff().slots), kBlank);
    submitLook();
    for (auto& r : rows) {
        parked->insert(r.g);
    }
    for (auto& s : slots)
        for (const auto& d : std::initializer_list<platform::DisplayObjectPtr>{s.slot, s.object, s.area})
            if (d) d->setVisible(false);
    for (auto& c : cloudImages) c->setVisible(false);
    if (secret) secret->setVisible(false);
    closeWheel();
    setMood("eggmindExcited");
    later(tune.excitedMs, &svRorarizariz::setupConcentrating);
}

// Draws the hidden code with the difficulty's slot count, object count and repeat rule. Both
// generators passed to makeCode give whole numbers from 1 to n, the numbering the guesses use.
void svRorarizariz::setupPattern() {
    const auto& d = diff();
    // A development run may fix the code's draws (HW_MG_CODE_SEED), so a scripted game knows its
    // code whatever else drew from the shared generator before it.
    std::optional<std::string> seed;
    if (auto app = game::context(); app && app->env >= qvl1100::qvApplicationBase::ENV_DEV)
        seed = Lumarind::lmDevTools::setting(kCodeSeedVariable, app->env, [](const std::string& name) -> std::optional<std::string> {
            const char* v = std::getenv(name.c_str());
            return v ? std::optional<std::string>(v) : std::nullopt;
        });
    if (seed) {
        // A generator of its own makes the same seed give the same code each round. The draw is
        // scaled by 2 to the 32nd: for n = 6, a raw value of 2147483648 gives 0.5 * 6 = 3, plus 1
        // is 4.
        std::mt19937 gen(static_cast<std::mt19937::result_type>(std::strtoul(seed->c_str(), nullptr, 10)));
        currentPattern = rules::makeCode(d.slots, d.objects, d.repeats, [&gen](int n) {
            return static_cast<int>(std::floor(n * (static_cast<double>(gen()) / 4294967296.0))) + 1;
        });
    } else {
        currentPattern = rules::makeCode(d.slots, d.objects, d.repeats,
                                         [](int n) { return static_cast<int>(qvl1000::rng().random(static_cast<double>(n))); });
    }
    Log::debug("RORARIZARIZ: Current pattern is {}", joined(currentPattern));
}

// Schedules the next step of the round and replaces one still waiting, so two steps can't be
// pending at once. The handle is cleared before the step runs, because the step may schedule
// another one and store its handle there. Delays below 1 ms are raised to 1.
void svRorarizariz::later(double ms, void (svRorarizariz::*step)()) {
    if (phaseTimer) platform::engine().timers.cancel(phaseTimer);
    phaseTimer = util::later(std::static_pointer_cast<svRorarizariz>(shared_from_this()), std::max(1.0, ms), [step](svRorarizariz& s) {
        s.phaseTimer = nullptr;
        (s.*step)();
    });
}

void svRorarizariz::setupConcentrating() {
    if (state != Thinking) return;
    setMood("eggmindConcentrating");
    addons::playSound("eggmindthoughtbubble");
    // The clouds rise one after another, the secret appears on the last, then slides onto the egg.
    struct Step {
        // Shows one cloud and schedules the next, 500 ms apart. The state check ends the chain
        // when the round is no longer in its thinking phase.
        static void cloud(svRorarizariz& s, size_t i) {
            if (s.state != Thinking) return;
            // A missing cloud is skipped but its delay is kept, so the timing of the round doesn't
            // depend on the artwork.
            if (i < s.cloudImages.size()) {
                s.cloudImages[i]->setVisible(true);
                s.cloudImages[i]->play();
            }
            if (i < 2) {
                s.phaseTimer = util::later(std::static_pointer_cast<svRorarizariz>(s.shared_from_this()), 500,
                                           [i](svRorarizariz& t) { cloud(t, i + 1); });
                return;
            }
            if (s.secret) s.secret->setVisible(true);
            // Counted from the first cloud, the others follow at 500 and 1000 ms, the secret
            // appears with the last one, and the slide begins at 2000 ms.
            s.phaseTimer = util::later(std::static_pointer_cast<svRorarizariz>(s.shared_from_this()), 1000, [](svRorarizariz& t) {
                for (auto& c : t.cloudImages) {
                    c->pause();
                    c->setFrame(1);
                    c->setVisible(false);
                }
                auto h = t.host_.lock();
                if (t.secret && h && h->actor) {
                    platform::TransitionOptions o;
                    o.time = t.tune.secretSlideMs;
                    platform::engine().transitions.to(t.secret, {{"x", h->actor->x}, {"y", h->actor->y - t.secret->contentHeight() / 4}}, o);
                }
                // Scheduled even when there is no secret or actor to slide, since this timer is
                // what starts the guessing. It lasts as long as the slide, so the secret is hidden
                // as it arrives.
                t.phaseTimer = util::later(std::static_pointer_cast<svRorarizariz>(t.shared_from_this()), std::max(1.0, t.tune.secretSlideMs),
                                           [](svRorarizariz& u) {
                                               u.phaseTimer = nullptr;
                                               if (u.secret) u.secret->setVisible(false);
                                               u.startRound();
                                           });
            });
        }
    };
    phaseTimer = util::later(std::static_pointer_cast<svRorarizariz>(shared_from_this()), std::max(1.0, tune.concentratingMs),
                             [](svRorarizariz& s) { Step::cloud(s, 0); });
}

// Opens the guessing phase: spreads the slots over the strip and hands control to the player.
// Until the state becomes Guessing, tapSlot and pickObject ignore their taps.
void svRorarizariz::startRound() {
    if (state != Thinking) return;
    setMood("eggmindDefault");
    state = Guessing;
    history->setVisible(true);
    auto& as = AS();
    const auto& d = diff();
    const double edge = data::models::tuning("edgeBuffer", 8);
    const double submitW = submit ? submit->contentWidth() * submit->xScale() : 170;
    const double width = as.screen.width - submitW - edge;
    // The slots share the width left of the submit button evenly and stand in the middle of their
    // cells: 900 wide with 3 slots puts them 150, 450 and 750 from the left edge.
    const double cell = width / d.slots;
    const double line = strip ? strip->y() : as.screen.bottom - 55;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        auto& s = slots[static_cast<size_t>(i)];
        const bool used = i < d.slots;
        const double x = as.screen.left + cell * (i + 0.5);
        const double sh = s.slot ? s.slot->contentHeight() * 0.75 : 75;
        for (const auto& o : std::initializer_list<platform::DisplayObjectPtr>{s.slot, s.object, s.area}) {
            if (!o) continue;
            // The area stays invisible even for a used slot, since it needs only its hit-testable
            // flag to receive taps.
            o->setVisible(used && o != s.area);
            if (!used) o->setPosition(-1000, -1000);
        }
        if (!used) continue;
        if (s.slot) s.slot->setPosition(x, line - sh / 2);
        if (s.object) {
            s.object->setPosition(x, line - sh / 2 + sh / 10);
            s.object->setFrame(frames[static_cast<size_t>(guess[static_cast<size_t>(i)] - 1)]);
        }
        s.area->setPosition(x, line - sh / 2);
        s.area->setHitTestable(true);
    }
}

// Opens the wheel over a slot and remembers which slot it serves. While the wheel is open, a tap
// on a slot closes it and does not move it, so a second tap is needed to open it elsewhere.
void svRorarizariz::tapSlot(int slot) {
    if (state != Guessing || slot < 1 || slot > diff().slots) return;
    if (wheelOpen) return closeWheel();
    auto& as = AS();
    auto& s = slots[static_cast<size_t>(slot - 1)];
    const double half = (largeWheel && largeWheel->isVisible() ? largeWheel->contentWidth() : smallWheel ? smallWheel->contentWidth() : 340) / 2;
    double x = s.slot ? s.slot->x() : as.content.centerX;
    // Keeps the wheel's left half on the content area: with a half width of 170 and the left edge
    // at 0, a slot at x = 100 opens the wheel at 170.
    if (x - half < as.content.left) x = as.content.left + half;
    wheelGroup->setX(x);
    wheelGroup->setVisible(true);
    wheelGroup->toFront();
    wheelOpen = true;
    highlighted = slot;
    if (s.slot) s.slot->setFrame(kSlotLit);
}

// Can be called when the wheel is already closed, as setupRound and showOutro may do. It also
// unlights every slot, so the caller needn't know which one was lit.
void svRorarizariz::closeWheel() {
    wheelOpen = false;
    highlighted = 0;
    if (wheelGroup) wheelGroup->setVisible(false);
    for (auto& s : slots)
        if (s.slot) s.slot->setFrame(kSlot);
}

// Puts the object into the highlighted slot, replacing an earlier choice. The guess is stored
// before closeWheel, which resets highlighted, and before submitLook, which reads the guess to
// decide whether the button lights up.
void svRorarizariz::pickObject(int object) {
    if (state != Guessing || !wheelOpen || highlighted < 1 || object < 1 || object > diff().objects) return;
    const int slot = highlighted;
    guess[static_cast<size_t>(slot - 1)] = object;
    if (auto& o = slots[static_cast<size_t>(slot - 1)].object) o->setFrame(frames[static_cast<size_t>(object - 1)]);
    closeWheel();
    addons::playSound("pop1");
    submitLook();
}

void svRorarizariz::submitLook() {
    if (!submit) return;
    // An empty guess would also contain no blank, so it is ruled out first; otherwise the button
    // would light up before the first round.
    const bool full = !guess.empty() && std::find(guess.begin(), guess.end(), kBlank) == guess.end();
    submit->setFrame(full ? kSubmitOn : kSubmitOff);
    keepSubmitOnScreen();
}

// The pill's frames are trimmed and their size as drawn is not the sheet cell's: its drawn right
// edge ran past the screen's. It stands the edge buffer inside it, whichever frame it shows.
void svRorarizariz::keepSubmitOnScreen() {
    if (!submit) return;
    const double edge = data::models::tuning("edgeBuffer", 8);
    const auto b = submit->contentBounds();
    const double over = b.xMax - (AS().screen.right - edge);
    if (over > 0 && submit->parent()) {
        // The overshoot is measured on the screen, but x is in the parent's units. Converting two
        // points and subtracting removes the parent's offset: in a parent scaled by 2, an
        // overshoot of 10 becomes a move of 5.
        const auto o = submit->parent()->contentToLocal(0, 0), d = submit->parent()->contentToLocal(over, 0);
        submit->setX(submit->x() - (d.x - o.x));
    }
}

// Takes the guess and makes the player wait for the marks. Setting Checking at once blocks a
// second submit and any change to the guess until showResult has run.
void svRorarizariz::submitGuess() {
    if (state != Guessing) return;
    if (std::find(guess.begin(), guess.end(), kBlank) != guess.end()) return;
    state = Checking;
    addons::playSound("mechclick");
    Log::debug("RORARIZARIZ: User submitted: {}", joined(guess));
    const auto m = rules::mark(currentPattern, guess);
    checkResults = m.perSlot;
    // Counted before the row is chosen, so attempt 1 uses rows[0]. The row is filled while still
    // hidden in the parked group.
    ++attempts;
    auto& row = rows[static_cast<size_t>(attempts - 1)];
    for (int i = 0; i < diff().slots; ++i)
        if (auto& o = row.objects[static_cast<size_t>(i)]) o->setFrame(frames[static_cast<size_t>(guess[static_cast<size_t>(i)] - 1)]);
    setMood("eggmindConcentrating");
    later(tune.concentratingMs, &svRorarizariz::showResult);
}

// Shows the marks for the guess, moves its row into the history and decides how the game goes on:
// won, lost or another try.
void svRorarizariz::showResult() {
    if (state != Checking) return;
    addons::playSound("swoosh3");
    // Marking again gives the same result as in submitGuess, because the code and the guess don't
    // change during Checking.
    const auto m = rules::mark(currentPattern, guess);
    const auto marks = rules::markRow(m);
    auto& row = rows[static_cast<size_t>(attempts - 1)];
    for (size_t i = 0; i < marks.size() && i < row.marks.size(); ++i)
        if (row.marks[i]) row.marks[i]->setFrame(marks[i] == 1 ? kMarkExact : marks[i] == 2 ? kMarkMisplaced : kMarkNone);
    row.g->name = "row" + std::to_string(attempts);
    history->insert(row.g);
    // Newest on top.
    const double rh = 90 * row.g->yScale();
    const double rw = 600 * row.g->xScale();
    for (int a = 1; a <= attempts; ++a) {
        auto& r = rows[static_cast<size_t>(a - 1)];
        // Older rows move down as new ones arrive. With rows 60 high and three attempts, row 3
        // stands at 44, row 2 at 104 and row 1 at 164.
        r.g->setPosition(rw / 2 + 8, 14 + rh / 2 + (attempts - a) * rh);
    }
    // Tested before the attempts limit, so a correct guess on the last attempt is a win. The state
    // stays Checking during the pause, which keeps the slots and the submit button closed until
    // the results open.
    if (m.exact == diff().slots) {
        setMood("eggmindExcited");
        addons::playSound("chaching");
        phaseTimer = util::later(std::static_pointer_cast<svRorarizariz>(shared_from_this()), std::max(1.0, tune.showResultMs),
                                 [](svRorarizariz& s) {
                                     s.phaseTimer = nullptr;
                                     s.setMood("eggmindDefault");
                                     s.state = Over;
                                     s.showOutro(Outcome::Won);
                                 });
        return;
    }
    if (attempts >= diff().attempts) {
        state = Over;
        showOutro(Outcome::Lost);
        return;
    }
    setMood("eggmindDefault");
    state = Guessing;
}

// Single end of a round for all three outcomes: works out score, rank and coins, updates the
// record, settles through the frame and opens the results.
void svRorarizariz::showOutro(Outcome outcome) {
    state = Over;
    closeWheel();
    const auto& d = diff();
    Value stats = record["stats"][difficulty];
    // The earlier best and rank are read before the record is updated, because the results need
    // the old values next to the new score.
    const double prevBest = util::num(stats["highScore"]);
    const int prevRank = static_cast<int>(util::num(stats["highestRank"]));
    double score = 0;
    if (outcome == Outcome::Won) score = rules::payout(d.payout, attempts);
    else if (outcome == Outcome::Lost) score = tune.losePayout;
    const int rank = rules::tierOf(score, d.tiers);
    // Quitting leaves the record untouched. A loss can still raise the high score and the rank,
    // since it earns losePayout, but it does not count as a completed game.
    if (outcome != Outcome::Quit) {
        if (outcome == Outcome::Won) {
            stats.set("gamesCompleted", util::num(stats["gamesCompleted"]) + 1);
            // A missing entry reads as 1e9, so any win beats it; an equal number of guesses
            // doesn't rewrite the value.
            if (attempts < util::num(stats["fewestGuesses"], 1e9)) stats.set("fewestGuesses", attempts);
        }
        if (score > prevBest) stats.set("highScore", score);
        if (rank > prevRank) stats.set("highestRank", rank);
        frame.writeRecord(kRecord, record);
    }
    const double coins = outcome == Outcome::Quit ? 0 : rules::coinsFor(score, tune.coinsPerScore);
    frame.settle(coins, tune.energyMultiplier, tune.energyMin, tune.energyMax, outcome != Outcome::Quit);
    frame.stopMusic();
    addons::playSound("game_won");
    // After a quit the best score passed on is the old one, with a score and coins of 0 and,
    // below, a rank of 0.
    auto a = GameFrame::resultsArgs("rorarizariz", score, std::max(prevBest, outcome == Outcome::Quit ? prevBest : score), prevBest,
                                    coins, d.tiers, d.charms);
    a.rank = outcome == Outcome::Quit ? 0 : rank;
    a.prevHighestRank = prevRank;
    a.difficulty = d.name;
    a.analyticEvent = "sveggmindresults";
    a.analyticData = tbl({{"numGuesses", attempts}, {"difficulty", d.name}});
    results = GameFrame::openResults(a, std::static_pointer_cast<svRorarizariz>(shared_from_this()), gameStartTime,
                                     &svRorarizariz::quitToRoom, &svRorarizariz::replay);
}

void svRorarizariz::quitToRoom() { frame.quitToRoom(host_); }

// Starts over in the same view, so build and the record are not run again. When the host no longer
// offers the minigame, the player goes back to the room instead.
void svRorarizariz::replay() {
    auto h = host_.lock();
    if (!h || h->destroyed()) return;
    if (!h->minigameAvailable()) return quitToRoom();
    // Off again while the difficulty is being chosen; setupRound turns it back on.
    if (frame.quitButton) frame.quitButton->setEnabled(false);
    gameStartTime = util::clock::wallSeconds();
    for (auto& sl : slots)
        for (const auto& o : std::initializer_list<platform::DisplayObjectPtr>{sl.slot, sl.object, sl.area})
            if (o) o->setVisible(false);
    results = nullptr;
    startDifficultySelect();
}

// Ends a running round from the quit button or the back key. The comparison relies on the order of
// the state values: everything before Thinking has no round to settle, and Over already has its
// results.
void svRorarizariz::quit() {
    if (state < Thinking || state == Over) return;
    // Cancelled before the outro so that a waiting step, such as the next cloud or the won outro,
    // can't run behind the results.
    if (phaseTimer) platform::engine().timers.cancel(phaseTimer);
    phaseTimer = nullptr;
    state = Over;
    showOutro(Outcome::Quit);
}

// Without a chosen difficulty there is no round to settle, so the back key returns straight to the
// previous room. Otherwise it acts like the quit button and does nothing once the round is over.
void svRorarizariz::handleABK() {
    if (difficulty == 0 || state == Choosing) {
        toPrevRoom(host_);
        return;
    }
    quit();
}

// Gives back what the game borrowed from the host and closes the popups it opened. The timer is
// cancelled and the dialog closed before the shared parts are put back, and the base class comes
// last.
void svRorarizariz::teardown() {
    // Results still open when the game goes (the scene or the application ends) go with it.
    if (results && !results->destroyed && results->enabled && results->close) results->close(tbl({{"force", true}}));
    results = nullptr;
    if (phaseTimer) platform::engine().timers.cancel(phaseTimer);
    phaseTimer = nullptr;
    if (difficultyDialog) addons::addonDialog::closeDialog(Value(std::static_pointer_cast<platform::Object>(difficultyDialog)));
    difficultyDialog = nullptr;
    frame.leave();
    auto h = host_.lock();
    // The egg and the item tables are restored only while the host is alive; a destroyed host
    // leaves just the chair to remove.
    if (h && !h->destroyed()) {
        if (auto app = game::context(); app && app->items)
            for (const auto& t : loadedTables) app->items->unload(t);
        if (chair) chair->removeSelf();
        if (eggMoved && h->actor) {
            h->actor->x = eggX, h->actor->y = eggY;
            h->actor->group()->setScale(eggScale, eggScale);
        }
    } else if (chair) {
        chair->removeSelf();
    }
    chair = nullptr;
    loadedTables.clear();
    if (clouds) clouds->removeSelf();
    clouds = nullptr;
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace minigames
