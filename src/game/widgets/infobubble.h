#pragma once
// Speech bubbles (`widgets.infobubble`): a nine-slice background sized around its contents, a tail
// that points at a target (and follows it), fades with an automatic close, and for tooltips a close
// on any touch that begins outside the bubble ("evtTouch" from the tutorial's touch catcher).
// Tapping the bubble closes it unless it was made with keepvisibleontouch.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace util::textBox {
class FormattedText;
}

namespace widgets {

class MadeButton;

// Where the tail goes for a background of half-size w, h and a target at dx, dy from the centre.
struct TipPlace {
    double x = 0, y = 0, rotation = 0;
};
TipPlace tipRule(double w, double h, double dx, double dy, double cornerWidth, double cornerHeight, double tipOffset);

// The nine-slice texture position (0..1) along one axis: t the output point's texture coordinate,
// T the texture's size, C the corner, S the size on screen. Mirrors the filter's shader.
double nineSlice(double t, double T, double C, double S);
// Defines the "nineslice" filter once ("filter.custom.nineslice").
void defineNineSlice();

class InfoBubble : public platform::Object {
public:
    static constexpr const char* kBubble = "art/global_assets/misc_panels/speechbubble.png";
    static constexpr const char* kTip = "art/global_assets/misc_panels/spbtail.png";
    static constexpr const char* kOkay = "art/global_assets/buttons/btn_okay_small.png";

    const char* typeName() const override { return "InfoBubble"; }
    // Options: parent, x, y, hidden, target (object or {x, y}), bubbleFilename, tipFilename,
    // cornerWidth, cornerHeight, contentsPadding, width, height, centerOffsetX, centerOffsetY,
    // tipOffset (7), keepvisibleontouch, tooltip, onRelease(event), onHide(bubble), onFadeOut() (any
    // fade out starting), hideWhenFaded (made invisible once faded out, so it takes no touches).
    static std::shared_ptr<InfoBubble> create(const platform::Value& options = {});
    ~InfoBubble() override;

    // The bubble's group. The group owns the bubble (its userData "_infobubble") and the bubble
    // refers to it weakly, so dropping the group, with or without removeSelf, frees both.
    platform::GroupPtr ui() const { return ui_.lock(); }
    platform::Value args;  // the options, without parent and target (held by the tree, not here)
    platform::ImageObjectPtr bg, tip;
    platform::GroupPtr contents;
    std::shared_ptr<util::textBox::FormattedText> text;
    platform::GroupPtr button;
    platform::TransitionHandle fadein, fadeout;
    platform::TimerHandle closetimer;
    platform::Value closeEventId;
    double closeX = 0, closeY = 0;  // where the touch that closed it from outside began
    double closeMs = -1;            // and when (the platform's clock)
    // Whether the touch that began with this id at (x, y) at ms is the one that closed the bubble
    // from outside (a mouse's touches all share one id, so the id alone cannot tell).
    bool closedByTouch(const platform::Value& id, double x, double y, double ms) const;

    void insert(const platform::DisplayObjectPtr& child);
    void remove(const platform::DisplayObjectPtr& child);
    void remove(int index);
    void resize();
    // A text, or {text, fonts, fontSize, fontColor, strokeWidth, strokeColor, align, width,
    // preserveWidth, ...} for createFormattedText. The same words again change nothing unless
    // relayout is true.
    void setText(const platform::Value& textOrOptions);
    void setButton(const platform::Value& options);
    void updateButtonPosition();
    void setTipTarget(const platform::Value& targetOrPoint);
    void updateTipPosition();
    // Moves the bubble to the nearest place where its background and tail lie inside `area` and
    // off every box of `avoid` (content coordinates), trying its text at each of `widths` (the
    // first is its own; each point of width away from it costs a point of distance). Without such
    // a place it stays where and as it was, and says so.
    bool standClear(const std::vector<platform::Bounds>& avoid, const platform::Bounds& area,
                    const std::vector<double>& widths);
    // What a bubble keeps off: the shown box (within `screen`) of each thing below `o` a player taps
    // (a touch or tap listener; the name banner, tapped as a piece of the HUD) and each shown word.
    // A touchable thing over most of the screen (a scrim) takes what lies before it out of reach
    // and is no place to avoid itself. `skip` and what it holds are left out.
    // With words false, only the things a player taps.
    static void thingsToKeepOff(const platform::DisplayObject& o, const platform::DisplayObject* skip, const platform::Bounds& screen,
                                std::vector<platform::Bounds>& out, bool words = true);
    // The userData mark of what a scene's hints are about (the backyard's creatures): a bubble
    // keeps off it before anything else.
    static constexpr const char* kHintSubject = "hintSubject";
    // The box (within `screen`) of each shown thing below `o` that carries the mark, whole (its
    // hidden hit box too).
    static void hintSubjects(const platform::DisplayObject& o, const platform::Bounds& screen, std::vector<platform::Bounds>& out);
    // Moves the bubble (where it stands) into `layer` and keeps it the last drawn there every
    // frame while `front`; with front false it goes back into `home`. A point target is kept where
    // it is on the screen.
    void drawInFront(bool front, const platform::GroupPtr& layer, const platform::GroupPtr& home);
    bool inFront() const { return inFront_; }
    void recreateBoundingRect();
    void fadeIn(bool stay = false);
    void fadeOut(std::optional<double> time = std::nullopt);
    void cancelFadeIn();
    void cancelFadeOut();
    void cancelTimer();
    // Takes the bubble off the display with its clean-up.
    void removeSelf();
    bool removed() const { return removed_; }

    // The program's tooltip bubbles, oldest first.
    static const std::vector<std::weak_ptr<InfoBubble>>& tooltips();
    // What "evtTouch" does for the tooltips (public for tests).
    static void onTouch(const platform::Value& event);

private:
    void tapped(const platform::Value& event);
    void fadeTo(double time);
    void cleanup();
    void follow();
    void startFollowing();
    // Where the tail points: an object (held weakly, it may be an ancestor) or a point.
    void targetPoint(double& x, double& y);
    std::weak_ptr<platform::Group> ui_;
    std::weak_ptr<platform::DisplayObject> targetObj_;
    std::shared_ptr<MadeButton> made_;
    platform::ListenerId frameListener_ = 0;
    double lastTx_ = 0, lastTy_ = 0, lastX_ = 0, lastY_ = 0;
    bool removed_ = false;
    bool inFront_ = false;
};

}  // namespace widgets
