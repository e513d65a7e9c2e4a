// The egg actor's props: the saved outfit and its restore, exclusive slots, previews, stacking,
// hiding and the pending sparkle burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/items/ItemBase.h"
#include "game/comps/actor_fixture.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/db/DBTypes.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

using namespace platform;
using comps::zaririactor;
using data::db::DBTypes;
using eggtest::EggActorTest;

namespace {

struct PropsTest : EggActorTest {
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<zaririactor> actor;
    std::vector<uint64_t> listeners;
    int removedEvents = 0;

    void SetUp() override {
        EggActorTest::SetUp();
        comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
        egg = newEgg("E1");
        listeners.push_back(runtime().addEventListener("evtItemRemoved", [this](const Value&) -> Value {
            ++removedEvents;
            return {};
        }));
    }
    void TearDown() override {
        for (auto id : listeners) runtime().removeEventListener(id);
        if (actor && !actor->destroyed()) actor->destroy();
        actor.reset();
        egg.reset();
        EggActorTest::TearDown();
    }
    std::shared_ptr<zaririactor> makeActor(const Value& extra = {}) {
        Value o = tbl({{"model", Value(egg)}, {"noShadow", true}, {"nospinner", true}});
        if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) { o.set(k, v); });
        if (actor && !actor->destroyed()) actor->destroy();
        actor = zaririactor::create(o);
        return actor;
    }
    static comps::ItemPtr clothes(const std::string& id) { return comps::dbmanager::instance()->getById(id, "clothes"); }
    static comps::ItemPtr custom(const Value& def) { return comps::ItemBase::create(tbl({{"def", def}, {"src", "clothes"}})); }
    Value visuals() const { return egg->data["visuals"]; }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (size_t i = 1; i <= visuals().length(); ++i) out.push_back(visuals()[static_cast<int>(i)][1].toString());
        return out;
    }
    // The ids of the visuals of a layer, back to front.
    static std::vector<std::string> pids(const GroupPtr& g) {
        std::vector<std::string> out;
        for (const auto& c : g->children())
            if (c->userData()["pdat"].isTable()) out.push_back(c->userData()["pdat"]["id"].toString());
        return out;
    }
};

}  // namespace

TEST_F(PropsTest, RestoreAddsTheFaceRecordsInPlace) {
    struct Case {
        const char* name;
        Value list;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"empty", arr({}), {"iNormal", "mNormal"}},
        {"a hat alone", arr({arr({"htpartyhat", 0, 0, 0, 1, false})}), {"iNormal", "mNormal", "htpartyhat"}},
        {"eyes already there", arr({arr({"htpartyhat", 0, 0, 0, 1, false}), arr({"iNormal", 0, 0, 0, 1, true})}),
         {"htpartyhat", "mNormal", "iNormal"}},
    };
    for (const auto& c : cases) {
        egg->data.set("visuals", c.list);
        makeActor();
        EXPECT_EQ(ids(), c.want) << c.name;
        EXPECT_TRUE(visuals() == c.list) << c.name << ": the egg keeps the very list";
        EXPECT_TRUE(actor->eyes && actor->mouth) << c.name;
        const auto v = actor->getBodyVisuals();
        EXPECT_EQ(v.size(), c.want.size()) << c.name;
    }
    // Face records are {id, 0, 0, 0, 1, true}.
    Value face = visuals()[2];
    EXPECT_EQ(face[5].toNumber(), 1);
    EXPECT_TRUE(face[6] == Value(true));
}

TEST_F(PropsTest, AnOutfitSurvivesANewActorInItsPlacesAndStacking) {
    makeActor();
    actor->group()->setPosition(480, 600);
    // A free item without offsets is put where it is dropped; a fixed one at its slot.
    auto free = custom(tbl({{"id", "stfreestar"}, {"type", DBTypes::STICKER | DBTypes::CLOTHES}, {"slots", 7}, {"img", "props/x/star"}, {"scale", 2}}));
    auto res = actor->addProp(free, tbl({{"x", 500}, {"y", 400}, {"rot", 30}, {"scale", 3}}));
    ASSERT_TRUE(res);
    ASSERT_TRUE(res->prop->img);
    const double H = actor->body->height();
    EXPECT_DOUBLE_EQ(res->prop->img->x(), 20);
    EXPECT_DOUBLE_EQ(res->prop->img->y(), 400 - 600 + H);
    ASSERT_TRUE(actor->addProp(clothes("htpartyhat")));
    ASSERT_TRUE(actor->addProp(clothes("hrcurlywig")));
    // Order class 1 in front of class 10, newest first within a class.
    EXPECT_EQ(ids(), (std::vector<std::string>{"hrcurlywig", "htpartyhat", "iNormal", "mNormal", "stfreestar"}));
    Value rec = visuals()[5];
    EXPECT_DOUBLE_EQ(rec[2].toNumber(), 20);
    EXPECT_DOUBLE_EQ(rec[4].toNumber(), 30);
    EXPECT_DOUBLE_EQ(rec[5].toNumber(), 1.5);  // relative to the item's own scale
    EXPECT_TRUE(egg->dirty);
    const auto clothBefore = pids(actor->clothui);

    // The free item is unknown to the clothes table: a new actor skips it (logged) and keeps the rest.
    makeActor();
    EXPECT_EQ(pids(actor->clothui), clothBefore);
    EXPECT_TRUE(pids(actor->bodyui).empty());
    EXPECT_EQ(visuals().length(), 5u);

    // A free item the table knows comes back at the same place, angle and scale.
    egg->data.set("visuals", arr({}));
    makeActor();
    actor->group()->setPosition(480, 600);
    auto wings = actor->addProp(clothes("acbatwings"), tbl({{"rot", 12}, {"scale", 1.25}}));
    ASSERT_TRUE(wings && wings->prop->img);
    const double x = wings->prop->img->x(), y = wings->prop->img->y();
    makeActor();
    auto back = std::find_if(actor->wornProps().begin(), actor->wornProps().end(),
                             [](const auto& p) { return p->pdat["id"].toString() == "acbatwings"; });
    ASSERT_NE(back, actor->wornProps().end());
    EXPECT_DOUBLE_EQ((*back)->img->x(), x);
    EXPECT_DOUBLE_EQ((*back)->img->y(), y);
    EXPECT_DOUBLE_EQ((*back)->img->rotation(), 12);
    EXPECT_DOUBLE_EQ((*back)->img->xScale(), 1.25);
}

TEST_F(PropsTest, AnItemInAnOccupiedSlotDisplacesItsOccupantOnce) {
    makeActor();
    egg->data.set("person", tbl({{"cute", 100}}));
    auto a = custom(tbl({{"id", "acfirst"}, {"type", DBTypes::ACC}, {"slots", arr({1, 5})}, {"img", "props/x/a"},
                         {"person", tbl({{"cute", 10}})}}));
    auto b = custom(tbl({{"id", "acsecond"}, {"type", DBTypes::ACC}, {"slots", arr({5, 1})}, {"img", "props/x/b"}}));
    auto first = actor->addProp(a);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(egg->data["person"]["cute"].toNumber(), 110);
    auto second = actor->addProp(b);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->displaced.size(), 1u);
    EXPECT_EQ(second->displaced[0], first->prop);
    EXPECT_FALSE(first->prop->img);  // its pictures are gone
    EXPECT_DOUBLE_EQ(egg->data["person"]["cute"].toNumber(), 100) << "effects reversed once";
    EXPECT_EQ(removedEvents, 1);
    EXPECT_EQ(actor->props[1], second->prop);
    EXPECT_EQ(actor->props[5], second->prop);
    // Removing the old record is the caller's: both are listed. The new one goes in front of the
    // first known record of its order (the eyes); the old one, unknown to the clothes table, keeps
    // its place before it.
    EXPECT_EQ(ids(), (std::vector<std::string>{"acfirst", "acsecond", "iNormal", "mNormal"}));
}

TEST_F(PropsTest, PreviewsHideAndGiveBackAndSaveNothing) {
    makeActor();
    auto worn = actor->addProp(clothes("htpartyhat"));
    ASSERT_TRUE(worn && worn->prop->img);
    const auto before = ids();
    auto hat = custom(tbl({{"id", "htother"}, {"type", DBTypes::HAT}, {"slots", 1}, {"img", "props/x/h"}}));
    auto prev = actor->addProp(hat, tbl({{"preview", true}}));
    ASSERT_TRUE(prev);
    EXPECT_FALSE(worn->prop->img->isVisible());
    EXPECT_FALSE(actor->addProp(clothes("hrcurlywig"), tbl({{"preview", true}}))) << "one preview at a time";
    EXPECT_EQ(actor->props[1], worn->prop);
    actor->clearPreview();
    EXPECT_TRUE(worn->prop->img->isVisible());
    EXPECT_FALSE(prev->prop->img);
    EXPECT_EQ(ids(), before);
    // An unlimited slot that takes previews shows one.
    auto stick = custom(tbl({{"id", "stx"}, {"type", DBTypes::STICKER}, {"slots", 3}, {"img", "props/x/s"}}));
    EXPECT_TRUE(actor->addProp(stick, tbl({{"preview", true}})));
    actor->clearPreview();

    // A multi-preview over a worn item takes its pictures but not its effects.
    egg->data.set("person", tbl({{"cute", 50}}));
    auto m = actor->addProp(hat, tbl({{"multipreview", true}}));
    ASSERT_TRUE(m);
    EXPECT_FALSE(worn->prop->img);
    EXPECT_DOUBLE_EQ(egg->data["person"]["cute"].toNumber(), 50);
    EXPECT_EQ(ids(), before);
    actor->clearMultiPreview();
    EXPECT_TRUE(actor->multiPropPrev.empty());
    EXPECT_FALSE(m->prop->img);
}

TEST_F(PropsTest, UnlimitedSlotsKeepEveryItem) {
    makeActor();
    auto s1 = custom(tbl({{"id", "sta"}, {"type", DBTypes::STICKER}, {"slots", 3}, {"img", "props/x/a"}}));
    auto s2 = custom(tbl({{"id", "stb"}, {"type", DBTypes::STICKER}, {"slots", 3}, {"img", "props/x/b"}}));
    auto r1 = actor->addProp(s1), r2 = actor->addProp(s2);
    ASSERT_TRUE(r1 && r2);
    EXPECT_TRUE(r2->displaced.empty());
    EXPECT_TRUE(r1->prop->img && r2->prop->img);
    EXPECT_EQ(actor->props.count(3), 0u);
}

TEST_F(PropsTest, ReorderMovesOnePlaceAndTheBackHalfTheOtherWay) {
    makeActor();
    auto two = custom(tbl({{"id", "ontwo"}, {"type", DBTypes::ONSIE}, {"slots", 6}, {"img", "props/x/f"}, {"imgb", "props/x/b"}}));
    auto other = custom(tbl({{"id", "onback"}, {"type", DBTypes::ACC}, {"slots", 2}, {"img", "props/x/o"}, {"imgb", "props/x/ob"}}));
    auto r2 = actor->addProp(other);
    auto r1 = actor->addProp(two);
    ASSERT_TRUE(r1 && r2 && r1->prop->imgb);
    const auto front = pids(actor->clothui);
    ASSERT_EQ(front.back(), "ontwo");
    const std::vector<std::string> bgStart{"onback", "ontwo"}, bgSwapped{"ontwo", "onback"};
    ASSERT_EQ(pids(actor->clothbgui), bgStart);
    // One place back; its back half would go one to the front but is there already.
    actor->reorderProp(r1->prop->img, -1);
    auto now = pids(actor->clothui);
    EXPECT_EQ(now[now.size() - 2], "ontwo");
    EXPECT_EQ(pids(actor->clothbgui), bgStart);
    // One place to the front again: the back half one place to the back.
    actor->reorderProp(r1->prop->img, 1);
    EXPECT_EQ(pids(actor->clothui), front);
    EXPECT_EQ(pids(actor->clothbgui), bgSwapped);
    // At the front end the picture stays; alone, the back half stays too.
    actor->reorderProp(r1->prop->img, 1, true);
    EXPECT_EQ(pids(actor->clothui), front);
    EXPECT_EQ(pids(actor->clothbgui), bgSwapped);
}

TEST_F(PropsTest, HidingPropsKeepsTheFace) {
    makeActor();
    auto hat = actor->addProp(clothes("htpartyhat"));
    ASSERT_TRUE(hat && hat->prop->img);
    actor->hideProps();
    EXPECT_TRUE(actor->propsHidden);
    EXPECT_FALSE(hat->prop->img->isVisible());
    EXPECT_TRUE(actor->eyes->ui->isVisible());
    EXPECT_TRUE(actor->mouth->ui->isVisible());
    actor->showProps();
    EXPECT_FALSE(actor->propsHidden);
    EXPECT_TRUE(hat->prop->img->isVisible());
}

TEST_F(PropsTest, OldNumericIdsAreFoundByTheClothesIndex) {
    // 1001 is the party hat's index; the load repair keeps whole-number ids for this.
    Value rec = egg->data;
    rec.set("visuals", arr({arr({1001, 0, 0, 0, 1, false}), arr({2.5, 0, 0, 0, 1, false})}));
    auto loaded = loadEgg("E2", rec);
    ASSERT_EQ(loaded->data["visuals"].length(), 1u);
    egg = loaded;
    mgr->eggs["E2"] = egg;
    makeActor();
    EXPECT_EQ(pids(actor->clothui).front(), "htpartyhat");
}

TEST_F(PropsTest, DestroyCancelsThePendingSparkle) {
    makeActor();
    ASSERT_TRUE(actor->addProp(clothes("htpartyhat"), tbl({{"additemvfx", true}})));
    EXPECT_EQ(actor->timerTracker.count("addProp"), 1u);
    actor->destroy();
    for (int i = 0; i < 120; ++i) platform::engine().stepFrames(1);
    SUCCEED();
}

TEST_F(PropsTest, AFeralEggWearsTwoOrThreeLeavesThatAreNoProps) {
    egg->data.set("status", "feral");
    makeActor();
    int leaves = 0;
    for (const auto& c : actor->clothui->children())
        if (c->name == "leaf") {
            ++leaves;
            EXPECT_FALSE(c->userData()["pdat"].isTable());
        }
    EXPECT_GE(leaves, 2);
    EXPECT_LE(leaves, 3);
    // Prop operations pass them over.
    actor->hideProps();
    for (const auto& c : actor->clothui->children()) {
        if (c->name == "leaf") {
            EXPECT_TRUE(c->isVisible());
        }
    }
    makeActor(tbl({{"blockFeralVisuals", true}}));
    for (const auto& c : actor->clothui->children()) EXPECT_NE(c->name, "leaf");
}
