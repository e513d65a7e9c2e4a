/*
 * Lays out sample bubbles on one page and, on request, swaps them for an egg info panel that steps
 * through the egg types. init() builds the bubble page and the key listener; the first next()
 * hides that page and makes the panel, and later calls only change the panel's type. The bubbles
 * stay alive while hidden and are removed in teardown().
 */
#include "game/galleries/pieces/vWidgetGallery.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/uiservices/sharePictures.h"
#include "game/uiservices/egginfopanel.h"
#include "game/widgets/infobubble.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;

void vWidgetGallery::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    background = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    background->setFillColor(0.55, 0.78, 0.86);
    bubblePage = platform::display::newGroup(g);
    g = bubblePage;
    auto label = platform::display::newText(g, "widgets", 60, 24, "native.systemFont", 20);
    label->setFillColor(0.2, 0.2, 0.3);

    // tails pointing down, left and up at small markers
    struct Sample {
        // x and y place the bubble, tx and ty the dot it points at: the first sample sits at (200,
        // 150) with its dot 150 lower, at (200, 300).
        double x, y, tx, ty;
        const char* text;
    } samples[] = {
        {200, 150, 200, 300, "A bubble with its tail *down*"},
        {560, 150, 840, 150, "Pointing right at the dot"},
        {300, 470, 120, 600, "<Down and left,> where the corner ends"},
    };
    for (const auto& s : samples) {
        // The dot is made before its bubble because the bubble takes it as its target.
        auto dot = platform::display::newCircle(g, s.tx, s.ty, 8);
        dot->setFillColor(0.9, 0.3, 0.3);
        auto b = widgets::InfoBubble::create(tbl({{"parent", Value(g)}, {"x", s.x}, {"y", s.y}, {"target", Value(dot)}}));
        b->setText(tbl({{"text", s.text}, {"fontSize", 24}, {"width", 260}}));
        bubbles.push_back(b);
    }
    // Here the target is a plain table of coordinates instead of a display object, so no dot is
    // drawn for it.
    auto withButton = widgets::InfoBubble::create(tbl({{"parent", Value(g)}, {"x", 700}, {"y", 420}, {"tooltip", true},
                                                       {"target", tbl({{"x", 700}, {"y", 600}})}}));
    withButton->setText(tbl({{"text", "Tooltip with OK"}, {"fontSize", 24}}));
    withButton->setButton(tbl());
    bubbles.push_back(withButton);
    // The listener holds the view weakly, so it does not prolong the view's life.
    std::weak_ptr<vWidgetGallery> weak = std::static_pointer_cast<vWidgetGallery>(shared_from_this());
    keyListener_ = platform::runtime().addEventListener("key", [weak](const Value& e) {
        auto self = weak.lock();
        if (!self || e["phase"].str() != "down") return Value();
        if (e["keyName"].str() == "s") {
            util::sharePictures::shareReferralCodeNative(tbl({{"context", Value("shareFriendCode")}, {"view", Value(self->name)}}));
            return Value(true);
        }
        if (e["keyName"].str() == "m") {
            util::sharePictures::shareMinigameScore(
                tbl({{"score", 1234567}, {"view", "eggbalance"}, {"difficulty", "medium"}}));
            return Value(true);
        }
        if (e["keyName"].str() != kNextKey) return Value();
        self->next();
        return Value(true);
    });
}

void vWidgetGallery::next() {
    static const char* const kTypes[] = {"normal", "sprout", "coral", "sugar", "golden", "rainbow", "galaxy",
                                         "ember", "fossil", "circuit", "sundae", "pixie", "shadow"};
    // A missing panel marks the first call. The panel's parent is the view's own group, since
    // inside the hidden bubble page it would be hidden too.
    if (!panel) {
        bubblePage->setVisible(false);
        Value list = platform::arr();
        // The list counts from 1, so each type goes in at the present length plus one: "normal" at
        // 1, "sprout" at 2.
        for (const char* t : kTypes) list.table()->set(static_cast<int64_t>(list.length() + 1), Value(t));
        panel = widgets::EggInfoPanel::create(tbl({{"parent", Value(group())}, {"eggList", list}}), widgets::gameContext());
        panelType = 0;
    } else {
        // The index wraps at the end of the table: with 13 types, 12 ("shadow") is followed by 13
        // % 13 = 0 ("normal").
        panelType = (panelType + 1) % std::size(kTypes);
    }
    panel->setEggType(kTypes[panelType]);
}

// The panel exists only if next() was called, hence the test. Pointers and list are emptied after
// use, so a second call has nothing to remove, and the base teardown runs last.
void vWidgetGallery::teardown() {
    if (keyListener_) platform::runtime().removeEventListener(keyListener_);
    keyListener_ = 0;
    if (panel) panel->explicitlyRemoveChildren();
    panel.reset();
    for (auto& b : bubbles) b->removeSelf();
    bubbles.clear();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
