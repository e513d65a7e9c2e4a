#pragma once
// The plain entry view the game starts on until its splash screen exists: the content area filled
// with one colour and the game's name in the middle.

#include "platform/display/shapes.h"
#include "platform/display/textobject.h"
#include "framework/qvl1000/ui/qvViewBase.h"

namespace game::views {

class vBoot : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vBoot";

    static std::shared_ptr<vBoot> create(const platform::Value& options = {}) { return make<vBoot>(options); }
    const char* typeName() const override { return "vBoot"; }

    vBoot() { name = "vBoot"; }
    void init(const platform::Value& options) override;
    bool onStart() override;

    platform::RectObjectPtr background;
    platform::TextObjectPtr title;
};

}  // namespace game::views
