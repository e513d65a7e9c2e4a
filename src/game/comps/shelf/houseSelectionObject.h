#pragma once
// The house preview: the picture of a house as one item of a cover-flow list. It shows while the
// cover flow sends "showItem" to its group and hides on "hideItem", each once per change of state.
//
// Options: img (an image path), or imageinfo (a house type's image record: sheet, or imagesheet
// {filename, options}, and frames, of which the first is drawn); img wins. Sprite options too.

#include <memory>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/display/display.h"

namespace comps {

class houseSelectionObject : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.houseSelectionObject";
    enum LoadStates { IDLE = 0, LOADING = 1, UNLOADING = 2 };
    static std::shared_ptr<houseSelectionObject> create(const platform::Value& options = {}) {
        return make<houseSelectionObject>(options);
    }
    const char* typeName() const override { return "houseSelectionObject"; }

    platform::DisplayObjectPtr house;
    platform::GroupPtr gui;
    int loadState = -1;  // absent at start
    int shows = 0, hides = 0;

    void init(const platform::Value& options) override;
    void showItem();
    void hideItem();
};

}  // namespace comps
