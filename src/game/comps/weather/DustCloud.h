#pragma once
// Two small sprite effects of the backyard's feral-egg game.
// DustCloud: a looping dust cloud ("dust", frames 11..24 of the backyard's common sheet, 1200 ms a
// cycle) from one module-wide sheet; play loads the sheet when needed; the caller owns the sprite.
// countdownAnimation: three, two, one, go, go (749 ms a frame, 3745 ms in all) at the top middle of
// the content, fading in over 500 ms; onFinish is called once when it ends, then the sprite goes.

#include <functional>

#include "platform/display/group.h"
#include "platform/display/sprite.h"

namespace comps {

namespace DustCloud {
constexpr const char* kSheet = "art/backyard/backyard_common";
void load();
bool loaded();
// Options: x, y, xScale, yScale, parent.
platform::SpriteObjectPtr play(const platform::Value& options);
void unload();
}  // namespace DustCloud

namespace countdownAnimation {
constexpr const char* kSheet = "art/minigames/countdown";
constexpr double kFrameMs = 749;
// parent (optional) and onFinish (required); the sprite is returned for tests and galleries only.
platform::SpriteObjectPtr play(const platform::GroupPtr& parent, std::function<void()> onFinish);
}  // namespace countdownAnimation

}  // namespace comps
