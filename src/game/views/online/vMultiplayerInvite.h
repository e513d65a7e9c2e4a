#pragma once
// The friend-invitation scene (`views.vMultiplayerInvite` {target = {basket = {phantom, index}},
// displayreg, gx, gy, fromHouse}): the one online player who will share a new egg is chosen from
// the friends list or a user search, then the adoption shop opens with the choice. A player
// without an online name is offered the sign-up instead; a button shares the friend code. The
// shared-egg timers stop while the scene is open (the back button starts them again).
//
// Search texts are cut to NESTARA_SEARCH_MAX_LENGTH bytes, never inside a UTF-8 character; names
// and hearts from the online world are checked before they are listed, and shown as typed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/backKey.h"
#include "platform/display/group.h"
#include "platform/display/textobject.h"
#include "platform/widgets/scrollview.h"

namespace widgets {
class Button;
}
namespace platform::native {
class TextField;
}

namespace game::views {

class vMultiplayerInvite : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vMultiplayerInvite";
    static constexpr int kInviteSlots = 1;
    static constexpr double AVATAR_SCALE = 0.78, AVATAR_X_OFFSET = 20, AVATAR_Y_OFFSET = -4, LOADING_IMAGE_ROT_SPEED = -5,
                            FRIEND_BTN_OFFSET = -10, kEntryHeight = 88;
    // Between the invite panel's bottom and the heads-up text under it.
    static constexpr double kHeadsUpGap = 14;
    static std::shared_ptr<vMultiplayerInvite> create(const platform::Value& options = {}) {
        return make<vMultiplayerInvite>(options);
    }
    const char* typeName() const override { return "vMultiplayerInvite"; }
    static void registerView();
    vMultiplayerInvite() { name = "vMultiplayerInvite"; }

    struct Entry {
        platform::GroupPtr ui;
        platform::DisplayObjectPtr base, avatarImage;
        platform::TextObjectPtr nameText, heartsText;
        std::string username;
        double hearts = 0, avatar = 0, HT = 1;
        platform::Value N;
        bool inFriendsList = false, invited = false;
        int count = 0;
        bool inLeftList = true;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    platform::Value options, friendList;
    std::vector<std::string> InviteeList;
    std::vector<EntryPtr> FL_Objects;
    EntryPtr invitedObject;
    platform::Value friendToAdd;
    std::string invited_removedFromFL;
    bool showingSearchResults = false, searchInProgress = false, cancelSearch = false, searchHasFocus = false;
    bool searchFoundAny = false;
    platform::Value searchArgs;
    std::string saveText;

    platform::widgets::ScrollViewPtr friendsScroll, inviteScroll;
    platform::DisplayObjectPtr fillerHolder, headsUpHolder, spinner, searchGroup, prompt, referralButton;
    platform::DisplayObjectPtr invitePanel;  // the invited list's paper
    std::string fillerKey, headsUpKey;
    std::shared_ptr<platform::native::TextField> field;
    std::shared_ptr<widgets::Button> backButton, continueButton, signUpButton;

    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;

    EntryPtr AddFriendToList(bool leftList, const std::string& username, int count, double avatar, double hearts, bool friendFlag,
                             bool invited, double houseType, const platform::Value& notificationId);
    void handleTouch(const EntryPtr& entry);
    void switchLists(const EntryPtr& entry);
    void restoreFriendList();
    void addToSearchResultsFriendList(const platform::Value& rows);
    void searchResultsCallback(const platform::Value& result);
    void userInput(const platform::Value& event);
    // The continue button: the count of the invitee's invitations asked under the loading overlay,
    // the scene lifted out of the views into the application's group with the overlay in front of
    // it; the shop follows, or any failure's popup, the scene back among the views.
    void proceed();
    void liftUnderLoading();
    void settleAmongViews();
    void back();
    void startSignUp(bool reopenWithRegistration);
    // The filler text of the friends list (a key; "" hides it) and the heads-up text.
    void setFiller(const std::string& key);
    void setHeadsUp(const std::string& key, double alpha);
    double headsUpAlpha() const;
    // Cuts a typed text as the field does.
    static std::string cutSearchText(const std::string& text);

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool built_ = false;
    double listLeft_ = 0, listTop_ = 0, entriesTop_ = 0, listWidth_ = 0;
    void removeLeftEntries();
    void endSearch();
    void sendSearch(bool continueScan);
    void placeSpinner();
    std::weak_ptr<platform::Group> viewsHolder_;
    int viewsIndex_ = 0;
};

}  // namespace game::views
