// The personality emblem on a real egg of the started game: the dominant personality, the turns an
// item's personality points start, the feed entry of a shared egg, and the chart it opens.
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/dialogs/app_fixture.h"

#include "game/art/sheets.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/personalityemblem.h"
#include "game/util/l10n.h"
#include "platform/display/textobject.h"
#include "platform/display/touch.h"

using namespace testdialogs;
using widgets::personalityemblem;

namespace {

// Each test sets the egg's levels, builds an emblem on that egg and then sends an item event. The
// helpers share the one egg and parent group, so an emblem built earlier in a test goes on hearing
// events until its listeners are removed.
struct EmblemTest : AppFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    platform::GroupPtr parent;
    void SetUp() override {
        AppFixture::SetUp();
        platform::display::attachToEngine();  // sprites play, as in the runners
        egg = watchedEgg();
        ASSERT_TRUE(egg);
        parent = platform::display::newGroup(platform::display::stage());
    }
    // Replaces the whole person table rather than adding to it: the six levels restart at 0 and
    // only the named ones differ. levels({{"cute", 5}}) after a call that gave normal 2 leaves
    // normal at 0.
    void levels(std::initializer_list<std::pair<std::string, Value>> l) {
        Value p = tbl({{"athletic", 0}, {"cute", 0}, {"dark", 0}, {"nerdy", 0}, {"normal", 0}, {"pretty", 0}});
        for (const auto& [k, v] : l) p.set(k, v);
        egg->data.set("person", p);
    }
    std::shared_ptr<personalityemblem> make(bool enabled) {
        return personalityemblem::create(tbl({{"source", Value(std::static_pointer_cast<platform::Object>(egg))},
                                              {"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
                                              {"image", Value(std::static_pointer_cast<platform::Object>(
                                                            art::newSheet(personalityemblem::kSheet)))},
                                              {"enabled", enabled}}));
    }
    // Sends the event of a used item, with its personality points under item.def.person. The
    // helper writes no levels on the egg, so a test that wants a new dominant personality must
    // call levels first.
    void use(const Value& person) {
        platform::runtime().dispatchEvent(tbl({{"name", "evtItemUsed"},
                                               {"egg", Value(std::static_pointer_cast<platform::Object>(egg))},
                                               {"item", tbl({{"def", tbl({{"person", person}})}})}}));
    }
    // The sequences the emblem shows, frame by frame, until it rests again.
    static std::vector<std::string> turn(personalityemblem& e) {
        // The list opens with the sequence showing now, so the turn must already have been
        // started. On an emblem at rest the loop is not entered and the result holds that one
        // static name.
        std::vector<std::string> seen{e.sprite->sequence()};
        // Rest means both flipPos at 0 and a static sequence showing; either alone would not end
        // the loop. The limit of 600 frames turns an endless turn into a failed comparison instead
        // of a hanging test.
        for (int i = 0; i < 600 && !(e.flipPos == 0 && seen.back().find("_static") != std::string::npos); ++i) {
            platform::engine().stepFrames(1);
            // A sequence that plays for many frames gives one entry, because only a change of name
            // is recorded.
            if (e.sprite->sequence() != seen.back()) seen.push_back(e.sprite->sequence());
        }
        return seen;
    }
};

}  // namespace

TEST_F(EmblemTest, TheDominantPersonalityIsTheStrictlyHighestLevel) {
    // A null id leaves the egg's own id in place. With all levels at 0 or below nothing stands
    // out, so the answer falls back to normal although athletic comes first in the order. In the
    // tie the list names pretty first, yet athletic wins: the order is the emblem's own, not that
    // of the input.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<std::string, Value>> levels;
        const char* id;
        const char* want;
    } cases[] = {
        {"normal at 1", {{"normal", 1}}, nullptr, "normal"},
        {"all at 0", {}, nullptr, "normal"},
        {"negative levels", {{"cute", -3}}, nullptr, "normal"},
        {"cute highest", {{"normal", 2}, {"cute", 5}}, nullptr, "cute"},
        {"a tie keeps the first in order", {{"pretty", 4}, {"athletic", 4}}, nullptr, "athletic"},
        {"an id ending with a personality", {{"cute", 9}}, "critter_pretty", "pretty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        levels(c.levels);
        // The ending of the id outranks the levels: cute stands at 9, but critter_pretty gives
        // pretty.
        if (c.id) egg->data.set("id", c.id);
        EXPECT_EQ(personalityemblem::dominantOf(*egg), c.want);
        auto e = make(true);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->sprite->sequence(), std::string(c.want) + "_static");
        // Each case builds a new emblem on the same egg, so the old one must stop listening before
        // the next is made.
        e->removeEventListeners();
        // Puts the egg's own id back, or the ending set here would decide any case that follows.
        egg->data.set("id", egg->_id);
    }
}

TEST_F(EmblemTest, ANearPersonalityTurnsInAndTheDominantOneComesBack) {
    // Cute is 8 behind normal. That is near enough for cute to appear as the other face when an
    // item gives it points, but not to replace normal, so personality is still normal after the
    // turn.
    levels({{"normal", 20}, {"cute", 12}});
    auto e = make(true);
    ASSERT_TRUE(e);
    use(tbl({{"cute", 2}}));
    EXPECT_EQ(e->flipSidePersonality, "cute");
    // No frame is stepped between the event and this call, so the first entry shows that the
    // sprite leaves its static face while the event is being handled.
    EXPECT_EQ(turn(*e), (std::vector<std::string>{"normal_animated_out", "cute_animated_in", "cute_animated_out",
                                                  "normal_animated_in", "normal_static"}));
    EXPECT_EQ(e->personality, "normal");
    EXPECT_FALSE(e->changedPersonality);

    // Far below the threshold, or named only by the dominant one: no near face; a first turn shows
    // the current face on both sides.
    for (Value map : {tbl({{"dark", 1}}), tbl({{"normal", 3}})}) {
        // Starts each pass without a near face, so that cute from the earlier turn cannot carry
        // over into the expected sequences.
        e->flipSidePersonality = "blank";
        use(map);
        EXPECT_EQ(e->flipSidePersonality, "blank");
        EXPECT_EQ(turn(*e), (std::vector<std::string>{"normal_animated_out", "normal_animated_in", "normal_animated_out",
                                                      "normal_animated_in", "normal_static"}));
        EXPECT_EQ(e->personality, "normal");
    }
}

TEST_F(EmblemTest, ANewDominantPersonalityPlaysTheWholeTurnAndIsFedOnceForASharedEgg) {
    // The emblem is built while normal leads 10 to 8, so it starts on the normal face and has
    // something to change from.
    levels({{"normal", 10}, {"cute", 8}});
    egg->data.set("isMultiplayer", true);
    // Takes the feed's length beforehand, with a missing feed counted as 0, so the later check is
    // for exactly one new entry whatever the egg already had.
    const size_t feed = egg->data["MultiEggFeed"].isTable() ? egg->data["MultiEggFeed"].length() : 0;
    auto e = make(true);
    ASSERT_TRUE(e);
    // The level moves before the event goes out: 8 + 6 = 14 for cute against 10 for normal.
    // Without this step the egg would still have normal as its dominant personality when the
    // emblem looks.
    levels({{"normal", 10}, {"cute", 14}});
    use(tbl({{"cute", 6}}));
    // The new personality is set as soon as the event is handled, while changedPersonality stays
    // true until the animation has finished. The two are therefore checked on either side of the
    // turn.
    EXPECT_EQ(e->personality, "cute");
    EXPECT_TRUE(e->changedPersonality);
    EXPECT_EQ(turn(*e), (std::vector<std::string>{"normal_animated_out", "cute_animated_in", "cute_animated_out",
                                                  "normal_animated_in", "normal_animated_out", "cute_animated_in",
                                                  "cute_static"}));
    EXPECT_FALSE(e->changedPersonality);
    EXPECT_EQ(e->frontSidePersonality, "cute");
    EXPECT_TRUE(e->transitionInfo.handle) << "the pop at the end";
    ASSERT_TRUE(egg->data["MultiEggFeed"].isTable());
    // Cute turns in twice during the animation, but the feed grows by one entry only.
    ASSERT_EQ(egg->data["MultiEggFeed"].length(), feed + 1);
    // These tables count from 1, so the new entry sits at the old length plus 1; with an empty
    // feed that is index 1.
    Value entry = egg->data["MultiEggFeed"][static_cast<int>(feed + 1)];
    EXPECT_EQ(entry["activityId"], Value(17));
    EXPECT_EQ(entry["extra"].length(), 2u);
    EXPECT_EQ(entry["extra"][1].toString(), "cute");
    EXPECT_EQ(entry["extra"][2].toString(), "cute");
}

TEST_F(EmblemTest, ADisabledEmblemShowsOnlyWhileItTurnsAndIgnoresTaps) {
    levels({{"normal", 20}, {"cute", 15}});
    auto e = make(false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->group->alpha(), 0);
    auto& input = platform::display::input();
    input.touch(platform::display::TouchPhase::Began, e->group->x(), e->group->y());
    input.touch(platform::display::TouchPhase::Ended, e->group->x(), e->group->y());
    // Gives a chart time to open, as a check straight after the touch could pass too early.
    run(600);
    EXPECT_FALSE(popups::getActivePopup()) << "no chart from a disabled emblem";
    use(tbl({{"cute", 1}}));
    run(400);
    EXPECT_GT(e->group->alpha(), 0.5);
    turn(*e);
    // turn ends when the sprite rests, but the fade to invisible takes longer, so time must pass
    // before alpha is exactly 0.
    run(700);
    EXPECT_EQ(e->group->alpha(), 0);
    // Another egg's items leave it alone.
    auto other = watchedEgg("normal");
    platform::runtime().dispatchEvent(tbl({{"name", "evtItemUsed"},
                                           {"egg", Value(std::static_pointer_cast<platform::Object>(other))},
                                           {"item", tbl({{"person", tbl({{"cute", 5}})}})}}));
    EXPECT_EQ(e->sprite->sequence(), "normal_static");
    e->removeEventListeners();
    // No frames need to run before the check, since an emblem that still listens changes its
    // sequence during the dispatch.
    use(tbl({{"cute", 1}}));
    EXPECT_EQ(e->sprite->sequence(), "normal_static") << "listeners removed";
}

TEST_F(EmblemTest, TheChartDrawsTheRadarAndCountsTheFirstOpening) {
    EXPECT_FALSE(make(true) == nullptr);
    // Without a source, create reports to the log and returns null, so a caller has to test the
    // result before using it.
    EXPECT_EQ(personalityemblem::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))}})),
              nullptr);
    EXPECT_TRUE(log.has("Caller must specify an egg"));

    // The radar: normal at full length, cute at half, the rest at their minimum.
    Value person = tbl({{"normal", 10}, {"cute", 5}});
    // The twelve numbers are x, y pairs for six corners, clockwise from the top: normal, pretty,
    // athletic, dark, nerdy, cute. Up and left are negative. Each corner is a minimum plus a share
    // of its reach: normal at 10 is full, so y is -(11.2 + 112) = -123.2, and cute at 5 is half,
    // so x is -(9.65 + 48.25) = -57.9.
    auto r = personalityemblem::radarFor(person);
    ASSERT_EQ(r.vertices.size(), 12u);
    EXPECT_DOUBLE_EQ(r.vertices[1], -(11.2 + 112));           // normal, top
    EXPECT_DOUBLE_EQ(r.vertices[2], 9.65);                    // pretty, none
    EXPECT_DOUBLE_EQ(r.vertices[10], -(9.65 + 96.5 * 0.5));   // cute, top left
    EXPECT_DOUBLE_EQ(r.vertices[11], -(5.6 + 56 * 0.5));
    // A highest level of 0 must not end in a division by zero: the corners stay at their minimum
    // and form a small hexagon.
    auto zero = personalityemblem::radarFor(tbl({{"normal", 0}}));  // every radius 0
    EXPECT_EQ(zero.vertices, (std::vector<double>{0, -11.2, 9.65, -5.6, 9.65, 5.6, 0, 11.2, -9.65, 5.6, -9.65, -5.6}));

    app->manager->setLSItem("runs", 7);
    levels({{"normal", 10}, {"cute", 5}});
    // Without preferences (an old save) the egg names none, not a bare text key.
    egg->data.set("basePref", tbl({}));
    EXPECT_EQ(egg->getLike(), "");
    EXPECT_EQ(egg->getDislike(), "");
    // The like is the first liked category, the dislike the last disliked one.
    egg->data.set("basePref", tbl({{"like", tbl({{"sweets", true}, {"meat", true}})},
                                   {"dislike", tbl({{"red", true}, {"vegetable", true}})}}));
    EXPECT_EQ(egg->getLike(), "Sweets");
    EXPECT_EQ(egg->getDislike(), "Vegetables");
    auto e = make(true);
    int opened = 0, closed = 0;
    platform::runtime().addEventListener("evtPersonalityChartOpened", [&](const Value&) { ++opened; return Value(); });
    platform::runtime().addEventListener("evtPersonalityChartClosed", [&](const Value&) { ++closed; return Value(); });
    // The same emblem opens its chart twice, so the counters at 1 and then 2 show one event for
    // each opening and closing, and the second pass builds the chart again after a close.
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        log.lines.clear();
        e->openChart();
        run(1500);
        auto popup = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(popup);
        EXPECT_EQ(opened, time);
        auto radar = popups::child(*popup, "radarGroup");
        ASSERT_TRUE(radar);
        // The group shrinks what radarFor returns: the cute corner at x -57.9 lands 40.53 left of
        // the group's origin.
        EXPECT_DOUBLE_EQ(radar->xScale(), 0.7);
        EXPECT_TRUE(popups::child(*radar, "radar"));
        EXPECT_TRUE(popups::child(*radar, "emblemTopLeft"));
        auto likes = std::dynamic_pointer_cast<platform::TextObject>(popups::child(*popup, "likesText"));
        ASSERT_TRUE(likes);
        EXPECT_EQ(likes->text(), "Sweets");
        // The six names by their emblems, the three labels on their backings, the chart's face.
        EXPECT_TRUE(popups::child(*radar, "backing"));
        struct Named {
            const char* child;
            const char* key;
        };
        const Named names[] = {{"textTop", "normalPerst"},          {"textTopRight", "prettyPerst"},
                               {"textBottomRight", "athleticPerst"}, {"textBottom", "darkPerst"},
                               {"textBottomLeft", "nerdyPerst"},     {"textTopLeft", "cutePerst"}};
        const char* emblems[] = {"emblemTop", "emblemTopRight", "emblemBottomRight", "emblemBottom", "emblemBottomLeft", "emblemTopLeft"};
        const auto screen = platform::Bounds::box(AS().screen.left, AS().screen.top, AS().screen.right, AS().screen.bottom);
        for (const Named& n : names) {
            auto t = std::dynamic_pointer_cast<platform::TextObject>(popups::child(*radar, n.child));
            ASSERT_TRUE(t) << n.child;
            EXPECT_EQ(t->text(), L(n.key)) << n.child;
            const auto b = t->contentBounds();
            EXPECT_TRUE(b.xMin >= screen.xMin && b.xMax <= screen.xMax && b.yMin >= screen.yMin && b.yMax <= screen.yMax) << n.child;
            for (const char* em : emblems) {
                auto o = popups::child(*radar, em);
                ASSERT_TRUE(o) << em;
                // A name's line stands beside its emblem: neither holds the other's middle.
                const auto eb = o->contentBounds();
                // Strict comparisons, so a middle exactly on an edge does not count as covered.
                auto holds = [](const platform::Bounds& box, double x, double y) {
                    return x > box.xMin && x < box.xMax && y > box.yMin && y < box.yMax;
                };
                // Both directions are needed: a long name can cover an emblem's middle while its
                // own middle lies outside that emblem. Each name is tried against all six emblems,
                // not just its own.
                EXPECT_FALSE(holds(b, (eb.xMin + eb.xMax) / 2, (eb.yMin + eb.yMax) / 2)) << n.child << " over " << em;
                EXPECT_FALSE(holds(eb, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2)) << n.child << " over " << em;
            }
        }
        for (const Named& n : {Named{"heartLabel", "NESTARA_HEART_COUNT"}, Named{"likesLabel", "NESTARA_DR_LIKES"},
                               Named{"dislikesLabel", "NESTARA_DR_DISLIKES"}}) {
            auto t = std::dynamic_pointer_cast<platform::TextObject>(popups::child(*popup, n.child));
            ASSERT_TRUE(t) << n.child;
            EXPECT_EQ(t->text(), L(n.key)) << n.child;
        }
        for (const char* backing : {"heartBacking", "likesBacking", "dislikesBacking"}) EXPECT_TRUE(popups::child(*popup, backing)) << backing;
        EXPECT_EQ(app->manager->getLSItem("personalitychartmenuopened", false), Value(true));
        // The back key closes the chart, and the closed event is counted only after the wait that
        // follows.
        backKey();
        run(1500);
        EXPECT_EQ(closed, time);
    }
}
