#pragma once
// The worn-item edit box (`editSelectBox`) of the wardrobe room's edit mode: moves, turns and
// scales the one selected freely placed item on the egg. A drag surface over the whole screen
// moves the item (kept on the egg by the actor's isWithin), rotate arrows turn it by
// B.rotationStep, and the room's pinch scales (percentScale / applyScale) and turns
// (absRotate / applyRotation) it. The item's visual changes at once; its worn-item entry
// (positions 2 to 5: x, y, rotation, scale relative to the slot spot and the item's own offset,
// rotation and scale) is written only when the box lets go of the item, so selecting and letting
// go without an edit leaves the entry as it was. A second finger ends a drag. Events on `ui`:
// "editboxevent" {type = "focused" | "done"}.
//
// The selected shelf icon's params carry what the room prepares: `_vis` (the item's visual on the
// egg), `_pdat` ({free, mslot, rot}) and `_state` (the worn-item entry, a list).

#include <functional>
#include <memory>
#include <optional>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/comps/shelf/invitem.h"
#include "platform/display/display.h"

namespace comps {

class zaririactor;

class editSelectBox : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.editSelectBox";
    static constexpr const char* kFocusName = "editSelectBox";
    static constexpr const char* kArrow = "art/menus/wardrobe/rotatearrowleft.png";

    static std::shared_ptr<editSelectBox> create(const platform::Value& options = {}) { return make<editSelectBox>(options); }
    const char* typeName() const override { return "editSelectBox"; }

    struct Within {
        bool inside = true;
        double x = 0, y = 0;
    };
    // Whether a circle of radius r at a content point fits on the egg (else the nearest point);
    // from the option actor, replaceable (tests).
    std::function<Within(double x, double y, double r)> isWithin;

    InventoryItemPtr titem;
    platform::DisplayObjectPtr target;
    platform::Value tdef, pdat;
    bool editable = false;
    platform::Value state;  // the edit state: the entry with positions 2-5 as displayed
    double oscale = 1;
    std::optional<double> startrot;
    double gscalex = 1, gscaley = 1, gparentscalex = 1, gparentscaley = 1;
    platform::GroupPtr icgrp;
    double offrot = 0;
    std::shared_ptr<qvl1000::qvImageButton> rleft, rright;
    bool placearrows = false;
    platform::DisplayObjectPtr surface;

    void init(const platform::Value& options) override;
    void setTarget(const InventoryItemPtr& icon);
    void refresh();
    void percentScale(double factor);
    void applyScale();
    void resetScale();
    void absRotate(double angle);
    void applyRotation();
    void onRotate(bool left);
    void updateTargetGlobalScale();
    bool onCenterTouch(const platform::Value& event);
    void removeTouchAndLoseFocus();
    // Writes the edit held now into the item's worn-item entry (as letting go does).
    void writeEntry();
    // The entry values of a visual's displayed x, y, rotation and scale for a definition.
    static platform::Value entryFor(const platform::Value& state, const platform::Value& def, bool freePlaced);

protected:
    void teardown() override;

private:
    bool keptTouch_ = false, inDeadZone_ = false, hasFocus_ = false;
    std::optional<double> dragId_;
    double noteX_ = 0, noteY_ = 0, noteSX_ = 0, noteSY_ = 0, startFX_ = 0, startFY_ = 0, beganX_ = 0, beganY_ = 0;
    void dispatch(const char* type);
};

}  // namespace comps
