#pragma once
// The handle box (`editItemBox`): edits one worn item through handles drawn around it: an outline
// of the item's scaled size, four corner handles that turn and scale it (within half and one and a
// half times the definition's scale) and a centre handle that moves it (kept on the egg by the
// actor's isWithin, radius 20). Unlike the edit box (`editSelectBox`, which the wardrobe room uses)
// it edits the item's worn-item entry itself, at every move: positions 2 and 3 take the visual's own
// x and y, 4 its rotation less the definition's `rot`, 5 its own scale.
//
// The selected icon's params carry `_vis` (the visual on the egg) and `_state` (the entry); a
// visual whose userData `_editable` is false shows the outline without handles.

#include <functional>
#include <memory>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/comps/shelf/invitem.h"
#include "platform/display/display.h"

namespace comps {

class editItemBox : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kFocusName = "editItemBox";
    static std::shared_ptr<editItemBox> create(const platform::Value& options = {}) { return make<editItemBox>(options); }
    const char* typeName() const override { return "editItemBox"; }

    struct Within {
        bool inside = true;
        double x = 0, y = 0;
    };
    // From the option actor; replaceable (tests).
    std::function<Within(double x, double y, double r)> isWithin;

    InventoryItemPtr icon;
    platform::DisplayObjectPtr visual;
    platform::Value entry;  // the worn-item entry itself
    double origRot = 0, minScale = 0.5, maxScale = 1.5, baseW = 0, baseH = 0, scale = 1;
    double boxW = 0, boxH = 0, originX = 0, originY = 0;  // the origin in the box's coordinates
    bool editable = false;
    platform::GroupPtr outline, handles, centre;
    std::vector<platform::GroupPtr> corners;
    platform::DisplayObjectPtr hitRect;

    void init(const platform::Value& options) override;
    void setTarget(const InventoryItemPtr& icon);
    void refresh();
    bool onCenterTouch(const platform::Value& event);
    bool onHandleTouch(const platform::Value& event);

protected:
    void teardown() override;

private:
    platform::GroupPtr makeHandle(double x, double y, bool isCentre);
    void takeFocus(const platform::DisplayObjectPtr& handle);
    void releaseFocus();
    platform::DisplayObjectPtr held_;
    double noteX_ = 0, noteY_ = 0, noteFX_ = 0, noteFY_ = 0, startAngle_ = 0, noteRot_ = 0, noteScale_ = 1, d0_ = 1;
    bool focused_ = false;
};

}  // namespace comps
