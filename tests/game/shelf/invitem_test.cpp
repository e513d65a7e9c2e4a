// The item icon's looks and display state, the tap-and-hold detector and the icon scroller.

#include "game/comps/shelf/InvTapper.h"
#include "game/comps/hud/iconscroller.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/shelf/sceneServices.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "shelf_fixture.h"
#include "game/views/care/vGame.h"

#include <cmath>
#include <set>

#include "game/data/tuning/balancing.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/core/clock.h"

using namespace testshelf;
using comps::InventoryItem;

namespace {

// Builds icons from real records of the item tables and reads their marks back by name. item()
// makes the item, icon() puts it in the current scene, and looks() and grey() describe the result,
// so the tests compare plain strings instead of walking the display tree.
struct IconTest : ShelfFixture {
    // An entry such as {"fdtangelo", "food", 2} makes the item an owned one; with the default nil
    // entry setData isn't called and the item stays one for sale.
    comps::ItemPtr item(const std::string& id, const Value& changes = tbl({}), const Value& entry = {}) {
        Value rec = comps::dbmanager::instance()->getRecord(id);
        EXPECT_TRUE(rec.isTable()) << id;
        // The record belongs to the dbmanager that all tests share, so the changes go into a deep
        // copy; without it a stock of 0 set here would reach later tests.
        Value def = Value(rec.table()->deepCopy());
        // Each change replaces a whole top-level key: a "flags" table given here takes the place
        // of the record's flags and isn't merged with them.
        for (const auto& [k, v] : changes.table()->entries()) def.set(k, v);
        auto it = comps::ItemBase::create(tbl({{"def", def}}));
        if (entry.isTable()) it->setData(entry);
        return it;
    }
    // These four keys overwrite what the caller passed. The parent is the view that is current at
    // the call, so a test that swaps the scene must do so before it calls this.
    std::shared_ptr<InventoryItem> icon(const comps::ItemPtr& it, Value o = tbl({})) {
        o.set("item", Value(it));
        o.set("parent", Value(app->currentView->group()));
        o.set("CellWidth", 140);
        o.set("CellHeight", 140);
        return InventoryItem::create(o);
    }
    // What the over group shows, by name: "flag:<file>", "banner:<kind>:<text>", "alert", "price:<kind>:<n>".
    static std::vector<std::string> looks(const std::shared_ptr<InventoryItem>& i) {
        // The order counts, since the tests compare whole vectors: the spotlight under the icon
        // comes first, then the over group in child order, which gives flag, alert, price.
        std::vector<std::string> out;
        for (const auto& c : i->underIconGroup->children())
            if (c->name == "spotlight") out.push_back("spotlight");
        for (const auto& c : i->overIconGroup->children()) {
            if (c->name == "flag") {
                out.push_back("flag:" + display::describeTree(*c)["image"].toString());
            } else if (c->name.rfind("banner:", 0) == 0) {
                auto t = display::findByName(c, "bannerText");
                out.push_back(c->name + ":" + popups::kit::textOf(*t));
            } else if (c->name.rfind("price:", 0) == 0) {
                auto t = display::findByName(c, "priceText");
                out.push_back(c->name + ":" + popups::kit::textOf(*t));
            } else {
                // Names without a case of their own are listed as they are, so an unexpected
                // object over the icon also makes a comparison fail.
                out.push_back(c->name);
            }
        }
        return out;
    }
    static bool grey(const std::shared_ptr<InventoryItem>& i) {
        // A hidden icon has no picture and an uncoloured one no effect, so both are tested before
        // the name is read; either counts as not grey.
        return i->icon && i->icon->fillEffect() && i->icon->fillEffect()->name == "filter.grayscale";
    }
};

double now() { return platform::engine().clock.wallSeconds(); }
// Turns seconds into a table of date fields, in the manner of Lua's os.date("*t"), the form the
// item records use for their sale and availability dates.
Value dateAt(double s) { return platform::osDate("*t", s); }

}  // namespace

// Percentages are cut down, not rounded: 3 to 1 saves 66.67 % and gives 66, and 1000000 to 999999
// gives 0. The 5 to 4 case guards the arithmetic: (1 - 4/5) * 100 comes to 19.999... in doubles,
// and cutting that would give 19 where 20 is due.
TEST(SalePercent, WholeNumbersKeepEveryGivenCase) {
    struct Case {
        double normal, sale, pct;
    } cases[] = {{1000, 700, 30}, {10, 8, 20}, {5, 4, 20}, {100, 0, 100}, {3, 1, 66}, {7, 7, 0}, {1000000, 999999, 0}};
    for (const auto& c : cases) EXPECT_EQ(InventoryItem::salePercent(c.normal, c.sale), c.pct) << c.normal << " -> " << c.sale;
}

TEST_F(IconTest, EachLookShowsItsOwnMarks) {
    // Outside the care scene, whose badge table decides the "new" mark (tested below).
    struct PlainScene : qvl1000::qvViewBase {};
    // The fixture's own scene is kept here and put back at the end. The plain scene must be in
    // place before the first icon is made, because the icon takes its parent, and its rule for the
    // "new" mark, from the current view.
    auto before = app->currentView;
    app->currentView = std::make_shared<PlainScene>();
    double t = now();
    // On sale since yesterday with three days to go. The cases that add a key to it work on a deep
    // copy, so the "new" of the first case doesn't turn up in the last.
    Value sale = tbl({{"saleStart", dateAt(t - 86400)}, {"saleEnd", dateAt(t + 3 * 86400)}, {"salePrice", 8}, {"cost", 10}});
    struct Case {
        const char* what;
        Value changes;
        Value entry;
        std::vector<std::string> want;
        bool grey;
    };
    // One flag is shown at a time, in the order sale, limited, featured, popular, new; most flag
    // cases set two marks to pin that order. The alert comes with the sale that has 3 days left
    // and not with the one that has 20. Stock 10 and 11 stand on either side of the low-stock
    // limit. The extra 60 seconds in "not yet" keep the window a full 3 days off while the icon is
    // being made; at exactly 3 days the running clock could bring the count to 2. Owning the item
    // drops flag, banner, price and grey alike.
    std::vector<Case> cases = {
        {"sale before new", [&] { Value c = Value(sale.table()->deepCopy()); c.set("new", true); return c; }(), {},
         {"flag:art/menus/inventory/flags_sale.png", "alert", "price:coins:8"}, false},
        {"limited before featured", tbl({{"flags", tbl({{"limited", true}, {"featured", true}})}}), {},
         {"flag:art/menus/inventory/flags_limited_edition.png", "price:coins:5"}, false},
        {"featured before popular", tbl({{"flags", tbl({{"featured", true}, {"popular", true}})}}), {},
         {"flag:art/menus/inventory/flags_featured.png", "price:coins:5"}, false},
        {"popular before new", tbl({{"flags", tbl({{"popular", true}, {"new", true}})}}), {},
         {"flag:art/menus/inventory/flags_popular.png", "price:coins:5"}, false},
        {"new", tbl({{"new", true}}), {}, {"flag:art/menus/inventory/flags_new_en.png", "price:coins:5"}, false},
        {"stock 10", tbl({{"stock", 10}}), {}, {"banner:lowstock:Only 10 left!", "price:coins:5"}, false},
        {"stock 11", tbl({{"stock", 11}}), {}, {"price:coins:5"}, false},
        {"sold out", tbl({{"stock", 0}}), {}, {"banner:soldout:Sold out", "price:coins:5"}, true},
        {"not yet", tbl({{"availStart", dateAt(t + 3 * 86400 + 60)}, {"availEnd", dateAt(t + 30 * 86400)}}), {},
         {"banner:unlocks:Unlocks in 3 days", "price:coins:5"}, true},
        {"expired", tbl({{"availStart", dateAt(t - 30 * 86400)}, {"availEnd", dateAt(t - 60)}}), {},
         {"banner:expired:Expired", "price:coins:5"}, true},
        {"no grouping", tbl({{"cost", 12000}}), {}, {"price:coins:12000"}, false},
        {"charm sale", tbl({{"charms", 9}, {"saleStart", dateAt(t - 60)}, {"saleEnd", dateAt(t + 20 * 86400)}, {"salePrice", 5}}), {},
         {"flag:art/menus/inventory/flags_sale.png", "price:charms:5"}, false},
        {"owned, even sold out on sale", [&] { Value c = Value(sale.table()->deepCopy()); c.set("stock", 0); return c; }(),
         arr({Value("fdtangelo"), Value("food"), 2}), {"spotlight"}, false},
    };
    // Every case gets a new item and a new icon, so no state passes from one row to the next.
    for (const auto& c : cases) {
        auto i = icon(item("fdtangelo", c.changes, c.entry));
        EXPECT_EQ(looks(i), c.want) << c.what;
        EXPECT_EQ(grey(i), c.grey) << c.what;
        i->destroy();
    }
    // A charm price of 0 on sale leaves the normal price on the tag.
    auto free = icon(item("fdtangelo", tbl({{"charms", 9}, {"saleStart", dateAt(t - 60)}, {"saleEnd", dateAt(t + 86400)}, {"salePrice", 0}})));
    // The price comes last in the over group, which is why back() finds it. The percentage is
    // still worked out from the sale price: (9 - 0) / 9 is 100 %, though the tag reads 9.
    EXPECT_EQ(looks(free).back(), "price:charms:9");
    EXPECT_EQ(free->params["salePct"].toNumber(), 100);
    // A large icon shows nothing over it.
    auto big = icon(item("fdtangelo", tbl({{"stock", 0}})), tbl({{"large", true}}));
    // Stock 0 would bring a banner and a price on a normal icon, so an empty list shows that
    // "large" leaves them out.
    EXPECT_TRUE(looks(big).empty());
    app->currentView = before;
}

TEST_F(IconTest, DisplayStateNeverRunsBackwardsAndJudgesWindowsByWholeDays) {
    // Date tables hold whole seconds, so the time is cut to a whole second too. Handing it over as
    // nowTime makes the icons judge by this moment and not by the running clock, which keeps
    // windows that are one second wide exact.
    double t = std::floor(now());
    // A window that opened a day ago and closes the given number of seconds after t.
    auto win = [&](double left) { return tbl({{"availStart", dateAt(t - 86400)}, {"availEnd", dateAt(t + left)}}); };
    auto a = icon(item("fdtangelo", win(8 * 86400 + 1)), tbl({{"nowTime", t}}));
    // Only whole days count: 8 days and 1 second make 8, which isn't expiring yet, while 7 days
    // and 23 hours make 7, which is.
    EXPECT_FALSE(a->params["expiringItem"].truthy()) << "8 days and a second left";
    // The window alone marks the item as limited; win() sets no "limited" flag.
    EXPECT_TRUE(a->params["limitedItem"].truthy());
    auto b = icon(item("fdtangelo", win(7 * 86400 + 23 * 3600)), tbl({{"nowTime", t}}));
    EXPECT_TRUE(b->params["expiringItem"].truthy());

    // A window that opens in two days: a clock set back a week does not make it further off.
    auto c = icon(item("fdtangelo", tbl({{"availStart", dateAt(t + 2 * 86400)}, {"availEnd", dateAt(t + 9 * 86400)}})),
                  tbl({{"nowTime", t}}));
    EXPECT_EQ(c->params["daysTilAvailable"].toNumber(), 2);
    // Seen from a week earlier the window would be 9 days off. The count stays at 2 and
    // lastTimeUpdate stays at t, so an earlier time is ignored as a whole.
    c->refreshDynamicState(t - 7 * 86400);
    EXPECT_EQ(c->params["daysTilAvailable"].toNumber(), 2);
    EXPECT_EQ(*c->lastTimeUpdate, t);
    // Ten seconds past the opening. This time lies after lastTimeUpdate, so it is accepted and the
    // state is worked out again.
    c->refreshDynamicState(t + 2 * 86400 + 10);
    EXPECT_FALSE(c->params["notAvailableYet"].truthy()) << "open once the time comes";

    // Unlimited stock and the normal price of an item without one.
    auto priceless = item("fdtangelo", tbl({{"saleStart", dateAt(t - 60)}, {"saleEnd", dateAt(t + 86400)}, {"salePrice", 500000}}));
    // Clearing the cost makes the normal price fall back to 1000000, so a sale price of 500000
    // reads as 50 %. The stock falls back to 1000 in the same way.
    priceless->def.set("cost", Value());
    auto d = icon(priceless);
    EXPECT_EQ(d->params["stockLeft"].toNumber(), 1000);
    EXPECT_EQ(d->params["normalPrice"].toNumber(), 1000000);
    EXPECT_EQ(d->params["salesText"].toString(), "50%");
    // A sale priced as the normal price is no sale.
    auto e = icon(item("fdtangelo", tbl({{"saleStart", dateAt(t - 60)}, {"saleEnd", dateAt(t + 86400)}, {"salePrice", 5}})));
    // The record's cost is 5 coins, so this sale saves 0 % and doesn't count as one, although its
    // dates are running.
    EXPECT_FALSE(e->params["saleNow"].truthy());
}

TEST_F(IconTest, BadgesSelectionMeterAndClone) {
    auto entry = arr({Value("fdgrapes"), Value("food"), 100});
    auto it = item("fdgrapes", tbl({}), entry);
    // One icon goes through the whole test, so the steps build on each other: the badge measured
    // early serves the later layout checks, and the icon is destroyed only at the end.
    auto i = icon(it);
    auto badge = display::findByName(i->countIconGroup, "countText");
    ASSERT_TRUE(badge);
    // Counts above two digits are capped: 100 reads "99+", set in the alternative text size.
    EXPECT_EQ(popups::kit::textOf(*badge), "99+");
    EXPECT_EQ(popups::kit::textSize(*badge), data::TweakUI::num("InvItemCountAltTextSize"));
    // Two refreshes in a row show that the badge is rebuilt and not added to; if the old one
    // stayed, the group would hold more than two children. The glow of the selection has to
    // outlive both.
    i->select();
    i->refresh();
    i->refresh();
    EXPECT_EQ(i->countIconGroup->numChildren(), 2) << "one badge and its number";
    EXPECT_TRUE(i->hg && !i->hg->isRemoved()) << "refreshing keeps the glow";
    ASSERT_TRUE(it->def["uses"].toNumber(1) > 1);
    auto usesText = display::findByName(i->usesIconGroup, "usesText");
    ASSERT_TRUE(usesText);
    // Fault mended: the uses ("1/2") hid under the count badge; they stand apart.
    auto countBadge = display::findByName(i->countIconGroup, "countBadge");
    ASSERT_TRUE(countBadge);
    const auto u = usesText->contentBounds(), k = countBadge->contentBounds();
    // Two boxes are apart when one ends before the other begins, across or down; touching edges
    // pass.
    EXPECT_TRUE(u.xMin >= k.xMax || u.xMax <= k.xMin || u.yMin >= k.yMax || u.yMax <= k.yMin) << "the uses clear of the badge";
    // Fault mended: they sat over the next cell's price pill; tag and text stay in their own cell,
    // also with two digits ("10/10").
    const Value defUses = it->def["uses"];
    for (double uses : {1.0, 10.0}) {
        it->def.set("uses", uses);
        // The tag and its text are looked up by name again after this call in each round, so no
        // pointer from the round before is used. k is a copy of the badge's bounds, taken before
        // the loop.
        i->uses(uses);
        // relright() is in the group's own coordinates while contentBounds() is in content
        // coordinates, so the cell's right edge is converted before the two are compared.
        const double right = i->usesIconGroup->localToContent(i->relright(), 0).x;
        for (const char* name : {"usesTag", "usesText"}) {
            auto o = display::findByName(i->usesIconGroup, name);
            ASSERT_TRUE(o) << name;
            const auto b = o->contentBounds();
            EXPECT_LE(b.xMax, right) << name << " at " << uses;
            EXPECT_TRUE(b.xMin >= k.xMax || b.xMax <= k.xMin || b.yMin >= k.yMax || b.yMax <= k.yMin) << name << " clear of the badge";
        }
        // Fault mended: the text and its shadow ran past the pill on both sides, so the pair read
        // as one label drawn twice; both lie inside it.
        const auto pill = display::findByName(i->usesIconGroup, "usesTag")->contentBounds();
        for (const char* name : {"usesText", "usesShadow"}) {
            auto o = display::findByName(i->usesIconGroup, name);
            ASSERT_TRUE(o) << name;
            const auto b = o->contentBounds();
            // Sideways the label must lie strictly within the pill; up and down it may stand out
            // by 2 points.
            EXPECT_TRUE(b.xMin >= pill.xMin && b.xMax <= pill.xMax && b.yMin >= pill.yMin - 2 && b.yMax <= pill.yMax + 2)
                << name << " at " << uses << ": " << b.xMin << ".." << b.xMax << " in " << pill.xMin << ".." << pill.xMax;
        }
    }
    it->def.set("uses", defUses);
    i->count(0);
    EXPECT_EQ(i->countIconGroup->numChildren(), 0);

    i->setMeter(0.5);  // before showMeter: nothing
    i->showMeter();
    i->setMeter(0.25);
    // The bar's width is the value times the full width, so 0.25 gives a quarter of meterWidth.
    // The 0.5 set before showMeter() leaves no trace.
    EXPECT_DOUBLE_EQ(i->meterBar->width(), 0.25 * i->meterWidth);
    i->hideMeter();
    // Setting a value on a hidden meter must not bring the bar back.
    i->setMeter(1);
    EXPECT_FALSE(i->meterBar);

    // The clone is a large icon, so it carries no flags, count or uses. It holds the same item
    // object, not a copy: a change to the item's def reaches both icons.
    auto c = i->clone(10, 20);
    EXPECT_EQ(c->dw, 100);
    EXPECT_TRUE(c->large);
    EXPECT_EQ(c->item, it) << "the item object is shared";
    EXPECT_EQ(c->overIconGroup->numChildren() + c->countIconGroup->numChildren() + c->usesIconGroup->numChildren(), 0);
    c->destroy();

    // nohide makes hide() do nothing. Without it hide() lets go of the picture and show() makes it
    // again, so a pointer to icon must not be kept across the two.
    i->nohide = true;
    i->hide();
    EXPECT_FALSE(i->hidden);
    i->nohide = false;
    i->hide();
    EXPECT_TRUE(i->hidden);
    EXPECT_FALSE(i->icon);
    i->show();
    EXPECT_TRUE(i->icon);
    i->destroy();
    i->select();  // on a destroyed icon: nothing
    // Destroying twice is allowed, and so is a late select() in between.
    i->destroy();
}

TEST_F(IconTest, TheSceneBadgeRuleDecidesTheNewMark) {
    // A scene that is also an ItemBadgeRule. Both ids are in its badge list, but the grapes count
    // as seen from the start. Making it the current view is all it takes for icons to ask it.
    struct Scene : qvl1000::qvViewBase, comps::ItemBadgeRule {
        std::set<std::string> badges{"fdtangelo", "fdgrapes"}, seen{"fdgrapes"};
        bool needsBadge(const std::string& id) override { return badges.count(id) > 0; }
        bool getBeenThere(const std::string& id) override { return seen.count(id) > 0; }
        void setBeenThere(const std::string& id) override { seen.insert(id); }
    };
    auto scene = std::make_shared<Scene>();
    auto before = app->currentView;
    app->currentView = scene;
    auto a = icon(item("fdtangelo"));
    auto b = icon(item("fdgrapes", tbl({{"new", true}})));
    auto c = icon(item("fdtangelo", tbl({})), tbl({}));
    // The entry is set after c was made, so d, a second icon on the same item, is the one built
    // while the item is owned. The tangelo has a badge and hasn't been seen at this point, so it
    // is the ownership that keeps d from being new.
    c->item->setData(arr({Value("fdtangelo"), Value("food"), 1}));
    auto d = icon(c->item);
    EXPECT_TRUE(a->params["newItem"].toBool());
    EXPECT_FALSE(b->params["newItem"].toBool()) << "seen before: the rule replaces the item's own mark";
    EXPECT_FALSE(d->params["newItem"].toBool()) << "owned";
    // Removing the mark does two things: it tells the scene's rule that the id was seen, and it
    // clears newItem on the icon at once.
    a->removeNewBadge();
    EXPECT_TRUE(scene->seen.count("fdtangelo"));
    EXPECT_FALSE(a->params["newItem"].toBool());
    app->currentView = before;
}

TEST_F(IconTest, TheCareScenesBadgeTableDecidesTheNewMarkAndKeepsWhatWasSeen) {
    // The checks need the real care scene as the current view; with another one the cast gives
    // null and the test stops here.
    auto care = std::dynamic_pointer_cast<game::views::vGame>(app->currentView);
    ASSERT_TRUE(care);
    // The scene reads both tables from its save data. The starfruit is left out of them on
    // purpose, so that its own "new" mark stands against the table's silence.
    care->saveData.set("badges", tbl({{"fdtangelo", true}, {"fdgrapes", true}}));
    care->saveData.set("seen", tbl({{"fdgrapes", true}}));
    auto a = icon(item("fdtangelo"));
    auto b = icon(item("fdgrapes"));
    auto c = icon(item("fdstarfruit", tbl({{"new", true}})));
    EXPECT_TRUE(a->params["newItem"].toBool());
    EXPECT_FALSE(b->params["newItem"].toBool()) << "seen";
    EXPECT_FALSE(c->params["newItem"].toBool()) << "not in the table: the item's own mark gives way";
    a->removeNewBadge();
    EXPECT_TRUE(care->getBeenThere("fdtangelo"));
    // The seen mark is written to the save data itself, not just held by the scene object.
    EXPECT_TRUE(care->saveData["seen"]["fdtangelo"].truthy());
    // The minigame tab's room service is the scene's too.
    EXPECT_TRUE(comps::currentCareRooms());
}

TEST_F(IconTest, TapHolderFollowsTheGameClock) {
    auto t = comps::InvTapper::create(tbl({{"parent", Value(app->currentView->group())}, {"x", 100}, {"y", 100}}));
    // Progress is the time since the first update over holdtime: it starts at 1000, so 1250 gives
    // 250 / 500 = 0.5, and 9000 would give 16, which is held at 1.
    t->holdtime = 500;
    t->radius = 20;
    app->gtime = 1000;
    t->update();
    EXPECT_FALSE(t->done());
    EXPECT_EQ(t->p, 0);
    app->gtime = 1250;
    t->update();
    EXPECT_DOUBLE_EQ(t->p, 0.5);
    app->gtime = 9000;
    t->update();
    EXPECT_TRUE(t->done()) << "passing the end at once gives 1";
    EXPECT_EQ(t->p, 1);
    t->clear();
    t->clear();
    // clear() forgets the start time, so the next update starts a new hold. Calling it twice is
    // harmless.
    EXPECT_FALSE(t->stime);
    // A hold time of 0 would lead to 0 / 0 while the clock stands still. The progress must stay 0
    // there and reach the end with the next tick.
    t->holdtime = 0;
    t->update();
    t->update();
    EXPECT_EQ(t->p, 0) << "a still clock: no progress";
    app->gtime += 1;
    t->update();
    EXPECT_TRUE(t->done());
    t->destroy();
    t->destroy();
}

TEST_F(IconTest, ScrollerDeadzoneMomentumAndBounds) {
    // With a view of 400 and a bottom pad of 60, content of 1000 can scroll to 400 - (1000 + 60) =
    // -660. The offsets checked below follow from these numbers.
    auto s = comps::iconscroller::create(tbl({{"parent", Value(app->currentView->group())}, {"width", 300}, {"height", 400}, {"toppad", 3}, {"bottompad", 60}}));
    auto block = display::newRect(s->sui, 150, 500, 300, 1000);  // content 1000 high
    int moving = 0;
    // Counts the scroller's "moving" events, which must come with the takeover of a touch and not
    // with moves inside the deadzone.
    s->group()->addEventListener("moving", [&](const Value&) -> Value { ++moving; return {}; });
    double dz = data::balancing::B()["INV_DEADZONE_VERTICAL"].toNumber();
    // Makes a touch event; y is where the finger is now and y0 where it went down, and their
    // distance is what the deadzone is held against.
    auto ev = [](const char* ph, double y, double y0) { return tbl({{"phase", ph}, {"x", 100}, {"y", y}, {"yStart", y0}}); };
    s->update();
    EXPECT_EQ(s->offset(), 0) << "taller content rests where it is, inside its bounds";
    EXPECT_TRUE(s->onTouch(ev("began", 300, 300)));
    // A move of dz - 1 points. The result false means the touch isn't taken, so a tap or hold on
    // an icon can go on.
    EXPECT_FALSE(s->onTouch(ev("moved", 300 - dz + 1, 300))) << "inside the deadzone the icons keep the touch";
    EXPECT_EQ(moving, 0);
    EXPECT_TRUE(s->onTouch(ev("moved", 200, 300)));
    EXPECT_EQ(moving, 1);
    EXPECT_EQ(utils::InputFocusManager::getFocusName(), "iconscroller");
    // The finger has already gone 100 points when the scroller takes over. The drag is counted
    // from there, so the content doesn't leap by that distance.
    EXPECT_DOUBLE_EQ(s->offset(), 0) << "no jump when taken over";
    EXPECT_TRUE(s->onTouch(ev("moved", -2000, 300)));
    // The pull goes far past the end and is stopped at -660 - 10 = -670.
    EXPECT_DOUBLE_EQ(s->offset(), 400 - 1060 - 10) << "ten points of overscroll";
    EXPECT_TRUE(s->onTouch(ev("ended", -2000, 300)));
    EXPECT_EQ(utils::InputFocusManager::getFocusName(), "");
    s->update();
    EXPECT_DOUBLE_EQ(s->offset(), 400 - 1060) << "pulled back in one frame";

    // An auto-scroll swallows touches and ends on its target.
    s->scrollTo(-100);
    EXPECT_TRUE(s->isAutoScrolling());
    EXPECT_TRUE(s->onTouch(ev("began", 100, 100)));
    // The limit of 60 frames turns a scroll that doesn't arrive into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 60 && s->isAutoScrolling(); ++i) s->update();
    EXPECT_DOUBLE_EQ(s->offset(), -100);
    s->scrollTo(-100);
    s->update();
    EXPECT_FALSE(s->isAutoScrolling()) << "a scroll to where it is ends at once";

    // A drag cut by disableScroll ends without momentum.
    s->onTouch(ev("began", 300, 300));
    s->onTouch(ev("moved", 250, 300));
    // No "ended" event comes after this, so disableScroll() itself must drop the focus and the
    // speed.
    s->disableScroll();
    EXPECT_FALSE(s->hasfocus);
    EXPECT_EQ(s->vy, 0);
    EXPECT_TRUE(s->onTouch(ev("began", 300, 300))) << "swallowed while off";
    s->enableScroll();

    // Content shorter than the view never scrolls.
    block->setHeight(100);
    block->setY(50);
    // With 100 points of content and the pads there is nothing to scroll, so the touch is left to
    // the icons, and the next update rests the content at the top pad of 3.
    EXPECT_FALSE(s->onTouch(ev("began", 300, 300)));
    s->update();
    EXPECT_EQ(s->offset(), 3);
    s->destroy();
}

TEST_F(IconTest, AnItemPictureIsItsOwnFrameOfThePropSheet) {
    // The tangelo is frame 36 of food01 (96 by 96 in a sheet of 744 by 741).
    auto pic = item("fdtangelo")->getIcon(app->currentView->group());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), 96);
    EXPECT_EQ(pic->height(), 96);
    pic->removeSelf();
}
