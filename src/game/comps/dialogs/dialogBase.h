#pragma once
// The base of every class-based dialog, and itself the game's general message dialog: a dark
// scrim over the whole screen that swallows touches, a content group `gui`, a background panel,
// a ribbon title, a body text (with an optional shadow), an optional link text and a row of
// standard buttons. Pressing a button calls the opener's callback (id, key, dialog, button) and
// closes the dialog through the dialog stack unless the callback answers exactly false.
//
// Dialogs are opened and closed through the dialog stack (addons::addonDialog); closing destroys
// the dialog at once. While alive, a dialog is an updater of the application object.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/addons/addonDialog.h"
#include "game/widgets/Banner.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/display/display.h"

namespace comps {

class dialogBase : public qvl1100::qvSpriteBase, public addons::Dialog {
public:
    static constexpr const char* kModulePath = addons::addonDialog::kPlainDialog;
    static constexpr const char* DEFAULT_BACKGROUND = "art/global_assets/popup/popup_landscape_large.png";
    static constexpr const char* OPENED_EVENT = "evtDialogOpened";
    static constexpr double PANEL_SCALE = 1.052631579;

    static std::shared_ptr<dialogBase> create(const platform::Value& options = {}) {
        return make<dialogBase>(options);
    }
    const char* typeName() const override { return "dialogBase"; }

    // A row of the standard buttons: image, key and scale.
    struct ButtonRow {
        std::string img, key;
        double scale = 1;
    };
    static const std::vector<ButtonRow>& BIMG();
    static const ButtonRow* bimg(const std::string& key);

    std::string name = "dialogBase";
    int64_t id = -1;
    platform::Value fn;  // the callback
    platform::RectObjectPtr bg;
    platform::GroupPtr gui;
    platform::ImageObjectPtr dbg;
    double dw = 0, dh = 0, left = 0, right = 0, top = 0, bottom = 0;
    std::shared_ptr<Banner> banner;
    platform::TextObjectPtr body, body2, link;
    std::vector<popups::kit::GameButtonPtr> buttons;
    platform::GroupPtr bui;
    // False when the contents could not be built: the dialog stack then enters it nowhere.
    bool built = true;

    // The stack's view of the dialog.
    platform::DisplayObjectPtr dialogUi() const override { return ui; }
    bool dialogBuilt() const override { return built; }
    int64_t dialogId() const override { return id; }
    void destroyDialog() override { destroy(); }
    bool dialogDestroyed() const override { return destroyed(); }

    // Steps: sprite init, id and callback, scrim, content group, updater, createBody,
    // "evtDialogOpened".
    void init(const platform::Value& options) override;

    // Measures the image (the panel by default) into dw, dh and the edges.
    virtual void calcBGDimensions(const platform::DisplayObjectPtr& image = nullptr);
    // The contents: panel, title, body, link and buttons. False when they cannot be built.
    virtual bool createBody(const platform::Value& options);
    void createTitleText(const platform::Value& text, std::optional<platform::Color> color = std::nullopt);
    void createBodyText(const platform::Value& text, bool shadow, double size);
    void createLinkText(const std::string& text, const std::string& target, bool shadow, double size);
    void hideBanner();
    dialogBase& moveTitle(std::optional<double> dx, std::optional<double> dy, bool absolute = false);
    dialogBase& moveBody(std::optional<double> dx, std::optional<double> dy, bool absolute = false);
    // The shadow first, the main text second.
    std::pair<platform::TextObjectPtr, platform::TextObjectPtr> makeTitleText(
        const std::string& text, std::optional<double> x, double y, std::optional<double> maxWidth = std::nullopt,
        std::optional<double> size = std::nullopt, std::optional<platform::Color> color = std::nullopt,
        std::optional<platform::Color> shadowColor = std::nullopt);
    platform::TextObjectPtr makeBodyText(const platform::Value& text, double x = 0, double y = 0,
                                         std::optional<double> width = std::nullopt,
                                         std::optional<double> height = std::nullopt,
                                         std::optional<double> size = std::nullopt);
    platform::TextObjectPtr makeBodyTextBold(const platform::Value& text, double x = 0, double y = 0,
                                             std::optional<double> size = std::nullopt);
    // Touches on the scrim: swallowed.
    virtual bool touch(const platform::Value& event) { return true; }
    void clearOldButtons();
    // The row: keys of BIMG or rows {img, key, scale}, replaced in the list by their rows; a key
    // that BIMG lacks ends the row there.
    virtual dialogBase& createButtons(const platform::Value& list = {}, double spacing = 200, double lift = 0);
    void enableButtons(bool flag);
    // The small close button ("art/menus/bcancel.png" at 0.8, clicking when a touch ends on it) in
    // the content group: it closes with the key "cancel". Placed by the caller.
    std::shared_ptr<qvl1000::qvImageButton> makeCloseButton();
    virtual void click(const platform::Value& event);
    // With a key and a callback, asks the callback first; closes through the dialog stack.
    void close(const std::optional<std::string>& key = std::nullopt);

    // The id counter shared by every dialog class (tests set it).
    static int64_t nextDialogId();
    static void setNextDialogId(int64_t next);

protected:
    void teardown() override;
};

// A compact message dialog with a "yes" button (options ypos, nobg, nobutton as well).
class dialogSmallBase : public dialogBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.dialogSmallBase";
    static std::shared_ptr<dialogSmallBase> create(const platform::Value& options = {}) {
        return make<dialogSmallBase>(options);
    }
    const char* typeName() const override { return "dialogSmallBase"; }
    bool createBody(const platform::Value& options) override;
};

// A dialog of the stack as the dialog class (null for none).
inline std::shared_ptr<dialogBase> dialogOf(const addons::addonDialog::DialogPtr& dialog) {
    return std::dynamic_pointer_cast<dialogBase>(dialog);
}

// Registers both under their module paths (idempotent).
void registerBaseDialogs();

// A dialog kind registered under its module names as the game's library loads: each dialog's file
// holds one for its register function, so the stack opens any dialog by name and no list of the
// dialogs exists. (The static game library is linked whole, so no dialog's file is left out.)
struct DialogKind {
    explicit DialogKind(void (*registerKind)()) { registerKind(); }
};

}  // namespace comps
