#pragma once
// The code-breaking minigame (room "rorarizariz", module views.svRorarizariz): the egg on its chair
// thinks up a hidden code of 3 to 5 objects; the player fills the slots from a wheel, submits, and
// reads each guess's marks (exact, misplaced, none) in the history until the code is found or the
// attempts run out. Slots, wheel objects and history rows are made once for the hard difficulty and
// reused. One timed step is pending at most (the phase timer); quit, the back key and destruction
// cancel it, and it does nothing on a destroyed sub-view.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/minigames/frame.h"
#include "game/widgets/popups/base.h"
#include "game/minigames/tuning.h"
#include "game/views/care/vGame.h"
#include "platform/display/sprite.h"

namespace comps {
class dialogBase;
}

namespace minigames {

class svRorarizariz : public qvl1100::qvSpriteBase, public game::views::careSubView {
public:
    static constexpr const char* kModule = "views.svRorarizariz";
    static constexpr const char* kRecord = "mgRorarizariz";
    static constexpr int kBlank = 9;
    enum State { Loading = 1, Ready, Choosing, Thinking, Guessing, Checking, Over };
    enum class Outcome { Won, Lost, Quit };

    static std::shared_ptr<svRorarizariz> create(const platform::Value& options = {}) { return make<svRorarizariz>(options); }
    const char* typeName() const override { return "svRorarizariz"; }

    void init(const platform::Value& options) override;
    void update() override;
    bool hasHandleABK() const override { return true; }
    void handleABK() override;
    void notifyDialogClosing(const std::shared_ptr<comps::dialogBase>& dialog) override;

    // The round's steps (tests drive some of them).
    void startDifficultySelect();
    void setDifficulty(const std::string& key);
    void setupRound();
    void startRound();
    void tapSlot(int slot);
    void pickObject(int object);
    void closeWheel();
    void submitGuess();
    void showResult();
    void showOutro(Outcome outcome);
    void quit();

    // The object set's atlas frames (objects 1 to 8, then the blank) for a personality.
    static std::array<int, 9> objectFrames(const std::string& personality);

    GameFrame frame;
    tuning::Code tune;
    int state = Loading;
    int difficulty = 0;  // 1 easy, 2 medium, 3 hard; 0 before the first choice
    std::vector<int> currentPattern, guess;
    int attempts = 0, highlighted = 0;
    std::vector<int> checkResults;
    double gameStartTime = 0;
    std::array<int, 9> frames{};
    platform::Value record;
    platform::TimerHandle phaseTimer;
    std::shared_ptr<comps::dialogBase> difficultyDialog;
    popups::PopupPtr results;

    // Display.
    struct Slot {
        platform::SpriteObjectPtr slot, object;
        platform::RectObjectPtr area;
    };
    struct Row {
        platform::GroupPtr g;
        std::vector<platform::SpriteObjectPtr> marks, objects;
    };
    platform::ImageSheetPtr sheet;
    std::vector<Slot> slots;
    std::vector<Row> rows;
    platform::GroupPtr history, parked, wheelGroup, clouds;
    platform::SpriteObjectPtr smallWheel, largeWheel, submit, secret, chair, strip;
    platform::DisplayObjectPtr panel;
    std::vector<platform::SpriteObjectPtr> wheelObjects, cloudImages;
    std::vector<platform::RectObjectPtr> wheelAreas;
    platform::RectObjectPtr backdrop;
    bool wheelOpen = false;

protected:
    void teardown() override;

private:
    std::weak_ptr<game::views::vGame> host_;
    std::vector<std::string> loadedTables;
    double eggX = 0, eggY = 0, eggScale = 1;
    bool eggMoved = false;
    void build();
    void layoutDifficulty();
    void setupPattern();
    void setupConcentrating();
    void later(double ms, void (svRorarizariz::*step)());
    platform::SpriteObjectPtr sprite(const platform::GroupPtr& parent, int frame);
    const tuning::CodeDifficulty& diff() const { return tune.difficulties[static_cast<size_t>(std::max(1, difficulty) - 1)]; }
    void setMood(const std::string& mood);
    void submitLook();
    void keepSubmitOnScreen();
    // The results popup's buttons.
    void quitToRoom();
    void replay();
};

}  // namespace minigames
