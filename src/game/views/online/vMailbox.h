#pragma once
// The mailbox list (`views.vMailbox`): the player's messages one row each, pinned ones first, as
// the user model keeps them. Rows are ticked and deleted, or all ticked at once; a tap opens the
// message scene; the settings button slides out the shelf with the invitation filter. Messages
// whose expiry has come are deleted as the scene is built (1 ms later, found again by their
// record, so a message gone meanwhile is skipped and never another deleted in its place).

#include <memory>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/backKey.h"
#include "platform/display/group.h"
#include "platform/widgets/scrollview.h"
#include "platform/widgets/switch.h"

namespace comps {
class ShelfMenu;
}
namespace widgets {
class Button;
}

namespace game::views {

class vMailbox : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModule = "views.vMailbox";
    static constexpr double kRowHeight = 104;
    static std::shared_ptr<vMailbox> create(const platform::Value& options = {}) { return make<vMailbox>(options); }
    const char* typeName() const override { return "vMailbox"; }
    static void registerScene();
    // The wood, the header and the footer both mail scenes stand in.
    struct Frame {
        platform::ImageObjectPtr header, footer;
        double headerH = 96, footerH = 84;
    };
    static Frame drawFrame(const platform::GroupPtr& g);
    vMailbox() { name = "vMailbox"; }

    struct Row {
        platform::GroupPtr ui;
        platform::Value message;
        platform::widgets::SwitchPtr checkbox;  // none for a pinned message
        platform::DisplayObjectPtr icon, badge, tapArea;
        std::string iconFrame;
    };

    int numSelected = 0, numSelectable = 0;
    std::vector<Row> rows;
    platform::widgets::SwitchPtr bselectall;
    std::shared_ptr<widgets::Button> bdelete, bclose, settingBtn;
    std::shared_ptr<comps::ShelfMenu> shelf;
    platform::widgets::ScrollViewPtr scrollview;
    platform::DisplayObjectPtr emptyText;

    void init(const platform::Value& options) override;
    std::optional<std::string> handleABK() override;
    void createMessage(const platform::Value& message);
    void deleteSelectedMessages();
    void selectAllMessages(bool isOn);
    void openMessage(const platform::Value& message);
    void close();
    void toggleShelf();
    // A row's checkbox turned (by the player); the row is named by its group.
    void onCheckbox(const platform::GroupPtr& rowUi, bool isOn);

protected:
    bool onStart() override;

private:
    bool built_ = false;
    double headerBottom_ = 0, footerTop_ = 0;
};

}  // namespace game::views
