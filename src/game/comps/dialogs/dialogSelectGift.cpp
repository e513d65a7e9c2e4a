/*
 * Runs the two Valentine dialogs: one lets the player pick a gift for the house being visited, the
 * other shows the message that comes with a gift. In the first, every icon's touch listener leads
 * to onSelectGift, which tracks the held icon in isOnObject and calls send when the finger lifts
 * over a gift. send posts the gift, closes the dialog, records it in the user's data and may open
 * an award popup. The second has no input of its own and stacks four text blocks, with a picture
 * in the space left over.
 */
#include "game/comps/dialogs/dialogSelectGift.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonDialog.h"
#include "game/comps/hud/ButtonMailbox.h"
#include "game/data/items/dbmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/requests.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

const platform::Color kDarkGrey{0.145, 0.145, 0.145, 1};

// Starts a transition without waiting for it. The callback is wired up only when one is given, and
// drops the tweened object that the engine passes.
void tween(const platform::DisplayObjectPtr& obj, const platform::TweenProps& props, double time, double delay = 0,
           std::function<void()> done = {}) {
    platform::TransitionOptions o;
    o.time = time;
    o.delay = delay;
    if (done) o.onComplete = [done](const platform::TweenablePtr&) { done(); };
    platform::engine().transitions.to(obj, props, o);
}

}  // namespace

// ---- dialogSelectGift ----

bool dialogSelectGift::isAwardCount(double sent) {
    // Awards fall on gifts 1, 5, 20 and 50 and then on each full hundred: 200 counts, 150 does
    // not. The lower bound of 100 keeps 0 out, whose remainder is 0 as well.
    return sent == 1 || sent == 5 || sent == 20 || sent == 50 || (sent >= 100 && std::fmod(sent, 100) == 0);
}

void dialogSelectGift::init(const Value& options) {
    name = "DialogSelectGift";
    housename = options["housename"].toString("standard");
    mailbox = options["mailbox"].as<ButtonMailbox>();
    // The options are copied before they are changed, so the opener's table keeps its own title,
    // body and buttons. Options that are no table give an empty one.
    Value o = options.isTable() ? options.table()->shallowCopy() : platform::Table::make();
    const std::string visited = data::models::appSession()["visitUN"].toString("");
    o.set("title", L("MAILBOX_SEND_GIFT_TITLE"));
    o.set("body", util::format(L("MAILBOX_SEND_GIFT_BODY"), {Value(visited)}));
    o.set("background", "art/menus/popup_valentine.png");
    // The button list is empty because createBody adds a close button of its own.
    o.set("buttons", platform::arr({}));
    o.set("gifts", options["gifts"]);
    dialogBase::init(o);
}

bool dialogSelectGift::createBody(const Value& options) {
    Value gifts = options["gifts"].isTable() ? options["gifts"] : platform::arr({});
    // Too many gifts are refused before anything is built.
    if (gifts.length() > MAX_GIFTS) {
        Log::error("Gift selection popup only supports up to 6 gifts");
        return false;
    }
    // The base gets a copy without text and body, so that it draws none; the original options
    // still hold the body for the text made below.
    Value o = options.table()->shallowCopy();
    o.set("text", Value());
    o.set("body", Value());
    if (!dialogBase::createBody(o)) return false;
    // The body in the dialog's own text: centred dark grey lines.
    double oy = platform::display::content().screenOriginY();
    platform::TextOptions to;
    to.text = options["body"].toString("");
    to.font = "native.systemFont";
    to.fontSize = 36;
    to.align = "center";
    // Eighty percent of the panel's width, rounded to a multiple of 4: 703 gives 562.4 and then
    // 564.
    to.width = std::round(0.8 * dw / 4) * 4;
    body = platform::display::newText(gui, to);
    body->name = "body";
    body->setFillColor(kDarkGrey);
    body->setPosition(left + 100 + body->width() / 2, 165 + oy / 2 + body->height() / 2);
    const double bodyBottom = body->y() + body->height() / 2;
    // Two rows share the space under the body, less 100 at the bottom and 10 per row. A body
    // ending at 300 on a panel ending at 900 leaves 240 for an icon; a cramped panel still gets
    // 20.
    const double iconH = std::max(20.0, (bottom - 100 - bodyBottom) / 2 - 10);

    std::weak_ptr<dialogSelectGift> weak = std::static_pointer_cast<dialogSelectGift>(shared_from_this());
    // Counts the icons placed and not the list position, so a gift that is left out leaves no hole
    // in the grid.
    int k = 0;
    for (size_t i = 1; i <= gifts.length(); ++i) {
        const std::string item = gifts[static_cast<int>(i)].toString("");
        if (!isValentineGift(item)) {
            Log::warn("dialogSelectGift: \"{}\" is no Valentine gift the item database defines; left out", item);
            continue;
        }
        auto icon = rewardicon::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))}, {"item", item}}));
        auto g = icon->group();
        const auto b = g->contentBounds();
        // Every icon is scaled to the same height, whatever its picture's size; one without height
        // keeps scale 1 instead of dividing by zero.
        const double s = b.height() > 0 ? iconH / b.height() : 1;
        g->setScale(s, s);
        const double iconW = b.width() * s;
        // Three to a row, with the middle column under the body's centre. For k = 4 this gives
        // column 1 and row 1, the middle of the second row.
        const int col = k % 3, row = k / 3;
        icon->x = body->x() + (col - 1) * (iconW + ICON_SPACING);
        icon->y = bodyBottom + (row + 0.5) * (iconH + ICON_SPACING);
        // Must come before bounceItem, which takes the group's current y as the height to return
        // to.
        icon->update();
        std::weak_ptr<rewardicon> weakIcon = icon;
        // The listener hangs on an icon that the dialog owns, so it holds both weakly to avoid a
        // cycle. It returns true even when either is gone, which keeps the touch from travelling
        // on.
        g->addEventListener("touch", [weak, weakIcon](const Value& e) -> Value {
            auto d = weak.lock();
            auto ic = weakIcon.lock();
            if (d && ic && !d->destroyed()) d->onSelectGift(ic, e);
            return true;
        });
        icons.push_back(icon);
        // Later icons start later, so the bounce runs through the grid as a wave.
        bounceItem(icon, 300 + ICON_BOUNCE_DELAY_MS * k);
        ++k;
    }

    closeButton = makeCloseButton();
    const auto cb = closeButton->ui->contentBounds();
    // Set in by half its size, the button lies within the panel's top right corner: 60 wide at a
    // right edge of 600, it is centred at 570.
    closeButton->setLoc(right - cb.width() / 2, top + cb.height() / 2);
    return true;
}

// Moves the icon up for half the time and down for the other half, then calls itself again. The
// loop ends when the dialog or the icon is destroyed, which both callbacks check. It must start
// with the icon at rest, as y is read afresh each round; the second tween ends exactly on restY,
// so rounds do not drift.
void dialogSelectGift::bounceItem(const std::shared_ptr<rewardicon>& icon, double delay) {
    std::weak_ptr<dialogSelectGift> weak = std::static_pointer_cast<dialogSelectGift>(shared_from_this());
    std::weak_ptr<rewardicon> weakIcon = icon;
    auto g = icon->group();
    const double restY = g->y();
    const double half = ICON_BOUNCE_TIME_MS / 2;
    tween(g, {{"y", restY - ICON_BOUNCE_OFFSET}}, half, delay, [weak, weakIcon, restY, half] {
        auto d = weak.lock();
        auto ic = weakIcon.lock();
        if (!d || !ic || d->destroyed() || ic->destroyed()) return;
        tween(ic->group(), {{"y", restY}}, half, 0, [weak, weakIcon] {
            auto d2 = weak.lock();
            auto ic2 = weakIcon.lock();
            if (d2 && ic2 && !d2->destroyed() && !ic2->destroyed()) d2->bounceItem(ic2);
        });
    });
}

// Shrinks the icon's background from its resting scale of 0.5 to 0.45 and remembers the icon as
// held. release restores the scale but leaves isOnObject for its callers to clear.
void dialogSelectGift::press(const std::shared_ptr<rewardicon>& icon) {
    isOnObject = icon;
    if (icon->bg) tween(icon->bg, {{"xScale", 0.45}, {"yScale", 0.45}}, 100);
}

void dialogSelectGift::release(const std::shared_ptr<rewardicon>& icon) {
    if (icon && icon->bg) tween(icon->bg, {{"xScale", 0.5}, {"yScale", 0.5}}, 100);
}

// The finger is the icon's it lands on, wherever it slides: the gift under it when it lifts is sent;
// lifted beside every gift (on the card), none.
void dialogSelectGift::onSelectGift(const std::shared_ptr<rewardicon>& icon, const Value& event) {
    const std::string phase = event["phase"].toString("");
    const double x = event["x"].toNumber(), y = event["y"].toNumber();
    // Found by position and not by the listener's icon, because the finger may have slid. Where
    // bounds overlap, the later icon wins.
    std::shared_ptr<rewardicon> under;
    for (const auto& ic : icons)
        if (ic && !ic->destroyed() && ic->group() && ic->group()->contentBounds().contains(x, y)) under = ic;
    auto& in = platform::display::input();
    const auto id = static_cast<int64_t>(event["id"].toNumber(1));
    if (phase == "began") {
        press(icon);
        // With the focus set, later phases of this finger reach the same icon even when it moves
        // off it.
        in.setFocus(icon->group(), id);
    } else if (phase == "moved") {
        // Takes up a new icon only when none is held, for instance after touch has let the held
        // one go.
        if (!isOnObject && under) press(under);
    } else if (phase == "ended" || phase == "cancelled") {
        in.setFocus(nullptr, id);
        if (isOnObject) release(isOnObject);
        if (under) release(under);
        // Remembered before the held icon is cleared, since sending needs a press that began on a
        // gift. A press on the first gift lifted over the third sends the third; a cancelled touch
        // sends nothing.
        const bool pressed = isOnObject != nullptr;
        isOnObject = nullptr;
        if (phase == "ended" && pressed && under) send(under);
    }
}

// A touch that reaches the dialog itself drops the held icon and is consumed, without closing
// anything here.
bool dialogSelectGift::touch(const Value& event) {
    (void)event;
    if (isOnObject) {
        release(isOnObject);
        isOnObject = nullptr;
    }
    return true;
}

// The gift is posted first and the dialog closed next, yet housename is read after that. This
// works because the touch listener's locked pointer keeps the dialog alive until send returns, and
// icon is the caller's own pointer, not the entry teardown clears.
void dialogSelectGift::send(const std::shared_ptr<rewardicon>& icon) {
    const std::string visited = data::models::appSession()["visitUN"].toString("");
    data::models::analytics("valentinesgiven");
    online::socialActionSendValentine(visited, housename, icon->item);
    auto box = mailbox.lock();
    addons::addonDialog::closeDialog(Value(id));
    auto user = data::models::sessionUser();
    // Without user data the gift has been posted, but there is no record, award or burst of
    // hearts.
    if (!user || !user->data.isTable()) return;
    if (!user->data["nestara"].isTable()) user->data.set("nestara", tbl({}));
    Value n = user->data["nestara"];
    if (!n["giftDates"].isTable()) n.set("giftDates", tbl({}));
    // The key joins the visited name and the house: "owl" and "standard" give "owlstandard".
    // Another gift to the same house replaces the day.
    n["giftDates"].set(visited + housename, ButtonMailbox::dayNumber());
    // A missing count is read as 0, so the first gift makes it 1 and already earns an award.
    const double sent = n["valentinesSent"].toNumber(0) + 1;
    n.set("valentinesSent", sent);
    user->dirty = true;
    if (isAwardCount(sent)) {
        const double coins = data::models::tuning("VALENTINE_AWARD_COINS", 50);
        // The flag is shared by all copies of the callback, so the coins are paid once however
        // often ok is released.
        auto paid = std::make_shared<bool>(false);
        std::weak_ptr<data::models::modelUser> weakUser = user;
        Value ok = platform::fn([paid, weakUser, coins](const platform::Args&) -> Value {
            if (*paid) return {};
            *paid = true;
            // The coins follow 300 ms after the button, by which time this dialog is long closed,
            // so the timer holds the user weakly and nothing of the dialog.
            platform::engine().timers.performWithDelay(300, [weakUser, coins](const Value&) {
                popups::kit::playSound("coinpickup");
                if (auto u = weakUser.lock()) u->adjustCoins(tbl({{"coins", coins}}));
            });
            return {};
        });
        popups::openTemplate("Ok", tbl({{"background", tbl({{"filename", "art/menus/popup_valentine.png"}})},
                                        {"title", tbl({{"text", L("VALENTINE_AWARD_TITLE")}})},
                                        {"body", tbl({{"text", util::format(L("VALENTINE_AWARD_BODY"), {Value(coins)})}})},
                                        {"icon", tbl({{"filename", "art/menus/valentine_hearts.png"}})},
                                        {"buttons", tbl({{"ok", tbl({{"onRelease", ok}})}})}}));
    }
    if (box) {
        std::weak_ptr<ButtonMailbox> weakBox = box;
        // The hearts start 50 ms after the close, and only if the mailbox button still exists by
        // then.
        platform::engine().timers.performWithDelay(50, [weakBox](const Value&) {
            if (auto b = weakBox.lock()) b->burstHearts();
        });
    }
}

// The close button was made outside the base's button list and is destroyed here. Clearing
// isOnObject matters too, as it would keep a held icon alive.
void dialogSelectGift::teardown() {
    for (auto& i : icons)
        if (i) i->destroy();
    icons.clear();
    isOnObject = nullptr;
    if (closeButton) closeButton->destroy();
    closeButton = nullptr;
    dialogBase::teardown();
}

// ---- dialogValentine ----

void dialogValentine::init(const Value& options) {
    name = "DialogValentine";
    Value o = options.isTable() ? options.table()->shallowCopy() : platform::Table::make();
    // A title from the opener wins; otherwise it is built from the egg's name, which is empty when
    // no egg is given.
    if (!o["title"].isString()) {
        auto egg = options["egg"].as<data::models::modelEgg>();
        o.set("title", util::format(L("VALENTINE_GIFT_TITLE"), {Value(egg ? egg->getName() : std::string())}));
    }
    o.set("bodyfontsize", 30);
    // Read by createBody, so it is set before the base's init.
    shadow_ = options["bodyshadow"].truthy();
    dialogBase::init(o);
}

// Returns a group whose origin is the text's top left corner, as each copy is shifted by half its
// own size. An empty text gives null, which createBody counts as height 0.
platform::GroupPtr dialogValentine::createTextBlock(const std::string& text, bool shadow, const std::string& align) {
    if (text.empty()) return nullptr;
    auto g = platform::display::newGroup(gui);
    platform::TextOptions to;
    to.text = text;
    to.font = "native.systemFont";
    to.fontSize = 30;
    to.align = align;
    to.width = std::round(0.8 * dw / 4) * 4;
    auto make = [&](double dx, double dy, const platform::Color& c) {
        auto t = platform::display::newText(g, to);
        t->setFillColor(c);
        t->setPosition(dx + t->width() / 2, dy + t->height() / 2);
        return t;
    };
    // The dark copy is drawn first, 2 to the right and below, so that the white one covers it.
    // Without a shadow a single dark grey copy is enough.
    if (shadow) {
        make(2, 2, platform::Color{0.196, 0.196, 0.196, 1});
        make(0, 0, platform::Color{1, 1, 1, 1});
    } else {
        make(0, 0, kDarkGrey);
    }
    return g;
}

bool dialogValentine::createBody(const Value& options) {
    if (!dialogBase::createBody(options)) return false;
    const double oy = platform::display::content().screenOriginY();
    const double x0 = left + 100, y0 = 165 + oy / 2;
    const char* keys[] = {"VALENTINE_GIFT_BODY_01", "VALENTINE_GIFT_BODY_02", "VALENTINE_GIFT_BODY_03"};
    const char* aligns[] = {"left", "left", "right"};
    // Null blocks are stored as well, so that the indexes 0 to 3 below always match their texts.
    for (int i = 0; i < 3; ++i) blocks.push_back(createTextBlock(L(keys[i]), shadow_, aligns[i]));
    const double giftCoins = data::models::tuning("VALENTINE_GIFT_COINS", 25);
    // Grouped digits where the text takes a text; a number where it takes a number.
    const std::string fourth = L("VALENTINE_GIFT_BODY_04");
    Value coinsArg = fourth.find("%s") != std::string::npos ? Value(N(Value(giftCoins))) : Value(giftCoins);
    blocks.push_back(createTextBlock(util::format(fourth, {coinsArg}), shadow_, "center"));
    auto h = [](const platform::GroupPtr& g) { return g ? g->contentBounds().height() : 0.0; };
    double h1 = h(blocks[0]), h2 = h(blocks[1]), h3 = h(blocks[2]), h4 = h(blocks[3]);
    // An extra text from the options stands first, where the base put it.
    double y = body ? body->y() + body->height() / 2 + 10 : y0;
    if (blocks[0]) blocks[0]->setPosition(x0, y);
    double y2 = y + 0.5 * (h1 + h2) + 60;
    if (blocks[1]) blocks[1]->setPosition(x0, y2);
    double y3 = y2 + 0.5 * (h2 + h3) + 10;
    if (blocks[2]) blocks[2]->setPosition(x0, y3);
    // The bounds are in screen content coordinates while the blocks are placed inside gui, so
    // gui's own y is taken off.
    double rowTop = bui && !buttons.empty() ? bui->contentBounds().yMin - gui->y() : bottom;
    // The fourth block is placed upwards from the button row, unlike the three above it, and the
    // picture gets the space between.
    double y4 = rowTop - h4 - 10;
    if (blocks[3]) blocks[3]->setPosition(x0, y4);
    const double spaceTop = y3 + h3, spaceBottom = y4;
    picture = platform::display::newImage(gui, "art/menus/valentine_hearts.png");
    picture->name = "picture";
    // The picture is scaled to fill the gap exactly, up or down: 300 high in a gap of 150 becomes
    // 0.5. With 10 or less to fill, it keeps its own size.
    if (spaceBottom - spaceTop > 10 && picture->height() > 0) {
        double s = (spaceBottom - spaceTop) / picture->height();
        picture->setScale(s, s);
    }
    // Its lower edge rests on the top of the fourth block.
    picture->setPosition(dbg ? dbg->x() : AS().w50, spaceBottom - picture->height() * picture->yScale() / 2);
    return true;
}

// Skips a path that is already registered, so a second call changes nothing.
void registerGiftDialogs() {
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogSelectGift::kModulePath)) reg.add<dialogSelectGift>(dialogSelectGift::kModulePath);
    if (!reg.has(dialogValentine::kModulePath)) reg.add<dialogValentine>(dialogValentine::kModulePath);
}

namespace {
// Constructed before main, handing registerGiftDialogs to DialogKind so that both dialogs can be
// opened by module name.
const DialogKind kKind(registerGiftDialogs);
}  // namespace

}  // namespace comps
