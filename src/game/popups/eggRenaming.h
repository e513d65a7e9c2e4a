#pragma once
// The egg naming popups. `eggRenaming` (template "Rename") has two modes: renaming the egg in
// care for RENAME_CHARM_COST charms, paid in two taps inside the popup, and adoption mode (free,
// a plain accept button that runs the caller's handler; the caller stores the name). `eggNaming`
// (template "Name") is the plain entry with a continue button. Both have the random-name dice.
//
// A name counts in bytes: at least minEggNameLength, and a longer text than maxEggNameLength is
// cut back 10 ms after the edit, always on a whole UTF-8 character.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/widgets/popups/base.h"
#include "platform/core/timer.h"
#include "platform/native/textfield.h"
#include "platform/value/value.h"

namespace comps {
class zaririactor;
}
namespace data::models {
class modelEgg;
}

namespace popups {

// The judgement of an edit: whether the name may be confirmed and the text the field keeps. The
// length counts without the blanks at either end, so a name of blanks only is too short; a name
// with a character the game's fonts cannot draw (most emoji) is refused, as it would show as a box,
// and the field keeps the text without such characters.
struct NameJudgement {
    bool valid = false;
    std::string text;
    bool cut = false;
    std::string problem;  // the text key telling why it is refused ("" when valid)
};
// Whether the game's name fonts draw a character (the real fonts when not given).
using DrawableFn = std::function<bool(uint32_t codepoint)>;
NameJudgement judgeName(const std::string& text, double minBytes, double maxBytes, const DrawableFn& drawable = {});
// Whether the name fonts (BangoPro and AndesExtraBold, with their fallbacks) have the character.
bool nameFontsDraw(uint32_t codepoint);

class EggRenaming : public platform::Object {
public:
    const char* typeName() const override { return "EggRenaming"; }
    // Arguments: actor (required), egg and the banner hooks (renaming mode), adoption, accept
    // ({onRelease}), title, closeCallback, y, transitionType, closeOnOutsideTap.
    // Renaming mode's banner is reached through onRenamed (the new name) and allowInput.
    static std::shared_ptr<EggRenaming> create(const platform::Value& args);
    // Registers "eggRenaming" with the named popups (at start): the name banner opens it by name.
    static void registerNamed();

    PopupPtr popup;
    platform::native::TextFieldPtr field;
    bool adoption = false;
    double balance = 0;  // the charms when the popup opened: it decides the buttons for good
    std::shared_ptr<data::models::modelEgg> egg;
    std::weak_ptr<comps::zaririactor> actor;
    std::function<void(const std::string& name)> onRenamed;  // the banner's new text
    std::function<void()> allowInput;                        // the banner takes taps again

    std::string text() const { return field ? field->text() : std::string(); }
    // What the field's edit and the dice do (tests call them directly too).
    void judge();
    void rollDice();
    // The paid rename (charmConfirm).
    void payAndRename();
    platform::DisplayObjectPtr part(const std::string& name) const;

private:
    void build(const platform::Value& args);
    void setButton(const std::string& name, bool enabled);
    void stopTracking();
    double openY_ = 0;
    platform::TimerHandle judgeTimer_;
};

// `eggNaming`: args {actor, egg}; continue stores the text as the egg's name (nothing else).
class EggNaming : public platform::Object {
public:
    const char* typeName() const override { return "EggNaming"; }
    static std::shared_ptr<EggNaming> create(const platform::Value& args);
    PopupPtr popup;
    platform::native::TextFieldPtr field;
    std::shared_ptr<data::models::modelEgg> egg;
    std::weak_ptr<comps::zaririactor> actor;
    void judge();
    void rollDice();

private:
    platform::TimerHandle judgeTimer_;
};

}  // namespace popups
