/*
 * Shows what has happened to a shared egg since its report was last opened, and offers to take the
 * egg. open makes the dialog outside the dialog stack and remembers it weakly, which is how
 * closeOpenByBackKey finds it. createBody sorts the egg's stored feed, turns the entries newer
 * than lastFeedCheck into sentences through the table in kinds, fills up with made-up lines and
 * stacks the rows in a scroll list that sits on the stage, not in the dialog's group. The scrim,
 * the back key and the take button all end in closeReport; the take then goes on in
 * takeAfterClose, which no longer needs the dialog.
 */
#include "game/comps/dialogs/dialogEggActivityFeed.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/online/addonNestara.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/sharedEggs.h"
#include "game/online/waits.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/textBox.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

// What a line's placeholders take, in order.
enum class Arg { Egg, User, Extra1, Extra2, Food, Book, Clothing };

// How one kind of activity becomes a sentence. The two lists give the placeholders' values in
// order, one for entries that carry an extra table and one for those without. Where the matching
// format flag is false, the localised text is used as it stands and the list is not read.
struct Kind {
    std::string textKey;
    std::vector<Arg> withExtra, withoutExtra;
    bool formatWithExtra = false, formatWithout = false;
};

// Kind number (the tuning values of B) to its text, built once.
const std::map<double, Kind>& kinds() {
    // Built on the first call and then kept, so tuning values that change later have no effect
    // here.
    static const std::map<double, Kind> table = [] {
        using A = Arg;
        // Pairs a kind with its tuning key and the number used when that key has no value.
        struct Row {
            const char* bKey;
            double fallback;
            Kind kind;
        };
        // Reading one row: the fed kind, 5 by default, needs an extra table and fills its text
        // with the user, the egg's name and the food named by the first extra. The order within a
        // list must match the order of the placeholders in the localised text.
        const std::vector<Row> rows = {
            {"MP_ACTIVITY_CREATED", 1, {"MP_ACTIVTY_CREATED", {}, {A::Egg, A::User}, false, true}},
            {"MP_ACTIVITY_DIED", 2, {"MP_ACTIVITY_DIED", {}, {A::Egg}, false, true}},
            {"MP_ACTIVITY_REQUEST_FULFILLED", 3, {"MP_ACTIVITY_REQUEST_FULFILLED", {A::Egg}, {}, true, false}},
            {"MP_ACTIVITY_GAME", 4, {"MP_ACTIVITY_GAME", {A::User, A::Egg, A::Extra1}, {}, true, false}},
            {"MP_ACTIVITY_FED", 5, {"MP_ACTIVITY_FED", {A::User, A::Egg, A::Food}, {}, true, false}},
            {"MP_ACTIVITY_CLEAN", 6, {"MP_ACTIVITY_CLEAN", {A::User, A::Egg, A::Extra1}, {}, true, false}},
            {"MP_ACTIVITY_READ", 7, {"MP_ACTIVITY_READ", {A::User, A::Book, A::Egg}, {}, true, false}},
            {"MP_ACTIVITY_GREW", 8, {"MP_ACTIVITY_GREW", {}, {A::Egg}, false, true}},
            {"MP_ACTIVITY_DRESSED", 9, {"MP_ACTIVITY_DRESSED", {A::User, A::Egg, A::Clothing}, {}, true, false}},
            {"MP_ACTIVITY_FERAL", 10, {"MP_ACTIVITY_FERAL", {}, {A::Egg}, false, true}},
            {"MP_ACTIVITY_UNFERAL", 11, {"MP_ACTIVITY_UNFERAL", {}, {A::User, A::Egg}, false, true}},
            {"MP_ACTIVITY_RESURRECT", 12, {"MP_ACTIVITY_RESURRECT", {}, {A::User, A::Egg}, false, true}},
            {"MP_ACTIVITY_SPOILED", 13, {"MP_ACTIVITY_SPOILED", {}, {}, false, false}},
            {"MP_ACTIVITY_TANTRUM", 14, {"MP_ACTIVITY_TANTRUM", {}, {A::Egg}, false, true}},
            {"MP_ACTIVITY_TIME_OUT", 15, {"MP_ACTIVITY_TIME_OUT", {}, {A::User, A::Egg}, false, true}},
            {"MP_ACTIVITY_RENAME", 16, {"MP_ACTIVITY_RENAME", {A::User, A::Extra1, A::Extra2}, {}, true, false}},
            {"MP_ACTIVITY_PERSONALITY", 17, {"MP_ACTIVITY_PERSONALITY", {A::Egg, A::Extra1}, {}, true, false}},
            {"MP_ACTIVITY_REQUEST_SUCCESS", 18, {"MP_ACTIVITY_REQUEST_SUCCESS", {}, {}, false, false}},
            {"MP_ACTIVITY_HATCHED", 19, {"MP_ACTIVITY_HATCHED", {}, {A::Egg}, false, true}},
            {"MP_ACTIVITY_HIGH_RISK", 20, {"MP_ACTIVITY_HIGH_RISK", {}, {A::Egg}, false, true}},
        };
        std::map<double, Kind> t;
        // Keyed by the tuned number, not by the row's position. If two kinds were tuned to the
        // same number, the later row would replace the earlier.
        for (const auto& r : rows) t[data::models::tuning(r.bKey, r.fallback)] = r.kind;
        return t;
    }();
    return table;
}

// A value of a peer's record as plain text.
std::string plain(const Value& v) {
    // Names typed by other players end up in formatted text boxes, so markup in them is escaped to
    // be shown literally. Values that are neither text nor number give an empty text.
    if (v.isString()) return util::textBox::escapeMarkup(v.str());
    if (v.isNumber()) return util::textBox::escapeMarkup(v.toString(""));
    return "";
}

// The name of an item the feed names: its own text when the table holds it, else the mystery text.
std::string itemName(const Value& id, const char* table, const char* mystery) {
    auto app = game::context();
    // The id comes from the feed, so it is looked up only if it is a string, and an id the table
    // does not hold falls through to the mystery text.
    if (app && app->items && id.isString()) {
        // The item table is loaded on first need, as the feed can name items of a kind that has
        // not been used yet.
        if (!app->items->isLoaded(table)) app->items->load(std::vector<std::string>{table});
        if (auto item = app->items->getById(id.str(), table)) return util::textBox::escapeMarkup(L("itm_" + item->id));
    }
    return L(mystery);
}

// Turns one placeholder into text. The extra table counts from 1; when extra is no table, first
// stays nil, so the item kinds give their mystery text and the plain ones an empty text.
std::string argText(Arg a, const Value& user, const Value& eggName, const Value& extra) {
    const Value first = extra.isTable() ? extra[1] : Value();
    switch (a) {
        case Arg::Egg: return plain(eggName);
        case Arg::User: return plain(user);
        case Arg::Extra1: return plain(first);
        case Arg::Extra2: return plain(extra.isTable() ? extra[2] : Value());
        case Arg::Food: return itemName(first, "food", "MYSTERY_FOOD");
        case Arg::Book: return itemName(first, "books", "MYSTERY_BOOK");
        case Arg::Clothing: return itemName(first, "clothes", "MYSTERY_CLOTHING");
    }
    return "";
}

using util::clock::wallSeconds;

const platform::Color kLineColor{241 / 255.0, 226 / 255.0, 193 / 255.0, 1};
const platform::Color kBrown{127 / 255.0, 71 / 255.0, 68 / 255.0, 1};

Value colour(const platform::Color& c) { return platform::arr({c.r, c.g, c.b, c.a}); }

// What the take button does once the report has gone: the probe, then the take.
void takeAfterClose(const std::weak_ptr<data::models::modelEgg>& we) {
    // Runs after the report is destroyed, so it works from the egg and the game context alone. The
    // steps are chained through callbacks: show the load display, test the connection, check that
    // no egg update is pending, then take. The context is fetched anew in each callback, since
    // time may have passed between them.
    auto app = game::context();
    if (!app) return;
    auto okPopup = [](const char* title, const char* body) { comps::hud::okPopup(title, body); };
    app->showLoad([we, okPopup] {
        auto a = game::context();
        if (!a) return;
        // The egg is held weakly across the wait and locked only here; if it is gone by now, the
        // load display is hidden and nothing is taken.
        auto probe = [we, okPopup](bool connected) {
            auto a = game::context();
            auto e = we.lock();
            if (!a) return;
            if (!connected) {
                okPopup("MP_EGG_CONNECTION_ERROR", "MP_EGG_CONNECTION_ERROR_BODY");
                a->hideLoad();
                return;
            }
            // An update still being waited for blocks the take. The load display goes first, then
            // the player is told about the wait.
            if (a->waitForMPEggUpdate) {
                a->hideLoad();
                online::explainRefreshWait();
                return;
            }
            if (!e) {
                a->hideLoad();
                return;
            }
            // The update timers are stopped before the take starts, and the load display is left
            // up at this point, unlike in the refusals above.
            online::cancelMultiplayerUpdateTimers();
            auto user = data::models::sessionUser();
            online::takeMultiplayerEgg(tbl({{"UN", e->data["MultiplayerCreator"]},
                                            {"CEID", e->data["MultiplayerId"]},
                                            {"localUser", user ? user->data.path("nestara.userName") : Value("")}}),
                                       e);
        };
        // Without the online addon the probe is called directly with false, so the player gets the
        // same message as for a failed connection.
        if (a->nestara) a->nestara->checkInternetConnection(probe, 5);
        else probe(false);
    });
}

}  // namespace

namespace {
// The report on the screen: it is opened outside the dialog stack, so the back key asks here.
std::weak_ptr<dialogEggActivityFeed>& shown() {
    // Weak, so remembering the report does not keep it alive. Returned by reference because open
    // assigns to it.
    static std::weak_ptr<dialogEggActivityFeed> s;
    return s;
}
}  // namespace

std::shared_ptr<dialogEggActivityFeed> dialogEggActivityFeed::open(const std::shared_ptr<data::models::modelEgg>& egg) {
    auto d = make<dialogEggActivityFeed>(tbl({{"egg", Value(egg)}}));
    // A later report replaces the earlier one here, so the back key reaches the one opened last.
    shown() = d;
    return d;
}

bool dialogEggActivityFeed::closeOpenByBackKey() {
    auto d = shown().lock();
    // False tells the caller that no report took the key. One that is already closing counts as
    // not open, so it does not take the key twice.
    if (!d || d->destroyed() || d->closing_) return false;
    d->closeReport();
    return true;
}

// Picks the kind by number, then the argument list by whether extra is a table. For example, a
// grew entry without extra is formatted with the egg's name, while the same entry with an extra
// table returns its text unformatted. An id that is no number or not in the table gives a fixed
// text instead of failing.
std::string dialogEggActivityFeed::setUpActivityText(const Value& activityId, const Value& user, const Value& eggName,
                                                     const Value& extra) {
    const auto& table = kinds();
    auto it = activityId.isNumber() ? table.find(activityId.toNumber()) : table.end();
    if (it == table.end()) return "UNKNOWN ACTIVITY";
    const Kind& k = it->second;
    const bool hasExtra = extra.isTable();
    const std::string text = L(k.textKey);
    if (hasExtra ? !k.formatWithExtra : !k.formatWithout) return text;
    platform::Args args;
    for (Arg a : hasExtra ? k.withExtra : k.withoutExtra) args.push_back(Value(argText(a, user, eggName, extra)));
    return util::format(text, args);
}

void dialogEggActivityFeed::init(const Value& options) {
    name = "dEggActivityFeed";
    // Must be set before the base's init, during which createBody runs and needs the egg. The base
    // gets an empty table, since the content comes from the egg.
    egg = options["egg"].as<data::models::modelEgg>();
    dialogBase::init(tbl());
    // Not in the shared popup layer: above everything already on the screen.
    if (auto g = group(); g && !g->parent()) platform::display::stage()->insert(g);
    // createBody has already put the list on the stage, so inserting the dialog's group afterwards
    // would cover it; this brings the list back on top.
    if (list) list->toFront();
}

bool dialogEggActivityFeed::createBody(const Value&) {
    // Refuses before anything is drawn, as the code below reads and writes the egg's data freely.
    if (!egg || !egg->data.isTable()) {
        Log::error("dialogEggActivityFeed: no egg");
        return false;
    }
    auto& as = AS();
    auto& content = platform::display::content();
    // Hidden but still hit-testable, so it can go on receiving touches without being seen.
    bg->setVisible(false);
    bg->setHitTestable(true);
    std::weak_ptr<dialogEggActivityFeed> weak = std::static_pointer_cast<dialogEggActivityFeed>(shared_from_this());

    // Half as large again as the content area and centred on it, so the dimming reaches beyond the
    // content's edges.
    dim = platform::display::newRect(gui, content.contentWidth() / 2, content.contentHeight() / 2,
                                     1.5 * content.contentWidth(), 1.5 * content.contentHeight());
    dim->name = "dim";
    dim->setFillColor(0, 0, 0, 0.45);
    // Once the dialog is gone, the touch still counts as handled.
    dim->addEventListener("touch", [weak](const Value& e) -> Value {
        auto d = weak.lock();
        return d ? Value(d->scrimTouch(e)) : Value(true);
    });
    // Moved to the first place in the group so that the frame and texts are drawn over it.
    gui->insert(1, dim);
    background = platform::display::newImage(gui, "art/menus/multiplayer/bx_activity_feed.png");
    background->name = "background";
    background->setPosition(as.w50, (as.height - 80) / 2);
    const double bw = background->width(), bh = background->height();

    // Position and size are shares of the screen, not of the frame picture.
    list = platform::widgets::ScrollView::create(tbl({{"left", 0.15 * as.width},
                                                      {"top", 0.35 * as.height},
                                                      {"width", 0.75 * as.width},
                                                      {"height", 0.35 * as.height},
                                                      {"scrollHeight", 0.25 * as.height},
                                                      {"hideBackground", true},
                                                      {"horizontalScrollDisabled", true}}));
    if (list) {
        list->name = "activityList";
        // A child of the stage and not of the dialog's group, so it does not leave with that
        // group: teardown has to remove it.
        platform::display::stage()->insert(list);
    }

    // The feed newest first, as it stays stored.
    Value feed = egg->data["MultiEggFeed"];
    std::vector<Value> entries;
    if (feed.isTable())
        for (size_t i = 1; i <= feed.length(); ++i) entries.push_back(feed[static_cast<int>(i)]);
    // Entries of the same second keep their stored order, and those without a timestamp count as 0
    // and sink to the end.
    std::stable_sort(entries.begin(), entries.end(), [](const Value& a, const Value& b) {
        return a["timestamp"].toNumber(0) > b["timestamp"].toNumber(0);
    });
    // Writes the sorted entries back over places 1 to n of the egg's own feed; the number of
    // entries is unchanged.
    if (feed.isTable())
        for (size_t i = 0; i < entries.size(); ++i) feed.set(static_cast<int>(i + 1), entries[i]);

    // Strictly newer entries count: after a check at 1000, an entry stamped 1000 is left out and
    // one stamped 1001 is shown. A first report has 0 here and takes in all stamped entries.
    const double since = egg->data["lastFeedCheck"].toNumber(0);
    const Value eggName = egg->data["name"];
    lines.clear();
    for (const Value& e : entries)
        if (e.isTable() && e["timestamp"].toNumber(0) > since)
            lines.push_back(setUpActivityText(e["activityId"], e["user"], eggName, e["extra"]));

    // Made-up lines up to five, each a different one, each at a random place.
    fakeLines = 0;
    // Holds the numbers still unused. Each draw removes its number, so no made-up line appears
    // twice, and the loop also ends if the pool runs dry. Enough real lines mean that none is
    // drawn.
    std::vector<int> pool;
    for (int i = 1; i <= FAKE_ACTIVITIES; ++i) pool.push_back(i);
    while (static_cast<int>(lines.size()) < MIN_LINES && !pool.empty()) {
        // The random number counts from 1, so one is taken off to get an index; the std::min calls
        // keep it inside the pool.
        const size_t pick = static_cast<size_t>(util::random(static_cast<double>(pool.size()))) - 1;
        const int n = pool[std::min(pick, pool.size() - 1)];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(std::min(pick, pool.size() - 1)));
        char key[40];
        // Two digits with a leading zero, so number 7 asks for MULTIPLAYER_FAKE_ACTIVITY_07.
        std::snprintf(key, sizeof key, "MULTIPLAYER_FAKE_ACTIVITY_%02d", n);
        const std::string text = util::format(L(key), {Value(plain(eggName))});
        // One more place than there are lines, so the end is possible too: with 2 lines the index
        // is 0, 1 or 2.
        const size_t at = static_cast<size_t>(util::random(static_cast<double>(lines.size() + 1))) - 1;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min(at, lines.size())), text);
        ++fakeLines;
    }
    // Reset before the rows are added, because AddActivtyToList builds up this height from call to
    // call and must get its lines in order, numbered from 1.
    nextLineY_ = 0;
    for (size_t i = 0; i < lines.size(); ++i) AddActivtyToList(list, lines[i], static_cast<int>(i + 1));

    // Header, outlined.
    auto headerText = util::textBox::createFormattedText(tbl({
        {"text", "{" + L("MP_ACTIVITY_HEADER") + "}"},
        {"width", bw - 16},
        {"align", "center"},
        {"font", popups::kit::fontBangoPro()},
        {"fontSize", 45},
        {"fontColor", platform::arr({254, 231, 152})},
        {"altFontColor", platform::arr({0, 0, 0})},
        {"strokeColor", platform::arr({127, 71, 68})},
        {"strokeWidth", 4},
        {"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
    }));
    header = headerText ? headerText->group() : nullptr;
    if (header) {
        header->name = "header";
        // A quarter of the frame's height above its centre, which is halfway to its upper edge.
        header->setPosition(background->x(), background->y() - bh / 4);
    }
    // A one-time flag, cleared as soon as it is read. When set, it selects the other title and
    // leaves out the take button; the next report for this egg is then the general one with the
    // button, unless the flag is set again.
    const bool back = egg->data["playerNotSeenFeed"].truthy();
    if (back) egg->data.set("playerNotSeenFeed", false);
    auto sub = util::textBox::createFormattedText(tbl({
        {"text", util::format(L(back ? "MP_ACTIVITY_TITLE" : "MP_ACTIVITY_TITLE_GENERAL"), {Value(plain(eggName))})},
        {"align", "center"},
        {"font", popups::kit::fontAndes()},
        {"fontSize", 25},
        {"fontColor", colour(kBrown)},
        {"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
    }));
    subtitle = sub ? sub->group() : nullptr;
    if (subtitle) {
        subtitle->name = "subtitle";
        // Measured from the header as laid out, so a header that wraps onto more lines pushes the
        // subtitle down.
        const double headBottom = header ? header->contentBounds().yMax : background->y() - bh / 4;
        subtitle->setPosition(background->x(), headBottom + 1 + subtitle->contentBounds().height() / 2);
    }
    if (!back) buildTakeButton();
    // Comes after the lines were chosen: set earlier, it would filter out the very entries this
    // report is to show. The egg is marked dirty because its data has changed.
    egg->data.set("lastFeedCheck", wallSeconds());
    egg->dirty = true;
    platform::runtime().dispatchEvent(tbl({{"name", "evtPopupOpened"}}));
    return true;
}

// Adds one row of bullet and text to the list. The text wraps at two thirds of the frame's width,
// so rows differ in height and the method keeps the running sum in nextLineY_.
void dialogEggActivityFeed::AddActivtyToList(const platform::widgets::ScrollViewPtr& into, const std::string& text,
                                             int lineNumber) {
    const double width = (background ? background->width() : AS().width) * 2 / 3;
    auto ft = util::textBox::createFormattedText(tbl({
        {"text", text},
        {"width", width},
        {"align", "left"},
        {"font", popups::kit::fontAndes()},
        {"fontSize", 27},
        {"fontColor", colour(kLineColor)},
        {"altFontColor", platform::arr({0, 0, 0})},
    }));
    auto line = ft ? ft->group() : nullptr;
    // Leaves before nextLineY_ is touched, so a line that could not be made takes up no room.
    if (!line) return;
    line->name = "line" + std::to_string(lineNumber);
    auto row = platform::display::newGroup();
    row->name = "row" + std::to_string(lineNumber);
    row->insert(line);
    const double h = line->contentBounds().height();
    // Shifted by half the width so that the text's left edge falls on INDENT, with the bullet 40
    // to the left of that.
    line->setPosition(INDENT + width / 2, 0);
    auto bullet = platform::display::newImage(row, "art/menus/multiplayer/bullet_flower.png");
    bullet->setPosition(INDENT - 40, 0);
    // The first line at its own height less the spacing; each later one below the lines before it.
    const double y = lineNumber == 1 ? h - LINE_SPACING : nextLineY_ + h / 2 + LINE_SPACING;
    row->setY(y);
    nextLineY_ += h;
    if (into) into->insert(row);
}

// Needs the frame picture, from whose lower right corner it is placed, so createBody calls it
// after the background is made.
void dialogEggActivityFeed::buildTakeButton() {
    // Made without a parent and then put into the button's group, whose origin becomes the
    // picture's centre; label and icon are offset from there by the picture's width.
    auto picture = platform::display::newImage(nullptr, "art/menus/multiplayer/housing_take_egg.png");
    const double pw = picture->width();
    takeButton = platform::display::newGroup(gui);
    takeButton->name = "takeButton";
    takeButton->insert(picture);
    platform::TextOptions to;
    to.text = L("MP_GRAB_BUTTON");
    to.font = popups::kit::fontAndesExtraBold();
    to.fontSize = 30;
    auto label = platform::display::newText(takeButton, to);
    label->name = "label";
    label->setFillColor(152 / 255.0, 88 / 255.0, 75 / 255.0);
    label->setPosition(0.08 * pw, 0);
    auto icon = platform::display::newImage(takeButton, "art/menus/multiplayer/btn_take_egg.png");
    icon->setPosition(-pw / 2 + 20, 10);
    // Under the report's frame, at its right end: on the frame's corner the button lay over the
    // report. Made smaller where the room under the frame is less than its height.
    const double bw = background->width(), bh = background->height(), gap = 2;
    const auto b = takeButton->contentBounds();
    // The distance from the group's origin to its upper edge, negative when the edge lies above.
    // It is taken from the bounds of the whole group because the icon may stick out beyond the
    // picture.
    const double top = b.yMin - takeButton->localToContent(0, 0).y, height = b.yMax - b.yMin;
    // The free height between the frame's lower edge and the bottom of the content area, less the
    // gap above and below the button.
    const double room = AS().content.bottom - gui->localToContent(0, background->y() + bh / 2).y - 2 * gap;
    // A button 100 high with room for 80 is scaled to 0.8. It never grows beyond full size nor
    // shrinks below half, even where half is still more than the room.
    const double k = height > 0 ? std::clamp(room / height, 0.5, 1.0) : 1.0;
    takeButton->setScale(k, k);
    // Lines up the picture's right edge with the frame's. Since top is negative, subtracting it
    // moves the origin down: with top -50 and scale 0.8 the origin lies 42 under the frame, and
    // the button's upper edge 2 under it.
    takeButton->setPosition(background->x() + bw / 2 - pw * k / 2, background->y() + bh / 2 + gap - top * k);
    std::weak_ptr<dialogEggActivityFeed> weak = std::static_pointer_cast<dialogEggActivityFeed>(shared_from_this());
    widgets::MakeButton(takeButton, tbl({{"sound", "uibeep"}, {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                             if (auto d = weak.lock(); d && !d->destroyed()) d->takeEgg();
                                             return true;
                                         })}}));
}

void dialogEggActivityFeed::takeEgg() {
    // Copied before the report closes, so that the take depends on the egg and not on the dialog's
    // member.
    std::weak_ptr<data::models::modelEgg> we = egg;
    closeReport();
    takeAfterClose(we);
}

bool dialogEggActivityFeed::scrimTouch(const Value& event) {
    // Closes when the touch ends, not when it begins; the other phases are taken without effect.
    if (event["phase"].toString("") == "ended") closeReport();
    return true;
}

void dialogEggActivityFeed::closeReport() {
    if (destroyed() || closing_) return;
    // Set before anything else happens, so a second close request arriving while the hatch dialog
    // opens or destroy runs is ignored.
    closing_ = true;
    // Holds the dialog until this method returns, as destroy may let go of the last other
    // reference.
    auto keep = std::static_pointer_cast<dialogEggActivityFeed>(shared_from_this());
    // An egg marked for hatching leads on to the hatch dialog, which is opened while this report
    // still exists and holds the egg.
    if (egg && egg->data["MultiplayerHatch"].truthy())
        addons::addonDialog::openDialog(Value("dialogHatch"), tbl({{"egg", Value(egg)}, {"fromHouse", true}}));
    destroy();
}

void dialogEggActivityFeed::teardown() {
    // The list hangs on the stage, so it is removed here by hand. Clearing the pointer makes a
    // second teardown skip it.
    if (list) list->removeSelf();
    list = nullptr;
    dialogBase::teardown();
}

void registerEggActivityFeedDialog() {
    auto& reg = qvl1000::classes();
    // Registers the class under its module path unless that name is already known, so repeated
    // calls change nothing.
    if (!reg.has(dialogEggActivityFeed::kModulePath))
        reg.add<dialogEggActivityFeed>(dialogEggActivityFeed::kModulePath);
}

namespace {
// Passes the registration function to DialogKind when static objects are constructed.
const DialogKind kKind(registerEggActivityFeedDialog);
}  // namespace

}  // namespace comps
