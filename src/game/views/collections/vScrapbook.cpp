/*
 * Builds the scrapbook page and routes its touches. init lays the page, the top bar and two
 * clipped groups, one for the strips and one for the egg-type buttons, then calls insertRow for
 * each entry of the egg cost list; the scroll limits and side frames come afterwards, because they
 * need the number of rows and the border width that insertRow leaves behind. Vertical drags feed
 * both scrollers from one unseen area, and sideways drags go to the scroller of the row they land
 * on. Leaving for an egg's stats page stores the scroll height, which the next init takes up once.
 */
#include "game/views/collections/vScrapbook.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/uiservices/replays.h"
#include "game/art/sheets.h"
#include "game/comps/hud/momentumScroll.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/icons.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/displayHelpers.h"
#include "game/util/require.h"
#include "game/services/transitions.h"
#include "game/widgets/button.h"
#include "game/views/viaLoad.h"
#include "platform/display/textobject.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kPage = "art/books/scrapbook/page.jpg";
constexpr const char* kCellMask = "art/books/scrapbook/bg_hatched_mask.png";
constexpr const char* kInfoMark = "art/menus/adoption/btn_more_info.png";
constexpr const char* kAttention = "art/global_assets/icon/icon_attention.png";
// The row art is drawn for rows this high.
constexpr double kArtRowHeight = 250;

double B(const char* key, double fallback) { return data::balancing::number(key, fallback); }

platform::ImageObjectPtr frame(const platform::GroupPtr& parent, const std::string& name) { return art::newFrame(parent, vScrapbook::kSheet, name); }

platform::TextObjectPtr label(const platform::GroupPtr& g, const std::string& s, double x, double y, const std::string& font, double size,
                              double r, double gg, double b) {
    return util::displayHelpers::newColouredText(g, s, x, y, font, size, r, gg, b);
}

// Where the rows stood when an egg's stats page opened: the way back puts them there again.
std::optional<double>& keptScroll() {
    // The value lives outside the view, so the object that stores it on the way out and the one
    // that reads it on the way back may be different.
    static std::optional<double> y;
    return y;
}

// Opens another view from behind the loading screen: showLoad gets the real change as its
// callback. The callback holds the context weakly and copies the name and options, since the
// caller's arguments may be gone by the time it runs. Without a context nothing happens.
void goTo(const std::string& view, const Value& options) {
    auto app = game::context();
    if (!app) return;
    std::weak_ptr<game::Context> wa = app;
    app->showLoad([wa, view, options]() {
        if (auto a = wa.lock()) a->gotoView(view, options);
    });
}

}  // namespace

// Registers create under the game namespace, a dot and kModule, the name by which the class
// registry finds the view.
void vScrapbook::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModule,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// With a content height of 600 a row is 200 high, and art drawn for 250 is scaled by 200 / 250 =
// 0.8.
double vScrapbook::rowHeight() { return AS().content.height / 3; }
double vScrapbook::rowScale() { return rowHeight() / kArtRowHeight; }

// Builds once; a second call returns at the guard, so the rows are not added twice. Drawing order
// follows the order in which things are created, apart from the toFront calls, so moving a block
// changes what covers what.
void vScrapbook::init(const Value& options) {
    if (built_) return;
    built_ = true;
    name = "vScrapbook";
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    auto pageImage = display::newImageRect(g, kPage, as.screen.width, as.screen.height);
    if (pageImage) pageImage->setPosition(as.content.centerX, as.screen.top + as.screen.height / 2);
    auto bgTop = frame(g, "bg_top");
    // Without the bar's picture the rows begin at the top edge of the screen.
    top = as.screen.top;
    if (bgTop) {
        bgTop->setPosition(as.content.centerX, as.screen.top + bgTop->height() / 2);
        top = as.screen.top + bgTop->height();
    }
    // The rows show below the top bar only: a window clips what scrolls out of it.
    const double windowH = as.screen.bottom - top;
    auto rowsWindow = display::newContainer(g, as.screen.width, windowH);
    rowsWindow->setPosition(as.content.centerX, top + windowH / 2);
    ScrollView = display::newGroup(rowsWindow);
    // Created between the two windows on purpose: the side frames cover the strips' ends but stay
    // beneath the egg-type buttons.
    auto sides = display::newGroup(g);
    auto typeWindow = display::newContainer(g, as.screen.width, windowH);
    typeWindow->setPosition(as.content.centerX, top + windowH / 2);
    eggTypeScroll = display::newGroup(typeWindow);
    if (bgTop) bgTop->toFront();
    auto titleFrame = frame(g, "frame_title");
    const double titleY = bgTop ? bgTop->y() : as.screen.top + 40;
    if (titleFrame) titleFrame->setPosition(as.content.centerX, titleY);
    label(g, L("SCRAPBOOK_CONTENTS_TITLE"), as.content.centerX, titleY, popups::kit::fontBangoPro(), 35, 0.38, 0.37, 0.46);
    // In the windows' frame (origin at their centre) the rows start at the window's top.
    const double start = -windowH / 2;
    // The window stands at content.centerX, so moving its group back by the same amount lets
    // children use plain content x values: with a centre of 500, a child at 500 shows at 500 - 500
    // + 500 = 500.
    ScrollView->setPosition(-as.content.centerX, start);
    eggTypeScroll->setPosition(-as.content.centerX, start);

    const auto& types = data::stats::stattables::eggCosts();
    // The cost list counts from 1, and the row number r does too.
    for (int r = 1; r <= static_cast<int>(types.length()); ++r) insertRow(r, types[r]["eggtype"].toString());

    const double rh = rowHeight();
    // The y range of both groups. With a window of 600, start is -300; eight rows of 200 give -300
    // - 1600 + 600 = -1300 as the top limit. Two rows would give -100, and the min turns that into
    // -300, so a short list does not move. The min also keeps topLimit at or below bottom, which
    // std::clamp needs further down.
    const double bottom = start, topLimit = std::min(start, start - rows.size() * rh + windowH);
    rowScroller = comps::momentumScroll::create(tbl({{"view", Value(ScrollView)}, {"vertical", true}, {"topLimit", topLimit}, {"bottomLimit", bottom}}));
    typeScroller = comps::momentumScroll::create(tbl({{"view", Value(eggTypeScroll)}, {"vertical", true}, {"topLimit", topLimit}, {"bottomLimit", bottom}}));
    // The exchange empties the stored height on every opening, also when the view was not opened
    // from the stats page, so an old position can't turn up later. Both columns get the same y, or
    // buttons and strips would no longer line up.
    if (const auto kept = std::exchange(keptScroll(), std::nullopt); kept && options["fromView"] == Value("vEggStats")) {
        const double y = std::clamp(*kept, topLimit, bottom);
        ScrollView->setY(y);
        eggTypeScroll->setY(y);
    }

    // Side frames the strips pass under; they take the touches that land on them.
    const double k = rowScale();
    // Stretched down when the art is shorter than the window, so the frames reach the screen's bottom.
    auto sideScale = [&](const platform::ImageObjectPtr& f) {
        // For example, art 500 high in a window of 600 gives 1.2, which wins over a row scale of
        // 0.8. The width keeps the row scale.
        const double h = f->height();
        return h > 0 ? std::max(k, (as.screen.bottom - top) / h) : k;
    };
    // Both frames are placed from frameWidth, which insertRow sets from the border art, so the
    // rows must exist by now.
    if (auto left = frame(sides, "bg_left")) {
        left->name = "sideLeft";
        left->setScale(k, sideScale(left));
        left->setPosition(as.content.centerX - frameWidth / 2 - left->contentWidth() / 2, top + left->contentHeight() / 2);
        left->addEventListener("touch", [](const Value&) -> Value { return true; });
    }
    if (auto right = frame(sides, "bg_right")) {
        right->name = "sideRight";
        right->setScale(k, sideScale(right));
        right->setPosition(as.content.centerX + frameWidth / 2 - 5 + right->contentWidth() / 2, top + right->contentHeight() / 2);
        right->addEventListener("touch", [](const Value&) -> Value { return true; });
    }
    // Bar, title frame and title text are raised in this order, which leaves the text on top of
    // its frame and the frame on top of the bar.
    if (bgTop) bgTop->toFront();
    if (titleFrame) titleFrame->toFront();
    // Looks for the title from the front backwards. Only direct children of the view's group are
    // searched; the rows' dates and texts sit in nested groups and are not touched.
    for (int i = g->numChildren(); i >= 1; --i)
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(g->child(i))) {
            t->toFront();
            break;
        }

    // Covers everything below the top bar. It is unseen, so hit testing has to be switched on by
    // hand for it to receive touches.
    auto area = display::newRect(g, as.content.centerX, top + as.screen.height / 2, as.screen.width, as.screen.height);
    area->setVisible(false);
    area->setHitTestable(true);
    // The listener is owned by an object inside the view's own group, so it holds the view weakly
    // and does not keep it alive. shared_from_this needs a view already owned by a shared_ptr,
    // which rules out calling init from a constructor.
    std::weak_ptr<vScrapbook> weak = std::static_pointer_cast<vScrapbook>(shared_from_this());
    // Both columns move as one; the touch goes on to the buttons and cells beneath.
    area->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s) return false;
        if (s->rowScroller) s->rowScroller->touch(e);
        if (s->typeScroller) s->typeScroller->touch(e);
        return false;
    });
    touchArea = area;

    btnClose = widgets::Button::create(tbl({{"defaultFile", "art/books/btn_close.png"},
                                            {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                            {"onRelease", releaseGoesViaLoad("PREV")}}));
    if (btnClose) {
        const double edge = B("edgeBuffer", 8);
        btnClose->setPosition(as.screen.right - edge - btnClose->contentWidth() / 2, as.screen.top + edge + btnClose->contentHeight() / 2);
    }
}

// Builds row r, counted from 1, at the height rh * (r - 0.5), in both scrolling groups: base,
// border and strip go to ScrollView, the button to eggTypeScroll. It relies on init having made
// those groups and adds the finished row to rows at the end.
void vScrapbook::insertRow(int r, const std::string& eggtype) {
    auto& as = AS();
    const double rh = rowHeight(), k = rowScale(), edge = B("edgeBuffer", 8);
    // 1 for odd rows and 2 for even ones; it picks the button's frame and the cells' colours.
    const int parity = (r - 1) % 2 + 1;
    Row row;
    row.eggtype = eggtype;
    auto base = frame(ScrollView, "hatched_list_base");
    // The border lies on the base, under the strip: the dates and texts stay in front of it.
    auto border = frame(ScrollView, "hatched_list_border");
    if (base) {
        base->setScale(k, k);
        base->setPosition(as.content.centerX, rh * (r - 0.5));
    }
    if (border) {
        border->setScale(k, k);
        border->setPosition(as.content.centerX, rh * (r - 0.5) + 2);
        frameWidth = border->contentWidth();
    }
    // The base's edges bound the strip. If its art is missing, the whole content width and the
    // row's own height take their place.
    const double baseLeft = base ? base->x() - base->contentWidth() / 2 : 0;
    const double baseRight = base ? base->x() + base->contentWidth() / 2 : as.content.width;
    const double baseTop = base ? base->y() - base->contentHeight() / 2 : rh * (r - 1);

    // The egg-type button: its frame, the type's icon, the info and attention marks.
    row.button = display::newGroup(eggTypeScroll);
    auto bframe = frame(row.button, "btn_egg_stickerbook_" + std::to_string(parity));
    const double bw = bframe ? bframe->width() : 90, bh = bframe ? bframe->height() : 90;
    const Value icon = data::icons::getEggIcon(eggtype);
    if (auto f = art::getFrameIndex(art::eggIconTable(), icon["img"].toString())) {
        if (auto sheet = art::newSheet("art/iap/iapeggs")) {
            auto pic = display::newImage(row.button, sheet, *f);
            if (pic) {
                // The icon is at most 0.7 of its own size and shrinks further when it is large for
                // the frame: a frame of 200 and a picture of 300 give a fit of 0.667, times 1.2 is
                // 0.8, times 0.7 is 0.56, so it shows 168 wide.
                const double fit = std::min(bw / pic->width(), bh / pic->height());
                pic->setScale(0.7 * std::min(1.0, fit * 1.2), 0.7 * std::min(1.0, fit * 1.2));
            }
        }
    }
    if (auto info = display::newImage(row.button, kInfoMark)) {
        info->setScale(0.5, 0.5);
        info->setPosition(bw / 2 - 16 - info->contentWidth() / 2, bh / 2 - 16 - info->contentHeight() / 2);
    }
    row.mark = display::newImage(row.button, kAttention);
    if (row.mark) {
        row.mark->setPosition(bw / 2 - row.mark->contentWidth() / 2, -bh / 2 + row.mark->contentHeight() / 2);
        row.mark->setAlpha(0);
    }
    // The group is scaled after its children were placed, since their offsets are in the frame's
    // unscaled units.
    row.button->setScale(k, k);
    // Inside the row's left end, clear of the side frame (landscape rows are wider than high).
    row.button->setPosition(std::max(rh / 2 + edge, baseLeft + bw * k / 2 + 2 * edge), rh * (r - 0.5));
    auto user = data::models::sessionUser();
    bool waiting = false;
    // State 2 is a sticker that was collected but not yet placed; one of them is enough to mark
    // the button.
    if (user && user->data["stickers"][Value(eggtype)].isTable())
        user->data["stickers"][Value(eggtype)].table()->forEach([&](const Value&, const Value& st) {
            if (st == Value(2)) waiting = true;
        });
    if (waiting && row.mark) {
        auto app = game::context();
        const Value named = app && app->manager ? app->manager->getLSItem("attIconEggtype") : Value();
        // For the type named in the local setting the mark stays at alpha 0 and is handed to
        // update, which bounces it in. Other waiting types show theirs at once.
        if (named == Value(eggtype)) {
            bounceGroup = row.button;
            bounceMark = row.mark;
        } else {
            row.mark->setAlpha(1);
        }
    }
    widgets::MakeSimpleButton(row.button, tbl({{"deadzone", B("SCROLL_DEADZONE", 10)},
                                               {"onRelease", platform::fn([eggtype](const platform::Args&) -> Value {
                                                    goTo("views.vStickerbook", tbl({{"eggtype", eggtype}}));
                                                    return true;
                                                })}}));
    const double buttonRight = row.button->x() + bw * k / 2;

    // The strip of hatched eggs, newest first.
    row.strip = display::newGroup(ScrollView);
    row.strip->setY(rh * (r - 1));
    std::vector<Value> records;
    auto app = game::context();
    const Value hatched = app && app->manager ? app->manager->session()["hatched"] : Value();
    if (hatched.isTable())
        hatched.table()->forEach([&](const Value&, const Value& rec) {
            if (rec.isTable() && rec["eggtype"] == Value(eggtype)) records.push_back(rec);
        });
    // A record without an "updated" time counts as 0 and goes to the right end. Records with equal
    // times keep the order in which they were collected from the table.
    std::stable_sort(records.begin(), records.end(),
                     [](const Value& a, const Value& b) { return a["updated"].toNumber(0) > b["updated"].toNumber(0); });
    const double cellW = 200 * k, cellH = 220 * k;
    if (records.empty()) {
        row.noEgg = label(row.strip, L("SCRAPBOOK_CONTENTS_NO_EGG"), as.content.centerX + (buttonRight - baseLeft) / 2, rh / 2 - 10,
                          popups::kit::fontAndes(), 30, 0.38, 0.37, 0.4);
    }
    for (size_t n = 0; n < records.size(); ++n) {
        const Value& rec = records[n];
        const int i = static_cast<int>(n) + 1;
        // Odd rows alternate blue and white, even rows white and brown, each beginning with the
        // first colour named.
        const char* bgName = parity == 1 ? (i % 2 == 1 ? "bg_hatched_blue" : "bg_hatched_white")
                                         : (i % 2 == 1 ? "bg_hatched_white" : "bg_hatched_brown");
        row.cellNames.push_back(bgName);
        // With a button ending at 200, cells 200 wide and an edge of 8, the first cell is centred
        // at 308 and the second at 516.
        const double x = buttonRight + cellW / 2 + edge + (i - 1) * (cellW + edge);
        // Centred in the row (the rows are a third of the screen high).
        const double y = rh / 2;
        auto cell = display::newGroup(row.strip);
        cell->setPosition(x, y);
        auto bg = frame(cell, bgName);
        if (bg) bg->setScale(k, k);
        // The callback writes to this local by reference, so loadEgg has to call it before
        // returning. If no egg arrives, the cell still gets its background and date.
        std::shared_ptr<data::models::modelEgg> egg;
        if (app && app->manager)
            app->manager->loadEgg(tbl({{"id", rec["_id"]}, {"data", rec}, {"temporary", true}}),
                                  [&](const Value&, const std::shared_ptr<data::models::modelBase>& m, const Value&) {
                                      egg = std::dynamic_pointer_cast<data::models::modelEgg>(m);
                                  });
        if (egg) {
            if (auto actor = egg->getActor(true, tbl({{"noShadow", true}})); actor && actor->ui) {
                cell->insert(actor->ui);
                actor->ui->setScale(0.3 * k, 0.3 * k);
                actor->update();
                // The egg fills the middle of its cell, clear of the date plate.
                const platform::DisplayObjectPtr body = actor->body ? actor->body : actor->ui;
                // Scaling takes two steps: a provisional size, then a correction from the measured
                // width. A body 50 wide in a cell of 200 is scaled by 0.5 * 200 / 50 = 2 and
                // becomes 100 wide, half the cell. A width of 0 leaves the provisional size and
                // avoids the division.
                const double w = body->contentWidth();
                if (w > 0) actor->ui->scale(0.5 * cellW / w, 0.5 * cellW / w);
                // Measured after the scaling, because the body's centre need not be the actor's
                // origin; the shift brings that centre to the cell's middle, then 12 * k higher.
                const auto b = body->contentBounds();
                const auto c = cell->contentToLocal((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
                actor->ui->translate(-c.x, -c.y - 12 * k);
                actors.push_back(actor);
            }
            eggs.push_back(egg);
        }
        cell->setMask(display::newMask(kCellMask));
        cell->tweenSet("maskScaleX", cellW / 180);
        cell->tweenSet("maskScaleY", cellH / 180);
        // The plate is a sibling of the cell, not its child, so the cell's mask does not cut it,
        // yet it still scrolls with the strip.
        auto plate = display::newGroup(row.strip);
        plate->setPosition(x, y + cellH / 2 - 11 * k);
        if (auto p = frame(plate, "date_hatched")) p->setScale(k, k);
        const std::string date = app ? app->getLocalizedDate(tbl({{"timestamp", rec["updated"]}, {"noYear", true}})) : "";
        // Darker than the plate's own brown, so the date reads on it.
        label(plate, date, 0, 0, popups::kit::fontBangoPro(), 25 * k, 0.45, 0.33, 0.2);
        // eggs holds the strong reference for as long as the view lives. A cell whose egg did not
        // load has an empty pointer here, and its tap does nothing.
        std::weak_ptr<data::models::modelEgg> we = egg;
        std::weak_ptr<vScrapbook> ws = std::static_pointer_cast<vScrapbook>(shared_from_this());
        widgets::MakeSimpleButton(cell, tbl({{"deadzone", B("SCROLL_DEADZONE", 10)},
                                             {"onRelease", platform::fn([we, ws](const platform::Args&) -> Value {
                                                  if (auto e = we.lock()) {
                                                      if (auto sb = ws.lock(); sb && sb->ScrollView) keptScroll() = sb->ScrollView->y();
                                                      goTo("views.vEggStats", tbl({{"egg", Value(e)}}));
                                                  }
                                                  return true;
                                              })}}));
        eggIds.push_back(rec["_id"].toString());
    }
    // Spans the row's base in the strip's own coordinates, hence the subtraction of the strip's y.
    // It is added last, above the cells, and its listener returns false so that taps still reach
    // them.
    auto scrim = display::newRect(row.strip, baseLeft + (baseRight - baseLeft) / 2, baseTop - rh * (r - 1) + (base ? base->contentHeight() / 2 : rh / 2),
                                  baseRight - baseLeft, base ? base->contentHeight() : rh);
    scrim->setVisible(false);
    scrim->setHitTestable(true);
    row.scrim = scrim;
    if (!records.empty()) {
        // The furthest the strip may move left. With the base ending at 1000, the button at 200
        // and 208 per cell, three eggs give 800 - 624 - 13 = 163, cut to 0, so the strip stays
        // put; ten give 800 - 2080 - 13 = -1293.
        row.leftLimit = std::min(0.0, baseRight - buttonRight - static_cast<double>(records.size()) * (cellW + edge) - 13);
        row.scroller = comps::momentumScroll::create(tbl({{"view", Value(row.strip)}, {"horizontal", true}, {"leftLimit", row.leftLimit}, {"rightLimit", 0}}));
        // The scroller was given the strip, and the strip owns this listener; a strong pointer
        // here could tie them into a cycle. The row keeps the scroller alive.
        std::weak_ptr<comps::momentumScroll> ws = row.scroller;
        scrim->addEventListener("touch", [ws](const Value& e) -> Value {
            if (auto s = ws.lock()) s->touch(e);
            return false;
        });
    }
    rows.push_back(std::move(row));
}

// Waits until the mark's centre lies between the screen's top and bottom, then bounces it in.
// Clearing both pointers makes it happen once, and clearing the setting makes the next opening
// show the mark without a bounce.
void vScrapbook::update() {
    qvl1000::qvViewBase::update();
    if (!bounceGroup || !bounceMark) return;
    const auto p = bounceMark->localToContent(0, 0);
    auto& as = AS();
    if (p.y > as.screen.top && p.y < as.screen.bottom) {
        bounceMark->setAlpha(1);
        util::transitions::bounceIn(bounceMark);
        bounceGroup = nullptr;
        bounceMark = nullptr;
        if (auto app = game::context(); app && app->manager) app->manager->setLSItem("attIconEggtype", Value());
    }
}

bool vScrapbook::onStart() {
    if (auto app = game::context()) {
        app->AT("viewscrapbook");
        // A screen recording leaves the books out of its picture.
        if (app->replays && app->replays->isActive()) app->replays->showIndicator(false);
        app->hideLoad(nullptr, B("appMinLoadSpinTime", 300));
    }
    return false;
}

// Undoes what onStart did to the recording indicator, before the base class takes the view down.
void vScrapbook::teardown() {
    if (auto app = game::context(); app && app->replays && app->replays->isActive()) app->replays->showIndicator(true);
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
