// The item icon's wardrobe forms: clothes worn by the maneggquin, stickers on their page, outfit
// packs on the gold figure, and the item tables those leave loaded.

#include "framework/Lumarind/log_capture.h"
#include "game/art/sheets.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/actor/maneggquin.h"
#include "game/data/db/DBTypes.h"
#include "game/data/tuning/TweakUI.h"
#include "shelf_fixture.h"

#include <algorithm>
#include <cmath>

using namespace testshelf;
using comps::InventoryItem;
using data::db::DBTypes;

namespace {

// Makes clothes and wardrobe icons and looks inside the figure's groups. The tests read manProp
// for the figure, manImg for the pieces worn and iconManeggquinGroup for the whole.
struct ManeggquinTest : ShelfFixture {
    // The manager is one shared instance, so a table loaded by one test may still be there in the
    // next. A test that depends on a table being absent has to unload it first.
    std::shared_ptr<comps::dbmanager> db() { return comps::dbmanager::instance(); }
    comps::ItemPtr clothes(const std::string& id) {
        // Loads the table only if needed and leaves it loaded afterwards, which callers that check
        // the load state must allow for.
        if (!db()->isLoaded("clothes")) db()->load(std::vector<std::string>{"clothes"});
        auto it = db()->getById(id, "clothes");
        EXPECT_TRUE(it) << id;
        return it;
    }
    // An icon as the wardrobe makes it: hidden, in its cell and size settings.
    std::shared_ptr<InventoryItem> wardrobeIcon(const comps::ItemPtr& it, Value o = tbl({})) {
        o.set("item", Value(it));
        o.set("parent", Value(app->currentView->group()));
        // These are defaults: a key the test has set is kept, so {"vmode", false} gives the
        // shelf's form with the rest unchanged. With 0.75 and a cell of 140 the figure gets 105
        // points.
        for (auto [k, v] : {std::pair<const char*, Value>{"vmode", true}, {"CellWidth", 140}, {"CellHeight", 140}, {"IconSizeMode", 4},
                            {"IconSizeData", 0.75}, {"KeepIconAspectRatio", true}, {"KeepIconSizeIfSmaller", true}})
            if (o[k].isNil()) o.set(k, v);
        return InventoryItem::create(o);
    }
    // A missing group gives an empty list, just as an empty one does; count() treats both alike
    // with 0.
    static std::vector<std::string> names(const platform::GroupPtr& g) {
        std::vector<std::string> out;
        if (g)
            for (const auto& c : g->children()) out.push_back(c->name);
        return out;
    }
    static size_t count(const platform::GroupPtr& g) { return g ? g->numChildren() : 0; }
    static platform::DisplayObjectPtr figureOf(const InventoryItem& i) {
        // child() counts from 1, so this is the first child of manProp, or null when there is no
        // figure. The vector from children() counts from 0.
        return i.manProp && i.manProp->numChildren() ? i.manProp->child(1) : nullptr;
    }
    // Goes down to the leaves and asks each of them, since the effect sits on the pictures and not
    // on the groups. An empty group passes for either value of want, so the tests check the number
    // of pieces as well.
    static bool allGrey(const platform::DisplayObjectPtr& o, bool want) {
        if (o->isGroup()) {
            for (const auto& c : static_cast<platform::Group&>(*o).children())
                if (!allGrey(c, want)) return false;
            return true;
        }
        const bool grey = o->fillEffect() && o->fillEffect()->name == "filter.grayscale";
        return grey == want;
    }
};

// Empty when the sheet has no frame of that name; the callers turn that into -1, so that a missing
// name fails the comparison.
std::optional<int> storeFrame(const char* name) { return art::getFrameIndex(art::loadTable(comps::maneggquin::kSheet), name); }

}  // namespace

TEST_F(ManeggquinTest, AWardrobeIconWearsItsPieceOnceWhateverItsHidingAndShowing) {
    auto hat = clothes("htpartyhat");
    auto i = wardrobeIcon(hat, tbl({{"hidden", true}}));
    EXPECT_TRUE(i->isManegguin);
    // Later children are drawn over earlier ones, so this order puts manImgB behind the figure and
    // manImg and manImgF in front of it.
    EXPECT_EQ(names(i->iconManeggquinGroup), (std::vector<std::string>{"manImgB", "manProp", "manImg", "manImgF"}));
    auto fig = figureOf(*i);
    ASSERT_TRUE(fig);
    EXPECT_EQ(display::describeTree(*fig)["frame"].toNumber(), storeFrame(comps::maneggquin::kFigure).value_or(-1));
    // A hidden icon holds the figure only: the piece is put on when it comes into view.
    EXPECT_EQ(count(i->manImg), 0u);
    // Each show() is a chance to put the hat on again. After four of them manImg must still hold
    // one piece.
    for (int n = 0; n < 3; ++n) {
        i->show();
        i->hide();
    }
    i->show();
    EXPECT_EQ(count(i->manImg), 1u) << "dressed once";
    EXPECT_FALSE(i->icon) << "no picture of its own beside the figure";
    EXPECT_EQ(count(i->iconGroup), 0u);

    // The figure is sized into 75 % of the cell keeping its shape; the piece sits on it.
    EXPECT_LE(i->manW, 105 + 1e-6);
    EXPECT_LE(i->manH, 105 + 1e-6);
    EXPECT_NEAR(std::max(i->manW, i->manH), 105, 1e-6);
    EXPECT_DOUBLE_EQ(i->ManeggquinScale, fig->xScale());
    auto piece = i->manImg->child(1);
    auto fb = fig->contentBounds(), pb = piece->contentBounds();
    // The middle of the hat must fall within the figure's box, and the hat must be narrower than
    // the figure: enough to catch a piece that is misplaced or left unscaled, without fixing exact
    // points.
    const double cx = (pb.xMin + pb.xMax) / 2, cy = (pb.yMin + pb.yMax) / 2;
    EXPECT_TRUE(fb.xMin <= cx && cx <= fb.xMax && fb.yMin <= cy && cy <= fb.yMax) << "the hat sits on the figure";
    EXPECT_LT(pb.xMax - pb.xMin, fb.xMax - fb.xMin);
    // Overlays draw for a maneggquin icon too: the price of a piece not owned.
    bool priced = false;
    for (const auto& c : i->overIconGroup->children()) priced = priced || c->name == "price:coins";
    EXPECT_TRUE(priced);
}

TEST_F(ManeggquinTest, TheFigureStandsWhereItsLayoutPutsIt) {
    // With a cell of 140 the group's x of 70 is the middle. The large layout puts it 10 points
    // above the middle in height (60), the small one 16 below (86). An icon that shows its own
    // picture leaves the group at 0, 0.
    struct Case {
        const char* what;
        const char* id;
        Value options;
        bool manegguin, bodyPart;
        double x, y;  // of iconManeggquinGroup
    } cases[] = {
        {"large layout", "htpartyhat", tbl({}), true, false, 70, 60},
        {"small layout", "htpartyhat", tbl({{"smode", true}}), true, false, 70, 86},
        {"sunglasses in the small layout", "eystarshades", tbl({{"smode", true}}), true, false, 70, 86},
        {"inventory shelf: its own picture", "htpartyhat", tbl({{"vmode", false}}), false, false, 0, 0},
        {"dragged: its own picture", "htpartyhat", tbl({{"large", true}}), false, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto i = wardrobeIcon(clothes(c.id), c.options);
        EXPECT_EQ(i->isManegguin, c.manegguin) << c.what;
        EXPECT_EQ(i->isBodyPart, c.bodyPart) << c.what;
        EXPECT_DOUBLE_EQ(i->iconManeggquinGroup->x(), c.x) << c.what;
        EXPECT_DOUBLE_EQ(i->iconManeggquinGroup->y(), c.y) << c.what;
        // The figure and the icon's own picture exclude each other, in every row of the table.
        EXPECT_EQ(!!i->icon, !c.manegguin) << c.what;
        i->destroy();
    }
    // The egg's own eyes are a layer in the small layout, with no figure.
    auto i = wardrobeIcon(clothes("iNormal"), tbl({{"smode", true}}));
    EXPECT_TRUE(i->isBodyPart);
    EXPECT_FALSE(i->isManegguin);
    EXPECT_EQ(count(i->iconManeggquinGroup), 0u);
    EXPECT_TRUE(i->bg);
}

TEST_F(ManeggquinTest, SoldOutGreysTheFigureAndItsPieceAndARestockBringsTheColourBack) {
    auto hat = clothes("htpartyhat");
    // The stock is changed on a deep copy, so the hat in the shared table stays on sale.
    Value def = Value(hat->def.table()->deepCopy());
    def.set("stock", 0);
    auto scarce = comps::ItemBase::create(tbl({{"def", def}}));
    auto i = wardrobeIcon(scarce);
    // Checked before the colours, because allGrey() would also accept a group with nothing in it.
    ASSERT_EQ(count(i->manImg), 1u);
    EXPECT_TRUE(allGrey(i->iconManeggquinGroup, true));
    bool soldOut = false;
    for (const auto& c : i->overIconGroup->children()) soldOut = soldOut || c->name == "banner:soldout";
    EXPECT_TRUE(soldOut);
    // The icon holds the same item object, so the new stock is seen at the next refresh(). That
    // redraw must take the grey off the figure and the hat, and not dress the figure again.
    scarce->def.set("stock", 3);
    i->refresh();
    EXPECT_TRUE(allGrey(i->iconManeggquinGroup, false));
    EXPECT_EQ(count(i->manImg), 1u) << "a redraw puts nothing on twice";
}

TEST_F(ManeggquinTest, AStickerLiesOnItsPageUnderTheGlow) {
    auto sticker = clothes("stsparklesticker");
    // Both layouts share the size limits and differ in height only: the page's y is 70 + 2 = 72 in
    // the small one and 70 - 17 = 53 in the large one.
    for (bool small : {false, true}) {
        auto i = wardrobeIcon(sticker, tbl({{"smode", small}}));
        EXPECT_TRUE(i->isSticker);
        EXPECT_FALSE(i->isManegguin);
        ASSERT_TRUE(i->stickerPage);
        EXPECT_EQ(i->stickerPage->parent().get(), i->iconManeggquinGroup.get());
        // The page may take 85 % of the cell, 119 points, and the sticker's width 60 %, 84 points,
        // so the sticker stays within its page.
        EXPECT_LE(std::max(i->manW, i->manH), 140 * 0.85 + 1e-6);
        EXPECT_NEAR(i->stickerPage->y(), 70 + (small ? 2 : -17), 1e-9);
        ASSERT_TRUE(i->icon) << "the sticker itself is the icon's picture";
        // width() is the size before scaling, so it is multiplied by xScale() to get the size
        // drawn.
        EXPECT_LE(i->icon->width() * i->icon->xScale(), 140 * 0.6 + 1e-6);
        // The glow goes into the same group as the page and must come after it, so that it is
        // drawn over the page.
        i->select();
        auto kids = i->iconManeggquinGroup->children();
        ASSERT_EQ(kids.size(), 2u);
        EXPECT_EQ(kids[0]->name, "stickerPage");
        EXPECT_EQ(kids[1]->name, "selectionGlow");
        i->destroy();
    }
}

TEST_F(ManeggquinTest, AnOutfitDressesTheGoldFigureAndLeavesTheTablesAsItFoundThem) {
    // The table has to be absent at the start, so that the icon must load it for itself; otherwise
    // the later check that it is gone again would prove nothing.
    db()->unload("clothes");
    ASSERT_TRUE(db()->isLoaded("food"));
    // A pack of three pieces, each given as id, number and placement. The middle id exists in no
    // table, and only the bat wings get the placement passed in, so the hat serves as the
    // unchanged piece to compare with.
    auto pack = [](Value placement) {
        Value def = tbl({{"id", "PZ_PID_TestOutfit"},
                         {"src", "store"},
                         {"type", static_cast<double>(DBTypes::STORE | DBTypes::PACKS)},
                         {"charms", 12},
                         {"contents", tbl({{"inv", tbl({{"clothes", arr({arr({"htpartyhat", 1, tbl({})}),
                                                                          arr({"no_such_piece", 1, tbl({})}),
                                                                          arr({"acbatwings", 1, placement})})}})}})}});
        return comps::ItemBase::create(tbl({{"def", def}}));
    };
    // Must stand before the icon is made, since the message about the unknown piece is logged
    // during the dressing.
    LogCapture log;
    // No vmode is given here: an outfit gets its figure without the wardrobe's settings.
    auto plain = InventoryItem::create(tbl({{"item", Value(pack(tbl({})))}, {"parent", Value(app->currentView->group())},
                                            {"CellWidth", 140}, {"CellHeight", 140}}));
    EXPECT_TRUE(plain->isOutfit);
    EXPECT_TRUE(plain->isManegguin);
    auto fig = figureOf(*plain);
    ASSERT_TRUE(fig);
    EXPECT_EQ(display::describeTree(*fig)["frame"].toNumber(), storeFrame(comps::maneggquin::kGoldFigure).value_or(-1));
    EXPECT_EQ(count(plain->manImg), 2u) << "the piece no table holds is left out, the rest put on";
    EXPECT_TRUE(log.has("_itm:AddProp() - unable to load item"));
    EXPECT_FALSE(db()->isLoaded("clothes")) << "loaded for the dressing only";
    EXPECT_TRUE(db()->isLoaded("food"));

    // The pack's placement wins over the piece's own scale.
    auto halved = InventoryItem::create(tbl({{"item", Value(pack(tbl({{"scale", 0.5}})))},
                                             {"parent", Value(app->currentView->group())},
                                             {"CellWidth", 140}, {"CellHeight", 140}}));
    ASSERT_EQ(count(halved->manImg), 2u);
    const double own = clothes("acbatwings")->def["scale"].toNumber(1);
    // clothes() has just loaded the table to read the scale, so it is unloaded again; the number
    // in own is a copy and stays valid.
    db()->unload("clothes");
    // The placement's scale takes the place of the piece's own and isn't multiplied with it. If
    // the wings' own scale were 0.8, the ratio would be 0.5 / 0.8 = 0.625, where multiplying would
    // give 0.5. The figure's scale is the same in both icons and cancels out. The wings are child
    // 2, as the unknown piece leaves no gap.
    EXPECT_NEAR(halved->manImg->child(2)->xScale() / plain->manImg->child(2)->xScale(), 0.5 / own, 1e-9);
    EXPECT_NEAR(halved->manImg->child(1)->xScale(), plain->manImg->child(1)->xScale(), 1e-9);

    // A table loaded before stays loaded after.
    db()->load(std::vector<std::string>{"clothes"});
    // The icon unloads only what it loaded itself, so a table another part of the game is using
    // isn't taken away.
    auto again = InventoryItem::create(tbl({{"item", Value(pack(tbl({})))}, {"parent", Value(app->currentView->group())}}));
    EXPECT_TRUE(db()->isLoaded("clothes"));
    EXPECT_EQ(count(again->manImg), 2u);
}

// The shelf's own picture of a piece fills its cell as the other pieces' do, whatever the cell it
// is drawn in on the sheet (the brooch, the cape and the masks lie small in the egg's whole cell).
TEST_F(ManeggquinTest, EveryPiecesShelfPictureFillsItsCellAsTheOthersDo) {
    if (!db()->isLoaded("clothes")) db()->load(std::vector<std::string>{"clothes"});
    struct Drawn {
        std::string id;
        double side;  // the larger side of the drawn picture
    };
    std::vector<Drawn> drawn;
    // The shelf's real cell and icon settings are used, with 140 as the fallback, so the check
    // follows the tuning.
    const double cell = data::TweakUI::num("InvCellWidth", 140), cellH = data::TweakUI::num("InvCellHeight", 140);
    for (const auto& it : db()->getByType(DBTypes::CLOTHES)) {
        // Records without a sheet and a frame number have no picture of their own to measure.
        if (!it->def["sheet"].isString() || !it->def["img"].isNumber()) continue;
        auto i = wardrobeIcon(it, tbl({{"vmode", false}, {"CellWidth", cell}, {"CellHeight", cellH},
                                       {"IconSizeMode", data::TweakUI::get()["InvIconSizeMode"]},
                                       {"IconSizeData", data::TweakUI::get()["InvIconSizeData"]},
                                       {"KeepIconSizeIfSmaller", data::TweakUI::get()["InvIconPreserveSmallerSize"]}}));
        i->useNormal();
        if (!i->icon) {
            // Reports the piece and goes on, so that one run names all pieces without a picture.
            ADD_FAILURE() << it->id << ": no picture";
            i->destroy();
            continue;
        }
        const platform::Bounds d = i->icon->drawnBox();
        const double sx = i->icon->xScale(), sy = i->icon->yScale(), x = i->icon->x(), y = i->icon->y();
        // drawnBox() is in the picture's own coordinates, so it is scaled and moved into the cell.
        // A drawing 40 wide at a scale of 0.5 counts as 20, however much empty room its frame has
        // around it.
        const platform::Bounds inCell = platform::Bounds::box(x + d.xMin * sx, y + d.yMin * sy, x + d.xMax * sx, y + d.yMax * sy);
        drawn.push_back({it->id, std::max(inCell.width(), inCell.height())});
        i->destroy();
    }
    // Makes sure that the filter above hasn't skipped nearly everything; it also guards the median
    // below against an empty list.
    ASSERT_GT(drawn.size(), 100u);
    std::vector<double> sides;
    for (const auto& d : drawn) sides.push_back(d.side);
    // Only the middle element needs to be in its sorted place, which nth_element does without a
    // full sort. It works on a copy of the sides, so drawn keeps each size with its id. With an
    // even number this is the upper of the two middle values.
    std::nth_element(sides.begin(), sides.begin() + static_cast<long>(sides.size() / 2), sides.end());
    const double median = sides[sides.size() / 2];
    // Half the middle or more: the small pieces (a brooch, a rose) stay a little smaller than a hat,
    // where the fault drew them at a fifth to a quarter of it.
    for (const auto& d : drawn)
        EXPECT_GE(d.side, 0.5 * median) << d.id << ": its picture is " << d.side << " points in its cell, the pieces' middle "
                                        << median;
}
