/*
 * Shows the badge collection as a scrolling grid inside a fixed picture frame. init builds the
 * frame, the grid and the background, and keeps one record per badge id, drawn according to the
 * state the achievement tracker reports. badgeTouch then sorts each touch into placing a glowing
 * badge, scrolling the list or opening the badge's popup. newBadges counts the badges still
 * glowing; place lowers it and notes in local storage when none are left. Tweens started while
 * placing are kept in tweens_, so that teardown can cancel them before the objects go.
 */
#include "game/views/collections/vBadgeBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/uiservices/replays.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonAudio.h"
#include "game/art/palette.h"
#include "game/art/sheets.h"
#include "game/comps/effects/Sticker.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/templates.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/services/transitions.h"
#include "game/widgets/button.h"
#include "game/comps/effects/stickerGlow.h"
#include "game/widgets/glowingcircle.h"
#include "game/views/viaLoad.h"
#include "platform/core/engine.h"
#include "platform/display/touch.h"

namespace game::views {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kFrames = "art/menus/achievements/frame";
constexpr const char* kBackground = "art/menus/achievements/bg_achievement.jpg";
constexpr double kBackgroundStep = 720;
// Below a row of badges: the height of a name under them.
constexpr double kNameRoom = 24;

double B(const char* key, double fallback) { return data::balancing::number(key, fallback); }

// Can be null, when there is no app context or the context has no tracker. Callers then treat a
// badge's state as an empty string, which draws it as not yet earned.
std::shared_ptr<addons::addonAchievementTracker> tracker() {
    auto app = game::context();
    return app ? app->achievements : nullptr;
}

// Returns null when the sheet cannot be loaded, so each user of a frame piece tests it before
// placing it.
platform::ImageObjectPtr piece(const platform::GroupPtr& g, int frame) {
    auto sheet = art::newSheet(kFrames);
    return sheet ? display::newImage(g, sheet, frame) : nullptr;
}

using util::transitions::timed;

// Looks through all badges for the one whose order is closest on the wanted side. The sign flip
// lets one comparison serve both ways: from order 5 with badges at 3, 7 and 9, above gives
// distances -2, 2 and 4 and picks 7, below gives 2, -2 and -4 and picks 3. A badge of the same
// order is never picked, nor one 10000 or more away. With no match the id is empty, and on equal
// distances the first one visited stays.
std::pair<std::string, Value> nearest(int order, bool above) {
    std::pair<std::string, Value> best;
    double distance = 10000;
    const Value all = addons::addonAchievementTracker::badges();
    if (!all.isTable()) return best;
    all.table()->forEach([&](const Value& id, const Value& def) {
        if (!def.isTable() || def["type"].toString("badge") != "badge") return;
        const double d = (def["order"].toNumber(0) - order) * (above ? 1 : -1);
        if (d > 0 && d < distance) {
            distance = d;
            best = {id.toString(), def};
        }
    });
    return best;
}

}  // namespace

void vBadgeBox::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModule,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

std::pair<std::string, Value> vBadgeBox::findNextAchievementFromOrder(int order) { return nearest(order, true); }
std::pair<std::string, Value> vBadgeBox::findPrevAchievementFromOrder(int order) { return nearest(order, false); }

// Runs once; built_ turns later calls into nothing, since a second pass would stack another frame
// and grid on the first. The order of building matters, because the grid is measured from the
// corner pieces and the background from the grid's height.
void vBadgeBox::init(const Value& options) {
    if (built_) return;
    built_ = true;
    name = "vBadgeBox";
    qvl1000::qvViewBase::init(options);
    if (auto& audio = addons::addonAudio::service()) audio->loadSound("achievement_placed");
    auto g = group();
    auto& as = AS();
    scrollview = platform::widgets::ScrollView::create(tbl({{"left", as.screen.left}, {"top", as.screen.top}, {"width", as.screen.width},
                                                            {"height", as.screen.height}, {"hideBackground", true},
                                                            {"horizontalScrollDisabled", true}, {"hideScrollBar", true}}));
    if (scrollview) g->insert(scrollview);

    // The frame against the screen's edges: corners, the top edge, the sides, the bottom.
    auto frame = display::newGroup(g);
    auto tl = piece(frame, 3), tr = piece(frame, 4);
    // The corner's size sets the layout of everything else, so a fixed size stands in when the
    // picture is missing.
    const double cw = tl ? tl->width() : 128, ch = tl ? tl->height() : 124;
    if (tl) tl->setPosition(as.screen.left + cw / 2, as.screen.top + ch / 2);
    if (tr) tr->setPosition(as.screen.right - cw / 2, as.screen.top + ch / 2);
    const double rightCornerLeft = as.screen.right - cw;
    // Edge pieces overlap by 2 units to hide the seams: a piece 100 wide moves x on by 98. The
    // break on a missing piece matters, as x would never advance without it.
    for (double x = as.screen.left + cw - 2; x < rightCornerLeft;) {
        auto e = piece(frame, 5);
        if (!e) break;
        e->setPosition(x + e->width() / 2, as.screen.top - 1 + e->height() / 2);
        x += e->width() - 2;
    }
    // The sides end under the bottom corners (which are drawn over them), never below the frame.
    const double sideEnd = as.screen.bottom - ch / 2;
    double sideBottom = as.screen.top + ch;
    // Each side piece starts 4 units above the end of the last one, and the final one is squeezed
    // to fit: with the end at 700, a top of 650 and a piece 100 high, h is 50 and the scale 0.5.
    // The guard limits the loop to 40 rounds.
    for (int guard = 0; sideBottom < sideEnd && guard < 40; ++guard) {
        auto l = piece(frame, 6), r = piece(frame, 6);
        if (!l || !r) break;
        const double top = sideBottom - 4;
        const double h = std::min(l->height(), sideEnd - top);
        l->setYScale(h / l->height());
        r->setYScale(h / r->height());
        l->setPosition(as.screen.left - 1.5 + l->width() / 2, top + h / 2);
        // Both sides use the same piece, mirrored here for the right edge.
        r->setXScale(-1);
        r->setPosition(as.screen.right + 1.5 - r->width() / 2, top + h / 2);
        sideBottom = top + h;
    }
    // The top corners were made first, so they are raised over the edge and side pieces that run
    // under them.
    if (tl) tl->toFront();
    if (tr) tr->toFront();
    auto bl = piece(frame, 1), br = piece(frame, 2);
    if (bl) bl->setPosition(as.screen.left + cw / 2, as.screen.bottom - bl->height() / 2);
    if (br) br->setPosition(as.screen.right - cw / 2, as.screen.bottom - br->height() / 2);
    for (double x = as.screen.left + cw - 2; x < rightCornerLeft;) {
        auto e = piece(frame, 5);
        if (!e) break;
        // The bottom edge is the top edge's piece turned upside down.
        e->setYScale(-1);
        e->setPosition(x + e->width() / 2, as.screen.bottom + 1 - e->height() / 2);
        x += e->width() - 2;
    }
    if (bl) bl->toFront();
    if (br) br->toFront();

    // The grid: five columns between the top corners, square cells, each row with room under its
    // badges for their names (clear of the next row's pictures).
    const double left = cw, right = as.screen.width - cw;
    // With a screen 1256 wide and corners of 128, the grid has 1000 units, which gives five cells
    // of 200 and a row step of 224.
    const double cell = (right - left) / kColumns;
    const double rowStep = cell + kNameRoom;
    // The first row's centre line lies about 1.17 corner heights down: for a corner of 124 that is
    // near 145, clear of the top frame.
    const double firstRow = ch / 2 + 0.667 * ch;
    auto t = tracker();
    const Value all = addons::addonAchievementTracker::badges();
    std::weak_ptr<vBadgeBox> weak = std::static_pointer_cast<vBadgeBox>(shared_from_this());
    auto content = display::newGroup();
    if (all.isTable())
        all.table()->forEach([&](const Value& idv, const Value& def) {
            if (!def.isTable() || def["type"].toString("badge") != "badge") return;
            const std::string id = idv.toString();
            // One incomplete definition costs only its own badge; the rest of the grid is still
            // built.
            if (!def["icon"].isString() || !def["order"].isNumber() || !def["boxOffset"].isTable()) {
                Log::error("vBadgeBox: the badge {} lacks its icon, order or box offset", id);
                return;
            }
            const auto [row, col] = cellOf(static_cast<int>(def["order"].toInt()));
            Badge b;
            b.id = id;
            b.achievement = def;
            b.button = display::newImage(content, def["icon"].str());
            if (!b.button) return;
            b.button->name = id;
            // The picture's left edge, not its centre, is set on the cell's left edge plus the
            // badge's own offset. Column 2 with cells of 200, a left of 128, no offset and a
            // picture 100 wide gives 400 + 128 + 50 = 578.
            const double x = col * cell + left + def["boxOffset"]["x"].toNumber(0) + b.button->width() / 2;
            const double y = row * rowStep + firstRow + def["boxOffset"]["y"].toNumber(0);
            b.button->setPosition(x, y);
            // The list ends one firstRow below the lowest badge, so the last row can scroll clear
            // of the bottom frame.
            scrollHeight = std::max(scrollHeight, y + firstRow);
            // The badge's name under it, so a silhouette says what it stands for.
            platform::TextOptions to;
            to.text = def["title"].toString(id);
            to.font = "AndesExtraBold";
            to.fontSize = 22;
            to.align = "center";
            if (auto label = display::newText(content, to)) {
                label->name = "badgeName";
                label->setFillColor(art::kInk);
                // Long names shrink evenly to 95 % of the cell: in a cell of 200, a label 380 wide
                // gets the scale 0.5.
                if (label->width() > cell * 0.95) label->setScale(cell * 0.95 / label->width(), cell * 0.95 / label->width());
                label->setPosition(x, y + b.button->height() / 2 + 16);
                // The name takes no touches, so only the badge picture reacts.
                label->setHitTestable(false);
                b.label = label;
            }
            const std::string state = t ? t->getBadgeState(id) : "";
            // Only a pinned badge shows its colours. A collected one is still a silhouette, with
            // the glow added below to invite the tap that places it.
            if (state != "pinned") b.button->setFillColor(0, 0, 0, 0.1);
            if (state == "collected") {
                // The glow covers the badge (the sheet's glow is square) and lies beneath it.
                const double side = std::max(b.button->width(), b.button->height());
                auto g = comps::stickerGlow::make(content, content, x, y, side, side);
                if (g.glow) content->insert(content->indexOf(b.button.get()), g.glow);
                b.glow = g.glow;
                b.glowTween = g.tween;
                b.gc = g.ring;
                // Counts the glowing badges; place counts the same number down again.
                ++newBadges;
            }
            // The scene holds the button and the button holds this listener, so the listener keeps
            // only a weak pointer and the id. It finds the record by id at each touch, and once
            // the scene has gone it just reports the touch as handled.
            b.button->addEventListener("touch", [weak, id](const Value& e) -> Value {
                auto s = weak.lock();
                return s ? s->badgeTouch(id, e) : Value(true);
            });
            achievements[id] = std::move(b);
        });

    // The background repeats downwards behind everything.
    auto bgGroup = display::newGroup();
    const double frameBottom = as.screen.bottom;
    // The first copy lies one step above the top, so pulling the list down past its start still
    // shows background.
    for (double y = -kBackgroundStep; y < frameBottom + kBackgroundStep;) {
        auto bg = display::newImageRect(bgGroup, kBackground, as.content.width, kBackgroundStep);
        if (!bg) break;
        // Positions inside the scroll view count from the screen's left edge, so the centre is
        // converted: a centre of 480 and a left edge of -88 give 568.
        bg->setPosition(as.content.centerX - as.screen.left, y + kBackgroundStep / 2);
        y += kBackgroundStep;
        if (y > scrollHeight + kBackgroundStep) break;
    }
    if (scrollview) {
        scrollview->insert(bgGroup);
        content->setX(-as.screen.left);
        scrollview->insert(content);
        scrollview->setScrollHeight(scrollHeight);
    }
    // Keeps the frame over the list, so badges scroll behind its edges.
    frame->toFront();

    bclose = widgets::Button::create(tbl({{"defaultFile", "art/books/btn_close.png"},
                                          {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                          {"onRelease", releaseGoesViaLoad("PREV")}}));
    // Inside the corner, between its star and the top row's last badge (touching neither).
    if (bclose && tr) bclose->setPosition(tr->x() - cw / 2 + 24, tr->y() + ch / 8);
}

// Handles one badge's touch from start to end. The record keeps the starting point and whether the
// touch has become a scroll, and only a touch that never moved opens the popup.
Value vBadgeBox::badgeTouch(const std::string& id, const Value& event) {
    auto it = achievements.find(id);
    if (it == achievements.end()) return true;
    Badge& b = it->second;
    const std::string phase = event["phase"].toString();
    if (phase == "began") {
        b.startX = event["x"].toNumber();
        b.startY = event["y"].toNumber();
        b.moved = false;
        if (b.glow) {
            if (auto& audio = addons::addonAudio::service()) audio->play("achievement_placed");
            std::weak_ptr<vBadgeBox> weak = std::static_pointer_cast<vBadgeBox>(shared_from_this());
            // Placing waits for a timer, so the badge and its glow are not changed while this
            // touch is still being handled.
            platform::engine().timers.performWithDelay(1, [weak, id](const Value&) {
                if (auto s = weak.lock()) s->place(id);
            });
            // Placing never opens the popup: the list takes the touch from here.
            b.moved = true;
            if (scrollview) scrollview->takeFocus(event);
            return true;
        }
        // Focus keeps the later phases coming to this badge even when the finger slides off its
        // picture.
        display::input().setFocus(b.button);
        return true;
    }
    if (phase == "moved") {
        const double dx = event["x"].toNumber() - b.startX, dy = event["y"].toNumber() - b.startY;
        const double dz = B("SCROLL_DEADZONE", 10);
        // Squares are compared to save the root. With a dead zone of 10, a move of 6 and 8 gives
        // 100 and starts scrolling, while 6 and 7 gives 85 and still counts as a tap.
        if (!b.moved && dx * dx + dy * dy >= dz * dz) {
            b.moved = true;
            // The badge lets go of the focus before the scroll view takes over the same touch.
            display::input().setFocus(nullptr);
            if (scrollview) scrollview->takeFocus(event);
        }
        return true;
    }
    if (phase == "ended") {
        display::input().setFocus(nullptr);
        if (!b.moved) openBadgePopup(id);
        return true;
    }
    // Any other phase, such as a cancelled touch, frees the focus without opening the popup.
    display::input().setFocus(nullptr);
    return true;
}

void vBadgeBox::place(const std::string& id) {
    auto it = achievements.find(id);
    // The glow marks a badge as not yet placed. Two quick taps can start two timers; the second
    // finds the glow gone and returns, so the badge is neither pinned nor counted twice.
    if (it == achievements.end() || !it->second.glow) return;
    Badge& b = it->second;
    if (auto t = tracker()) t->pinBadge(id);
    // Reached with the last glowing badge: badgesAttIcon is stored so other screens can tell that
    // nothing waits here.
    if (--newBadges <= 0)
        if (auto app = game::context(); app && app->manager) app->manager->setLSItem("badgesAttIcon", Value(1));
    b.button->setFillColor(1, 1, 1, 1);
    auto& tr = platform::engine().transitions;
    // The present scale is read before any tween starts, so the bounce ends at the size the badge
    // had and not at a fixed 1.
    const double sx = b.button->xScale(), sy = b.button->yScale();
    // The bounce is three tweens started together with growing delays: up to 1.1 of the size, down
    // to 0.9, then back. The stars come when the last one completes.
    tweens_.push_back(tr.to(b.button, {{"xScale", 1.1 * sx}, {"yScale", 1.1 * sy}}, timed(100)));
    tweens_.push_back(tr.to(b.button, {{"xScale", 0.9 * sx}, {"yScale", 0.9 * sy}}, timed(100, 100)));
    auto last = timed(100, 200);
    std::weak_ptr<vBadgeBox> weak = std::static_pointer_cast<vBadgeBox>(shared_from_this());
    std::weak_ptr<platform::ImageObject> wb = b.button;
    last.onComplete = [weak, wb](const platform::TweenablePtr&) {
        auto s = weak.lock();
        auto btn = wb.lock();
        if (s && btn && !btn->isRemoved()) s->spawnStars(btn->x(), btn->y());
    };
    tweens_.push_back(tr.to(b.button, {{"xScale", sx}, {"yScale", sy}}, last));
    comps::stickerGlow::Glow g{b.glow, b.glowTween, b.gc};
    comps::stickerGlow::remove(g, tweens_);
    // Emptying both fields marks the badge as placed for badgeTouch and place, and keeps teardown
    // from cancelling the old glow tween again.
    b.glow = nullptr;
    b.glowTween = nullptr;
}

// All badge pictures share one parent group, so any badge will do to find it and the first is
// taken. x and y are positions in that group. Without a badge there is nowhere to put stars and
// nothing happens.
void vBadgeBox::spawnStars(double x, double y, int count) {
    auto it = achievements.begin();
    if (it == achievements.end() || !it->second.button) return;
    comps::stickerGlow::spawnStars(it->second.button->parent(), x, y, count, tweens_);
    // Stars near the bottom must not lengthen the list.
    if (scrollview) scrollview->setScrollHeight(scrollHeight);
}

void vBadgeBox::openBadgePopup(const std::string& id) {
    auto it = achievements.find(id);
    if (it == achievements.end()) return;
    const Value def = it->second.achievement;
    Value templ = popups::templates::get("BadgeBox");
    if (!templ.isTable()) return;
    // The reward entries are written into a copy, so one badge's rewards do not stay behind in the
    // template for the next popup.
    templ = Value(templ.table()->deepCopy());
    const Value rewards = def["rewards"];
    Value rewardArgs = tbl();
    // Rewards count from 1. The first has no anchors added here, and each later one hangs to the
    // right of the one before with a gap of 5, on the same centre line: three rewards of 128 take
    // 394 units in all.
    for (size_t i = 1; rewards.isTable() && i <= rewards.length(); ++i) {
        const std::string name = "reward" + std::to_string(i);
        Value child = tbl({{"type", "reward"}, {"width", 128}, {"height", 128}});
        if (i > 1)
            child.set("anchorX", tbl({{"objects", arr({Value("reward" + std::to_string(i - 1))})}, {"alignment", "right-external"}, {"offset", 5}}));
        if (i > 1) child.set("anchorY", tbl({{"objects", arr({Value("reward" + std::to_string(i - 1))})}, {"alignment", "center"}}));
        templ["rewards"].set(name, child);
        rewardArgs.set(name, tbl({{"item", rewards[static_cast<int>(i)]["item"]}, {"quantity", rewards[static_cast<int>(i)]["quantity"]}}));
    }
    auto t = tracker();
    const std::string state = t ? t->getBadgeState(id) : "";
    std::string desc = def["incomplete"].toString();
    // A completed badge keeps the text for an unfinished one with an added line; only collected or
    // pinned badges switch to the "complete" text.
    if (state == "completed") desc += " " + L("BADGEBOX_REZIDIDA");
    if (state == "collected" || state == "pinned") desc = def["complete"].toString();
    auto icon = display::newImage(nullptr, def["icon"].toString());
    // Unlike in the grid, a collected badge already shows its colours here, before it is placed.
    if (icon && state != "collected" && state != "pinned") icon->setFillColor(0, 0, 0, 0.1);
    popup = popups::create(templ, tbl({{"title", tbl({{"text", def["title"]}})},
                                       {"icon", tbl({{"image", Value(icon)}})},
                                       {"desc", tbl({{"text", desc}})},
                                       {"rewards", rewardArgs}}));
}

bool vBadgeBox::onStart() {
    if (auto app = game::context()) {
        app->AT("viewbadges");
        // A screen recording leaves the books out of its picture.
        if (app->replays && app->replays->isActive()) app->replays->showIndicator(false);
        // The scene is opened behind the load screen, which is taken away once the view has
        // started.
        app->hideLoad();
    }
    return false;
}

// Tweens are cancelled before the base class takes the view down, so none goes on working on
// removed objects. The glow tweens of badges not yet placed are held in their records and need
// their own loop. The recording indicator hidden in onStart is shown again if a recording is
// running.
void vBadgeBox::teardown() {
    auto& tr = platform::engine().transitions;
    for (auto& h : tweens_) tr.cancel(h);
    for (auto& [id, b] : achievements)
        if (b.glowTween) tr.cancel(b.glowTween);
    if (auto app = game::context(); app && app->replays && app->replays->isActive()) app->replays->showIndicator(true);
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
