#pragma once
// The scenes the front screens lead to that are not built yet (the opening cinematic, the online
// world's hub and list of houses, the mailbox, the dead-egg screen): a labelled scene under the real module name, so navigation,
// the back key and the loading overlay behave as they will with the real scene. Each hides the
// loading overlay when it starts.

#include <string>

#include "platform/display/shapes.h"
#include "platform/display/textobject.h"
#include "framework/qvl1000/ui/qvViewBase.h"

namespace game::views {

class vStandIn : public qvl1000::qvViewBase {
public:
    // The short names this class stands in for.
    static const char* const kNames[];
    // Registered under this short path too: the egg info panel opens it.
    static std::shared_ptr<vStandIn> create(const platform::Value& options = {}) { return make<vStandIn>(options); }
    const char* typeName() const override { return "vStandIn"; }

    void init(const platform::Value& options) override;
    // Registers the class under each module of kNames.
    static void registerAll();

    platform::RectObjectPtr background;
    platform::TextObjectPtr label;

protected:
    bool onStart() override;
};

}  // namespace game::views
