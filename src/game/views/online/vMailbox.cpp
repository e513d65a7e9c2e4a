/*
 * Shows the player's messages as a scrolling list of rows and lets the player open, select and
 * delete them. init draws the frame, list and buttons and calls createMessage for each message
 * that has not expired. Ticks go through onCheckbox or selectAllMessages, which keep numSelected,
 * the delete button and the select-all switch in step, and deleteSelectedMessages then reads the
 * switches themselves. Messages are looked up with findMessage right before a change, because
 * deletions shift their positions. Callbacks that can run later hold weak pointers or look up the
 * user anew, since the scene may be gone by then.
 */
#include "game/views/online/vMailbox.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/art/sheets.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/online/mailRules.h"
#include "game/online/startupChain.h"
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

constexpr const char* kCheckSheet = "art/global_assets/buttons/btn_check.png";
constexpr const char* kIconTable = "art/menus/mailbox/icon_mail";

// Each sound asks for a free channel, so it does not cut off one that is still playing. Without
// the audio service nothing happens.
void play(const char* sound) {
    if (auto& audio = addons::addonAudio::service()) audio->play(sound, tbl({{"channel", audio->findFreeGlobalSfxChannel()}}));
}

// Option tables hold Values, so the group is first cast to the base Object.
Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }

}  // namespace

void vMailbox::registerScene() {
    auto& reg = qvl1000::classes();
    const std::string path = std::string(util::kGameNamespace) + "." + kModule;
    // The test for an existing entry lets registerScene be called more than once.
    if (!reg.has(path)) reg.add(path, [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return create(o); });
}

vMailbox::Frame vMailbox::drawFrame(const platform::GroupPtr& g) {
    auto& as = AS();
    auto bg = display::newImageRect(g, "art/global_assets/misc_panels/bg_wood.png", as.screen.width, as.screen.height);
    if (bg) bg->setPosition(as.content.centerX, as.content.centerY);
    auto header = display::newImage(g, "art/menus/mailbox/bx_mailbox_top.png");
    auto footer = display::newImage(g, "art/menus/mailbox/bx_mailbox_bottom.png");
    // The fallback heights keep the layout usable when an image could not be made, because the
    // list and the buttons are placed by them.
    const double headerH = header ? header->height() : 96, footerH = footer ? footer->height() : 84;
    if (header) {
        // Only the width is stretched, so headerH stays true: an 800-point image on a 1200-point
        // screen gets 1.5. The lower limit of 1 avoids a division by zero.
        header->setXScale(as.screen.width / std::max(1.0, header->width()));
        header->setPosition(as.content.centerX, as.screen.top + headerH / 2);
    }
    if (footer) {
        footer->setXScale(as.screen.width / std::max(1.0, footer->width()));
        footer->setPosition(as.content.centerX, as.screen.bottom - footerH / 2);
    }
    return {header, footer, headerH, footerH};
}

void vMailbox::init(const Value& options) {
    // A second call would draw the frame and the rows again on top of the first ones.
    if (built_) return;
    built_ = true;
    qvl1000::qvViewBase::init(options);
    if (auto& audio = addons::addonAudio::service()) audio->loadSound("trash1");
    numSelected = numSelectable = 0;
    auto g = group();
    auto& as = AS();
    // The buttons' callbacks are owned by objects of this scene, so they hold it weakly and do
    // nothing once it is gone.
    std::weak_ptr<vMailbox> weak = std::static_pointer_cast<vMailbox>(shared_from_this());

    const Frame frame = drawFrame(g);
    const auto& header = frame.header;
    const auto& footer = frame.footer;
    const double headerH = frame.headerH, footerH = frame.footerH;
    headerBottom_ = as.screen.top + headerH;
    footerTop_ = as.screen.bottom - footerH;
    // The list reaches 15 points under the header and 5 under the footer, so rows slide beneath
    // their edges. The top padding of 15 makes up for it: with the header ending at 96 the list
    // starts at 81 and its first row at 96.
    const double listTop = headerBottom_ - 15, listBottom = footerTop_ + 5;
    scrollview = platform::widgets::ScrollView::create(tbl({{"left", as.screen.left},
                                                            {"top", listTop},
                                                            {"width", as.screen.width},
                                                            {"height", listBottom - listTop},
                                                            {"hideBackground", true},
                                                            {"horizontalScrollDisabled", true},
                                                            {"topPadding", 15},
                                                            {"bottomPadding", 10}}));
    if (scrollview) {
        scrollview->takeOverDistance = data::balancing::number("SCROLL_DEADZONE", 10);
        g->insert(scrollview);
    }
    // The header and footer stand over the list's ends.
    if (header) header->toFront();
    if (footer) footer->toFront();

    auto title = display::newText(g, L("MAILBOX_TITLE"), as.content.centerX, as.screen.top + 32 + 10, popups::kit::fontBangoPro(), 45);
    title->setFillColor(1, 0.97, 0.88);

    // The image holds two frames side by side in one sheet: frame 1 is the empty box and frame 2
    // the ticked one.
    auto sheet = display::newImageSheet(kCheckSheet, tbl({{"width", 68}, {"height", 37}, {"numFrames", 2}}));
    bselectall = popups::kit::makeSwitch(tbl({{"parent", obj(g)},
                                              {"sheet", Value(std::static_pointer_cast<platform::Object>(sheet))},
                                              {"frameOff", 1},
                                              {"frameOn", 2},
                                              {"width", 68},
                                              {"height", 37},
                                              {"onRelease", platform::fn([weak](const platform::Args& a) -> Value {
                                                   auto s = weak.lock();
                                                   if (s && !a.empty()) s->selectAllMessages(a[0]["isOn"].truthy());
                                                   return {};
                                               })}}));
    if (bselectall) bselectall->setPosition(as.screen.left + 56, as.screen.top + headerH / 2);

    // Scales a button evenly to 24 points less than its bar: in a 96-point bar a 90-point button
    // gets 72 / 90 = 0.8. The bounds are read before the scale is set, so this is meant for a
    // fresh button.
    auto fit = [](const std::shared_ptr<widgets::Button>& b, double h) {
        if (!b) return;
        const double bh = b->contentBounds().yMax - b->contentBounds().yMin;
        if (bh > 0) b->setScale((h - 24) / bh, (h - 24) / bh);
    };
    bclose = widgets::Button::create(tbl({{"parent", obj(g)},
                                          {"defaultFile", "art/books/btn_close.png"},
                                          {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                               if (auto s = weak.lock()) s->close();
                                               return {};
                                           })}}));
    fit(bclose, headerH);
    if (bclose) bclose->setPosition(as.screen.right - 50, as.screen.top + headerH / 2);
    bdelete = widgets::Button::create(tbl({{"parent", obj(g)},
                                           {"defaultFile", "art/menus/mailbox/btn_delete.png"},
                                           {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                if (auto s = weak.lock()) s->deleteSelectedMessages();
                                                return {};
                                            })}}));
    fit(bdelete, footerH);
    if (bdelete) {
        bdelete->setPosition(as.screen.right - 70, as.screen.bottom - footerH / 2);
        // Hidden while nothing is selected; onCheckbox and selectAllMessages show it.
        bdelete->setVisible(false);
    }

    // Rows, and the deletion of the expired messages a moment later.
    auto user = data::models::sessionUser();
    const Value list = user ? user->data["messages"] : Value();
    // The time is read once, so all messages are judged against the same moment.
    const double now = data::models::modelEgg::now();
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
        const Value m = list[static_cast<int>(i)];
        if (online::mail::isExpired(m, now)) {
            // Deleting inside the loop would shift the list under its index: with message 2 gone,
            // message 3 becomes 2 and the loop steps past it. The timer runs after the loop has
            // ended.
            platform::engine().timers.performWithDelay(1, [m](const Value&) {
                auto u = data::models::sessionUser();
                if (!u) return;
                // The position is searched at the moment of deletion, because other deletions may
                // have moved or removed the message since.
                const Value index = u->findMessage(tbl({{"message", m}}));
                if (index.isNil()) {
                    Log::debug("mailbox: an expired message went before its deletion; skipped");
                    return;
                }
                // Marked as expired, unlike the player's own deletions in deleteSelectedMessages.
                u->deleteMessage(tbl({{"index", index}, {"expired", true}}));
                u->save(true);
            });
            continue;
        }
        createMessage(m);
    }
    if (!list.isTable() || list.length() == 0) {
        auto t = display::newText(nullptr, L("MAILBOX_EMPTY"), as.content.centerX, 120, popups::kit::fontAndes(), 30);
        t->setFillColor(1, 0.97, 0.88);
        if (scrollview) scrollview->insert(t);
        emptyText = t;
    }

    // The shelf's own hamburger button is turned off; settingBtn below opens and closes it through
    // toggleShelf.
    shelf = comps::ShelfMenu::create(tbl({{"parent", obj(g)},
                                          {"children", data::shelfmenu::describe()["MailBox"]},
                                          {"customBtn", true},
                                          {"enableHamburgerButton", false},
                                          {"enableRetractButton", true}}));
    settingBtn = widgets::Button::create(tbl({{"parent", obj(g)},
                                              {"defaultFile", "art/menus/mailbox/btn_msgsettings.png"},
                                              {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                   if (auto s = weak.lock()) s->toggleShelf();
                                                   return {};
                                               })}}));
    fit(settingBtn, footerH);
    if (settingBtn) settingBtn->setPosition(as.screen.left + 70, as.screen.bottom - footerH / 2);
    // The shelf was made before settingBtn, so it is raised here to open above the buttons and the
    // footer.
    if (shelf) shelf->toFront();
    play("swoosh2");
    if (auto app = game::context()) app->hideLoad();
}

void vMailbox::createMessage(const Value& message) {
    if (!scrollview) return;
    auto& as = AS();
    Row row;
    row.message = message;
    row.ui = display::newGroup(nullptr);
    // The place follows from the number of rows so far: the third row starts at 2 * kRowHeight. A
    // row therefore has to be added to `rows` before the next one is made.
    const double y = static_cast<double>(rows.size()) * kRowHeight;
    row.ui->setPosition(0, y);
    const double mid = kRowHeight / 2;
    const double width = as.screen.width;
    // The tap area first, so every other piece is above it.
    auto tap = display::newRect(row.ui, width / 2, mid, width, kRowHeight);
    // The rectangle is fully transparent, and an invisible object gets no touches by default,
    // hence the hit-test flag in the next line.
    tap->setFillColor(1, 1, 1, 0);
    tap->setHitTestable(true);
    row.tapArea = tap;
    std::weak_ptr<vMailbox> weak = std::static_pointer_cast<vMailbox>(shared_from_this());
    // The row by its group: a delete before the tick moves the rows.
    std::weak_ptr<platform::Group> rowUi = row.ui;
    // A pinned message gets no switch. Without one it cannot be selected or deleted here, and it
    // does not count towards numSelectable.
    if (!online::mail::isPinned(message)) {
        auto sheet = display::newImageSheet(kCheckSheet, tbl({{"width", 68}, {"height", 37}, {"numFrames", 2}}));
        row.checkbox = popups::kit::makeSwitch(tbl({{"parent", obj(row.ui)},
                                                    {"sheet", Value(std::static_pointer_cast<platform::Object>(sheet))},
                                                    {"frameOff", 1},
                                                    {"frameOn", 2},
                                                    {"width", 68},
                                                    {"height", 37},
                                                    {"onRelease", platform::fn([weak, rowUi](const platform::Args& a) -> Value {
                                                         auto s = weak.lock();
                                                         if (s && !a.empty()) s->onCheckbox(rowUi.lock(), a[0]["isOn"].truthy());
                                                         return {};
                                                     })}}));
        if (row.checkbox) row.checkbox->setPosition(56, mid);
        ++numSelectable;
    }
    row.iconFrame = online::mail::iconFrame(message);
    const Value table = art::loadTable(kIconTable);
    auto frame = art::getFrameIndex(table, row.iconFrame);
    auto iconSheet = display::newImageSheet(art::imagePath(kIconTable), art::sheetOptions(table));
    // If the sheet or the frame is not found, the row simply has no icon.
    if (iconSheet && frame) {
        auto icon = display::newImageRect(row.ui, iconSheet, *frame, 84, 84);
        icon->setPosition(140, mid);
        row.icon = icon;
    }
    // The badge marks an unread message and sits at the lower right of the icon, whose centre is
    // at 140.
    if (!online::mail::isRead(message)) {
        auto badge = display::newImage(row.ui, "art/global_assets/icon/icon_attention.png");
        if (badge) badge->setPosition(140 + 32, mid + 28);
        row.badge = badge;
    }
    // The left 200 points are for the switch and the icon, and the right 80 for the arrow. On a
    // 1000-point screen the text is 720 wide and centred at 560.
    const double textX = 200, textW = width - textX - 80;
    // Subjects and senders come from outside (other players, the online world): shown as typed.
    auto subject = util::textBox::createFormattedText(tbl({{"parent", obj(row.ui)},
                                                          {"text", util::textBox::escapeMarkup(message["subject"].toString(""))},
                                                          {"x", textX + textW / 2},
                                                          {"y", 34},
                                                          {"width", textW},
                                                          {"font", popups::kit::fontAndesExtraBold()},
                                                          {"fontSize", 32},
                                                          {"fontColor", platform::arr({0.25, 0.14, 0.07})},
                                                          {"align", "left"}}));
    (void)subject;
    auto sender = util::textBox::createFormattedText(
        tbl({{"parent", obj(row.ui)},
             {"text", L("MAILBOX_MESSAGE_FROM") + "*" + util::textBox::escapeMarkup(message["sender"].toString("")) + "*"},
             {"x", textX + textW / 2},
             {"y", 72},
             {"width", textW},
             {"fonts", tbl({{"regular", popups::kit::fontAndes()}, {"bold", popups::kit::fontAndesExtraBold()}})},
             {"fontSize", 26},
             {"fontColor", platform::arr({0.25, 0.14, 0.07})},
             {"align", "left"}}));
    (void)sender;
    auto divider = display::newImageRect(row.ui, "art/menus/mailbox/divider.png", width - 90, 6);
    if (divider) divider->setPosition(90 + (width - 90) / 2, kRowHeight - 4);
    auto arrow = display::newImage(row.ui, "art/menus/inventory/retract.png");
    if (arrow) {
        // The picture is mirrored to point the other way.
        arrow->setXScale(-1);
        arrow->setPosition(width - 30, mid);
    }
    // The message itself is captured, not its row number, because deleting other rows changes the
    // numbers.
    const Value m = message;
    tap->addEventListener("touch", [weak, m](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s) return Value(false);
        const std::string phase = e["phase"].toString("");
        // The message opens when the finger lifts. The other phases are also reported as handled,
        // so they go no further than this row.
        if (phase == "ended") s->openMessage(m);
        return Value(true);
    });
    scrollview->insert(row.ui);
    rows.push_back(std::move(row));
}

void vMailbox::onCheckbox(const platform::GroupPtr& rowUi, bool isOn) {
    // The switch can report after its row was deleted. Such a call is ignored, since it would
    // change the count for a row that is no longer shown.
    const bool shown = rowUi && std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.ui == rowUi; });
    if (!shown) return;
    // The count follows the change of one switch, and the limit at 0 keeps it from going negative.
    numSelected += isOn ? 1 : -1;
    if (numSelected < 0) numSelected = 0;
    if (bdelete) bdelete->setVisible(numSelected > 0);
    // The select-all switch mirrors the rows: with 3 selectable messages it turns on at the third
    // tick and off again when one is removed. With none selectable it stays off.
    if (bselectall) bselectall->setState(numSelected == numSelectable && numSelectable > 0);
}

// Pinned rows have no switch and are passed over, so the count covers just the rows that were
// really set.
void vMailbox::selectAllMessages(bool isOn) {
    int n = 0;
    for (auto& r : rows)
        if (r.checkbox) {
            r.checkbox->setState(isOn);
            ++n;
        }
    numSelected = isOn ? n : 0;
    if (bdelete) bdelete->setVisible(isOn);
}

void vMailbox::deleteSelectedMessages() {
    // First pass: the kept rows move up by one height for each ticked row above them. With rows 1
    // to 4 and ticks on 1 and 3, row 2 moves up by one height to 0 and row 4 by two to kRowHeight.
    // It has to run while the ticked rows are still in `rows`.
    double offset = 0;
    for (auto& r : rows) {
        const bool ticked = r.checkbox && r.checkbox->isOn();
        if (ticked) offset -= kRowHeight;
        else r.ui->setPosition(r.ui->x(), r.ui->y() + offset);
    }
    auto user = data::models::sessionUser();
    // Second pass, from the end: erasing a row shifts only those after it, which have been visited
    // already. The test comes before the decrement takes effect, so the unsigned counter stops at
    // 0.
    for (size_t i = rows.size(); i-- > 0;) {
        Row& r = rows[i];
        if (!(r.checkbox && r.checkbox->isOn())) continue;
        if (user) {
            // Searched anew for each row, since every deletion can shift the stored positions. If
            // the message is already gone from the user's data, the row is still removed.
            const Value index = user->findMessage(tbl({{"message", r.message}}));
            if (!index.isNil()) user->deleteMessage(tbl({{"index", index}}));
        }
        if (r.ui) r.ui->removeSelf();
        // Erased last, because r refers to this element and is not valid afterwards.
        rows.erase(rows.begin() + static_cast<long>(i));
        --numSelectable;
    }
    // One save covers the whole batch.
    if (user) user->save(true);
    if (bselectall) bselectall->setState(false);
    numSelected = 0;
    if (bdelete) bdelete->setVisible(false);
    play("trash1");
}

void vMailbox::openMessage(const Value& message) {
    auto app = game::context();
    if (!app) return;
    play("uibeep");
    // Out of the row's touch: the row goes with this scene.
    std::weak_ptr<game::Context> weakApp = app;
    // The timer keeps its own copy of the message and a weak pointer to the application, so it
    // does not need this scene.
    platform::engine().timers.performWithDelay(1, [weakApp, message](const Value&) {
        if (auto a = weakApp.lock()) a->gotoView("views.vMailboxMessage", tbl({{"message", message}}));
    });
    // This runs before the timer fires, so the message is marked as viewed and saved before the
    // scene changes.
    if (auto user = data::models::sessionUser()) {
        const Value index = user->findMessage(tbl({{"message", message}}));
        if (!index.isNil()) user->markMessageViewed(tbl({{"index", index}}));
        user->save(true);
    }
}

void vMailbox::close() {
    auto app = game::context();
    if (!app) return;
    std::weak_ptr<game::Context> weakApp = app;
    // The rest waits for the load screen's callback, so the settings update is set up and the
    // sound played just before the scene changes. The update is skipped when there is no online
    // chain.
    app->showLoad([weakApp] {
        auto a = weakApp.lock();
        if (!a) return;
        if (a->nestara && a->nestara->chain) a->nestara->chain->setupUpdatePublicSettings();
        play("swoosh3");
        a->gotoView("PREV");
    });
}

void vMailbox::toggleShelf() {
    if (!shelf) return;
    // Any state other than "closed" counts as open, so a press while the shelf is still moving
    // closes it.
    if (shelf->state == "closed") {
        shelf->open();
        if (auto app = game::context()) app->AT("viewsettings");
    } else {
        shelf->close();
    }
}

std::optional<std::string> vMailbox::handleABK() {
    // The back key closes an open shelf first, and the mailbox is left at the next press.
    if (shelf && shelf->state != "closed") shelf->close();
    else close();
    return std::nullopt;
}

bool vMailbox::onStart() {
    auto app = game::context();
    if (app) {
        app->AT("viewmailbox");
        std::weak_ptr<game::Context> weakApp = app;
        // init has already hidden the load screen once; this second call, 100 ms after the start,
        // also takes down one that is raised in between.
        platform::engine().timers.performWithDelay(100, [weakApp](const Value&) {
            if (auto a = weakApp.lock()) a->hideLoad();
        });
    }
    return false;
}

}  // namespace game::views
