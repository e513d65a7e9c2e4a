#pragma once
// The house browser (`views.vNestaraOnline`): other players' houses as floating islands in a
// cover flow, in four lists (random players in batches, friends, top players, search results) with
// a loading mode while a search starts; the name panel shows the current player's avatar and name
// with the add or remove friend button (nestaraBrowser::friendButtons). Tapping an island spends one
// visit ticket (the tear) and visits that house in the neighbourhood; tapping the own island goes
// home for nothing. The search looks players up by name or address in pages.
//
// Options: eventToDispatch (or event: raised once the scene started), backView and backArgs (where
// the back button goes; the hub when absent), fromView.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"
#include "platform/native/textfield.h"

namespace qvl1100 {
class qvCoverFlow;
}
namespace comps {
class wifiTicketMeter;
}

namespace game::views {

class vNestaraOnline : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModule = "views.vNestaraOnline";
    static std::shared_ptr<vNestaraOnline> create(const platform::Value& options = {}) { return make<vNestaraOnline>(options); }
    const char* typeName() const override { return "vNestaraOnline"; }
    static void registerScene();

    struct Entry {
        std::string username;
        double hearts = 0, avatarIcon = 1, houseType = 1;
        platform::Value notificationID;
        platform::DisplayObjectPtr sprite;       // the island in the cover flow
        platform::DisplayObjectPtr avatarImage;  // hidden in the name panel until current
    };
    struct Flow {
        std::vector<Entry> list;
        std::shared_ptr<qvl1100::qvCoverFlow> flow;
        platform::GroupPtr items;
    };

    void init(const platform::Value& options) override;
    void update() override;

    // The mode's list and flow (null for an unknown mode: stops development builds).
    Flow* getListForViewMode(int mode);
    void switchViewMode(int mode);
    void viewModePressed(int mode);
    void updateCurrentPlayer(int mode, int index);
    void addTouched();
    void removeTouched();
    // A tap on the island at a list position of the current mode.
    void houseTouched(int index);
    // Typing in the search field: began, editing, ended, submitted.
    void userInput(const std::string& phase);
    void searchResultsCallback(const platform::Value& result);
    void finishSearch(int firstNew);
    void scrimTouched();
    void resetSearchFeature();

    int viewMode = 2;
    int currentIndex = 0;  // of the current mode's list; 0 for none
    bool benabled = false, started = false, rebuildFriendsList = false;
    bool searchInProgress = false, cancelSearch = false;
    platform::Value searchArgs;
    std::string eventToDispatch;
    platform::Value backView, backArgs;
    Entry selectedPlayer;
    std::map<int, Flow> flows;
    std::map<int, widgets::ButtonPtr> modeButtons;
    std::map<int, platform::GroupPtr> modeOverlays;
    platform::GroupPtr flowGroup, namePanel, avatarBox, buttonLayer, searchGroup, loadingOverlay;
    platform::TextObjectPtr nameText, friendNotice, noResultNotice, emptyListNotice, searchPrompt;
    // The shown player's name in the name box: from kNameSize down to kSmallestNameSize until it
    // fits the box's height.
    static constexpr double kNameSize = 28, kSmallestNameSize = 12;
    double nameMaxHeight = 68;
    void showName(const std::string& name);
    platform::native::TextFieldPtr searchField;
    platform::DisplayObjectPtr spinner;
    widgets::ButtonPtr addButton, removeButton, backButton;
    std::shared_ptr<comps::wifiTicketMeter> ticketMeter;

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool torn_ = false;
    void buildFlow(int mode, const platform::GroupPtr& parent);
    void addEntry(int mode, const platform::Value& record);
    void discardFlow(int mode);
    void recreateFriendsFlow();
    void showEntryAvatar(int mode, int index);
    void visitUserCallback(const platform::Value& result);
    void sendVisit();
    void startSpinner();
    int visitIndexOf(const platform::DisplayObjectPtr& island) const;
};

}  // namespace game::views
