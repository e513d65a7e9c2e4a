/*
 * Shows the gifts waiting for one house as a column of tags and hands them over in two steps.
 * Collecting a tag, by a tap or with the collect button, takes the gift off the board and out of
 * the house's pending list and queues its event. When the dialog is torn down the queued events go
 * out in one removal request, and its answer decides whether the items are put into the houses. A
 * tap takes two handlers: the tag's touch listener remembers the tag, then the list's listener
 * tells a tap from a scroll.
 */
#include "game/comps/dialogs/dialogMailbox.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/data/nestara.h"
#include "game/widgets/popups/toolkit.h"
#include "game/comps/hud/ButtonMailbox.h"
#include "game/comps/dialogs/dialogSelectGift.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/particles.h"
#include "game/online/requests.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

// About 100, 66 and 49 out of 255, used for both text lines of a tag.
const platform::Color kTagText{0.392, 0.259, 0.192, 1};

// The fixed width makes a long translation wrap, so the height is known only afterwards; callers
// measure it to place the train below.
platform::TextObjectPtr boardText(const platform::GroupPtr& parent, const std::string& text, double width) {
    platform::TextOptions to;
    to.text = text;
    to.font = "native.systemFontBold";
    to.fontSize = 24;
    to.align = "center";
    to.width = width;
    auto t = platform::display::newText(parent, to);
    // Cream on the wood board: the tags' brown stood under 3:1 there.
    t->setFillColor(1, 0.97, 0.9);
    return t;
}

// A null object is skipped. The fade starts from the object's present alpha.
void fade(const platform::DisplayObjectPtr& obj, double alpha, double time, double delay = 0) {
    if (!obj) return;
    platform::TransitionOptions o;
    o.time = time;
    o.delay = delay;
    platform::engine().transitions.to(obj, {{"alpha", alpha}}, o);
}

}  // namespace

void dialogMailbox::init(const Value& options) {
    name = "DialogMailbox";
    housename = options["housename"].toString("standard");
    mailbox = options["mailbox"].as<ButtonMailbox>();
    // The callback goes into a copy, so the opener's own table stays as it was. It has to be set
    // before dialogBase::init, which receives the options.
    Value o = options.isTable() ? options.table()->shallowCopy() : platform::Table::make();
    std::weak_ptr<dialogMailbox> weak = std::static_pointer_cast<dialogMailbox>(shared_from_this());
    o.set("callback", platform::fn([weak](const platform::Args& a) -> Value {
              auto d = weak.lock();
              // The pressed button's key is the second argument; a missing one becomes an empty
              // string, which onButtonPressed ignores.
              return d ? d->onButtonPressed(a.size() > 1 ? a[1].toString("") : "") : Value();
          }));
    dialogBase::init(o);
}

bool dialogMailbox::createBody(const Value& options) {
    (void)options;
    auto& content = platform::display::content();
    // The group's origin is the middle of the screen, so everything on the board is laid out
    // around 0, 0, with negative values to the left and above.
    gui->setPosition(AS().w50, content.screenOriginY() + content.contentHeight() / 2);
    // The order matters: the background sets the edges that the list and the buttons are placed
    // by, and the particle layer comes last so that hearts draw over all of them.
    createBackground();
    createScrollView();
    createMailButtons();
    layer = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))}}));
    layer->timek = 2.5;
    // The particles work in content coordinates.
    if (layer->ui) layer->ui->setPosition(-gui->x(), -gui->y());
    // The table counts from 1. Each tag keeps its entry, which is how collectGift finds it again
    // in the pending list.
    Value pending = ButtonMailbox::pendingGifts(housename);
    for (size_t i = 1; i <= pending.length(); ++i) addGift(pending[static_cast<int>(i)], false);
    // Called even for an empty mailbox, since it also chooses between the empty text and the
    // prompt and hides the collect button.
    setListed(!gifts.empty(), false);
    return true;
}

void dialogMailbox::createBackground() {
    dbg = platform::display::newImage(gui, "art/global_assets/misc_panels/bg_wood.png");
    dbg->name = "board";
    dbg->setPosition(0, 0);
    calcBGDimensions();
    // The board picture is the full-screen wood and reaches past the screen: the dialog's edges
    // stay inside it so the close button and the list can be reached.
    dw = std::min(dw, AS().width - 40);
    dh = std::min(dh, AS().height - 40);
    left = -dw / 2, right = dw / 2, top = -dh / 2, bottom = dh / 2;
    emptyGroup = platform::display::newGroup(gui);
    emptyGroup->name = "empty";
    auto text = boardText(emptyGroup, L("MAILBOX_NO_GIFTS_PENDING"), std::round(0.8 * dw));
    // 37.5% of the way down the board: with a height of 600 the top is -300 and the text's centre
    // is at -75.
    text->setPosition(0, top + 0.375 * dh);
    auto train = ButtonTrain::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(emptyGroup))}}));
    if (train->icon) train->icon->setXScale(std::fabs(train->icon->xScale()));  // its mirroring undone
    const auto tb = train->ui->contentBounds();
    train->setLoc(0, text->y() + text->height() / 2 + 10 + tb.height() / 2);
    // Has to be the first train pushed, because setListed tells the two apart by index;
    // createBackground therefore runs before createScrollView.
    trains.push_back(train);
}

void dialogMailbox::createScrollView() {
    // Each offset is added to its edge, so the sign decides whether the list reaches inwards or
    // outwards there.
    const double l = left + SCROLLVIEW_OFFSET_LEFT, t = top + SCROLLVIEW_OFFSET_TOP;
    const double r = right + SCROLLVIEW_OFFSET_RIGHT, b = bottom + SCROLLVIEW_OFFSET_BOTTOM;
    std::weak_ptr<dialogMailbox> weak = std::static_pointer_cast<dialogMailbox>(shared_from_this());
    list = platform::widgets::ScrollView::create(tbl({
        {"left", l},
        {"top", t},
        {"width", r - l},
        {"height", b - t},
        {"hideBackground", true},
        {"horizontalScrollDisabled", true},
        {"listener", platform::fn([weak](const platform::Args& a) -> Value {
             // The listener outlives no more than a weak hold on the dialog, so a late scroll
             // event finds either a living dialog or nothing.
             if (auto d = weak.lock(); d && !d->destroyed() && !a.empty()) d->onScroll(a[0]);
             return true;
         })},
    }));
    list->name = "giftList";
    gui->insert(list);
    // Covers the foot of the list, which is why fitScrollHeight adds its height to the scroll
    // range.
    mask = platform::display::newImage(gui, "art/menus/mailbox/bg_mailbox_mask.png");
    mask->setPosition((l + r) / 2, b - mask->height() / 2);
    promptGroup = platform::display::newGroup();
    promptGroup->name = "prompt";
    auto text = boardText(promptGroup, L("MAILBOX_NESTARA_PROMPT"), std::round(0.6 * dw));
    text->setPosition((r - l) / 2, text->height() / 2);
    auto train = ButtonTrain::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(promptGroup))}}));
    if (train->icon) train->icon->setXScale(std::fabs(train->icon->xScale()));
    const auto tb = train->ui->contentBounds();
    train->setLoc((r - l) / 2, text->height() + 20 + tb.height() / 2);
    trains.push_back(train);
    // Inside the list the prompt scrolls with the tags; addGift and collectGift keep it below the
    // last one.
    list->insert(promptGroup);
    promptGroup->setY(TAG_SPACING);
    // The list was created after the empty group and would lie over its train and take the
    // touches.
    emptyGroup->toFront();
}

void dialogMailbox::createMailButtons() {
    std::weak_ptr<dialogMailbox> weak = std::static_pointer_cast<dialogMailbox>(shared_from_this());
    closeButton = makeCloseButton();
    const auto xb = closeButton->ui->contentBounds();
    // The button overlaps the corner: at 80 wide its centre is 30 inside the right edge, so 10 of
    // it stick out.
    closeButton->setLoc(right - 0.375 * xb.width(), top + 0.375 * xb.height());
    collectGroup = platform::display::newGroup(gui);
    collectGroup->name = "collect";
    collectButton = qvl1000::qvImageButton::create(tbl({
        {"parent", Value(std::static_pointer_cast<platform::Object>(collectGroup))},
        {"img", "art/menus/btn_green.png"},
        {"endclick", true},
        {"clickFunc", platform::fn([weak](const platform::Args&) -> Value {
             // The key goes through the callback set in init and arrives in onButtonPressed, which
             // does the collecting.
             if (auto d = weak.lock(); d && !d->destroyed()) d->close("collect");
             return true;
         })},
    }));
    const std::string label = L("ACHIEVEMENT_PANEL_FIRSTTAP_BUTTON");
    platform::TextOptions to;
    to.text = label;
    to.font = "native.systemFontBold";
    to.fontSize = 24;
    // The white copy is shifted at 30 degrees from the vertical: an offset of 4 would give 2 to
    // the right and about 3.5 down. It is created first, so the black label lies on top of it.
    const double sx = SHADOW_OFFSET * std::sin(M_PI / 6), sy = SHADOW_OFFSET * std::cos(M_PI / 6);
    auto white = platform::display::newText(collectGroup, to);
    white->setFillColor(1, 1, 1);
    white->setPosition(sx, sy);
    auto black = platform::display::newText(collectGroup, to);
    black->setFillColor(0, 0, 0);
    // Measured once the button and both labels are in the group, since the bounds depend on all
    // three.
    const auto cb = collectGroup->contentBounds();
    collectGroup->setPosition(0, bottom + COLLECT_BOTTOM_OFFSET_Y - cb.height() / 2);
}

// The centre of the tag at a zero-based index, in list coordinates. With a height of 90 and a
// spacing of 10, indexes 0, 1 and 2 would give 50, 150 and 250.
double dialogMailbox::tagY(size_t index, double h) const { return (static_cast<double>(index) + 0.5) * (h + TAG_SPACING); }

// Switches between the board with gifts and the empty one. Both groups exist all the time and
// differ in alpha, so touches and trains have to be switched along with it.
void dialogMailbox::setListed(bool listed, bool animate) {
    const double t = animate ? 50 : 0;
    auto set = [&](const platform::GroupPtr& g, double a) {
        if (t > 0) fade(g, a, t);
        else g->setAlpha(a);
    };
    set(emptyGroup, listed ? 0 : 1);
    set(promptGroup, listed ? 1 : 0);
    // The empty group lies in front of the list even at alpha 0; left hit-testable, it could take
    // touches meant for the tags.
    emptyGroup->setHitTestable(!listed);
    // trains[0] stands on the empty board, trains[1] under the prompt.
    if (trains.size() == 2) {
        trains[0]->enabled = !listed;
        trains[1]->enabled = listed;
    }
    collectGroup->setVisible(listed);
    if (collectButton && collectButton->icon) collectButton->icon->setFillEffect(listed ? "" : "filter.grayscale");
}

// The range ends below the prompt, plus the mask's height so that the prompt can be scrolled clear
// of it. It reads the prompt's current y, so call it after the prompt has reached its place.
void dialogMailbox::fitScrollHeight() {
    if (!list || !promptGroup) return;
    list->setScrollHeight(promptGroup->y() + promptGroup->contentBounds().height() + TAG_SPACING +
                          (mask ? mask->height() : 0));
}

// Builds one tag and appends it to the list. An entry that isn't a table is skipped. The tag is
// pushed into gifts near the end, so until then gifts.size() is its own index and gifts.empty()
// means it is the first.
void dialogMailbox::addGift(const Value& gift, bool animate) {
    if (destroyed() || !gift.isTable()) return;
    auto tag = std::make_shared<Tag>();
    tag->gift = gift;
    tag->ui = platform::display::newGroup();
    tag->ui->name = "tag";
    auto pic = platform::display::newImage(tag->ui, "art/menus/mailbox/tag_mailbox.png");
    const double w = pic->width(), h = pic->height();
    tag->height = h;
    auto icon = rewardicon::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(tag->ui))},
                                        {"item", gift["item"].toString("")},
                                        {"background", false}}));
    const auto ib = icon->group()->contentBounds();
    // The icon is scaled to 80% of the tag's height: a tag 100 high and an icon 160 high give 0.5.
    // An icon without height keeps scale 1 instead of dividing by zero.
    const double s = ib.height() > 0 ? 0.8 * h / ib.height() : 1;
    icon->group()->setScale(s, s);
    // GIFT_ICON_OFFSET_X marks the icon's right edge, counted from the tag's left edge. The bounds
    // were measured before scaling, hence the factor s.
    icon->x = -w / 2 + GIFT_ICON_OFFSET_X - ib.width() * s / 2;
    icon->y = 0;
    icon->update();
    auto text = [&](const std::string& str, const char* font, double size, double dx, double dy) {
        platform::TextOptions to;
        to.text = str;
        to.font = font;
        to.fontSize = size;
        auto t = platform::display::newText(tag->ui, to);
        t->setFillColor(kTagText);
        // dx and dy are the distance from the tag's top left corner to the text's; half the text's
        // size is added because texts are placed by their centre.
        t->setPosition(-w / 2 + dx + t->width() / 2, -h / 2 + dy + t->height() / 2);
        return t;
    };
    text(L("TAG_LOVE_TEXT"), "native.systemFont", 20, LOVE_TEXT_OFFSET_X, LOVE_TEXT_OFFSET_Y);
    text(gift["sender"].toString(""), "native.systemFontBold", 24, SENDER_TEXT_OFFSET_X, SENDER_TEXT_OFFSET_Y);
    tag->ui->setPosition(list->width() / 2, tagY(gifts.size(), h));
    if (animate) {
        const double now = platform::engine().clock.platformMs();
        // Spaces out gifts that arrive together. The first waits ceil(50 / 50) * 50 = 50 ms; a
        // second at the same moment finds a fade due in 50 ms and waits ceil(100 / 50) * 50 = 100
        // ms.
        double d = std::ceil((std::max(lastGiftFadeStart - now, 0.0) + 50) / 50) * 50;
        tag->ui->setAlpha(0);
        fade(tag->ui, 1, 100, d);
        lastGiftFadeStart = now + d;
        // The first gift on an empty board also swaps the empty text for the prompt.
        if (gifts.empty()) setListed(true, true);
    }
    std::weak_ptr<dialogMailbox> weak = std::static_pointer_cast<dialogMailbox>(shared_from_this());
    // The listener hangs on the tag's own group, so a strong pointer here would keep the tag alive
    // through itself.
    std::weak_ptr<Tag> weakTag = tag;
    tag->ui->addEventListener("touch", [weak, weakTag](const Value& e) -> Value {
        if (e["phase"].toString("") == "began")
            if (auto d = weak.lock(); d && !d->destroyed()) d->touchedTag = weakTag.lock();
        return false;  // the list takes the touch
    });
    list->insert(tag->ui);
    gifts.push_back(tag);
    // One spacing below the last tag's slot, counting the tag just added.
    promptGroup->setY(static_cast<double>(gifts.size()) * (h + TAG_SPACING) + TAG_SPACING);
    fitScrollHeight();
}

// Decides whether a touch that began on a tag is a tap. Touches that began elsewhere have no
// touchedTag and are ignored, so they just scroll the list.
void dialogMailbox::onScroll(const Value& event) {
    if (!touchedTag) return;
    const std::string phase = event["phase"].toString("");
    if (phase == "began") {
        touchStartY_ = event["y"].toNumber(0);
    } else if (phase == "moved") {
        const double startY = event["yStart"].isNumber() ? event["yStart"].toNumber() : touchStartY_;
        // More than 10 up or down makes it a scroll: from a start at 300, moving to 308 is still a
        // tap and 311 is not. Moving back doesn't restore the tag.
        if (std::fabs(event["y"].toNumber(0) - startY) > 10) touchedTag = nullptr;
    } else if (phase == "ended") {
        TagPtr tag = touchedTag;
        touchedTag = nullptr;
        const platform::Point at{event["x"].toNumber(0), event["y"].toNumber(0)};
        std::weak_ptr<dialogMailbox> weak = std::static_pointer_cast<dialogMailbox>(shared_from_this());
        // Collecting removes the tag's group, so it waits until the handling of this touch is
        // over. The timer holds the tag itself because touchedTag is already cleared.
        platform::engine().timers.performWithDelay(1, [weak, tag, at](const Value&) {
            auto d = weak.lock();
            if (!d || d->destroyed()) return;
            // The touch is in content coordinates and fits as it is, since createBody shifted the
            // layer against the group.
            fx::heartBurst(d->layer, at);
            d->collectGift(tag);
        });
    } else if (phase == "cancelled") {
        touchedTag = nullptr;
    }
}

// The tag is passed by value on purpose: onButtonPressed passes gifts.back(), and a reference to
// that element would dangle after the erase while the tag is still in use.
void dialogMailbox::collectGift(TagPtr tag) {
    auto it = std::find(gifts.begin(), gifts.end(), tag);
    // A tag that was collected already is no longer found, so its event isn't queued twice.
    if (it == gifts.end()) return;
    const double step = tag->height + TAG_SPACING;
    std::weak_ptr<dialogMailbox> weak = std::static_pointer_cast<dialogMailbox>(shared_from_this());
    // Only the tags behind the collected one move up, by one tag and its spacing. This runs before
    // the erase, which invalidates these iterators.
    for (auto j = it + 1; j != gifts.end(); ++j) {
        platform::TransitionOptions o;
        o.time = 100;
        platform::engine().transitions.to((*j)->ui, {{"y", (*j)->ui->y() - step}}, o);
    }
    platform::TransitionOptions o;
    o.time = 100;
    // The scroll height depends on the prompt's y, so it is worked out when the prompt has
    // finished moving.
    o.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto d = weak.lock(); d && !d->destroyed()) d->fitScrollHeight();
    };
    platform::engine().transitions.to(promptGroup, {{"y", promptGroup->y() - step}}, o);
    tag->ui->removeSelf();
    gifts.erase(it);
    if (gifts.empty()) setListed(false, true);
    // The gift leaves the pending list of its house at once.
    Value pending = ButtonMailbox::pendingGifts(tag->gift["house"].toString(housename));
    Value kept = platform::arr({});
    for (size_t i = 1; i <= pending.length(); ++i) {
        Value g = pending[static_cast<int>(i)];
        if (!(g == tag->gift)) kept.set(static_cast<int>(kept.length() + 1), g);
    }
    // The table is emptied and refilled in place, because assigning kept to pending would change
    // just the local variable. From a, b, c without b it becomes a, c, numbered 1 and 2 with no
    // gap.
    pending.table()->clear();
    for (size_t i = 1; i <= kept.length(); ++i) pending.set(static_cast<int>(i), kept[static_cast<int>(i)]);
    if (auto user = data::models::sessionUser()) user->dirty = true;
    removeGift(tag->gift);
}

// Queues the gift's event alone; nothing is sent until processGiftRemoveList runs.
void dialogMailbox::removeGift(const Value& gift) {
    giftRemoveList.set(static_cast<int>(giftRemoveList.length() + 1), gift["event"]);
}

// Handles the collect key and leaves other keys to the base with an empty value. Collecting goes
// from the last tag to the first, so no remaining tag has to move up. Closing is left to the
// timer, which is why false is returned.
Value dialogMailbox::onButtonPressed(const std::string& key) {
    if (key != "collect") return {};
    if (gifts.empty()) return Value(false);
    popups::kit::playSound("uibeep");
    while (!gifts.empty()) collectGift(gifts.back());
    // The timer takes copies of the mailbox pointer and the id, so it needs nothing from the
    // dialog when it fires 50 ms later.
    std::weak_ptr<ButtonMailbox> weakBox = mailbox;
    const int64_t myId = id;
    platform::engine().timers.performWithDelay(50, [weakBox, myId](const Value&) {
        if (auto b = weakBox.lock()) b->burstHearts();
        addons::addonDialog::closeDialog(Value(myId));
    });
    return Value(false);
}

void dialogMailbox::processGiftRemoveList() {
    if (giftRemoveList.length() == 0) return;
    // The batch is taken over and the member gets a new table before the timer starts, so a second
    // call finds nothing to send again.
    Value events = giftRemoveList;
    giftRemoveList = platform::arr({});
    // The timer and the answer come after teardown, so they carry the events along and go to a
    // callback that needs no dialog.
    platform::engine().timers.performWithDelay(500, [events](const Value&) {
        online::socialActionRemoveEvents(events, [events](const Value& r) { onRemoveCallback(r, events); });
    });
}

// Items are granted here, after the removal has succeeded, so an event that could not be removed
// gives nothing. A missing result code counts as -1.
void dialogMailbox::onRemoveCallback(const Value& result, const Value& events) {
    const double code = result["resultcode"].toNumber(-1);
    // Too many requests in a short time: the same batch is sent again after a second, and its
    // answer comes back to this function.
    if (code == data::nestara::kResultFloodProtection) {
        platform::engine().timers.performWithDelay(1000, [events](const Value&) {
            online::socialActionRemoveEvents(events, [events](const Value& r) { onRemoveCallback(r, events); });
        });
        return;
    }
    if (code != data::nestara::kResultSuccess) {
        Log::info("dialogMailbox: the gifts' removal failed ({}); nothing granted", code);
        return;
    }
    data::models::analytics("valentinesreceived");
    auto app = game::context();
    // Each event is judged alone: one that is refused is logged and skipped, and the rest of the
    // batch is still granted.
    for (size_t i = 1; i <= events.length(); ++i) {
        Value e = events[static_cast<int>(i)];
        // EP2 holds the item's id and EP1 the type of the house that receives it, which need not
        // be the house this dialog was opened for.
        const std::string item = e["EP2"].toString(""), houseType = e["EP1"].toString("");
        if (!isValentineGift(item)) {
            Log::warn("dialogMailbox: a removed gift of \"{}\" is no Valentine gift; nothing granted", item);
            continue;
        }
        // Without a game context or a manager the house is null, which is handled like a house the
        // player doesn't have.
        auto house = app && app->manager ? app->manager->getHouseByType(houseType) : nullptr;
        if (!house) {
            Log::info("dialogMailbox: no {} house for a gift of \"{}\"; nothing granted", houseType, item);
            continue;
        }
        house->adjustItem(tbl({{"id", item}, {"count", 1}, {"uses", 0}}));
    }
}

void dialogMailbox::update() {
    dialogBase::update();
    if (layer) layer->update();
}

// Frees the mailbox button for another popup, sends the collected gifts, then takes the widgets
// apart before the base does its own part.
void dialogMailbox::teardown() {
    if (auto b = mailbox.lock()) {
        b->popup.reset();
        if (b->speechbubble)
            b->speechbubble->setVisible(!data::models::isVisiting() && ButtonMailbox::pendingGifts(housename).length() > 0);
    }
    // Gifts collected singly and through the button go out together here, after the last chance to
    // collect another.
    processGiftRemoveList();
    for (auto& t : trains) t->destroy();
    trains.clear();
    if (closeButton) closeButton->destroy();
    if (collectButton) collectButton->destroy();
    closeButton = collectButton = nullptr;
    if (layer) layer->destroy();
    layer = nullptr;
    gifts.clear();
    touchedTag = nullptr;
    dialogBase::teardown();
}

void registerMailboxDialog() {
    auto& reg = qvl1000::classes();
    // Running this again is harmless, as a class already registered is left alone.
    if (!reg.has(dialogMailbox::kModulePath)) reg.add<dialogMailbox>(dialogMailbox::kModulePath);
}

namespace {
// Being static, it passes the registration function on during start-up.
const DialogKind kKind(registerMailboxDialog);
}  // namespace

}  // namespace comps
