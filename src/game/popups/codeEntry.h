#pragma once
// The code entry popups: `zaririid` (a 16-character player id, template "transferId"),
// `friendCode` (a friend's code of four groups of three joined by dashes, inserted while typing,
// template "transferId") and `multiplayerCode` (a golden referral egg's code of
// MAX_REDEEM_CODE_LENGTH, template "multiplayerCode"). They check only the length, in bytes: OK
// looks off below the required length (a tap on it then names the length), and longer input is cut back on a whole UTF-8 character.
// The text goes to okRelease as shown; the opener decides whether the code is valid.

#include <functional>
#include <memory>
#include <string>

#include "game/widgets/popups/base.h"
#include "platform/native/textfield.h"
#include "platform/value/value.h"

namespace popups::codeEntry {

enum class Kind { ZaririId, FriendCode, MultiplayerCode };

// What one edit leaves: the field's text, whether OK is enabled, whether the cursor goes to the end.
struct Edit {
    std::string text;
    bool okEnabled = false;
    bool cursorToEnd = false;
};
size_t requiredLength(Kind kind);
// removed: the edit took characters away (the new text is shorter, or the event reports deletions).
Edit judge(Kind kind, const std::string& newText, bool removed);

class CodePopup : public platform::Object {
public:
    const char* typeName() const override { return "CodePopup"; }
    Kind kind = Kind::ZaririId;
    PopupPtr popup;
    platform::native::TextFieldPtr field;
    bool complete = false;  // the code has its whole length
    platform::TextObjectPtr why;
    void onInput(const platform::Value& event);
    void tellWhy();
};

// Arguments: okRelease (the text), cancelRelease, y, nobg, transition, and any engine argument
// (zaririid's opener passes text1 and text2).
std::shared_ptr<CodePopup> zaririid(const platform::Value& args);
std::shared_ptr<CodePopup> friendCode(const platform::Value& args);
std::shared_ptr<CodePopup> multiplayerCode(const platform::Value& args);
// Registers the three with the named popups (at start): "codeEntry.zaririid", "codeEntry.friendCode",
// "codeEntry.multiplayerCode"; the online client opens them by name.
void registerNamed();

}  // namespace popups::codeEntry
