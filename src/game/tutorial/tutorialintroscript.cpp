#include "game/tutorial/tutorialintroscript.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/addons/addonAudio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace tutorial {

using platform::tbl;
using platform::Value;

namespace {

using addons::playSound;

std::shared_ptr<tutorialintroscript> hostOf(const Value& args) { return args["host"].as<tutorialintroscript>(); }

}  // namespace

Script introScript(Value args) {
    if (args["cancel"].truthy()) co_return;
    auto h = hostOf(args);
    if (!h || h->destroyed) co_return;
    auto& tr = platform::engine().transitions;
    playSound("intro_start_amb");
    if (!h->skipnaming) {
        // The camera's flight: the island comes up from far below while the clouds part.
        platform::TransitionOptions fly;
        fly.time = tutorialintroscript::kFlightMs;
        fly.easing = "inOutQuad";
        fly.onComplete = [weak = std::weak_ptr<tutorialintroscript>(h)](const platform::TweenablePtr&) {
            if (auto s = weak.lock(); s && !s->destroyed) s->raiseEvent("camerapathdone");
        };
        tr.to(h->island, {{"xScale", 1}, {"yScale", 1}}, fly);
        platform::TransitionOptions part = fly;
        part.onComplete = nullptr;
        tr.to(h->clouds, {{"xScale", 2.2}, {"yScale", 2.2}, {"alpha", 0}}, part);
        playSound("intro_flyby_whoosh_01");
    } else {
        h->skip2naming();
    }
    // No hold on the host across a wait: the view may drop it meanwhile.
    h = nullptr;
    co_await wait::WaitForEvent(args, "camerapathdone");
    h = hostOf(args);
    if (!h || h->destroyed) co_return;
    playSound("enter_new_house");
    h->raiseEvent("houseshown");
    h = nullptr;
    co_await wait::WaitMS(args, tutorialintroscript::kHouseHoldMs);
    h = hostOf(args);
    if (!h || h->destroyed) co_return;
    h->finished_ = true;
    h->raiseEvent("tutorialintrofinished");
}

std::shared_ptr<tutorialintroscript> tutorialintroscript::create(const platform::GroupPtr& parent, bool skipnaming) {
    auto s = std::make_shared<tutorialintroscript>();
    s->skipnaming = skipnaming;
    auto& as = AS();
    s->scene = platform::display::newGroup(parent);
    auto sky = platform::display::newRect(s->scene, as.content.centerX, as.content.centerY, as.width, as.height);
    sky->setFillColor(0.55, 0.78, 0.95);
    s->island = platform::display::newImage(s->scene, "art/tut/island_tree2.png");
    if (s->island) {
        s->island->setPosition(as.content.centerX, as.content.centerY + 40);
        s->island->setScale(0.3, 0.3);
    }
    s->clouds = platform::display::newGroup(s->scene);
    s->clouds->setPosition(as.content.centerX, as.content.centerY);
    const struct {
        const char* file;
        double x, y;
    } kClouds[] = {{"art/tut/Clouds1.png", -260, -170}, {"art/tut/Clouds2.png", 250, -120},
                   {"art/tut/Clouds2.png", -230, 160},  {"art/tut/Clouds1.png", 270, 190}};
    for (const auto& c : kClouds)
        if (auto img = platform::display::newImage(s->clouds, c.file)) img->setPosition(c.x, c.y);
    Value args = tbl({{"host", Value(std::static_pointer_cast<platform::Object>(s))}});
    s->player = scriptplayer::create({introScript}, tbl({{"scriptargs", args}}));
    for (const char* e : {"camerapathdone", "houseshown", "tutorialintrofinished"}) s->registerEvent(e);
    return s;
}

tutorialintroscript::~tutorialintroscript() { destroy(); }

void tutorialintroscript::update() {
    if (destroyed || !clouds) return;
    // A slow drift, so the sky never stands still while the script waits.
    clouds->translate(platform::engine().frames.frameMs() * 0.004, 0);
}

bool tutorialintroscript::isdone() const { return finished_; }

void tutorialintroscript::skip2naming() {
    if (destroyed || !player || player->isRaised("camerapathdone")) return;
    platform::engine().transitions.cancel(island);
    platform::engine().transitions.cancel(clouds);
    if (island) island->setScale(1, 1);
    if (clouds) clouds->setAlpha(0);
    raiseEvent("camerapathdone");
}

void tutorialintroscript::toFront() {
    if (scene) scene->toFront();
}

void tutorialintroscript::destroy() {
    if (destroyed) return;
    destroyed = true;
    if (player) player->destroy();
    player = nullptr;
    if (island) platform::engine().transitions.cancel(island);
    if (clouds) platform::engine().transitions.cancel(clouds);
    if (scene) scene->removeSelf();
    scene = nullptr;
    island = nullptr;
    clouds = nullptr;
}

void tutorialintroscript::registerEvent(const std::string& name) {
    if (player) player->registerEvent(name);
}

void tutorialintroscript::raiseEvent(const std::string& name) {
    if (player) player->raiseEvent(name);
}

}  // namespace tutorial
