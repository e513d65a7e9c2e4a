#pragma once
// The friend-invitation scene (`views.vMultiplayerInvite`) in its first form: it keeps the basket
// it was opened for as the session's basket, lists the player's online friends (labelled as a
// first form) and continues to the adoption shop for a shared egg with the one friend picked. The
// online world's own scene will replace it in place.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/backKey.h"
#include "platform/display/group.h"
#include "platform/display/textobject.h"

namespace widgets {
class Button;
}

namespace game::views {

class vMultiplayerInvite : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vMultiplayerInvite";
    static constexpr size_t kMaxListed = 6;
    static std::shared_ptr<vMultiplayerInvite> create(const platform::Value& options = {}) {
        return make<vMultiplayerInvite>(options);
    }
    const char* typeName() const override { return "vMultiplayerInvite"; }
    static void registerView();
    vMultiplayerInvite() { name = "vMultiplayerInvite"; }

    void init(const platform::Value& options) override;
    std::optional<std::string> handleABK() override;
    void pick(size_t index);
    // The shop for a shared egg with the picked friend.
    void proceed();

    std::vector<std::string> friends;
    std::vector<platform::DisplayObjectPtr> rows;
    std::optional<size_t> picked;
    std::shared_ptr<widgets::Button> continueButton;

protected:
    bool onStart() override;
};

}  // namespace game::views
