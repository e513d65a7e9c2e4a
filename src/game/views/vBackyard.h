#pragma once
// The backyard view in its first form: the hatch dialog's finish goes here with the option egg.
// It shows the backyard's colour and the egg's name until the backyard scene is built.

#include <memory>

#include "framework/qvl1000/ui/qvViewBase.h"

namespace data::models {
class modelEgg;
}

namespace game::views {

class vBackyard : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "vBackyard";
    static std::shared_ptr<vBackyard> create(const platform::Value& options = {}) { return make<vBackyard>(options); }
    const char* typeName() const override { return "vBackyard"; }
    vBackyard() { name = "vBackyard"; }
    void init(const platform::Value& options) override;
    std::shared_ptr<data::models::modelEgg> egg;
    static void registerView();
};

}  // namespace game::views
