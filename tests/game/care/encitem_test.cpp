// The encyclopaedia row on the started game: its texts and pictures by category, durations as the
// homeland rows write them, and its remove button's event.
#include "game/care/care_fixture.h"

#include "game/comps/shelf/encitem.h"
#include "game/comps/shelf/zooitem.h"
#include "platform/display/textobject.h"

namespace testcare {
namespace {

using comps::encitem;

struct Encyclopedia : CareFixture {
    // The options are deep-copied first, so setting the parent never alters the caller's table;
    // the row goes straight on the stage.
    std::shared_ptr<encitem> row(const Value& options) {
        Value o(options.table()->deepCopy());
        o.set("parent", Value(std::static_pointer_cast<platform::Object>(platform::display::stage())));
        return encitem::create(o);
    }
};

TEST_F(Encyclopedia, DurationsJoinTheirNonZeroParts) {
    struct Case { double seconds; const char* text; };
    // Zero parts are left out, even between others: 86405 is 86400 + 5, so hours and minutes
    // vanish. 90061 is 86400 + 3600 + 60 + 1 and shows all four. A fraction of a second is
    // dropped, not rounded, and zero gives an empty text.
    for (const Case c : {Case{90, "1m30s"}, Case{3600, "1h"}, Case{86405, "1d5s"}, Case{0, ""}, Case{90061, "1d1h1m1s"}, Case{59.9, "59s"}})
        EXPECT_EQ(comps::zooitem::durationToString(c.seconds), c.text) << c.seconds;
}

TEST_F(Encyclopedia, EachCategoryShowsItsNumberNameAndPicture) {
    struct Case { Value options; std::string number, name; bool picture; };
    const Case cases[] = {
        {tbl({{"category", "egg"}, {"eggType", "coral"}, {"item", tbl({{"hatchtime", 90}})}}), "1m30s", L("coralEggType"), true},
        {tbl({{"category", "critter"}, {"hasHatched", true}, {"item", tbl({{"critterno", 7}, {"id", "coralcute"}, {"img", "coral_cute"}})}}),
         "#7", L("critTitle_coralcute"), true},
        {tbl({{"category", "critter"}, {"hasHatched", false}, {"item", tbl({{"critterno", 8}, {"id", "coraldark"}})}}), "#8",
         L("undiscoveredEggType"), true},
        {tbl({{"category", "egg"}, {"eggType", "coral"}, {"item", tbl({{"hatchtime", 0}, {"source", "online"}})}}), "", L("coralEggType"), false},
    };
    for (const Case& c : cases) {
        auto r = row(c.options);
        ASSERT_TRUE(r && r->bg);
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(r->txtNumber.txt && r->txtName.txt);
        EXPECT_EQ(r->txtNumber.txt->text(), c.number);
        EXPECT_EQ(r->txtName.txt->text(), c.name);
        EXPECT_EQ(static_cast<bool>(r->icon), c.picture);
        if (r->icon) {
            // The longer side may take 90% of the bar's height, with half a unit of tolerance.
            EXPECT_LE(std::max(r->icon->contentWidth(), r->icon->contentHeight()), 0.9 * r->dh + 0.5) << "fitted to the bar";
            // The icon sits 24% of the width in from the bar's left edge: at a width of 500 that
            // is 130 left of the bar's x.
            EXPECT_NEAR(r->icon->x(), r->bg->x() - r->dw / 2 + 0.24 * r->dw, 0.5);
        }
        // Hiding drops the icon and showing makes it again, but a row that began without a picture
        // must stay without one.
        r->hide();
        EXPECT_FALSE(r->icon);
        r->show();
        EXPECT_EQ(static_cast<bool>(r->icon), c.picture);
        r->destroy();
    }
}

TEST_F(Encyclopedia, TheRemoveButtonSendsRemoveOnce) {
    auto r = row(tbl({{"category", "egg"}, {"eggType", "coral"}, {"item", tbl({{"hatchtime", 60}})}}));
    int removes = 0;
    r->group()->addEventListener("remove", [&](const Value&) -> Value {
        ++removes;
        return {};
    });
    r->showRemove();
    auto b = r->removeButton;
    // A second call must keep the first button, not stack another over it.
    r->showRemove();
    EXPECT_EQ(r->removeButton, b) << "made once";
    r->click();
    EXPECT_EQ(removes, 1);
    // An item whose type is 1 << 13 (8192) gets no remove button, even when asked to show it.
    auto eyes = row(tbl({{"category", "egg"}, {"eggType", "coral"}, {"item", tbl({{"type", 1 << 13}})}}));
    eyes->showRemove();
    EXPECT_FALSE(eyes->removeButton);
    r->destroy();
    eyes->destroy();
}

}  // namespace
}  // namespace testcare
