/*
 * Changes the care scene for the length of a minigame and undoes those changes afterwards. Entry
 * runs through takeOver, cover, addQuitButton and announce, together from enter or one by one, and
 * the steps record what they changed so that leave reverses only that. The scene is held weakly
 * and locked at each use, so one that has gone is skipped. During the game gateOpen holds the
 * start, and settle and keepBest store the outcome. quitToRoom and returnTo change the room but do
 * not call leave themselves.
 */
#include "game/minigames/frame.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/microgames/microBase.h"
#include "game/widgets/popups/base.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"

namespace minigames {

using platform::tbl;
using platform::Value;

namespace {
const char* const kQuitImage = "art/global_assets/buttons/btn_quit_small.png";
}  // namespace

void toPrevRoom(const std::weak_ptr<game::views::vGame>& host) {
    auto h = host.lock();
    if (h && !h->destroyed()) h->gotoRoom(h->prevroom.empty() ? "playroom" : h->prevroom);
}

std::shared_ptr<popups::kit::GameButton> makeQuitButton(const platform::GroupPtr& parent, const std::string& name,
                                                        std::function<void()> onQuit) {
    auto button = popups::kit::GameButton::create(tbl({{"defaultFile", kQuitImage},
                                                       {"scale", 0.75},
                                                       {"x", 0},
                                                       {"y", 0},
                                                       {"onRelease", platform::fn([onQuit](const platform::Args&) -> Value {
                                                            if (onQuit) onQuit();
                                                            return true;
                                                        })}}));
    // Without a parent the button goes back unnamed and unplaced. Insertion comes before placing,
    // because placeTopRight converts the corner into the parent's coordinates.
    if (!button || !parent) return button;
    button->name = name;
    parent->insert(button);
    placeTopRight(*button);
    return button;
}

void placeTopRight(platform::DisplayObject& o) {
    // The content box already carries the object's scale: placed by it once.
    const auto& as = AS();
    const double edge = data::models::tuning("edgeBuffer", 8);
    const auto b = o.contentBounds();
    const double w = b.width(), h = b.height();
    auto parent = o.parent();
    // The position is taken as the object's centre, hence the half sizes. With the screen's right
    // at 320, its top at 0, a 40 by 40 object and an edge of 8, the centre lands at 292, 28 on
    // screen, then is converted for a moved or scaled parent.
    const auto at = parent ? parent->contentToLocal(as.screen.right - w / 2 - edge, as.screen.top + h / 2 + edge)
                           : platform::Point{as.screen.right - w / 2 - edge, as.screen.top + h / 2 + edge};
    o.setPosition(at.x, at.y);
}

// Drops only the listener; the wallet, layers and tickle game come back through leave alone. leave
// zeroes roomOpened, so the listener is not removed twice.
GameFrame::~GameFrame() {
    if (roomOpened) platform::runtime().removeEventListener(roomOpened);
}

void GameFrame::enter(const std::shared_ptr<game::views::vGame>& host, const platform::GroupPtr& parent, const std::string& key,
                      const std::string& /*howTo: the tutorial opens it*/, const std::string& enterKey, std::function<void()> onQuit) {
    // Must come first: cover works on the host_ stored here and does nothing without it.
    takeOver(host, key);
    cover();
    addQuitButton(parent, "mgQuit", std::move(onQuit));
    if (auto app = game::context(); app && app->audio) {
        app->audio->loadStream("bgm_minigame_slow");
        app->audio->loadSound("game_won");
    }
    announce(enterKey);
}

void GameFrame::takeOver(const std::shared_ptr<game::views::vGame>& host, const std::string& key) {
    host_ = host;
    room = key;
    entered = true;
    auto app = game::context();
    if (app && app->coind) {
        app->coind->mgeventsonly = true;
        app->coind->inhibitStoreButtons(true);
    }
    if (host && host->ticklemg) {
        // Read before the switch-off, since giveTickleBack turns the game on again only if it was
        // on here.
        tickleWasEnabled = host->ticklemg->enabled;
        host->ticklemg->enable(false);
    }
}

void GameFrame::cover() {
    auto host = host_.lock();
    if (!host) return;
    // Set only once a scene was found, so leave shows the meters again only for games that hid
    // them.
    covering = true;
    host->hideMeters();
    if (host->mui) host->mui->setVisible(false);
    // The room's buttons (insta-hatch, gift, growth ruler) are no part of a game.
    for (const auto& layer : {host->hud, host->oui, host->fground})
        if (layer) {
            // The state is noted before hiding, so a layer that was already hidden stays hidden
            // after the game. Call cover once per game: a second call would append "hidden"
            // entries, and leave, applying them in order, would end on those.
            covered.emplace_back(layer, layer->isVisible());
            layer->setVisible(false);
        }
}

void GameFrame::addQuitButton(const platform::GroupPtr& parent, const std::string& name, std::function<void()> onQuit) {
    quitButton = makeQuitButton(parent, name, std::move(onQuit));
}

void GameFrame::announce(const std::string& enterKey) {
    auto app = game::context();
    if (!app) return;
    app->AT(enterKey);
    if (app->isLoading()) app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
}

void GameFrame::giveTickleBack() {
    auto host = host_.lock();
    // The flag is cleared before the game is switched on, so when a game has called this early,
    // the later call from leave does nothing.
    if (!tickleWasEnabled || !host || host->destroyed()) return;
    tickleWasEnabled = false;
    if (host->ticklemg) host->ticklemg->enable(true);
}

void GameFrame::leave() {
    // Does nothing before takeOver has run, and does not count as left then. Nothing here resets
    // left, so one GameFrame serves one visit.
    if (left || !entered) return;
    left = true;
    if (roomOpened) platform::runtime().removeEventListener(roomOpened);
    roomOpened = 0;
    auto app = game::context();
    if (app && app->coind) {
        app->coind->mgeventsonly = false;
        app->coind->inhibitStoreButtons(false);
    }
    auto host = host_.lock();
    if (host && covering) {
        // The layers are restored through the handles kept in covered, even on a scene marked
        // destroyed; only the meters need a live one.
        for (const auto& [layer, shown] : covered) layer->setVisible(shown);
        covered.clear();
        if (host->mui) host->mui->setVisible(true);
        if (!host->destroyed()) host->showMeters();
    }
    giveTickleBack();
    if (quitButton) quitButton->removeSelf();
    quitButton = nullptr;
    if (app && interstitial) app->triggerInterstitial();
}

bool GameFrame::gateOpen() {
    // The first call takes frames from 0 to 1 and answers false. The count then stays at 1, so
    // later answers depend on the popup alone and can turn false again.
    if (frames < 1) {
        ++frames;
        return false;
    }
    return !popups::getActivePopup();
}

void GameFrame::startMusic(const std::string& name, int channel, double fadeIn) {
    // Kept even when there is no audio, so stopMusic fades the channel last asked for here.
    musicChannel = channel;
    auto app = game::context();
    if (!app || !app->audio) return;
    app->audio->fadeOut(1);
    app->audio->play(name, tbl({{"channel", channel}, {"loops", -1}, {"fadein", fadeIn}}));
}

void GameFrame::stopMusic() {
    auto app = game::context();
    if (app && app->audio) app->audio->fadeOut(musicChannel);
}

void GameFrame::pressQuit() {
    if (quitButton && quitButton->isEnabled()) quitButton->trigger();
}

double bounceThrice(const platform::DisplayObjectPtr& image) {
    if (!image) return kBouncesEnd;
    // The resting y is read once and shared by all six tweens. Calling this again in mid-bounce
    // would take a raised y as the resting place.
    const double y0 = image->y(), rise = image->contentHeight() / 2;
    double at = kBounceFirst;
    for (int b = 0; b < 3; ++b) {
        platform::TransitionOptions up;
        up.delay = at, up.time = kBounceRise, up.easing = "outQuad";
        platform::TransitionOptions down;
        down.delay = at + kBounceRise + kBounceHold, down.time = kBounceFall, down.easing = "inQuad";
        platform::engine().transitions.to(image, {{"y", y0 - rise}}, up);
        platform::engine().transitions.to(image, {{"y", y0}}, down);
        // The tweens are all queued now and spaced by delay: bounces start at 50, 300 and 550 ms.
        // The first falls from 175 to 275, and the last ends at 550 + 225 = 775, which is
        // kBouncesEnd.
        at += kBounceRise + kBounceHold + kBounceFall + kBounceGap;
    }
    return kBouncesEnd;
}

void playHouseMusic() {
    auto app = game::context();
    if (!app || !app->audio) return;
    std::string type = "standard";
    if (auto u = data::models::sessionUser()) type = u->getHouseType();
    const std::string music = "bgm_" + type;  // bgm_standard, bgm_enchanted, bgm_haunted
    // Carried on from where the house left it, not started again.
    app->audio->play(music, tbl({{"channel", 1}, {"loops", -1}, {"fadein", data::models::tuning("AUDIO_FADE_TIME", 1000)}, {"rewind", false}}));
}

void GameFrame::houseMusic() { playHouseMusic(); }

Value GameFrame::readRecord(const std::string& key) const {
    auto u = data::models::sessionUser();
    return u ? u->getDataTable(key) : Value();
}

void GameFrame::writeRecord(const std::string& key, const Value& record) {
    auto u = data::models::sessionUser();
    if (!u) return;
    u->setDataTable(key, record);
    u->save(true);
}

double GameFrame::settle(double coins, double multiplier, double min, double max, bool fulfills) {
    auto host = host_.lock();
    if (host && fulfills && coins >= data::models::tuning("EGGPREF_MINIGAME_MIN_FULFILL_COINS", 10)) host->minigameRequestFulfilled = room;
    // std::clamp needs its upper bound no lower than its lower one, so min wins if max is smaller.
    // 30 coins at 0.5 with limits 5 and 10 give 15, cut to 10; limits 5 and 3 give 5.
    const double cost = std::clamp(coins * multiplier, min, std::max(min, max));
    if (host && host->egg) {
        const double energy = host->egg->stat("energy").toNumber();
        // Into the record now and into the needs engine's next step, so neither undoes the other.
        host->egg->set("energy", std::max(0.0, energy - cost), true);
        host->egg->set("energy", std::max(0.0, energy - cost));
        host->egg->save(true);
    }
    // The full cost, even when the egg had less: with energy 4 and cost 10 the egg is left at 0
    // and the answer is 10.
    return cost;
}

void GameFrame::keepBest(const std::string& key, Value& record, double& best, double score) {
    // best is raised in place, so a caller that shows the previous best must copy it first. The
    // record never drops: with 120 stored, best 80 and score 100, best becomes 100 and the record
    // keeps 120.
    best = std::max(best, score);
    record.set("highScore", std::max(record["highScore"].toNumber(), best));
    writeRecord(key, record);
}

void GameFrame::quitToRoom(const std::weak_ptr<game::views::vGame>& host) {
    // The music returns even if the scene has gone; only the room change needs it.
    houseMusic();
    toPrevRoom(host);
}

void GameFrame::returnTo(const std::string& to, const std::string& mood, double energy) {
    houseMusic();
    auto h = host_.lock();
    // Uses the scene stored by takeOver, unlike quitToRoom, which is handed one.
    if (h && !h->destroyed()) h->gotoRoom(to, true, mood, energy);
}

popups::minigameover::Args GameFrame::resultsArgs(const std::string& game, double score, double best, double prevBest,
                                                  double coins, const std::array<double, 3>& tiers,
                                                  const std::array<int, 3>& charms) {
    popups::minigameover::Args a;
    a.gamename = game;
    a.score = score;
    a.highScore = best;
    a.prevHighScore = prevBest;
    a.coinReward = coins;
    a.tiers = tiers;
    a.charms = charms;
    a.label = L("MINIGAME_LABEL_POINTS");
    return a;
}

popups::PopupPtr GameFrame::openResults(popups::minigameover::Args a, double startTime) {
    // A table the game has already filled is kept and only timeSpent is added; anything else is
    // replaced by an empty table.
    if (!a.analyticData.isTable()) a.analyticData = tbl({});
    // startTime must come from the same wall clock, in seconds: a start of 1000 and a present of
    // 1042.5 give 42.5.
    a.analyticData.set("timeSpent", util::clock::wallSeconds() - startTime);
    return popups::minigameover::open(a);
}

}  // namespace minigames
