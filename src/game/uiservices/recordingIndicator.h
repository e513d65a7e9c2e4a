#pragma once
// The blinking badge in the top-right corner while the screen is recorded; a tap stops the
// recording. Made hidden; the screens show, hide and move it.

#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace widgets {

class RecordingIndicator {
public:
    // options: parent, x, y, scale (defaults from the screen and `B`).
    static std::shared_ptr<RecordingIndicator> create(const platform::Value& options = {});
    void show();
    void hide();
    // "down": one badge lower (under another corner badge); anything else: back at the top.
    void move(const std::string& where);

    platform::GroupPtr group;
    platform::SpriteObjectPtr sprite;

private:
    double edge_ = 8;
};

}  // namespace widgets
