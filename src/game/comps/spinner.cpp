/*
 * Turns a pair of rings in opposite directions by default, and plays a one-shot cloud sprite.
 * create builds the ring group, play shows it and sets the spinning flag, and update turns the
 * rings while that flag holds. Nothing here schedules update, so it has to be called from outside
 * once a frame. stop clears the flag only and leaves the group on screen.
 */
#include "game/comps/spinner.h"

#include "game/art/sheets.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

std::shared_ptr<spinner> spinner::create(const Value& o) {
    auto s = std::make_shared<spinner>();
    s->ui = platform::Group::create();
    s->ui->name = "spinner";
    if (auto parent = o["parent"].as<platform::Group>()) parent->insert(s->ui);
    s->small = disp::newImage(s->ui, "art/global_assets/animation/vfx_spinner.png");
    s->big = disp::newImage(s->ui, "art/global_assets/animation/vfx_spinner.png");
    const double ss = o["smallScale"].toNumber(1), bs = o["bigScale"].toNumber(1.25);
    s->small->setScale(ss, ss);
    s->big->setScale(bs, bs);
    s->smallSpeed = o["smallSpeed"].toNumber(3);
    s->bigSpeed = o["bigSpeed"].toNumber(-2);
    // Needs an explicit boolean false; an absent option leaves the ring shown. play sets its
    // visibility again from effectLevel.
    if (o["secondSpinner"].isBool() && !o["secondSpinner"].truthy()) s->small->setVisible(false);
    return s;
}

void spinner::play(double fadeDelay, const Value& options) {
    spinning = true;
    const std::string level = options["effectLevel"].toString();
    small->setVisible(level == "high" || level == "medium");
    big->setVisible(true);
    ui->setVisible(true);
    // The fade starts from the alpha the group already has; with a delay of 200 it reaches 1 after
    // 300 ms.
    if (fadeDelay <= 0) ui->setAlpha(1);
    else {
        platform::TransitionOptions opts;
        opts.delay = fadeDelay;
        opts.time = 100;
        platform::engine().transitions.to(ui, {{"alpha", 1}}, opts);
    }
}

void spinner::stop() { spinning = false; }

void spinner::update() {
    // The rings hold still at alpha 0, so in a delayed fade-in from 0 they turn only once the fade
    // has begun.
    if (!spinning || !ui || ui->isRemoved() || !ui->isVisible() || ui->alpha() <= 0) return;
    small->setRotation(small->rotation() + smallSpeed);
    big->setRotation(big->rotation() + bigSpeed);
}

platform::DisplayObjectPtr poofAnimation(const Value& o) {
    auto sheet = art::newSheet("art/global_assets/animation/vfx_poof");
    if (!sheet) return nullptr;
    auto parent = o["parent"].as<platform::Group>();
    auto s = disp::newSprite(parent, sheet, platform::tbl({{"name", "poof"}, {"start", 1}, {"count", sheet->numFrames()},
                                                          {"time", 417}, {"loopCount", 1}}));
    if (!s) return nullptr;
    s->name = "poof";
    s->setPosition(o["x"].toNumber(0), o["y"].toNumber(0));
    s->setScale(o["xScale"].toNumber(1), o["yScale"].toNumber(1));
    s->play();
    platform::TransitionOptions opts;
    opts.time = 417;
    opts.onComplete = [](const platform::TweenablePtr& t) {
        if (auto p = std::dynamic_pointer_cast<platform::DisplayObject>(t)) p->removeSelf();
    };
    // Fade and frames both last 417 ms, so the removal in onComplete comes as the animation ends;
    // a pointer kept by the caller then refers to a removed sprite.
    platform::engine().transitions.to(s, {{"alpha", 0}}, opts);
    return s;
}

}  // namespace comps
