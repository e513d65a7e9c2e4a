#pragma once
// Display helpers every screen stands on: wrapped groups (removing a group destroys the game
// objects drawn into it, last child first, then runs its owner's clean-up), scrims, fitting an
// object into a box, a text cut with "..." to fit a width, and a developer's bounds cross.

#include <functional>
#include <string>
#include <utility>

#include "platform/display/display.h"

namespace util::displayHelpers {

// Replaces the object's removal: for a group, each child from the last to the first gets its own
// destroy (a "destroy" function in its userData), else its owner's destroy (`_parent`), else its
// removeSelf; then the clean-up runs with the object; then the removal it had before.
void overrideRemoveSelf(platform::DisplayObject& obj, std::function<void(platform::DisplayObject&)> cleanup = nullptr);
// Replaces the platform's group and container constructors, once, by wrapped ones.
void installWrappedGroups();
bool wrappedGroupsInstalled();

// An input blocker the size of the visible screen, centred on the content area; invisible (it
// still takes touches) unless show, then half-transparent magenta. The listener is its touch
// listener.
platform::RectObjectPtr createScrim(const platform::GroupPtr& parent, platform::EventFn listener, bool show = false);

// Sets the object's scales so its unscaled size fits width x height; returns the two scales (1, 1
// and no change when a size is 0).
std::pair<double, double> scaleToSize(platform::DisplayObject& obj, double width, double height, bool keepAspect,
                                      bool onlyShrink);

// A text centred in the box, cut with "..." to fit `width`. The cut falls between whole UTF-8
// characters; a box narrower than "..." shows "..." alone. With height > 0 the result is a box text.
platform::TextObjectPtr createTruncatedTextbox(const platform::GroupPtr& parent, const std::string& text, double left,
                                               double top, double width, double height, const std::string& font,
                                               double fontSize);

// A one-line text centred at x, y in the colour r, g, b.
platform::TextObjectPtr newColouredText(const platform::GroupPtr& parent, const std::string& text, double x, double y,
                                        const std::string& font, double fontSize, double r, double g, double b);

// Six lines on the stage: the box's sides moved 1 point inwards and its two diagonals.
void createDisplayBoundsRect(double left, double top, double right, double bottom);

}  // namespace util::displayHelpers
