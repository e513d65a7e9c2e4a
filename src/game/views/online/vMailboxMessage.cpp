/*
 * Builds and runs the scene that shows a single mailbox message. init lays out the frame and a
 * scrolling list, then picks a body by the message's type; the body pieces stack downwards, each
 * pushing contentBottom_ lower, so the order in which they are added is their order on screen.
 * Only when the body is complete are the paper behind it and the scroll height sized from that
 * value. From then on update shows or hides the scroll arrows, taps collect gifts, open a code
 * dialog or delete the message, and teardown reports the reading once.
 */
#include "game/views/online/vMailboxMessage.h"

#include "game/views/online/vMailbox.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/services/hudCommon.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/codeEntries.h"
#include "game/online/requests.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/util/textBox.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// Option tables hold the base Object type, so a group is cast up before it can be passed as a
// parent.
Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }

}  // namespace

// Files the scene under the game namespace plus its module name. The check makes a repeated call
// harmless: a path already present keeps its first factory.
void vMailboxMessage::registerScene() {
    auto& reg = qvl1000::classes();
    const std::string path = std::string(util::kGameNamespace) + "." + kModule;
    if (!reg.has(path)) reg.add(path, [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return create(o); });
}

// Returns null without a scroll view. Otherwise returns the text's own group, or the bare holder
// when the layout produced none; in that last case contentBottom_ does not move, so the next piece
// starts where this one would have.
platform::DisplayObjectPtr vMailboxMessage::addText(const std::string& text, double x, double y, double width, bool formatting,
                                                    const char* align, double size) {
    if (!scrollview) return nullptr;
    auto holder = display::newGroup(nullptr);
    auto t = util::textBox::createFormattedText(tbl({{"parent", obj(holder)},
                                                    {"text", text},
                                                    {"x", x},
                                                    {"y", y},
                                                    {"width", width},
                                                    {"fonts", tbl({{"regular", popups::kit::fontAndes()}, {"bold", popups::kit::fontAndesExtraBold()}})},
                                                    {"fontSize", size},
                                                    {"fontColor", platform::arr({0.25, 0.14, 0.07})},
                                                    {"altFontColor", platform::arr({0.953, 0.271, 0.365})},
                                                    {"ignoreFormatting", !formatting},
                                                    {"align", align}}));
    scrollview->insert(holder);
    auto g = t ? t->group() : nullptr;
    // The layout centres the text on x, y: x and y here are its box's left and top.
    if (g) {
        // The height is known only after the layout has wrapped the text. With x 32, y 45, width
        // 400 and a measured height of 60, the centre goes to 232, 75 and contentBottom_ becomes
        // at least 105.
        const double h = g->contentHeight();
        g->setPosition(x + width / 2, y + h / 2);
        contentBottom_ = std::max(contentBottom_, y + h);
    }
    return g ? platform::DisplayObjectPtr(g) : platform::DisplayObjectPtr(holder);
}

// Here x is the button's horizontal centre and y its top edge, unlike addText, where x is the left
// edge. Without a scroll view the button comes back unplaced and contentBottom_ is unchanged.
std::shared_ptr<widgets::Button> vMailboxMessage::addButton(const char* file, double x, double y, std::function<void()> onRelease) {
    auto b = widgets::Button::create(tbl({{"defaultFile", file},
                                          {"onRelease", platform::fn([onRelease](const platform::Args&) -> Value {
                                               // Calling an empty std::function throws, so a button
                                               // made without an action has to be caught here.
                                               if (onRelease) onRelease();
                                               return {};
                                           })}}));
    if (!b || !scrollview) return b;
    // Its one accept control, an icon without words: scripts tap it by this name in any language.
    b->name = "acceptButton";
    const double h = b->contentHeight();
    b->setPosition(x, y + h / 2);
    scrollview->insert(b);
    contentBottom_ = std::max(contentBottom_, y + h);
    return b;
}

void vMailboxMessage::init(const Value& options) {
    // Everything below adds objects to the group, so a second call would draw the whole scene
    // twice.
    if (built_) return;
    built_ = true;
    qvl1000::qvViewBase::init(options);
    // A missing or malformed message becomes an empty table, so later lookups fall back to their
    // defaults: an empty subject, and an empty type, which ends in the generic body.
    message = options["message"].isTable() ? options["message"] : Value(tbl());
    auto g = group();
    auto& as = AS();
    // The handlers below are held by buttons this scene owns. A strong pointer in them would form
    // a cycle and keep the scene alive for good.
    std::weak_ptr<vMailboxMessage> weak = std::static_pointer_cast<vMailboxMessage>(shared_from_this());

    const auto frame = vMailbox::drawFrame(g);
    const auto& header = frame.header;
    footer = frame.footer;
    const double headerH = frame.headerH, footerH = frame.footerH;
    // The list reaches 15 under the header and 5 under the footer. With a header of 96 and a
    // footer of 84 it starts 81 below the screen top and ends 79 above the bottom; the top padding
    // of 15 brings the resting content back out from under the header.
    const double listTop = as.screen.top + headerH - 15, listBottom = as.screen.bottom - footerH + 5;
    scrollview = platform::widgets::ScrollView::create(tbl({{"left", as.screen.left},
                                                            {"top", listTop},
                                                            {"width", as.screen.width},
                                                            {"height", listBottom - listTop},
                                                            {"hideBackground", true},
                                                            {"horizontalScrollDisabled", true},
                                                            {"topPadding", 15},
                                                            {"bottomPadding", 20},
                                                            {"hideScrollBar", true}}));
    if (scrollview) {
        scrollview->takeOverDistance = data::balancing::number("SCROLL_DEADZONE", 10);
        g->insert(scrollview);
    }
    // The scroll view was inserted after the frame and would cover it. Raising both strips lets
    // the scrolled content disappear behind them.
    if (header) header->toFront();
    if (footer) footer->toFront();

    // A subject from outside stands as typed.
    auto title = util::textBox::createFormattedText(tbl({{"parent", obj(g)},
                                                        {"text", util::textBox::escapeMarkup(message["subject"].toString(""))},
                                                        {"x", as.content.centerX},
                                                        {"y", as.screen.top + headerH / 2},
                                                        {"width", as.screen.width - 260},
                                                        {"font", popups::kit::fontAndesExtraBold()},
                                                        {"fontSize", 35},
                                                        {"fontColor", platform::arr({1, 0.97, 0.88})},
                                                        {"align", "center"}}));
    (void)title;
    // Scales a button evenly so that 12 stays free above and below it in its strip: for a strip of
    // 96, a button 144 high gets (96 - 24) / 144 = 0.5. A height of zero is left alone, as it
    // would divide by zero.
    auto fit = [](const std::shared_ptr<widgets::Button>& b, double h) {
        if (!b) return;
        const double bh = b->contentHeight();
        if (bh > 0) b->setScale((h - 24) / bh, (h - 24) / bh);
    };
    bback = widgets::Button::create(tbl({{"parent", obj(g)},
                                         {"defaultFile", "art/global_assets/buttons/btn_back.png"},
                                         {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                              if (auto s = weak.lock()) s->back();
                                              return {};
                                          })}}));
    fit(bback, headerH);
    if (bback) bback->setPosition(as.screen.left + 60, as.screen.top + headerH / 2);
    // The flag may be a number or a boolean, and either form counts. A pinned message gets no
    // delete button, so bdelete stays null.
    const bool pinned = message["stickied"].toNumber(0) != 0 || message["stickied"] == Value(true);
    if (!pinned) {
        bdelete = widgets::Button::create(tbl({{"parent", obj(g)},
                                               {"defaultFile", "art/menus/mailbox/btn_delete.png"},
                                               {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                    if (auto s = weak.lock()) s->deleteMessage();
                                                    return {};
                                                })}}));
        fit(bdelete, footerH);
        if (bdelete) bdelete->setPosition(as.screen.right - 70, as.screen.bottom - footerH / 2);
    }

    // The bodies start at left + 32, so taking 64 off the width leaves equal margins: on a screen
    // 640 wide the text runs from 32 to 608.
    Area area;
    area.left = 0;
    area.right = as.screen.width;
    area.width = as.screen.width - 64;
    const std::string type = message["type"].toString("");
    if (type == "invitation") createInvitationBody(area);
    else if (type == "transfer") createTransferBody(area);
    else if (type == "referral intro") createReferralEntryBody(area);
    else if (type == "golden egg referral") createGoldenEggRefBody(area);
    else createGenericMessageBody(area);
    // The paper and the scroll height both depend on contentBottom_, so it must take in
    // pictureBottom_ before either is set.
    contentBottom_ = std::max(contentBottom_, pictureBottom_);
    if (scrollview) {
        // A sheet of paper under the message keeps its texts readable over the wood.
        auto paper = display::newRoundedRect(nullptr, as.screen.width / 2, 20 + (contentBottom_ + 10) / 2, as.screen.width - 24,
                                             contentBottom_ + 10, 18);
        paper->setFillColor(1, 0.98, 0.93);
        paper->setStrokeColor(0.45, 0.28, 0.14);
        paper->setStrokeWidth(3);
        // Index 0 puts the sheet behind the body pieces, which are already in the list by now.
        scrollview->insert(0, paper);
        scrollview->setScrollHeight(contentBottom_ + 40);
    }

    // Makes one bobbing arrow at the right edge, hidden until update decides. With delta set, bob
    // is an offset from y and not a target. The handle is kept in bobs_ so that teardown can stop
    // the movement.
    auto arrow = [&](const char* file, double y, double bob) -> platform::DisplayObjectPtr {
        auto a = display::newImage(g, file);
        if (!a) return nullptr;
        a->setPosition(as.screen.right - 12 - a->width() / 2, y);
        platform::TransitionOptions t;
        t.time = 700;
        t.easing = "continuousLoop";
        t.delta = true;
        t.iterations = 0;
        bobs_.push_back(platform::engine().transitions.to(a, {{"y", bob}}, t));
        a->setVisible(false);
        return a;
    };
    scrollup = arrow("art/global_assets/icon/icon_scroll_up.png", listTop + 12 + 22, 6);
    scrolldown = arrow("art/global_assets/icon/icon_scroll_down.png", listBottom - 12 - 22, -6);
    if (type == "referral intro")
        if (auto app = game::context()) app->AT("referred_mail", tbl());
}

void vMailboxMessage::createGenericMessageBody(const Area& area) {
    bodyKind = "generic";
    body = addText(message["content"].toString(""), area.left + 32, 45, area.width);
    const Value items = message["items"];
    std::weak_ptr<vMailboxMessage> weak = std::static_pointer_cast<vMailboxMessage>(shared_from_this());
    // Items count from 1. An entry that is not a table is skipped and takes neither space nor a
    // slot in gifts, so positions in items and gifts can differ.
    for (size_t i = 1; items.isTable() && i <= items.length(); ++i) {
        const Value entry = items[static_cast<int>(i)];
        if (!entry.isTable()) continue;
        // Each gift takes 12 of gap, a cell of 135 and 36 for its label. From a bottom of 200 the
        // cell spans 212 to 347, the label is centred at 365 and the new bottom is 383.
        const double top = contentBottom_ + 12;
        const double cx = area.left + 32 + area.width / 2;
        auto frame = display::newRect(nullptr, cx, top + 135.0 / 2, 150, 135);
        frame->setFillColor(1, 1, 1, 0);
        if (scrollview) scrollview->insert(frame);
        Gift gift;
        gift.entry = entry;
        const bool collected = entry["collected"].toNumber(0) == 1 || entry["collected"] == Value(true);
        // A gift already collected gets only its label; with no icon there is nothing to tap.
        if (!collected) {
            // A missing or zero quantity counts as 1. collectGift applies the same minimum, so the
            // number shown and the number given agree.
            gift.icon = comps::rewardicon::create(tbl({{"item", entry["item"]}, {"quantity", std::max(1.0, entry["quantity"].toNumber(1))}}));
            if (gift.icon && gift.icon->group()) {
                gift.icon->group()->setPosition(cx, top + 135.0 / 2);
                const double w = gift.icon->group()->contentWidth();
                // Shrinks only: an icon 280 wide gets 0.5, one 100 wide stays at full size.
                if (w > 0) gift.icon->group()->setScale(std::min(1.0, 140 / w), std::min(1.0, 140 / w));
                if (scrollview) scrollview->insert(gift.icon->group());
                // The slot this gift will take, since it is pushed at the end of this pass. The
                // handler keeps an index and not a pointer because a growing vector moves its
                // elements.
                const size_t index = gifts.size();
                gift.icon->group()->addEventListener("touch", [weak, index](const Value& e) -> Value {
                    if (e["phase"].toString("") == "ended")
                        if (auto s = weak.lock()) s->collectGift(index);
                    return Value(true);
                });
            }
        }
        gift.label = display::newText(nullptr, L(collected ? "MESSAGE_GIFT_COLLECTED" : "MESSAGE_GIFT_NOT_COLLECTED"), cx, top + 135 + 18,
                                      popups::kit::fontAndesExtraBold(), 24);
        gift.label->setFillColor(0.25, 0.14, 0.07);
        if (scrollview) scrollview->insert(gift.label);
        contentBottom_ = top + 135 + 36;
        gifts.push_back(std::move(gift));
    }
}

void vMailboxMessage::collectGift(size_t index) {
    if (index >= gifts.size()) return;
    Gift& g = gifts[index];
    if (g.entry["collected"].toNumber(0) == 1 || g.entry["collected"] == Value(true)) return;
    auto user = data::models::sessionUser();
    // Leaving before the entry is marked keeps the gift collectable by a later tap.
    if (!user) return;
    Value reward = tbl({{"item", g.entry["item"]}, {"quantity", std::max(1.0, g.entry["quantity"].toNumber(1))}});
    if (!g.entry["src"].isNil()) reward.set("src", g.entry["src"]);
    // Marked first: a second tap in the same frame finds it collected.
    g.entry.set("collected", 1);
    user->giveItems(platform::arr({reward}));
    // Sent as "accept" in the report teardown makes.
    accepted = true;
    if (g.icon && g.icon->group()) g.icon->group()->setVisible(false);
    if (g.label) g.label->setText(L("MESSAGE_GIFT_COLLECTED"));
    user->dirty = true;
    if (auto app = game::context(); app && app->manager) app->manager->saveAll(true);
    else user->save(true);
}

void vMailboxMessage::createTransferBody(const Area& area) {
    bodyKind = "transfer";
    intro = addText(L("ZARIRI_MAILBOX_MESSAGE_INTRO"), area.left + 32, 45, area.width);
    // Picture and text both start at this height, side by side: the text takes 65% of the width
    // from the left, the picture ends at the right margin.
    const double below = contentBottom_ + 32;
    auto pic = display::newImage(nullptr, "art/global_assets/icon/icon_transfer.png");
    if (pic && scrollview) {
        pic->setPosition(area.left + 32 + area.width - pic->width() / 2, below + pic->height() / 2);
        scrollview->insert(pic);
        icon = pic;
    }
    body = addText(message["content"].toString(""), area.left + 32, below, area.width * 0.65);
    // addText counted only the text. With both starting at 150, a text 80 high and a picture 120
    // high, the bottom must be 270 so that the button, 16 lower, clears the picture.
    if (pic) contentBottom_ = std::max(contentBottom_, below + pic->height());
    // The handler holds its own Value of the message and no pointer to the scene, so it neither
    // keeps the scene alive nor depends on it.
    const Value m = message;
    baccept = addButton("art/global_assets/buttons/btn_ok.png", area.left + 32 + area.width / 2, contentBottom_ + 16,
                        [m] { online::codeEntries::openTransferIDDialog(m); });
}

void vMailboxMessage::createReferralEntryBody(const Area& area) {
    bodyKind = "referral";
    body = addText(message["content"].toString(""), area.left + 32, 45, area.width);
    const Value m = message;
    baccept = addButton("art/global_assets/buttons/btn_ok.png", area.left + 32 + area.width / 2, contentBottom_ + 16,
                        [m] { online::codeEntries::openReferralEntryDialog(m); });
}

void vMailboxMessage::createGoldenEggRefBody(const Area& area) {
    // This kind makes update keep both scroll arrows hidden.
    bodyKind = "golden";
    body = addText(message["content"].toString(""), area.left + 32, 45, area.width);
    const Value m = message;
    baccept = addButton("art/global_assets/buttons/btn_ok.png", area.left + 32 + area.width / 2, contentBottom_ + 16, [m] {
        auto u = data::models::sessionUser();
        // Looked up at the tap and not when the body is built, because the message's place in the
        // mailbox can change meanwhile. Without a user or a match the index passed on is 0.
        const Value index = u ? u->findMessage(tbl({{"message", m}})) : Value();
        online::codeEntries::openGoldenEggCodeEntry(index.toInt(0));
    });
}

// Does nothing unless both the context and the session user exist. Deleting an invitation also
// declines it: the decline is recorded and saved locally before the request goes out.
void vMailboxMessage::deleteMessage() {
    auto app = game::context();
    auto user = data::models::sessionUser();
    if (!app || !user) return;
    if (message["type"].toString("") == "invitation") {
        if (!user->data["declinedInvites"].isTable()) user->data.set("declinedInvites", platform::arr({}));
        user->data["declinedInvites"].table()->append(tbl({{"UN", message["sender"]}, {"CEID", message["multiplayerId"]}}));
        user->dirty = true;
        if (auto house = data::models::sessionHouse()) house->save();
        user->save(true);
        if (app->manager) app->manager->saveAll(true);
        // The answer is only logged, so the deletion below neither waits for it nor depends on its
        // result.
        online::socialActionAcceptMultiplayerInvite(tbl({{"UN", message["sender"]},
                                                         {"CEID", message["multiplayerId"]},
                                                         {"localUser", comps::hud::ownUserName()},
                                                         {"accept", "false"}}),
                                                    [](const Value& r) { Log::debug("mailbox: the decline answered {}", r["resultcode"].toNumber(0)); });
    }
    // A nil index means the message has already left the mailbox. The deletion is then skipped,
    // but the user is still saved and the scene still closes.
    const Value index = user->findMessage(tbl({{"message", message}}));
    if (!index.isNil()) user->deleteMessage(tbl({{"index", index}}));
    user->save(true);
    app->gotoView("PREV");
}

// Names the list scene outright, whereas deleteMessage leaves through "PREV".
void vMailboxMessage::back() {
    if (auto app = game::context()) app->gotoView("views.vMailbox");
}

std::optional<std::string> vMailboxMessage::handleABK() {
    back();
    return std::nullopt;
}

void vMailboxMessage::update() {
    qvl1000::qvViewBase::update();
    if (!scrollview || bodyKind == "golden") {
        if (scrollup) scrollup->setVisible(false);
        if (scrolldown) scrolldown->setVisible(false);
        return;
    }
    const double y = scrollview->getContentPosition().y;
    // The half unit of slack absorbs rounding at both ends. With a padding of 15, a view 840 high
    // and a scroll height of 1200, y = 15 shows only the down arrow; at y = -360 only the up arrow
    // shows, since 840 is not below 839.5.
    if (scrollup) scrollup->setVisible(y < scrollview->topPadding - 0.5);
    if (scrolldown) scrolldown->setVisible(scrollview->height() < y + scrollview->scrollHeight() - 0.5);
}

bool vMailboxMessage::onStart() {
    auto app = game::context();
    if (app) {
        app->AT("viewmessage");
        // Held weakly so that the pending timer does not keep the context alive; if it is gone by
        // then, the callback does nothing.
        std::weak_ptr<game::Context> weakApp = app;
        platform::engine().timers.performWithDelay(100, [weakApp](const Value&) {
            if (auto a = weakApp.lock()) a->hideLoad();
        });
    }
    return false;
}

void vMailboxMessage::teardown() {
    // The flag keeps the report to one per scene even if teardown runs again.
    if (!reported_) {
        reported_ = true;
        if (auto app = game::context()) app->AT("readmail", tbl({{"type", message["type"]}, {"accept", accepted}, {"prepaid", false}}));
    }
    // Stopped before the base teardown, as these transitions still move arrows that belong to this
    // scene.
    for (auto& h : bobs_) platform::engine().transitions.cancel(h);
    bobs_.clear();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
