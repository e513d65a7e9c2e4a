#include "game/addons/addonTutorial.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/widgets/button.h"
#include "game/tutorial/deliveryHandler.h"
#include "game/tutorial/storeWelcome.h"
#include "platform/core/log.h"

namespace addons {

using platform::Value;

std::shared_ptr<addonTutorial> addonTutorial::create() {
    auto t = std::make_shared<addonTutorial>();
    t->layer = platform::display::newGroup();
    // Covers the whole screen whatever its shape: larger than the content area on every side.
    double w = AS().width, h = AS().height;
    t->catcher = platform::display::newRect(t->layer, w / 2, h / 2, w * 3, h * 3);
    t->catcher->setVisible(false);
    t->catcher->setHitTestable(true);
    std::weak_ptr<addonTutorial> weak = t;
    t->catcher->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (self && self->_lockControls) return true;  // locked: nothing below sees the touch
        if (e["phase"].toString() != "began") return false;
        platform::runtime().dispatchEvent(platform::tbl({{"name", EVT_TOUCH},
                                                         {"phase", "began"},
                                                         {"x", e["x"]},
                                                         {"y", e["y"]},
                                                         {"id", e["id"]}}));
        return false;  // the touch goes on to what lies beneath
    });
    t->shelfGroup = platform::display::newGroup();
    t->frameListener_ = platform::runtime().addEventListener("enterFrame", std::shared_ptr<platform::EventListener>(t));
    t->welcome = tutorial::storeWelcome::create();
    t->delivery = tutorial::deliveryHandler::create();
    return t;
}

addonTutorial::~addonTutorial() {
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
}

Value addonTutorial::onEvent(const std::string&, const Value&) {
    if (layer && !layer->isRemoved()) layer->toFront();
    if (shelfGroup && !shelfGroup->isRemoved()) shelfGroup->toFront();
    return {};
}

void addonTutorial::lockControls() {
    if (_lockControls) {
        platform::log(platform::LOG_INFO, "tutorial: controls already locked");
        return;
    }
    _lockControls = true;
    if (auto* view = widgets::currentGestureView()) {
        if (auto* z = view->pinchZoom()) zoomOff_ = z->disable();
        if (auto* s = view->subviewPinch()) subOff_ = s->disable();
    }
}

void addonTutorial::unlockControls() {
    if (!_lockControls) {
        platform::log(platform::LOG_INFO, "tutorial: controls already unlocked");
        return;
    }
    _lockControls = false;
    if (auto* view = widgets::currentGestureView()) {
        if (auto* z = view->pinchZoom(); z && zoomOff_) z->enable();
        if (auto* s = view->subviewPinch(); s && subOff_) s->enable();
    }
    zoomOff_ = subOff_ = false;
}

void addonTutorial::destroy() {
    if (welcome) welcome->destroy();
    if (delivery) delivery->destroy();
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
    frameListener_ = 0;
    if (layer) layer->removeSelf();
    if (shelfGroup) shelfGroup->removeSelf();
}

}  // namespace addons
