/*
 * Runs the screen where a player picks whom to share an egg with and goes on to adoption. init
 * builds a left list of friends or search results and a right panel with one slot; a touch goes
 * through switchLists, which keeps InviteeList, the entries' invited marks, the right-hand copy
 * and friendToAdd in step. Typed text starts a search whose answers come back through
 * searchResultsCallback, page by page, into the left list. proceed asks the server and the network
 * before opening the adoption view. init must run first, as the list geometry it sets is used by
 * the other methods.
 */
#include "game/views/online/vMultiplayerInvite.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/comps/loads/eggload.h"
#include "game/services/hudCommon.h"
#include "game/comps/loads/trainLoad.h"
#include "game/data/tuning/balancing.h"
#include "game/data/icons.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/client.h"
#include "game/online/invitationAccept.h"
#include "game/online/mailRules.h"
#include "game/online/registration.h"
#include "game/online/requests.h"
#include "game/online/sharedEggSync.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/uiservices/navHelpers.h"
#include "game/uiservices/sharePictures.h"
#include "game/util/textBox.h"
#include "game/util/textHelpers.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/native/textfield.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace nr = data::nestara;

namespace {

// Wraps a display object as a Value, so that it can travel as the parent in an options table.
Value obj(const platform::DisplayObjectPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }

// Red, green and blue from 0 to 1, about 54, 50 and 122 out of 255: the dark ink for text on the
// light panels.
constexpr double kInk[3] = {0.212, 0.196, 0.478};

// An empty result is what this scene takes as not signed up: init then shows the sign-up button in
// place of the search box, and restoreFriendList picks the register text.
std::string ownName() { return comps::hud::ownUserName(); }

// A name from outside: plain text of at most 64 bytes, else nothing.
std::optional<std::string> nameOf(const Value& v) { return comps::hud::plainName(v, 64); }

using comps::hud::okPopup;

}  // namespace

// The check makes a second call do nothing, so the class is added under its path once.
void vMultiplayerInvite::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vMultiplayerInvite>(kModulePath);
}

// The limit is the larger of the two tuning values, counted in bytes and not in letters. With the
// defaults 30 and 16 a text of 30 bytes passes whole and one of 31 is cut; the cut goes through
// cutUtf8 because a plain byte cut could split a multi-byte letter.
std::string vMultiplayerInvite::cutSearchText(const std::string& text) {
    const auto maxBytes = static_cast<size_t>(data::balancing::number("NESTARA_SEARCH_MAX_LENGTH", 30));
    const auto keep = static_cast<size_t>(data::balancing::number("maxEggNameLength", 16));
    if (text.size() <= std::max(maxBytes, keep)) return text;
    return util::textHelpers::cutUtf8(text, std::max(maxBytes, keep));
}

// Builds the scene once; built_ turns a second call into a no-op, which would otherwise double the
// lists and buttons. The order matters: the list geometry and entriesTop_ come before setFiller,
// setHeadsUp and restoreFriendList, which place their pieces by them.
void vMultiplayerInvite::init(const Value& o) {
    if (built_) return;
    built_ = true;
    qvl1000::qvViewBase::init(o);
    options = o.isTable() ? o : Value(tbl());
    auto app = game::context();
    auto& as = AS();
    auto g = group();
    g->setPosition(options["gx"].toNumber(0), options["gy"].toNumber(0));
    // The callbacks below hold the scene weakly, so a button or field that the scene itself keeps
    // does not keep the scene alive in return.
    std::weak_ptr<vMultiplayerInvite> weak = std::static_pointer_cast<vMultiplayerInvite>(shared_from_this());

    // 1. Background, the shared-egg timers stopped, the basket kept.
    auto bg = display::newImageRect(g, "art/global_assets/misc_panels/bg_wood.png", as.screen.width, as.screen.height);
    if (bg) bg->setPosition(as.content.centerX, as.content.centerY);
    online::cancelMultiplayerUpdateTimers();
    // The nursery names the basket itself ({basket = n, phantom}), the pen and the sign-up a record.
    const Value basket = options["target"]["basket"];
    // Both forms end in one number: a basket of 3 gives 3, and so does {phantom = false, index =
    // 3}. Without a number the session keeps the basket it had. startSignUp reads this session
    // value back to return to the same basket.
    const Value index = basket.isNumber() ? basket : basket["index"];
    if (app && index.isNumber()) app->session.set("basketid", index);

    // 2. Title and the two lists.
    auto title = display::newText(g, L("MULTIPLAYER_LIST_HEADER"), as.content.centerX, as.content.top + 38, popups::kit::fontBangoPro(), 48);
    title->setFillColor(1, 0.97, 0.88);
    // Each list takes 45 percent of the content width. With a content width of 1000 that is 450
    // each, and the 24 point margins at both edges leave a gap of 52 between them.
    listWidth_ = as.content.width * 0.45;
    const double friendsH = as.screen.height * 0.8, inviteH = as.screen.height * 0.28;
    listLeft_ = as.content.left + 24;
    listTop_ = as.content.top + 112;
    const double rightLeft = as.content.right - 24 - listWidth_;
    // The rectangle is placed by its centre and drawn 8 points larger than the list it backs, so 4
    // points show on each side. setHeadsUp counts on those 4 points when it looks for the panel's
    // lower edge.
    auto panel = [&](double left, double h) {
        auto p = display::newRoundedRect(g, left + listWidth_ / 2, listTop_ + h / 2, listWidth_ + 8, h + 8, 16);
        p->setFillColor(1, 0.98, 0.93);
        p->setStrokeColor(0.45, 0.28, 0.14);
        p->setStrokeWidth(4);
        return p;
    };
    panel(listLeft_, friendsH);
    invitePanel = panel(rightLeft, inviteH);
    friendsScroll = platform::widgets::ScrollView::create(tbl({{"left", listLeft_},
                                                               {"top", listTop_},
                                                               {"width", listWidth_},
                                                               {"height", friendsH},
                                                               {"hideBackground", true},
                                                               {"horizontalScrollDisabled", true},
                                                               {"hideScrollBar", true},
                                                               {"bottomPadding", 12}}));
    if (friendsScroll) g->insert(friendsScroll);
    // Locked, since it holds a single slot and has nothing to scroll to.
    inviteScroll = platform::widgets::ScrollView::create(tbl({{"left", rightLeft},
                                                              {"top", listTop_},
                                                              {"width", listWidth_},
                                                              {"height", inviteH},
                                                              {"hideBackground", true},
                                                              {"isLocked", true}}));
    if (inviteScroll) {
        inviteScroll->setIsLocked(true);
        g->insert(inviteScroll);
    }
    auto columnHead = [&](const char* key, double left) {
        auto frame = display::newImage(g, "art/menus/adoption/frame_invite_title.png");
        if (frame) frame->setPosition(left + listWidth_ / 2, listTop_ - 14);
        auto t = display::newText(g, L(key), left + listWidth_ / 2, listTop_ - 14, popups::kit::fontBangoPro(), 28);
        t->setFillColor(kInk[0], kInk[1], kInk[2]);
    };
    columnHead("MULTIPLAYER_LIST_COLUMN_FRIEND", listLeft_);
    columnHead("MULTIPLAYER_LIST_COLUMN_INVITED", rightLeft);

    // 3. The filler and heads-up texts.
    auto user = data::models::sessionUser();
    // Without a user, or with a friends value that is not a table, the list becomes an empty
    // array, so the loops over its length simply do nothing.
    friendList = user ? user->data["nestara"]["friends"] : Value();
    if (!friendList.isTable()) friendList = platform::arr({});
    const bool named = !ownName().empty();
    // 4. The search box, or the sign-up button.
    entriesTop_ = 16;
    if (named) {
        auto sg = display::newGroup(nullptr);
        auto box = display::newImageRect(sg, "art/nestara/online/bx_avatar_name.png", listWidth_ - 24, 56);
        if (box) box->setPosition(listWidth_ / 2, 40);
        auto mark = display::newImage(sg, "art/nestara/btn_search.png");
        if (mark) {
            mark->setScale(0.8, 0.8);
            mark->setPosition(44, 40);
        }
        auto p = display::newText(sg, L("NESTARA_ONLINE_SEARCH"), listWidth_ / 2 + 16, 40, popups::kit::fontAndes(), 28);
        p->setFillColor(117 / 255.0, 133 / 255.0, 202 / 255.0);
        // The prompt stands where the field's text goes and plays its part while the field is not
        // in use: userInput hides it on focus, and on leaving shows it again with the typed text
        // or the search hint.
        prompt = p;
        field = platform::native::newTextField(listWidth_ / 2 + 16, 40, listWidth_ - 110, 44, sg);
        if (field) {
            field->setFont(popups::kit::fontAndes(), 28);
            field->setAlign("center");
            // Without a background of its own the field lets the box art show through, which is
            // also why the prompt under it has to be hidden while typing.
            field->setHasBackground(false);
            field->addEventListener("userInput", [weak](const Value& e) -> Value {
                if (auto s = weak.lock()) s->userInput(e);
                return Value(true);
            });
        }
        if (friendsScroll) friendsScroll->insert(sg);
        searchGroup = sg;
        // The box is 56 high around 40, so it ends at 68; entries that start at 84 leave 16 points
        // free under it.
        entriesTop_ = 84;
    } else {
        // Takes the search box's place for a player without a name. A press passes false to
        // startSignUp, so a confirmation comes before the registration.
        signUpButton = widgets::Button::create(tbl({{"defaultFile", "art/menus/adoption/btn_add_friends.png"},
                                                    {"label", L("mp_btn_create_account")},
                                                    {"font", popups::kit::fontBangoPro()},
                                                    {"fontSize", 28},
                                                    {"labelColor", tbl({{"default", platform::arr({0.13, 0.22, 0.1})}, {"over", platform::arr({0.13, 0.22, 0.1})}})},
                                                    {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                         if (auto s = weak.lock()) s->startSignUp(false);
                                                         return {};
                                                     })}}));
        if (signUpButton && friendsScroll) {
            signUpButton->setPosition(listWidth_ / 2, 44);
            friendsScroll->insert(signUpButton);
        }
        entriesTop_ = 90;
    }
    setFiller(named ? "mp_feedback_friend_null" : "mp_feedback_register");
    if (friendList.length() > 0) setFiller("");
    // Created at alpha 0: the text is laid out but unseen, and a tap on an entry only has to raise
    // its alpha.
    setHeadsUp("mp_feedback_friend_tap", 0);

    // 5. One entry per friend, then the empty invite slot.
    restoreFriendList();
    // The blank slot goes in before any invited entry and stays there. An invited copy is inserted
    // later at the same height and so covers it; when the copy is removed the blank shows again.
    auto slot = display::newGroup(nullptr);
    auto blank = display::newImage(slot, "art/menus/adoption/invite_slot_blank.png");
    if (blank) blank->setPosition(listWidth_ / 2, 16 + kEntryHeight / 2);
    auto slotText = display::newText(slot, L("MULTIPLAYER_INVITATION"), listWidth_ / 2, 16 + kEntryHeight / 2, popups::kit::fontBangoPro(), 32);
    slotText->setFillColor(kInk[0], kInk[1], kInk[2]);
    slotText->setAlpha(0.3);
    if (inviteScroll) inviteScroll->insert(slot);

    // 6. Buttons.
    backButton = widgets::Button::create(tbl({{"parent", obj(g)},
                                              {"defaultFile", "art/global_assets/buttons/btn_back.png"},
                                              {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                   if (auto s = weak.lock()) s->back();
                                                   return {};
                                               })}}));
    if (backButton) backButton->setPosition(as.content.left + 16 + backButton->contentWidth() / 2, as.content.top + 40);
    continueButton = widgets::Button::create(tbl({{"parent", obj(g)},
                                                  {"defaultFile", "art/global_assets/buttons/btn_continue.png"},
                                                  {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                       if (auto s = weak.lock()) s->proceed();
                                                       return {};
                                                   })}}));
    if (continueButton) {
        continueButton->setPosition(as.content.right - 16 - continueButton->contentWidth() / 2, as.content.top + 40);
        // Hidden at first; update shows it as soon as InviteeList holds a name, so the code that
        // changes the list need not touch the button.
        continueButton->setVisible(false);
    }
    auto ref = widgets::Button::create(tbl({{"parent", obj(g)},
                                            {"defaultFile", "art/global_assets/buttons/btn_invite_small.png"},
                                            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                 if (auto s = weak.lock())
                                                     util::sharePictures::shareReferralCodeNative(tbl({{"context", "shareFriendCode"}, {"view", s->name}}));
                                                 return {};
                                             })}}));
    if (ref) {
        ref->setPosition(as.content.right - 16 - ref->contentWidth() / 2, as.content.bottom - 16 - ref->contentHeight() / 2);
        ref->name = "referralButton";
        referralButton = ref;
    }

    // 7. A running train stops; the sign-up at once when asked.
    if (comps::trainLoad::running()) comps::trainLoad::stop();
    // Comes after the basket was stored in the session, because startSignUp reads it from there.
    // Passing true skips the confirmation.
    if (options["displayreg"].truthy()) startSignUp(true);
    if (app) app->hideLoad();
}

// Replaces the message in the left list; an empty key just removes it. The text hangs 30 points
// under entriesTop_, where the first entry would stand, so callers clear it once entries are
// shown.
void vMultiplayerInvite::setFiller(const std::string& key) {
    fillerKey = key;
    if (fillerHolder) fillerHolder->removeSelf();
    fillerHolder = nullptr;
    if (key.empty() || !friendsScroll) return;
    auto holder = display::newGroup(nullptr);
    util::textBox::createFormattedText(tbl({{"parent", obj(holder)},
                                          {"text", L(key)},
                                          {"x", listWidth_ / 2},
                                          {"y", entriesTop_ + 30},
                                          {"width", listWidth_ - 40},
                                          {"font", popups::kit::fontAndes()},
                                          {"fontSize", 28},
                                          {"fontColor", platform::arr({kInk[0], kInk[1], kInk[2]})},
                                          {"align", "center"}}));
    friendsScroll->insert(holder);
    fillerHolder = holder;
}

// Shows the hint under the invite panel with the given alpha. The same key only changes the alpha
// of the text already there; a new key builds the text again. That is why switchLists can pass
// headsUpKey itself to show or hide whatever text is current.
void vMultiplayerInvite::setHeadsUp(const std::string& key, double alpha) {
    auto& as = AS();
    if (headsUpHolder && key == headsUpKey) {
        headsUpHolder->setAlpha(alpha);
        return;
    }
    if (headsUpHolder) headsUpHolder->removeSelf();
    headsUpKey = key;
    auto holder = display::newGroup(group());
    util::textBox::createFormattedText(tbl({{"parent", obj(holder)},
                                          {"text", L(key)},
                                          {"x", as.content.right - 24 - listWidth_ / 2},
                                          {"y", listTop_ + as.screen.height * 0.28 + 30},
                                          {"width", listWidth_ - 20},
                                          {"font", popups::kit::fontAndes()},
                                          {"fontSize", 24},
                                          {"fontColor", platform::arr({1, 0.97, 0.88})},
                                          {"align", "center"}}));
    // Its light text reads on the wood: the whole of it below the invite panel, however many lines.
    const double panelBottom = listTop_ + as.screen.height * 0.28 + 4;
    // The bounds are in content coordinates, so the scene's own y is taken off before they are
    // compared with the panel, which is placed inside the scene group.
    const auto b = holder->contentBounds();
    const double top = b.yMin - group()->y();  // in the scene group's points, as the panel
    // Text without any height is left where it is. With the panel's edge at 500 and the text's top
    // at 490, the holder moves down by 10 plus the gap; a text already low enough does not move.
    // The 0.28 here must stay equal to the panel's height factor in init.
    if (b.yMax > b.yMin && top < panelBottom + kHeadsUpGap) holder->setY(holder->y() + panelBottom + kHeadsUpGap - top);
    holder->setAlpha(alpha);
    headsUpHolder = holder;
}

double vMultiplayerInvite::headsUpAlpha() const { return headsUpHolder ? headsUpHolder->alpha() : 0; }

// Builds one entry for either list. A left entry is placed by its 1-based count and kept in
// FL_Objects; a right one goes into the single slot whatever its count, and the caller has to keep
// it, as switchLists does in invitedObject.
vMultiplayerInvite::EntryPtr vMultiplayerInvite::AddFriendToList(bool leftList, const std::string& username, int count, double avatar,
                                                                 double hearts, bool friendFlag, bool invited, double houseType,
                                                                 const Value& notificationId) {
    auto e = std::make_shared<Entry>();
    e->username = username;
    e->hearts = hearts;
    e->avatar = avatar;
    e->HT = houseType;
    e->N = notificationId;
    e->inFriendsList = friendFlag;
    e->invited = invited;
    e->count = count;
    e->inLeftList = leftList;
    e->ui = display::newGroup(nullptr);
    auto base = display::newImage(e->ui, friendFlag ? "art/menus/adoption/friend_item_base_1.png" : "art/menus/adoption/friend_item_base.png");
    // The width of the base picture sets where the avatar stands; if the art does not load, a
    // width near the list's own is used instead.
    const double w = base ? base->width() : listWidth_ - 20;
    if (base) base->setPosition(0, 0);
    e->base = base;
    const Value def = data::icons::getAvatarInfo(Value(avatar))["def"];
    platform::ImageObjectPtr pic = def["img"].isString() ? display::newImage(e->ui, def["img"].str()) : nullptr;
    // An avatar with no picture of its own, or whose picture fails to load, falls back to the
    // tutorial one.
    if (!pic) pic = display::newImage(e->ui, "art/menus/social/Avatars/tutorial.png");
    if (pic) {
        // Tall pictures are brought down to 84 points before AVATAR_SCALE applies: one of 168 gets
        // a factor of 0.5, while one of 60 keeps 1 and is not enlarged.
        const double s = AVATAR_SCALE * std::min(1.0, 84 / std::max(1.0, pic->height()));
        pic->setScale(s, s);
        pic->setPosition(-w / 2 + 40 + AVATAR_X_OFFSET, AVATAR_Y_OFFSET);
    }
    e->avatarImage = pic;
    e->nameText = display::newText(e->ui, username, 10, -14, popups::kit::fontAndes(), 30);
    e->nameText->setFillColor(kInk[0], kInk[1], kInk[2]);
    e->heartsText = display::newText(e->ui, online::mail::heartsText(hearts), 10, 20, popups::kit::fontAndes(), 30);
    e->heartsText->setFillColor(0.8, 0.2, 0.35);
    // The same grey that switchLists gives a tapped entry, so an invitee looks alike after the
    // list is rebuilt.
    if (invited) {
        if (base) base->setFillColor(0.5, 0.5, 0.5);
        if (pic) pic->setFillColor(0.5, 0.5, 0.5);
    }
    const double x = listWidth_ / 2 + FRIEND_BTN_OFFSET / 2;
    std::weak_ptr<vMultiplayerInvite> weak = std::static_pointer_cast<vMultiplayerInvite>(shared_from_this());
    // The entry owns its ui and the ui owns this listener, so a strong pointer here would form a
    // ring that is never freed. Once FL_Objects or invitedObject lets the entry go, a late touch
    // finds nothing and is ignored.
    std::weak_ptr<Entry> weakEntry = e;
    e->ui->addEventListener("touch", [weak, weakEntry](const Value& ev) -> Value {
        if (ev["phase"].toString("") == "ended")
            if (auto s = weak.lock(); s && !s->destroyed())
                if (auto en = weakEntry.lock()) s->handleTouch(en);
        return Value(true);
    });
    if (leftList) {
        // The entry is placed by its centre: count 1 stands half a row below entriesTop_, count 3
        // two and a half rows below. Counts must run without gaps, as placeSpinner reckons the
        // list's end from the number of entries.
        e->ui->setPosition(x, entriesTop_ + (count - 1) * kEntryHeight + kEntryHeight / 2);
        if (friendsScroll) friendsScroll->insert(e->ui);
        FL_Objects.push_back(e);
        placeSpinner();
    } else {
        e->ui->setPosition(x, 16 + kEntryHeight / 2);
        if (inviteScroll) inviteScroll->insert(e->ui);
    }
    return e;
}

void vMultiplayerInvite::handleTouch(const EntryPtr& entry) { switchLists(entry); }

// Turns an invitation on or off. The right-hand copy is created with invited set, so a tap on it
// takes the same road as a second tap on the marked left entry: both withdraw the invitation.
void vMultiplayerInvite::switchLists(const EntryPtr& entry) {
    if (!entry) return;
    auto tint = [](const EntryPtr& e, double v) {
        if (auto b = std::dynamic_pointer_cast<platform::ImageObject>(e->base)) b->setFillColor(v, v, v);
        if (auto a = std::dynamic_pointer_cast<platform::ImageObject>(e->avatarImage)) a->setFillColor(v, v, v);
    };
    // Removes all places where the name occurs; a name that is not in the list changes nothing.
    auto drop = [this](const std::string& n) { InviteeList.erase(std::remove(InviteeList.begin(), InviteeList.end(), n), InviteeList.end()); };
    if (!entry->invited) {
        setHeadsUp(headsUpKey, 1);
        bool released = false;
        // A full list gives up its earlier invitee before the new one goes in. If that person has
        // an entry on the left, its mark and tint are reset; if the left list was rebuilt without
        // them, only the name kept in invited_removedFromFL tells whom to drop.
        if (static_cast<int>(InviteeList.size()) >= kInviteSlots) {
            for (auto& e : FL_Objects)
                if (e->invited) {
                    e->invited = false;
                    drop(e->username);
                    tint(e, 1);
                    released = true;
                }
            if (!released && !invited_removedFromFL.empty()) drop(invited_removedFromFL);
            if (invitedObject && invitedObject->ui) invitedObject->ui->removeSelf();
            invitedObject = nullptr;
        }
        invited_removedFromFL = released ? std::string() : entry->username;
        tint(entry, 0.5);
        InviteeList.push_back(entry->username);
        // A person who is already a friend needs no record. For anyone else the record is kept
        // here and proceed hands it to the adoption view along with the owners.
        friendToAdd = entry->inFriendsList ? Value()
                                           : tbl({{"UN", entry->username}, {"AI", entry->avatar}, {"H", entry->hearts}, {"HT", entry->HT}, {"N", entry->N}});
        entry->invited = true;
        // For a friend the hint is hidden again; for someone found by search it changes to the
        // text about adding a friend.
        if (entry->inFriendsList) setHeadsUp(headsUpKey, 0);
        else setHeadsUp("mp_feedback_friend_add", 1);
        // The right-hand copy is a separate entry with the same name, so later code matches the
        // two by username and not by pointer.
        invitedObject = AddFriendToList(false, entry->username, 1, entry->avatar, entry->hearts, entry->inFriendsList, true, entry->HT, entry->N);
        return;
    }
    setHeadsUp(headsUpKey, 0);
    // The tapped entry may be the right-hand copy, so the left one is looked up by name and gets
    // its mark and colour back.
    for (auto& e : FL_Objects)
        if (e->username == entry->username) {
            e->invited = false;
            tint(e, 1);
        }
    drop(entry->username);
    if (invitedObject && invitedObject->ui) invitedObject->ui->removeSelf();
    // Must be compared before invitedObject is cleared, or a tap on the copy could no longer be
    // told from one on the left entry.
    const bool copyTapped = entry == invitedObject;
    invitedObject = nullptr;
    if (copyTapped) setHeadsUp("mp_feedback_friend_tap", 0);
    friendToAdd = Value();
}

// Empties the left list but not the invitation: the name of an invited entry is noted, so that
// switchLists can still release it when no left entry carries its mark.
void vMultiplayerInvite::removeLeftEntries() {
    for (auto& e : FL_Objects) {
        if (e->invited) invited_removedFromFL = e->username;
        if (e->ui) e->ui->removeSelf();
    }
    FL_Objects.clear();
}

// Puts the player's friends back on the left, after a search or at the start. Invited marks are
// worked out afresh from InviteeList, so an invitation made before the search is still shown.
void vMultiplayerInvite::restoreFriendList() {
    removeLeftEntries();
    showingSearchResults = false;
    int count = 0;
    for (size_t i = 1; i <= friendList.length(); ++i) {
        const Value f = friendList[static_cast<int>(i)];
        // A friend without a usable name is skipped before the count goes up, so the rows below
        // close the gap.
        auto un = nameOf(f["UN"]);
        if (!un) continue;
        const bool invited = std::find(InviteeList.begin(), InviteeList.end(), *un) != InviteeList.end();
        auto e = AddFriendToList(true, *un, ++count, f["AI"].toNumber(0), comps::hud::boundedNumber(f["H"], 0, 1e12).value_or(0), true,
                                 invited, f["HT"].toNumber(1), f["N"]);
        // The invitee has an entry on the left again, so the noted name is no longer needed to
        // release them.
        if (invited) invited_removedFromFL.clear();
        (void)e;
    }
    setFiller(count > 0 ? "" : (ownName().empty() ? "mp_feedback_register" : "mp_feedback_friend_null"));
}

// Adds one page of answers below the entries already shown. The player's own name, unusable names
// and names already listed are left out; numbers outside their range fall back, for instance a
// heart count below 0 becomes 0 and a house type of 4 becomes 1.
void vMultiplayerInvite::addToSearchResultsFriendList(const Value& rows) {
    const std::string me = ownName();
    for (size_t i = 1; rows.isTable() && i <= rows.length(); ++i) {
        const Value r = rows[static_cast<int>(i)];
        auto un = nameOf(r["UN"]);
        if (!un || *un == me) continue;
        bool listed = false;
        for (auto& e : FL_Objects) listed = listed || e->username == *un;
        if (listed) continue;
        bool isFriend = false;
        for (size_t k = 1; k <= friendList.length(); ++k) isFriend = isFriend || friendList[static_cast<int>(k)]["UN"].toString("") == *un;
        const bool invited = std::find(InviteeList.begin(), InviteeList.end(), *un) != InviteeList.end();
        // With four entries shown the next gets count 5, so a further page continues where the
        // last one stopped.
        AddFriendToList(true, *un, static_cast<int>(FL_Objects.size()) + 1, comps::hud::boundedNumber(r["AI"], 0, 10000).value_or(0),
                        comps::hud::boundedNumber(r["H"], 0, 1e12).value_or(0), isFriend, invited,
                        comps::hud::boundedNumber(r["HT"], 1, 3).value_or(1), r["N"]);
        searchFoundAny = true;
    }
}

// Keeps the spinner just under the last left entry: with n entries it stands n rows and 40 points
// below entriesTop_. It is called again after each left entry is added.
void vMultiplayerInvite::placeSpinner() {
    if (!spinner) return;
    spinner->setPosition(listWidth_ / 2, entriesTop_ + static_cast<double>(FL_Objects.size()) * kEntryHeight + 40);
}

// Stops the waiting state and the spinner only; the entries found so far and showingSearchResults
// stay as they are.
void vMultiplayerInvite::endSearch() {
    searchInProgress = false;
    if (spinner) spinner->removeSelf();
    spinner = nullptr;
}

// Sends the search, or its next page. The arguments are copied into a new table, so continueScan
// does not stay in searchArgs, which the callback reads later to see whether an email was
// searched.
void vMultiplayerInvite::sendSearch(bool continueScan) {
    Value args = platform::Value(platform::Table::make());
    searchArgs.table()->forEach([&](const Value& k, const Value& v) {
        args.set(k.str().c_str(), v);
        return true;
    });
    if (continueScan) args.set("continueScan", 1);
    std::weak_ptr<vMultiplayerInvite> weak = std::static_pointer_cast<vMultiplayerInvite>(shared_from_this());
    online::socialActionFindUser(args, [weak](const Value& r) {
        if (auto s = weak.lock()) s->searchResultsCallback(r);
        else Log::debug("vMultiplayerInvite: a search answer after the scene went; dropped");
    });
}

void vMultiplayerInvite::searchResultsCallback(const Value& result) {
    // A cancelled search drops this answer and asks for no further page. Entries from earlier
    // pages stay on show; only an empty left list is filled with the friends again.
    if (destroyed() || cancelSearch) {
        showingSearchResults = FL_Objects.empty() ? false : showingSearchResults;
        cancelSearch = false;
        endSearch();
        if (!destroyed() && FL_Objects.empty()) restoreFriendList();
        return;
    }
    // A reply without a result code counts as -1 and so ends in the error dialog.
    const int code = static_cast<int>(result["resultcode"].toNumber(-1));
    if (code == nr::kResultSuccess) {
        const Value rows = result["resultdata"];
        addToSearchResultsFriendList(rows);
        if (!rows.isTable() || rows.length() == 0) setFiller("mp_feedback_search_null");
        else if (!FL_Objects.empty()) setFiller("");
        // The search stays in progress while the server has more, so the spinner goes on turning
        // and a new submission is refused until the last page is in.
        if (result["cancontinue"].toNumber(0) == 1) {
            sendSearch(true);
            return;
        }
        endSearch();
        // Sent only after the last page of an email search that added no entry, a tenth of a
        // second later, as an event for the whole runtime. The timer's callback uses nothing of
        // the scene, so it may fire after the scene is gone.
        if (searchArgs["E"].isString() && !searchFoundAny)
            platform::engine().timers.performWithDelay(100, [](const Value&) {
                platform::runtime().dispatchEvent(tbl({{"name", "evtNestaraEmailSearchFailed"}}));
            });
        return;
    }
    endSearch();
    online::openNestaraResultDialog(code);
}

// Follows the field through its phases: began brings back the text saved earlier, editing enforces
// the length, submitted starts a search, and ended saves the text and empties the field. The
// prompt then shows the saved text in the field's place.
void vMultiplayerInvite::userInput(const Value& event) {
    const std::string phase = event["phase"].toString("");
    if (!field) return;
    if (phase == "began") {
        if (prompt) prompt->setVisible(false);
        searchHasFocus = true;
        field->setText(saveText);
        return;
    }
    if (phase == "editing") {
        std::string text = field->text();
        // Clearing the field means going back to the friends. With a search under way that is left
        // to its callback, which sees cancelSearch; otherwise the list is restored at once.
        if (text.empty()) {
            if (searchInProgress) cancelSearch = true;
            else if (showingSearchResults) restoreFriendList();
        }
        const std::string cut = cutSearchText(text);
        if (cut != text) field->setText(cut);
        return;
    }
    std::string text = event["text"].isString() ? event["text"].str() : field->text();
    text = cutSearchText(text);
    if (phase == "submitted" && !text.empty() && !searchInProgress) {
        // Three bytes are the least for a search: "ab" only brings the message about a short name,
        // and the left list is emptied in both cases.
        if (text.size() >= 3) {
            setFiller("");
            // The old entries go before the spinner is placed, as its height depends on how many
            // there are.
            removeLeftEntries();
            showingSearchResults = true;
            searchInProgress = true;
            cancelSearch = false;
            searchFoundAny = false;
            auto sp = display::newImage(nullptr, "art/menus/loading/spinner_loading.png");
            if (sp && friendsScroll) {
                sp->setScale(0.5, 0.5);
                friendsScroll->insert(sp);
                spinner = sp;
                placeSpinner();
            }
            // A text with an @ is sent as E, any other as UN: "ann@" goes the first way, "anna"
            // the second.
            searchArgs = text.find('@') != std::string::npos ? tbl({{"E", text}}) : tbl({{"UN", text}});
            sendSearch(false);
        } else {
            removeLeftEntries();
            setFiller("NESTARA_REG_ERROR_SHORT_NAME");
        }
        if (auto p = std::dynamic_pointer_cast<platform::TextObject>(prompt)) p->setText(text);
    }
    if (phase == "ended") {
        saveText = text;
        if (auto p = std::dynamic_pointer_cast<platform::TextObject>(prompt)) p->setText(text);
        field->setText("");
    }
    if (phase == "ended" || phase == "submitted") {
        // The focus is let go only if it is still this field's, so another field that has taken it
        // meanwhile keeps its keyboard.
        if (platform::native::keyboardFocus() == field) platform::native::setKeyboardFocus(nullptr);
        searchHasFocus = false;
        if (prompt) prompt->setVisible(true);
        if (text.empty())
            if (auto p = std::dynamic_pointer_cast<platform::TextObject>(prompt)) p->setText(L("NESTARA_ONLINE_SEARCH"));
    }
}

void vMultiplayerInvite::update() {
    qvl1000::qvViewBase::update();
    // Set afresh on each update from the list itself, so the button follows an invitation or its
    // withdrawal without further calls.
    if (continueButton) continueButton->setVisible(!InviteeList.empty());
    if (spinner) spinner->setRotation(spinner->rotation() + LOADING_IMAGE_ROT_SPEED);
}

// Goes on to adoption in two steps: the server is asked about the first invitee's invites, then
// the connection is probed, and only then is the outcome judged. The loading overlay stays up
// through both. A running search is cancelled, so that its late answer does not change the lists.
void vMultiplayerInvite::proceed() {
    auto app = game::context();
    if (!app || InviteeList.empty()) return;
    if (searchInProgress) cancelSearch = true;
    const std::string who = InviteeList.front();
    app->showLoad(L("Processing"), false);
    liftUnderLoading();
    std::weak_ptr<vMultiplayerInvite> weak = std::static_pointer_cast<vMultiplayerInvite>(shared_from_this());
    online::socialActionCheckNumMultiplayerInvites(tbl({{"username", who}}), [weak](const Value& r) {
        auto probe = [weak, r](bool connected) {
            auto a = game::context();
            auto s = weak.lock();
            if (!a) return;
            // Comes before the scene is looked at, so the overlay goes away even if the scene was
            // destroyed while waiting.
            a->hideLoad();
            const int code = static_cast<int>(r["resultcode"].toNumber(-1));
            // Every road but the shop's leaves the player here: the scene goes back among the views.
            const bool toShop = connected && code >= 0 && !r["resultdata"]["numInvites"].isNil();
            if (s && !toShop) s->settleAmongViews();
            // The missing connection is judged before the server's code, as a failed request would
            // otherwise be reported by its code and hide the plain cause.
            if (!connected) {
                okPopup("MULTIPLAYER_NO_INTERNET", "MULTIPLAYER_NO_INTERNET_BODY");
                return;
            }
            if (code < 0) {
                if (code == nr::kResultIncompatibleVersion || code == nr::kResultContentUpdateRequired)
                    okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
                else if (code == nr::kResultFloodProtection)
                    online::openNestaraResultDialog(code);
                else
                    okPopup("MULTIPLAYER_NO_INTERNET", "MULTIPLAYER_NO_INTERNET_BODY");
                return;
            }
            // A reply that reports success but carries no count is treated as an unreachable
            // service, not as zero invites.
            if (r["resultdata"]["numInvites"].isNil()) {
                okPopup("nestaraUnavailableUnreachableDialogTitle", "nestaraUnavailableUnreachableDialogBody");
                return;
            }
            if (!s || s->destroyed()) return;
            if (auto& audio = addons::addonAudio::service()) audio->play("uibeep");
            // The names are copied into a table of their own for the next view, in the order of
            // InviteeList.
            Value owners = platform::arr({});
            for (const auto& n : s->InviteeList) owners.table()->append(Value(n));
            a->gotoView("views.vAdoption", tbl({{"isMultiplayer", true}, {"ownerList", owners}, {"friendToAdd", s->friendToAdd}}));
        };
        online::invitationAccept::probeConnection(probe);
    });
}

// Moves the scene out of the views' group into the app's own, just beneath the loading overlay,
// and notes its old parent and place for settleAmongViews. A scene already there is left alone, so
// a second call does not overwrite the noted place.
void vMultiplayerInvite::liftUnderLoading() {
    auto app = game::context();
    auto g = group();
    auto holder = app ? app->group() : nullptr;
    if (!g || !holder || g->parent() == holder) return;
    auto views = g->parent();
    viewsHolder_ = views;
    viewsIndex_ = views ? views->indexOf(g.get()) : 0;
    holder->insert(g);
    // The overlay stays in front of the scene wherever it stands.
    if (app->eggload && app->eggload->group()) {
        // The scene was just inserted in front of its new neighbours, so the overlay has to be
        // brought forward again, or the scene would cover it.
        auto overlay = app->eggload->group();
        if (overlay->parent() == holder) overlay->toFront();
    }
}

// Undoes liftUnderLoading. The noted parent is used once and then forgotten, so a call without a
// lift before it does nothing, and neither does one for a destroyed scene or a parent that is
// gone. A place of 0 means none was known, and the scene goes in at the end.
void vMultiplayerInvite::settleAmongViews() {
    auto g = group();
    auto holder = viewsHolder_.lock();
    viewsHolder_.reset();
    if (!g || !holder || destroyed() || g->parent() == holder) return;
    if (viewsIndex_ > 0) holder->insert(viewsIndex_, g);
    else holder->insert(g);
}

// Starts the shared-egg timers again, which init had stopped, before the nursery is opened.
void vMultiplayerInvite::back() {
    online::createMultiplayerUpdateTimers();
    if (auto app = game::context())
        app->showLoad([] {
            if (auto a = game::context()) a->gotoView("views.vNursery");
        });
}

// Leads to the registration and tells it both ways back: nextView after signing up, and
// backBtnCallBack for its back button. With true it goes there directly; with false the player is
// first asked to confirm.
void vMultiplayerInvite::startSignUp(bool reopenWithRegistration) {
    auto app = game::context();
    const Value basket = app ? app->session["basketid"] : Value();
    Value base = options;
    std::weak_ptr<vMultiplayerInvite> weak = std::static_pointer_cast<vMultiplayerInvite>(shared_from_this());
    auto go = [basket, base, reopenWithRegistration] {
        online::RegistrationOptions o;
        o.nextView = "views.vMultiplayerInvite";
        // Names the basket in the record form that init understands, so the reopened scene works
        // on the same basket.
        o.nextViewArgs = tbl({{"target", tbl({{"basket", tbl({{"phantom", false}, {"index", basket}})}})}});
        o.event = "evtMultiplayerEggRegistration";
        // The options are copied key by key, so adding to them does not alter this scene's own
        // table. The callback holds the copy and not the scene, which may be gone by the time it
        // runs.
        Value again = platform::Value(platform::Table::make());
        if (base.isTable())
            base.table()->forEach([&](const Value& k, const Value& v) {
                if (k.isString()) again.set(k.str().c_str(), v);
                return true;
            });
        if (!reopenWithRegistration) again.set("displayreg", true);
        o.backBtnCallBack = platform::fn([again](const platform::Args&) -> Value {
            if (auto a = game::context()) a->gotoView("views.vMultiplayerInvite", again);
            return {};
        });
        online::startRegistration(o);
    };
    (void)weak;
    if (reopenWithRegistration) go();
    else util::navHelpers::displayReplayConfirmationAndCallFunction(go);
}

// While the search field is in use the back key only closes the keyboard and returns nothing; a
// second press then returns PREV.
std::optional<std::string> vMultiplayerInvite::handleABK() {
    if (searchHasFocus) {
        if (field && platform::native::keyboardFocus() == field) platform::native::setKeyboardFocus(nullptr);
        searchHasFocus = false;
        return std::nullopt;
    }
    return std::string("PREV");
}

bool vMultiplayerInvite::onStart() {
    auto app = game::context();
    if (app) {
        app->AT("viewmpinvite");
        std::weak_ptr<game::Context> weakApp = app;
        // Takes the overlay down a tenth of a second after the start, besides the call at the end
        // of init. The app is held weakly, as it may be gone when the timer fires.
        platform::engine().timers.performWithDelay(100, [weakApp](const Value&) {
            if (auto a = weakApp.lock()) a->hideLoad();
        });
    }
    return false;
}

// Lets go of the keyboard and the scene's own pieces before the base class takes down the rest;
// the focus must be released while the field still exists.
void vMultiplayerInvite::teardown() {
    if (fillerHolder) fillerHolder->removeSelf();
    removeLeftEntries();
    if (spinner) spinner->removeSelf();
    if (field && platform::native::keyboardFocus() == field) platform::native::setKeyboardFocus(nullptr);
    InviteeList.clear();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
