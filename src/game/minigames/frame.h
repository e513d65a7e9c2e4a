#pragma once
// What every minigame sub-view does with the care scene around its game: on entering, the wallet
// in minigame mode with its store buttons held, the tickle game off, the meters hidden (scored
// games), the quit button, the analytics key and the loading overlay lifted; the start gate (a
// frame, then no popup open); the music; the game's saved record; the back key on the quit
// button; the end of a game (coins for the request, the energy cost) and the way back with the
// house's music; and on leaving, everything given back, once. A scored game's how-to-play page is
// the tutorial's: a rule opens it at every entry after the first-run tutorial. The sleep game takes
// the parts it shares (takeOver, addQuitButton, announce) without covering the scene.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/minigameover.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace game::views {
class vGame;
}

namespace minigames {

// Back to the room the player came from (the playroom when none), while the scene lives.
void toPrevRoom(const std::weak_ptr<game::views::vGame>& host);

// The quit button every game shows: three quarters of its picture, in the visible screen's top right
// corner inset by edgeBuffer on both sides, in `parent`.
std::shared_ptr<popups::kit::GameButton> makeQuitButton(const platform::GroupPtr& parent, const std::string& name,
                                                        std::function<void()> onQuit);
// Puts an object (in its parent, scaled as it is) in the visible screen's top right corner, inset by
// edgeBuffer.
void placeTopRight(platform::DisplayObject& o);
// The chosen difficulty picture's three bounces: each rises by half its height in 100 ms (out-quad)
// and falls back in 100 ms (in-quad) after a 25 ms pause; the first starts after 50 ms, each later
// one 25 ms after the one before ends. Answers when the last ends (ms from now).
double bounceThrice(const platform::DisplayObjectPtr& image);
constexpr double kBounceRise = 100, kBounceHold = 25, kBounceFall = 100, kBounceFirst = 50, kBounceGap = 25;
constexpr double kBouncesEnd = kBounceFirst + 3 * (kBounceRise + kBounceHold + kBounceFall) + 2 * kBounceGap;
// The house's music again on channel 1 ("bgm_" and the house type), from where it stood.
void playHouseMusic();

class GameFrame {
public:
    ~GameFrame();
    // A scored game's entry: takeOver, cover, addQuitButton ("mgQuit"), its sounds, announce.
    // room: the room key; howTo: the how-to-play template; enterKey: the analytics key.
    void enter(const std::shared_ptr<game::views::vGame>& host, const platform::GroupPtr& parent, const std::string& room,
               const std::string& howTo, const std::string& enterKey, std::function<void()> onQuit);
    // The wallet in minigame mode with its store buttons held; the tickle game off (remembered).
    void takeOver(const std::shared_ptr<game::views::vGame>& host, const std::string& room);
    // The care meters and the scene's HUD layers hidden while the game lasts.
    void cover();
    // The quit button (makeQuitButton) in parent, kept as quitButton.
    void addQuitButton(const platform::GroupPtr& parent, const std::string& name, std::function<void()> onQuit);
    // The analytics key of the entry, and the loading overlay lifted.
    void announce(const std::string& enterKey);
    // The tickle game on again when it was on at entry and the scene lives; once (leave does it
    // too).
    void giveTickleBack();
    // Gives back the wallet, what cover hid, the tickle game and the listener; safe to call twice.
    void leave();
    // Called each frame before the game starts: true from the second call on while no popup is open.
    bool gateOpen();
    // The house's music faded out (channel 1) and the game's own looped on its channel.
    void startMusic(const std::string& name = "bgm_minigame_slow", int channel = 4, double fadeIn = 500);
    // The game's music faded out.
    void stopMusic();
    // The back key as the quit button: its press and release, while it takes them.
    void pressQuit();
    // The house's music again ("bgm_" and the house type on channel 1).
    void houseMusic();
    // The user's record under the key (nil when none) and writing it back, saved at the end of the
    // frame.
    platform::Value readRecord(const std::string& key) const;
    void writeRecord(const std::string& key, const platform::Value& record);
    // The end of a game: the request counts as played when the coins reach
    // EGGPREF_MINIGAME_MIN_FULFILL_COINS (when `fulfills`); the energy cost is taken from the egg
    // (not below 0) and saved. Answers the cost.
    double settle(double coins, double multiplier, double min, double max, bool fulfills = true);
    // Keeps the best score in the game's record (highScore) and writes the record back.
    void keepBest(const std::string& key, platform::Value& record, double& best, double score);
    // The house's music, then back to the room the player came from.
    void quitToRoom(const std::weak_ptr<game::views::vGame>& host);
    // The house's music, then straight to the room (with the egg's mood and an energy change)
    // while the scene lives.
    void returnTo(const std::string& room, const std::string& mood = "", double energy = 0);
    // The results popup's arguments every scored game gives: points, the game's room key as its name.
    static popups::minigameover::Args resultsArgs(const std::string& game, double score, double best, double prevBest,
                                                  double coins, const std::array<double, 3>& tiers,
                                                  const std::array<int, 3>& charms);
    // Opens the results popup with the time played last in its analytics; quit and replay reach the
    // game only while it lives.
    template <class Game>
    static popups::PopupPtr openResults(popups::minigameover::Args a, const std::shared_ptr<Game>& game, double startTime,
                                        void (Game::*quit)(), void (Game::*replay)()) {
        std::weak_ptr<Game> weak = game;
        auto call = [weak](void (Game::*op)()) {
            return [weak, op] {
                if (auto s = weak.lock(); s && !s->destroyed()) ((*s).*op)();
            };
        };
        a.onQuitRelease = call(quit);
        a.onReplayRelease = call(replay);
        return openResults(std::move(a), startTime);
    }
    std::shared_ptr<game::views::vGame> host() const { return host_.lock(); }

    std::shared_ptr<popups::kit::GameButton> quitButton;
    std::string room;
    bool left = false;
    // Leaving marks an interstitial advert as due (the code-breaking game does).
    bool interstitial = false;

private:
    static popups::PopupPtr openResults(popups::minigameover::Args a, double startTime);

    std::weak_ptr<game::views::vGame> host_;
    bool tickleWasEnabled = false, entered = false, covering = false;
    int musicChannel = 4;
    // The scene's HUD layers the game covers, and whether each was shown.
    std::vector<std::pair<platform::GroupPtr, bool>> covered;
    int frames = 0;
    platform::ListenerId roomOpened = 0;
};

}  // namespace minigames
