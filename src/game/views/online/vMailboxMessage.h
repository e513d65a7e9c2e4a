#pragma once
// One mailbox message over the whole screen (`views.vMailboxMessage` {message}): its subject, a
// body by its type (the generic body with its gifts, the transfer code, the friend code, the
// referral-egg code, or a shared-egg invitation with its price, time left and accept control),
// a back button and, unless it is pinned, a delete button (an invitation is declined first, so
// the intake does not bring it back). The message is the very record of the user's list.
// Gifts are given once: a collected gift is marked and saved at once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/backKey.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/widgets/scrollview.h"

namespace widgets {
class Button;
}
namespace comps {
class rewardicon;
class zaririactor;
}

namespace game::views {

class vMailboxMessage : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModule = "views.vMailboxMessage";
    static std::shared_ptr<vMailboxMessage> create(const platform::Value& options = {}) { return make<vMailboxMessage>(options); }
    const char* typeName() const override { return "vMailboxMessage"; }
    static void registerScene();
    vMailboxMessage() { name = "vMailboxMessage"; }

    struct Area {
        double left = 0, right = 0, width = 0;
    };
    struct Gift {
        platform::Value entry;
        std::shared_ptr<comps::rewardicon> icon;
        platform::TextObjectPtr label;
    };

    platform::Value message;
    bool accepted = false;
    platform::DisplayObjectPtr body, intro, icon;
    std::shared_ptr<widgets::Button> baccept, bback, bdelete;
    platform::DisplayObjectPtr scrollup, scrolldown;
    platform::DisplayObjectPtr footer;  // the bottom bar, drawn over the list's lower end
    platform::widgets::ScrollViewPtr scrollview;
    std::vector<Gift> gifts;
    // The invitation's pieces (tests read them).
    std::shared_ptr<comps::zaririactor> eggActor;
    platform::DisplayObjectPtr expiryText, priceText, currencyIcon;
    std::string bodyKind;  // "generic", "transfer", "referral", "golden", "invitation"
    std::string acceptControl;  // the invitation's: "ok", "charm_red", "coin_red", "" for none

    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;

    void createGenericMessageBody(const Area& area);
    void createTransferBody(const Area& area);
    void createReferralEntryBody(const Area& area);
    void createGoldenEggRefBody(const Area& area);
    void createInvitationBody(const Area& area);
    void collectGift(size_t index);
    void deleteMessage();
    void back();

protected:
    void teardown() override;
    bool onStart() override;

private:
    bool built_ = false, reported_ = false;
    double contentBottom_ = 0, pictureBottom_ = 0;
    std::vector<platform::TransitionHandle> bobs_;
    platform::DisplayObjectPtr addText(const std::string& text, double x, double y, double width, bool formatting = true,
                                       const char* align = "left", double size = 30);
    std::shared_ptr<widgets::Button> addButton(const char* file, double x, double y, std::function<void()> onRelease);
};

}  // namespace game::views
