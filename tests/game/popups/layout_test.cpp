// The build of layout descriptions: anchors on both axes, "between", chains and cycles, centring,
// clamping, the drawing order by layer, and the build errors.
#include <filesystem>
#include <fstream>

#include "platform/core/files.h"
#include "popup_fixture.h"

using namespace popuptest;

namespace {

// Entries of extra are written over the three basic fields, so a test can add "x", "layer" or an
// anchor, or replace the size. A nil extra leaves a plain rect with no position given.
Value rect(double w, double h, Value extra = Value()) {
    Value r = tbl({{"type", "rect"}, {"width", w}, {"height", h}});
    if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) { r.set(k, v); });
    return r;
}
// The "alignBy" key is left out when no value is passed, so the engine's own default for the
// alignment applies. The offset is written even when it is 0.
Value anchor(Value objects, const std::string& alignment, Value alignBy = Value(), double offset = 0) {
    Value a = tbl({{"objects", objects}, {"alignment", alignment}, {"offset", offset}});
    if (!alignBy.isNil()) a.set("alignBy", alignBy);
    return a;
}

// Holds the group so that its children stay alive while a test measures them. The lookup by name
// gives an empty pointer for a child that was not built, such as a hidden one, so check before
// dereferencing.
struct Built {
    platform::GroupPtr group;
    bool ok;
    std::string error;
    platform::DisplayObjectPtr operator[](const std::string& n) const { return popups::child(*group, n); }
};
// A failed build comes back too, with ok false and the cause in error. Tests that expect success
// assert ok before they look up children.
Built build(const Value& description) {
    Built b{platform::display::newGroup(), false, {}};
    b.ok = popups::buildLayout(b.group, description, &b.error);
    return b;
}

// A 200 x 100 target at (100, 50) and a child of width 40 (height 20) anchored on it.
struct AlignCase {
    const char* alignment;
    // Null means the description carries no "alignBy" at all, which is how the table covers the
    // default of each alignment.
    const char* alignBy;
    bool horizontal;
    // Leaves out the anchor's offset, which the test adds itself. For "left" the target's half
    // width is 100 and the child's 20, so left edges meet at -100 + 20 = -80. With "center" the
    // child's centre is on that edge at -100, and with "right" its right edge is, at -120.
    double expected;  // the child's centre minus the target's centre
};

class Alignments : public PopupTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignments, PlaceTheChildOnTheTargetsLine) {
    const AlignCase& c = GetParam();
    Value by = c.alignBy ? Value(c.alignBy) : Value();
    // The 7, 7 start differs from every place an alignment should give, so a coordinate left
    // unmoved shows up in the unknown-word cases: 7 - 100 = -93 across and 7 - 50 = -43 down.
    Value child = rect(40, 20, tbl({{"x", 7}, {"y", 7}}));
    // The offset of 3 is in every case, so the table also proves that it is added after the
    // alignment, and even to a coordinate kept because its word is unknown.
    child.set(c.horizontal ? "anchorX" : "anchorY", anchor(arr({"target"}), c.alignment, by, 3));
    auto b = build(tbl({{"target", rect(200, 100, tbl({{"x", 100}, {"y", 50}}))}, {"child", child}}));
    ASSERT_TRUE(b.ok) << b.error;
    // Measured as a difference because the build centres the content afterwards, which shifts
    // target and child alike. Absolute positions would depend on the size of both together.
    double d = c.horizontal ? b["child"]->x() - b["target"]->x() : b["child"]->y() - b["target"]->y();
    EXPECT_DOUBLE_EQ(d, c.expected + 3) << c.alignment << "/" << (c.alignBy ? c.alignBy : "");
}

// Unknown words keep the starting coordinate (7, relative to the target at 100 or 50).
INSTANTIATE_TEST_SUITE_P(
    Table, Alignments,
    ::testing::Values(AlignCase{"left", nullptr, true, -80}, AlignCase{"left", "center", true, -100},
                      AlignCase{"left", "right", true, -120}, AlignCase{"left-external", nullptr, true, -120},
                      AlignCase{"left-external", "left", true, -80}, AlignCase{"right", nullptr, true, 80},
                      AlignCase{"right", "left", true, 120}, AlignCase{"right-external", nullptr, true, 120},
                      AlignCase{"right-external", "right", true, 80}, AlignCase{"center", nullptr, true, 0},
                      AlignCase{"center", "left", true, -20}, AlignCase{"center", "right", true, 20},
                      AlignCase{"sideways", nullptr, true, 7 - 100}, AlignCase{"top", nullptr, false, -40},
                      AlignCase{"top", "center", false, -50}, AlignCase{"top-external", nullptr, false, -60},
                      AlignCase{"bottom", nullptr, false, 40}, AlignCase{"bottom-external", nullptr, false, 60},
                      AlignCase{"bottom-external", "bottom", false, 40}, AlignCase{"center", "top", false, 0},
                      AlignCase{"center", "bottom", false, 0}, AlignCase{"upwards", nullptr, false, 7 - 50}));

TEST_F(PopupTest, CenterAlignByRightPutsAWideChildsLeftEdgeOnTheCentre) {
    // With "center" the word in alignBy names the side the child lies on, unlike "left", where it
    // names the child's own edge. A child 320 wide therefore has its centre 160 right of the
    // target's centre.
    Value child = rect(320, 10, tbl({{"anchorX", anchor(arr({"target"}), "center", Value("right"))}}));
    auto b = build(tbl({{"target", rect(100, 100)}, {"child", child}}));
    ASSERT_TRUE(b.ok);
    EXPECT_DOUBLE_EQ(b["child"]->x() - 160, b["target"]->x());
}

TEST_F(PopupTest, BetweenIsTheSameWhicheverTargetIsListedFirst) {
    for (bool horizontal : {true, false}) {
        double at[2] = {0, 0};
        for (int order = 0; order < 2; ++order) {
            // The second pass swaps the names in the anchor and leaves the description alone, so a
            // difference between the two results can come from the list order alone.
            Value names = order == 0 ? arr({"a", "b"}) : arr({"b", "a"});
            Value c = rect(10, 10);
            c.set(horizontal ? "anchorX" : "anchorY", anchor(names, "between"));
            auto b = build(tbl({{"a", rect(100, 40, tbl({{"x", -300}, {"y", -300}}))},
                                {"b", rect(60, 80, tbl({{"x", 200}, {"y", 200}}))},
                                {"c", c}}));
            ASSERT_TRUE(b.ok) << b.error;
            // The gap runs from a's far edge (-250 / -280) to b's near edge (170 / 160).
            at[order] = horizontal ? b["c"]->x() - b["a"]->x() : b["c"]->y() - b["a"]->y();
        }
        EXPECT_DOUBLE_EQ(at[0], at[1]);
        // Half way along the gap is -40 across and -60 down. Taken from a's centre at -300, that
        // is 260 and 240. Subtracting a's position again cancels the centring of the whole group.
        EXPECT_DOUBLE_EQ(at[0], horizontal ? (-250 + 170) / 2.0 + 300 : (-280 + 160) / 2.0 + 300);
    }
}

TEST_F(PopupTest, BuildErrorsNameTheirCause) {
    struct Case {
        Value description;
        // A part of the error text is enough, as it is searched for inside the full message. The
        // second case has one target left after "missing" finds no child, and the third must name
        // the unknown hook.
        std::string message;
    };
    std::vector<Case> cases = {
        {tbl({{"x", tbl({{"type", "hexagon"}})}}), "Unsupported object type [hexagon] in popup creation"},
        {tbl({{"a", rect(10, 10)}, {"c", rect(5, 5, tbl({{"anchorY", anchor(arr({"a", "missing"}), "between")}}))}}),
         "'between' alignment requires two targets"},
        {tbl({{"t", tbl({{"type", "text"}, {"text", "x"}, {"onCreated", "noSuchHook"}})}}), "noSuchHook"},
    };
    for (const auto& c : cases) {
        auto b = build(c.description);
        EXPECT_FALSE(b.ok);
        EXPECT_NE(b.error.find(c.message), std::string::npos) << b.error;
    }
}

TEST_F(PopupTest, AHiddenTargetIsSkippedWithAWarning) {
    Value child = rect(10, 10, tbl({{"anchorX", anchor(arr({"gone", "b"}), "right")}}));
    auto b = build(tbl({{"gone", rect(50, 50, tbl({{"hide", true}}))}, {"b", rect(100, 10)}, {"child", child}}));
    ASSERT_TRUE(b.ok);
    EXPECT_FALSE(b["gone"]);
    EXPECT_TRUE(popups::field(*b.group, "gone").isNil());
    EXPECT_TRUE(log.has("Unable to find target 'gone'"));
    // With "gone" skipped, the anchor falls through to b. Right edges meet, so the centres are 100
    // / 2 - 10 / 2 = 45 apart.
    EXPECT_DOUBLE_EQ(b["child"]->x() - b["b"]->x(), 45);
}

TEST_F(PopupTest, AnAnchorCycleEndsWithEachChildPositionedOnce) {
    // Each names the other as its target, so placing targets first without a guard would never
    // return. Half of 20 twice plus the offset of 10 gives the 30 checked below, and the absolute
    // value accepts either one as the first to be placed.
    Value a = rect(20, 20, tbl({{"anchorX", anchor(arr({"b"}), "right-external", Value(), 10)}}));
    Value b = rect(20, 20, tbl({{"anchorX", anchor(arr({"a"}), "right-external", Value(), 10)}}));
    auto built = build(tbl({{"a", a}, {"b", b}}));
    ASSERT_TRUE(built.ok);
    // One of the two is placed against the other's starting place, the other is not moved again.
    EXPECT_DOUBLE_EQ(std::abs(built["a"]->x() - built["b"]->x()), 30);
}

TEST_F(PopupTest, LayersOrderTheChildrenQRP) {
    // Entries are taken in the description's order: P before Q.
    auto b = build(tbl({{"free", rect(5, 5)}, {"P", rect(5, 5, tbl({{"layer", 1}}))}, {"Q", rect(5, 5, tbl({{"layer", 1}}))},
                        {"R", rect(5, 5, tbl({{"layer", 2}}))}}));
    ASSERT_TRUE(b.ok);
    std::vector<std::string> order;
    for (const auto& c : b.group->children()) order.push_back(c->name.empty() ? popups::argsOf(*c)["id"].toString("") : c->name);
    // This is the order that inserting each child at its layer number as a 1-based index gives: P,
    // free; then Q, P, free; then Q, R, P, free. So within one layer the later entry goes behind
    // the earlier, and a child without a layer ends up in front.
    std::vector<platform::DisplayObject*> want = {b["Q"].get(), b["R"].get(), b["P"].get(), b["free"].get()};
    // Asserted before the loop so that the indexes 1 to 4 exist. Group children count from 1,
    // hence the i + 1 below.
    ASSERT_EQ(b.group->numChildren(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b.group->child(static_cast<int>(i + 1)).get(), want[i]) << i;
}

TEST_F(PopupTest, ContentIsCentredAndClampedToHalfTheWidthLessTheEdgeBuffer) {
    Value desc = tbl({{"clampObjectsToScreen", true},
                      {"face", rect(100, 100)},
                      {"far", rect(40, 40, tbl({{"x", 2000}, {"anchorX", anchor(arr(), "none")}}))},
                      {"loose", rect(40, 40, tbl({{"x", -3000}}))}});
    auto b = build(desc);
    ASSERT_TRUE(b.ok);
    // The limit is measured from the group's centre, since the children's coordinates are relative
    // to it. The child is 40 wide, so its right edge is at x + 20.
    double half = platform::display::content().actualContentWidth() / 2 - popups::kit::tuning("edgeBuffer");
    EXPECT_DOUBLE_EQ(b["far"]->x() + 20, half) << "the anchored child's right edge is on the limit";
    EXPECT_LT(b["loose"]->x(), -half) << "an unanchored child is not clamped";

    // Without clamping or anchors, centring is seen alone. The two span 0 to 300, so the middle at
    // 150 is taken from both: 50 becomes -100 and 250 becomes 100.
    auto c = build(tbl({{"a", rect(100, 10, tbl({{"x", 50}}))}, {"b", rect(100, 10, tbl({{"x", 250}}))}}));
    EXPECT_DOUBLE_EQ(c["a"]->x(), -100);
    EXPECT_DOUBLE_EQ(c["b"]->x(), 100);
}

TEST_F(PopupTest, ANestedGroupIsCentredBeforeItIsAnchored) {
    Value inner = tbl({{"type", "group"},
                       {"one", rect(100, 20, tbl({{"x", 500}}))},
                       {"two", rect(100, 20, tbl({{"x", 700}}))},
                       {"anchorX", anchor(arr({"face"}), "left")}});
    auto b = build(tbl({{"face", rect(600, 200)}, {"inner", inner}}));
    ASSERT_TRUE(b.ok);
    auto g = b["inner"];
    ASSERT_TRUE(g && g->isGroup());
    auto& grp = static_cast<platform::Group&>(*g);
    // The inner children span 450 to 750, so their middle, 600, is taken off and 500 becomes -100.
    // The group is then 300 wide about its own origin, which is why 150 is its half width below.
    // Anchored before centring, it would be placed by a box far from its origin.
    EXPECT_DOUBLE_EQ(popups::child(grp, "one")->x(), -100);
    EXPECT_DOUBLE_EQ(g->x() - 150, b["face"]->x() - 300) << "the group's left edge on the face's";
}

}  // namespace

namespace {

// A letter's paragraphs anchor each other in a loop of "between" anchors: they stack in list order
// from the title down, each after the one above it.
TEST_F(PopupTest, ALoopOfBetweenAnchorsStacksInListOrder) {
    // Takes the names of the neighbours above and below. Neighbouring paragraphs name each other,
    // so p1 to p4 form the loop, while the title and the foot have no anchor and stay as fixed
    // ends.
    auto para = [](const char* above, const char* below, double offset) {
        return tbl({{"type", "rect"}, {"width", 100}, {"height", 20},
                    {"anchorY", tbl({{"objects", arr({above, below})}, {"alignment", "between"}, {"offset", offset}})}});
    };
    Value desc = tbl({{"title", tbl({{"type", "rect"}, {"width", 300}, {"height", 40}, {"y", -200}})},
                      {"p1", para("title", "p2", 0)},
                      {"p2", para("p1", "p3", 30)},
                      {"p3", para("p2", "p4", 30)},
                      {"p4", para("p3", "foot", 0)},
                      {"foot", tbl({{"type", "rect"}, {"width", 300}, {"height", 40}, {"y", 200}})}});
    auto g = platform::display::newGroup();
    std::string error;
    ASSERT_TRUE(popups::buildLayout(g, desc, &error)) << error;
    auto y = [&](const char* n) { return popups::child(*g, n)->y(); };
    // Half of the title's 40 plus half of the paragraph's 20 makes 30. The next two steps are 10 +
    // 10 plus the offset of 30, so 50. The last paragraph is only held between p3 and the foot,
    // with no exact place.
    EXPECT_DOUBLE_EQ(y("p1") - y("title"), 30) << "just under the title";
    EXPECT_DOUBLE_EQ(y("p2") - y("p1"), 50);
    EXPECT_DOUBLE_EQ(y("p3") - y("p2"), 50);
    EXPECT_GT(y("p4"), y("p3"));
    EXPECT_LT(y("p4"), y("foot"));
}

}  // namespace

namespace {

// Each of the thirteen types builds from a small description, and the group's fields reach it.
TEST_F(PopupTest, EveryChildTypeBuilds) {
    // There are fourteen entries for thirteen types because "image" comes with and without a
    // filename. Several give little more than their type, so missing fields must not stop the
    // build.
    Value desc = tbl({
        {"button", tbl({{"type", "button"}, {"default", "art/global_assets/buttons/btn_ok.png"}, {"text", "Go"}})},
        {"image", tbl({{"type", "image"}, {"filename", "art/global_assets/icon/icon_charm.png"}, {"width", 55}})},
        {"empty", tbl({{"type", "image"}})},
        {"rect", tbl({{"type", "rect"}, {"width", 10}, {"height", 10}, {"fillColor", arr({1, 0, 0})}})},
        {"scrim", tbl({{"type", "scrim"}, {"width", 10}, {"height", 10}})},
        {"reward", tbl({{"type", "reward"}, {"item", "coins"}, {"quantity", 3}, {"background", false}})},
        {"ribbon", tbl({{"type", "ribbon"}, {"text", "Title"}})},
        {"rounded", tbl({{"type", "roundedRect"}, {"width", 10}, {"height", 10}, {"radius", 3}})},
        {"sprite", tbl({{"type", "sprite"}})},
        {"switch", tbl({{"type", "switch"}, {"text", "opt"}})},
        {"text", tbl({{"type", "text"}, {"text", "hello"}, {"fontSize", 20}})},
        {"digits", tbl({{"type", "imageText"}, {"text", "1,250"}})},
        {"group", tbl({{"type", "group"}, {"inner", tbl({{"type", "rect"}, {"width", 4}, {"height", 4}})}})},
        {"polygon", tbl({{"type", "polygon"}})},
    });
    auto g = platform::display::newGroup();
    std::string error;
    ASSERT_TRUE(popups::buildLayout(g, desc, &error)) << error;
    for (const char* n : {"button", "image", "empty", "rect", "scrim", "reward", "ribbon", "rounded", "sprite", "switch",
                          "text", "digits", "group", "polygon"}) {
        auto d = popups::child(*g, n);
        ASSERT_TRUE(d) << n;
        EXPECT_EQ(popups::argsOf(*d)["type"].isString(), true) << n;
    }
    EXPECT_DOUBLE_EQ(popups::layoutBox(*popups::child(*g, "image")).width(), 55) << "fit to the width given";
    // An image without a filename still yields a child, one that takes no room in the layout.
    EXPECT_DOUBLE_EQ(popups::layoutBox(*popups::child(*g, "empty")).width(), 0);
    EXPECT_TRUE(popups::child(*g, "scrim")->isHitTestable());
    auto& inner = static_cast<platform::Group&>(*popups::child(*g, "group"));
    EXPECT_TRUE(popups::child(inner, "inner"));
    // A digit text with a letter fails in the digit font and stops the build.
    auto bad = platform::display::newGroup();
    // The digits and comma of "1,250" pass above, and the letter in "12a" does not. The cause is
    // looked for in the log here, not in the error string.
    EXPECT_FALSE(popups::buildLayout(bad, tbl({{"d", tbl({{"type", "imageText"}, {"text", "12a"}})}}), &error));
    EXPECT_TRUE(log.has("Not a valid character for this font!"));
}

TEST_F(PopupTest, AnUnreadableTemplateFileLeavesTheCatalogueEmptyAndNothingInTheLayer) {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/hw-popups-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string root = dir;
    std::filesystem::create_directories(root + "/data/popups");
    // The JSON breaks off in the middle of a value. The temporary stream closes at the end of the
    // statement, so the text is on disk before the catalogue is read.
    std::ofstream(root + "/data/popups/templates.json") << "{\"version\": 1, \"data\": {\"Ok\": ";
    platform::setResourceDir(root);
    // Comes after the change of folder, so that what names() reads next is the broken file and not
    // a catalogue loaded earlier.
    popups::templates::reset();
    EXPECT_TRUE(popups::templates::names().empty());
    EXPECT_TRUE(log.has("popups: cannot read"));
    EXPECT_FALSE(popups::openTemplate("Ok"));
    EXPECT_EQ(layerSize(), 0u);
    EXPECT_EQ(queueSize(), 0u);
    // The resource folder is put back before the temporary one is deleted, so nothing is left
    // pointing at a removed path.
    platform::resetFolders();
    std::filesystem::remove_all(root);
}

}  // namespace
