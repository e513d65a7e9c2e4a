/*
 * Builds a blinking sprite button in its own group, placed from the options or from the screen
 * edges, whose release stops the running recording. The badge does not watch the recorder itself:
 * show, hide and move are called from outside, and the button looks up the replay service at the
 * moment of the tap.
 */
#include "game/uiservices/recordingIndicator.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/uiservices/replays.h"
#include "game/widgets/button.h"

namespace widgets {

using platform::tbl;
using platform::Value;

std::shared_ptr<RecordingIndicator> RecordingIndicator::create(const Value& options) {
    auto r = std::make_shared<RecordingIndicator>();
    auto& as = AS();
    r->edge_ = data::models::tuning("edgeBuffer", 8);
    r->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    auto sheet = art::newSheet("art/global_assets/buttons/btn_recording");
    r->sprite = platform::display::newSprite(
        r->group, sheet, platform::arr({tbl({{"name", "blink"}, {"frames", platform::arr({1, 2})}, {"time", 2000},
                                             {"loopCount", 0}})}));
    // Subtracting the left edge reaches the right one when the screen overhangs the content
    // equally on both sides: width 480 and left -44 give 524, less the two insets.
    const double x = options["x"].isNumber()
                         ? options["x"].toNumber()
                         : as.content.width - as.screen.left - data::models::tuning("RECORDING_INDICATOR_X", 40) - r->edge_;
    const double y = options["y"].isNumber() ? options["y"].toNumber()
                                             : as.screen.top + r->sprite->height() / 2 + r->edge_;
    const double scale = options["scale"].toNumber(data::models::tuning("RECORDING_INDICATOR_SCALE", 0.5));
    r->group->setPosition(x, y);
    r->group->setScale(scale, scale);
    MakeButton(r->group, tbl({{"onRelease", Value(platform::NativeFunction([](const platform::Args&) -> Value {
                                   auto app = game::context();
                                   // Looked up on release, so the badge may outlive the service.
                                   if (app && app->replays && app->replays->isActive()) app->replays->stopRecording();
                                   return {};
                               }))}}));
    r->group->setVisible(false);
    return r;
}

void RecordingIndicator::show() {
    // The animation is paused while hidden and resumed here.
    if (sprite) sprite->play();
    group->setVisible(true);
}

void RecordingIndicator::hide() {
    if (sprite) sprite->pause();
    group->setVisible(false);
}

void RecordingIndicator::move(const std::string& where) {
    auto& as = AS();
    const double h = sprite ? sprite->height() : 0;
    // With height 40, edge 8 and top 0 the centre is at 28, or at 76 for "down", one height plus
    // one edge lower. Either replaces a y given to create.
    group->setY(where == "down" ? as.screen.top + 1.5 * h + 2 * edge_ : as.screen.top + 0.5 * h + edge_);
}

}  // namespace widgets
