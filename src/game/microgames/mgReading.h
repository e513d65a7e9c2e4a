#pragma once
// The reading microgame: a book dragged from the shelf and dropped in the middle of the screen
// opens at the bottom; its text shows one sentence a page in a frame at the top. Lifting the page
// corner starts a ball bouncing from word to word; turning the page while the ball rests on the
// last word reads the page, earlier or later fails it. After the last page the book closes, one
// use is spent and the egg gets the book at the share of pages read.
//
// A book whose page count has none for the current language (or 0) takes its English count; a
// book without pages does not open and spends nothing.

#include <memory>
#include <string>
#include <vector>

#include "game/microgames/microBase.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"
#include "platform/widgets/button.h"

namespace comps {
class ItemBase;
}

namespace microgames {

class mgReading : public microBase {
public:
    static constexpr const char* kModule = "microgames.mgReading";
    static std::shared_ptr<mgReading> create(const platform::Value& options = {}) { return make<mgReading>(options); }
    const char* typeName() const override { return "mgReading"; }

    // The page count of a book definition for a language: that language's, else English, else 0.
    static int pageCount(const platform::Value& bookDef, const std::string& language);
    // The words of a sentence ("zh_Hans" / "zh_Hant": per character with punctuation attached).
    static std::vector<std::string> splitWords(const std::string& text, const std::string& language);
    // The turn distance of a drag from its start.
    static double turnDistance(double dx, double dy);

    bool started = false, falling = false, turning = false, bouncing = false, transitioning = false;
    double fallrate = 40, p = 0, fallt = 0;
    int idx = 0, falldir = 1;
    double pageTime = -1;
    int currentWord = 1, sentenceIndex = 1, successCount = 0, pages = 0;
    std::vector<std::string> sentences;
    std::shared_ptr<comps::ItemBase> bookitem;
    platform::Value bookData;
    std::vector<platform::TransitionHandle> transitions;
    // Display.
    platform::RectObjectPtr blocker, hitbox;
    platform::GroupPtr bookGroup, textGroup, sentence;
    platform::SpriteObjectPtr book, page;
    platform::ImageObjectPtr frame, ball, iconSuccess, iconFail, arrow;
    // The blinking hint beside the opened book; gone after its third repeat.
    platform::ImageObjectPtr hintArrow;
    platform::widgets::ButtonPtr closeButton;
    struct Word {
        platform::TextObjectPtr black, highlight;
    };
    std::vector<Word> words;

    void init(const platform::Value& options) override;
    bool onDragging(const platform::Value& event) override;
    bool startGame();
    bool stopGame(bool flag = false);
    void addReward();
    void parseSentence(const std::string& text);
    void doSentence();
    void initNextSentence();
    void onPage(const platform::Value& event, double distance);
    void gotoPage(int frame, bool force = false);
    void fallpage();
    void update() override;
    // The page hitbox's touch handler.
    bool pageTouch(const platform::Value& event);

protected:
    void teardown() override;

private:
    void bounce(int k);
    void judge();
    void cancelTransitions();
    void showHint();
    void removeHint();
    void showAround(bool show);
    void keep(const platform::TransitionHandle& h) {
        if (h) transitions.push_back(h);
    }
    std::vector<platform::TimerHandle> timers_;
    platform::TransitionHandle hintBlink_;
    bool focus_ = false;
};

}  // namespace microgames
