#pragma once
// The slide-out shelf menu: a full-height panel that slides in from the left edge. Its content is a
// description (an ordered list of entry tables, see data/shelfmenu and docs/shelfmenu.md): one
// widget per entry (button, switch, toggle, label, bounding box, sprite) stacked in one centred
// column inside a vertical scroll view. The entries' handlers do the work; the shelf lays them out,
// slides, hands drags to the scroll view, keeps the radio highlights on the saved filters, shows
// the badges' and scrapbook's attention icons and, in development builds, the developer buttons.
//
// Handlers (platform functions in the entry table):
//   onInitialize(object, shelf): right after the object is made; false drops the entry.
//   onActivate(event): on release; event.target is the object, event.shelf the shelf.
// A handler reaches its siblings with shelf->entry(id) and the shelf with ShelfMenu::from(value).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/display/group.h"
#include "platform/value/value.h"
#include "platform/widgets/scrollview.h"

namespace widgets {
class Button;
}

namespace comps {

class ShelfMenu;
using ShelfMenuPtr = std::shared_ptr<ShelfMenu>;

class ShelfMenu : public platform::Group {
public:
    static constexpr const char* kModulePath = "comps.shelfmenu";
    static constexpr const char* kSheet = "art/menus/shelf/shelfmenu";
    static constexpr const char* EVT_OPENED = "evtShelfOpened";
    static constexpr const char* EVT_CLOSED = "evtShelfClosed";

    // options: parent (required), children (the description, required), padding,
    // enableHamburgerButton, enableRetractButton, customBtn, background, onOpened, onClosed
    // (platform functions or std::function through the fields below).
    static ShelfMenuPtr create(const platform::Value& options);
    // The shelf held by a Value (a handler's second argument, an event's `shelf`); null otherwise.
    static ShelfMenuPtr from(const platform::Value& v);

    std::string state = "closed";
    platform::GroupPtr children;     // the column
    platform::GroupPtr button;       // the hamburger group (empty with customBtn)
    std::shared_ptr<widgets::Button> hamburger;
    platform::DisplayObjectPtr icon;  // the hamburger's attention icon
    std::shared_ptr<widgets::Button> retract;
    platform::widgets::ScrollViewPtr scrollview;
    platform::DisplayObjectPtr background, catcher;
    platform::Point closed, opened;
    platform::TransitionHandle transition;
    bool wasPinchEnabled = false;
    ShelfMenuPtr notificationShelf;
    // The settings shelf that owns this notification shelf (its userData "notificationShelfState"
    // follows this one's state).
    std::weak_ptr<ShelfMenu> owner;
    platform::Value oldSpellFilter, oldMPFilter;
    std::function<void()> onOpened, onClosed;
    double maxWidth = 0;   // the widest row, capped at AS.w90
    double panelWidth = 0;
    bool benabled = true;  // the developer buttons take touches
    bool devButtons = false;

    // The built object of an entry id (the children group's field), or null.
    platform::DisplayObjectPtr entry(const std::string& id) const;
    // The radio highlight of the box with this id, or null.
    platform::DisplayObjectPtr radioHighlight(const std::string& boxId) const;
    // The attention icon of "badges" / "scrapbook", or null.
    platform::DisplayObjectPtr attention(const std::string& id) const;

    void open();
    void close();
    void _onHamburgerBtnPressed();
    void _onRetractBtnPressed();
    void _onRewardCollected();
    void _setRadioGroupHighlight();
    // Moves a radio box's highlight under the given object (x, y + 18).
    void moveRadioHighlight(const platform::DisplayObjectPtr& obj);
    // The developer toast.
    void hit(const std::string& text);
    // Children destroyed, listeners removed, the owned notification shelf removed, then the group.
    void removeShelf();

    // The column builder's results, for tests: each placed object's top-left and size.
    double columnShift = 0;
    double padding = 0;

protected:
    ShelfMenu() = default;
    void onRemoved() override;

private:
    struct Box {
        std::string id;
        platform::DisplayObjectPtr image, highlight;
        std::vector<std::string> held;
        double buffer = 0;
    };
    std::map<std::string, platform::DisplayObjectPtr> byId_;
    std::map<std::string, platform::DisplayObjectPtr> highlights_;
    std::map<std::string, platform::DisplayObjectPtr> attention_;
    std::vector<Box> boxes_;
    platform::GroupPtr aside_;  // objects made but not (yet) in the column
    platform::GroupPtr body_;   // everything the shelf draws (hidden while a popup is up)
    std::vector<platform::ListenerId> listeners_;
    bool hasBadges_ = false;
    bool removing_ = false;
    double iconRestX_ = 0;
    platform::TransitionHandle iconShake_;

    void build(const platform::Value& options);
    void buildColumn(const platform::Value& description, bool wantDev);
    platform::DisplayObjectPtr makeObject(const platform::Value& entry, std::map<std::string, platform::ImageSheetPtr>& sheets);
    void layoutBoxes();
    void addAttentionIcons();
    void slide(bool opening);
    // The state, mirrored into userData "state" (and the owner's "notificationShelfState") for
    // scenes that read it from the display group.
    void setState(const std::string& s);
    void slideEnded(bool opening);
    platform::Value touchCatcher(const platform::Value& event);
};

namespace shelfmenu {
// The developer buttons, added to the column when wanted: set at start by the development shelf
// (galleries/shelfmenu_dev.cpp); without it the column has none.
std::function<void(ShelfMenu& shelf)>& developerButtons();
// The back key over a scene with the application's shelf: closes an open notification shelf,
// else an open settings shelf; true when it closed one (the key is consumed).
bool handleBackKey();
}  // namespace shelfmenu

}  // namespace comps
