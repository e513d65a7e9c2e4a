/*
 * Checks how a model's record is created, saved, loaded, deleted and released, and how the model
 * deals with the sources that store it. TestModel notes the hooks it runs, and EchoSource plays a
 * store that answers its saves late, at once or not at all. When a save goes ahead, the model
 * hands its sources a callback, and both the caller's done and the release in destroy() wait for
 * the answers. The tests move time on with step(), so what happens inside a call can be told from
 * what happens a millisecond later.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "game/data/models/modelBase.h"
#include "game/data/sources/sourceBase.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1100/utils/qvUTable.h"

using namespace platform;
using data::models::modelBase;
using data::sources::SourceCallback;
using data::sources::sourceBase;
using testdata::kNow;

namespace {

struct TestModel : modelBase {
    // Hooks append their names as they run, so the list shows both which ones ran and in what
    // order.
    std::vector<std::string> calls;
    TestModel() {
        name = "Test Model";
        modelname = "test";
        version = 7;
        default_ = tbl({{"a", 1}, {"nested", tbl({{"b", 2}})}});
    }
    static std::shared_ptr<TestModel> create(const Value& o = {}) { return make<TestModel>(o); }
    void onSave() override { calls.push_back("onSave"); }
    void onLoad() override { calls.push_back("onLoad"); }
    void onDataLoaded(const Value&) override { calls.push_back("onDataLoaded"); }
    void onDelete() override { calls.push_back("onDelete"); }
    void onDestroy() override { calls.push_back("onDestroy"); }
};

// A source that answers its saves 1 ms later, at once, or never, and counts what it was asked.
struct EchoSource : sourceBase {
    enum Mode { Later, AtOnce, Never };
    Mode mode = Later;
    int saves = 0;
    int deletes = 0;
    // Never mode keeps the model's callback here, so a test can answer by hand, and more than
    // once.
    SourceCallback pending;
    // Shared by all instances, including those the class registry makes out of the test's sight,
    // so a test that counts must set it to 0 first.
    static inline int made = 0;
    static std::shared_ptr<EchoSource> create(const Value& o = {}) { return make<EchoSource>(o); }
    void init(const Value& o) override {
        sourceBase::init(o);
        ++made;
    }
    void save(const data::sources::ModelPtr&, SourceCallback cb) override {
        ++saves;
        if (mode == Later) answerLater(std::move(cb), Value(), tbl({{"filename", "x"}}));
        else if (mode == AtOnce) cb(self(), Value(), Value());
        else pending = std::move(cb);
    }
    void delete_(const data::sources::ModelPtr&, const Value&) override { ++deletes; }
};

struct ModelBaseTest : testdata::DataFixture {};

}  // namespace

// Only with "new" does a record start with the defaults, version and times. Without it the model
// has just a generated id of 5 characters, so its data holds 1 entry and it isn't loaded yet,
// though both kinds start dirty.
TEST_F(ModelBaseTest, InitMakesTheRecordFromOptions) {
    auto fresh = TestModel::create(tbl({{"new", true}, {"_id", "Ab3x_"}}));
    EXPECT_EQ(fresh->_id, "Ab3x_");
    EXPECT_EQ(fresh->data["_id"].str(), "Ab3x_");
    EXPECT_EQ(fresh->data["created"].toNumber(), kNow);
    EXPECT_EQ(fresh->data["updated"].toNumber(), kNow);
    EXPECT_EQ(fresh->data["version"].toNumber(), 7);
    EXPECT_EQ(fresh->data.path("nested.b").toNumber(), 2);
    EXPECT_TRUE(fresh->loaded);
    EXPECT_TRUE(fresh->dirty);
    // The default is copied, not shared.
    fresh->data["nested"].set("b", 3);
    EXPECT_EQ(fresh->default_.path("nested.b").toNumber(), 2);

    auto bare = TestModel::create();
    EXPECT_EQ(bare->_id.size(), 5u);
    EXPECT_EQ(bare->data.table()->size(), 1u);
    EXPECT_EQ(bare->data["_id"].str(), bare->_id);
    EXPECT_FALSE(bare->loaded);
    EXPECT_TRUE(bare->dirty);
    EXPECT_FALSE(bare->ornew);

    // Only exactly true switches the flags on.
    auto odd = TestModel::create(tbl({{"new", "yes"}, {"ornew", 1}, {"noSave", true}}));
    EXPECT_FALSE(odd->loaded);
    EXPECT_FALSE(odd->ornew);
    EXPECT_TRUE(odd->noSave);
}

TEST_F(ModelBaseTest, SaveAnswersByState) {
    struct Case {
        const char* what;
        bool deleted, noSave, dirty, force;
        // Three answers: nullopt for a deleted model, false if nothing was saved, and true if the
        // save went ahead, even with no source to take it.
        std::optional<bool> result;
        bool hook, doneAtOnce, dirtyAfter;
    };
    // noSave wins over force: in the second row a dirty model saved with force returns false, runs
    // neither the hook nor done, and still loses its dirty flag. A deleted model keeps the flag.
    // Of these rows only the clean, unforced one runs done, since there is nothing to wait for.
    const std::vector<Case> cases = {
        {"deleted", true, false, true, false, std::nullopt, false, false, true},
        {"saving disabled", false, true, true, true, false, false, false, false},
        {"clean, not forced", false, false, false, false, false, false, true, false},
        {"dirty, no sources", false, false, true, false, true, true, false, false},
        {"clean, forced", false, false, false, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = TestModel::create();
        m->deleted = c.deleted;
        m->noSave = c.noSave;
        m->dirty = c.dirty;
        int done = 0;
        EXPECT_EQ(m->save(c.force, [&] { ++done; }), c.result);
        EXPECT_EQ(!m->calls.empty() && m->calls[0] == "onSave", c.hook);
        EXPECT_EQ(done, c.doneAtOnce ? 1 : 0);
        EXPECT_EQ(m->dirty, c.dirtyAfter);
        step(3);
        EXPECT_EQ(done, c.doneAtOnce ? 1 : 0) << "done never runs later without sources";
    }
}

// With three sources, done needs three answers: one comes inside save(), one in the first step and
// one is given by hand. The count stays at 0 until the last of them arrives.
TEST_F(ModelBaseTest, SaveRunsDoneOnceWhenEverySourceAnswered) {
    auto m = TestModel::create();
    auto later = EchoSource::create();
    auto atOnce = EchoSource::create();
    atOnce->mode = EchoSource::AtOnce;
    auto never = EchoSource::create();
    never->mode = EchoSource::Never;
    ASSERT_TRUE(m->addSource(Value(later)));
    ASSERT_TRUE(m->addSource(Value(atOnce)));
    ASSERT_TRUE(m->addSource(Value(never)));
    int done = 0;
    EXPECT_EQ(m->save(false, [&] { ++done; }), true);
    EXPECT_EQ(later->saves + atOnce->saves + never->saves, 3);
    EXPECT_EQ(done, 0);
    step();
    EXPECT_EQ(done, 0) << "one source has not answered yet";
    auto cb = never->pending;
    cb(never, Value("an error is not looked at"), Value());
    EXPECT_EQ(done, 1);
    cb(never, Value(), Value());  // a second answer changes nothing
    // This source already answered in the step above; like the repeat before it, its extra answer
    // must not run done again.
    cb(later, Value(), Value());
    EXPECT_EQ(done, 1);
}

// The base class still answers a save, with an error, so a model holding such a source isn't left
// waiting. Its load, in contrast, returns false and drops the callback.
TEST_F(ModelBaseTest, BaseSourceFailsItsSaveOneMillisecondLater) {
    auto s = sourceBase::create();
    EXPECT_TRUE(s->initd);
    EXPECT_EQ(s->name, "Source Base");
    std::vector<std::string> answers;
    s->save(TestModel::create(), [&](const data::sources::SourcePtr& from, const Value& err, const Value&) {
        EXPECT_EQ(from.get(), s.get());
        answers.push_back(err.str());
    });
    EXPECT_TRUE(answers.empty()) << "the caller's code runs first";
    step();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "No method to save implemented.");
    EXPECT_FALSE(s->load(nullptr, Value(), [&](auto&&...) { answers.push_back("load"); }));
    step();
    EXPECT_EQ(answers.size(), 1u) << "the base's load never answers";
}

// A descriptor is a map naming a class path, and the list keeps it as it is. The source is made
// only when needed: adding the descriptor makes none, two saves make 2 and the delete a third.
TEST_F(ModelBaseTest, DescriptorsMakeANewSourceForEverySaveAndDelete) {
    qvl1000::classes().add<EchoSource>("test.sources.echo");
    EchoSource::made = 0;
    auto m = TestModel::create(tbl({{"sources", arr({tbl({{"source", "test.sources.echo"}})})}}));
    ASSERT_EQ(m->source.size(), 1u);
    EXPECT_EQ(EchoSource::made, 0);
    int done = 0;
    m->save(true, [&] { ++done; });
    m->save(true, [&] { ++done; });
    EXPECT_EQ(EchoSource::made, 2);
    step();
    EXPECT_EQ(done, 2);
    m->delete_();
    EXPECT_EQ(EchoSource::made, 3);
    qvl1000::classes().remove("test.sources.echo");

    // The game's own source paths are known without any set-up.
    platform::modules().reset(true);
    auto n = TestModel::create();
    n->addSource(tbl({{"source", "com.vantorel.zariri.data.sources.sourceBase"}}));
    n->addSource(tbl({{"source", "no.such.source"}}));
    std::vector<int> answered;
    // Done runs although one path can't be resolved, so a skipped source must not be counted among
    // the answers to wait for. The base source's error counts as an answer.
    EXPECT_EQ(n->save(true, [&] { answered.push_back(1); }), true);
    step();
    EXPECT_EQ(answered.size(), 1u) << "the unknown class is skipped, the known one answers";
    EXPECT_TRUE(logged("no.such.source"));
}

TEST_F(ModelBaseTest, SourceListTakesSourcesAndDescriptorsOnly) {
    auto m = TestModel::create();
    auto a = EchoSource::create();
    auto b = EchoSource::create();
    Value desc = tbl({{"source", "x.y"}});
    EXPECT_TRUE(m->addSource(Value(a)));
    EXPECT_TRUE(m->addSource(desc));
    EXPECT_TRUE(m->addSource(Value(a)));
    EXPECT_FALSE(m->addSource(Value("sourceFile")));
    EXPECT_FALSE(m->addSource(tbl({{"name", "no path"}})));
    EXPECT_EQ(m->source.size(), 3u);
    EXPECT_FALSE(m->removeSource(Value(b)));
    EXPECT_FALSE(m->removeSource(tbl({{"source", "x.y"}}))) << "an equal map is not that map";
    // Takes out one entry only, the first: the list a, desc, a becomes desc, a.
    EXPECT_TRUE(m->removeSource(Value(a)));
    ASSERT_EQ(m->source.size(), 2u);
    EXPECT_EQ(m->source[0], desc);
    EXPECT_EQ(m->source[1], Value(a));
}

TEST_F(ModelBaseTest, LoadFromTableSharesTheStoredRecord) {
    auto m = TestModel::create(tbl({{"_id", "mine"}}));
    Value stored = tbl({{"_id", "stored"}, {"a", 5}});
    std::vector<std::string> order;
    bool ok = m->loadFromTable(tbl({{"data", stored}}), [&](const data::models::ModelPtr& model, const Value& err,
                                                             const Value& rec) {
        EXPECT_EQ(model.get(), m.get());
        EXPECT_TRUE(err.isNil());
        EXPECT_EQ(rec, stored);
        order.push_back("callback");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(m->calls, (std::vector<std::string>{"onLoad", "onDataLoaded"}));
    EXPECT_EQ(order.size(), 1u);
    EXPECT_TRUE(m->loaded);
    EXPECT_EQ(m->data["_id"].str(), "stored") << "the stored id stays";
    // The two ids may differ after a load: the record keeps the one it was stored with, while the
    // model still goes by the one it was made with.
    EXPECT_EQ(m->_id, "mine");
    m->data.set("a", 6);
    EXPECT_EQ(stored["a"].toNumber(), 6) << "the caller's map is the model's record";
}

TEST_F(ModelBaseTest, LoadFromTableWithoutARecord) {
    struct Case {
        const char* what;
        bool ornew, reset;
        Value args;
        bool record;
    };
    // ornew and reset each turn a missing record into a new one, built from the defaults under the
    // model's own id. With neither flag the model stays unloaded, and a stored value that isn't a
    // map counts as missing.
    const std::vector<Case> cases = {
        {"ornew", true, false, Value(), true},
        {"reset", false, true, tbl(), true},
        {"neither", false, false, tbl(), false},
        {"a stored value that is no map", false, false, tbl({{"data", "garbage"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two rows expect the same warning, so log lines kept from the first could make the second
        // pass.
        lines.clear();
        auto m = TestModel::create(tbl({{"_id", "Q1"}}));
        m->ornew = c.ornew;
        m->reset = c.reset;
        Value got = "untouched";
        int calls = 0;
        EXPECT_EQ(m->loadFromTable(c.args, [&](auto&&, const Value& err, const Value& rec) {
            ++calls;
            // The error is nil even when nothing was loaded, so callers have to look at the
            // returned flag or at the record.
            EXPECT_TRUE(err.isNil());
            got = rec;
        }), c.record);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(m->loaded, c.record);
        if (c.record) {
            EXPECT_EQ(got, m->data);
            EXPECT_EQ(got["_id"].str(), "Q1");
            EXPECT_EQ(got["version"].toNumber(), 7);
            EXPECT_EQ(got["created"].toNumber(), kNow);
            EXPECT_EQ(got["a"].toNumber(), 1);
            EXPECT_EQ(m->calls.back(), "onDataLoaded");
        } else {
            EXPECT_TRUE(got.isNil());
            EXPECT_TRUE(logged("WARN: There was an error loading model! \"Test Model\" Q1"));
            EXPECT_EQ(m->calls, std::vector<std::string>{"onLoad"});
        }
    }
}

TEST_F(ModelBaseTest, RetiredLoadDoesNothing) {
    auto m = TestModel::create(tbl({{"ornew", true}}));
    bool called = false;
    EXPECT_FALSE(m->load(tbl(), [&](auto&&...) { called = true; }));
    step();
    EXPECT_FALSE(called);
    EXPECT_FALSE(m->loaded);
    EXPECT_TRUE(logged("Model load function is no longer supported"));
}

// The stored best stays 10 while the caller's map goes to 99 and the fetched copy to 50; only the
// second setDataTable brings the 50 in. The runs list shows that nested tables are copied too.
TEST_F(ModelBaseTest, DataTablesAreCopiesBothWays) {
    auto m = TestModel::create(tbl({{"new", true}}));
    EXPECT_TRUE(m->getDataTable("minigame").isNil());
    // Asking for a table that doesn't exist must not create the _tables map as a side effect.
    EXPECT_TRUE(m->data["_tables"].isNil());
    m->dirty = false;
    Value t = tbl({{"best", 10}, {"runs", arr({1, 2})}});
    EXPECT_TRUE(m->setDataTable("minigame", t));
    EXPECT_TRUE(m->dirty);
    t.set("best", 99);
    Value got = m->getDataTable("minigame");
    EXPECT_EQ(got["best"].toNumber(), 10);
    got.set("best", 50);
    got["runs"].set(1, 7);
    EXPECT_EQ(m->data.path("_tables.minigame.best").toNumber(), 10);
    EXPECT_EQ(m->data.path("_tables.minigame.runs")[1].toNumber(), 1);
    m->setDataTable("minigame", got);
    EXPECT_EQ(m->getDataTable("minigame")["best"].toNumber(), 50);
}

TEST_F(ModelBaseTest, DeleteMarksForGoodAndAsksTheSources) {
    auto m = TestModel::create();
    auto s = EchoSource::create();
    m->addSource(Value(s));
    m->delete_();
    EXPECT_TRUE(m->deleted);
    EXPECT_EQ(m->calls, std::vector<std::string>{"onDelete"});
    EXPECT_EQ(s->deletes, 1);
    // Force doesn't get a deleted model saved: there is no result, and the source's count shows
    // that it wasn't asked.
    EXPECT_EQ(m->save(true), std::nullopt);
    EXPECT_EQ(s->saves, 0);
}

// A dirty model is released only after its save is answered, which with a source here is one step
// later. Where done never runs, because the model is deleted, saving is disabled or there is no
// source, the data and the source list stay in place.
TEST_F(ModelBaseTest, DestroyReleasesOnlyWhatHasBeenSaved) {
    struct Case {
        const char* what;
        bool dirty, deleted, noSave, withSource;
        bool releasedAtOnce, releasedAfterAnswer;
    };
    const std::vector<Case> cases = {
        {"clean", false, false, false, true, true, true},
        {"dirty with a source", true, false, false, true, false, true},
        {"deleted", false, true, false, true, false, false},
        {"saving disabled", true, false, true, true, false, false},
        {"dirty without sources", true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = TestModel::create(tbl({{"new", true}}));
        m->dirty = c.dirty;
        m->deleted = c.deleted;
        m->noSave = c.noSave;
        if (c.withSource) m->addSource(Value(EchoSource::create()));
        m->destroy();
        EXPECT_EQ(m->destroyed(), c.releasedAtOnce);
        step();
        EXPECT_EQ(m->destroyed(), c.releasedAfterAnswer);
        EXPECT_EQ(m->data.isNil(), c.releasedAfterAnswer);
        EXPECT_EQ(m->source.empty(), c.releasedAfterAnswer || !c.withSource);
        // A repeated destroy() must not run the hook again, even on a model that was never
        // released.
        m->destroy();
        EXPECT_EQ(std::count(m->calls.begin(), m->calls.end(), "onDestroy"), 1);
    }
    // A released model has nothing left to save or keep.
    auto gone = TestModel::create();
    gone->dirty = false;
    gone->destroy();
    // A released model answers false here, unlike a deleted one, which gives no result.
    EXPECT_EQ(gone->save(true), false);
    EXPECT_FALSE(gone->setDataTable("x", tbl()));
}

TEST_F(ModelBaseTest, SerializeWritesTheRecordAsJson) {
    auto m = TestModel::create(tbl({{"new", true}, {"_id", "s1"}}));
    Value back = jsonDecode(m->serialize());
    // Decoding makes a new table, so the two can only be compared by content.
    EXPECT_TRUE(qvl1100::qvUTable::compare_table(back, m->data));
}
