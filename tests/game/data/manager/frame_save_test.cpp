// The close of every frame saves what changed in it: a model marked changed (by its own setter or
// by whoever changed its record) reaches the session file in that frame, a frame with nothing
// changed writes nothing, and the debug build reports a record that changed unmarked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/manager/counting_ops.h"
#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"

using namespace platform;
using data::models::modelEgg;

namespace {

using testmanager::CountingOps;

struct FrameSaveTest : testmanager::ManagerFixture {
    std::shared_ptr<CountingOps> ops = std::make_shared<CountingOps>();
    std::vector<std::string> lines;
    Log::Sink previous;
    void SetUp() override {
        ManagerFixture::SetUp();
        qvl1100::qvFileOps::setCurrent(ops);
        previous = Log::setConsole([this](const std::string& l) { lines.push_back(l); });
    }
    void TearDown() override {
        Log::setConsole(previous);
        qvl1100::qvFileOps::setCurrent(nullptr);
        ManagerFixture::TearDown();
    }
    std::shared_ptr<modelEgg> egg(const char* id) {
        auto e = testmanager::idleEgg(record(), id);
        m->eggs[id] = e;
        return e;
    }
    size_t unsavedReports() const {
        size_t n = 0;
        for (const auto& l : lines) n += l.find("ERROR") != std::string::npos && l.find("Unsaved change") != std::string::npos;
        return n;
    }
};

// Each change as the game makes it, in one frame: the file holds it at the frame's end, written
// once, and the next frames, changing nothing, write nothing.
TEST_F(FrameSaveTest, WhatAFrameChangedIsOnDiskAtItsEndAndAnIdleFrameWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(data::models::modelUser&, modelEgg&)> change;
        const char* path;  // in the file read back
        Value expected;
    };
    const std::vector<Case> cases = {
        {"a sticker placed (the user's own setter marks it)",
         [](data::models::modelUser& u, modelEgg&) { u.setStickerState(tbl({{"eggtype", "cute"}}), Value(3)); },
         "user.stickers.cute.egg", Value(3)},
        {"a creature's gift task (its caller marks the user changed)",
         [](data::models::modelUser& u, modelEgg&) {
             u.data.set("giftTask", tbl({{"timestamp", 1234}}));
             u.dirty = true;
         },
         "user.giftTask.timestamp", Value(1234)},
        {"a time-out (the request engine marks the egg changed)",
         [](data::models::modelUser&, modelEgg& e) {
             e.data["timeout"].set("expiry", 4321);
             e.dirty = true;
         },
         "eggs.E7.timeout.expiry", Value(4321)},
        {"a ticket spent", [](data::models::modelUser& u, modelEgg&) { u.useTicket(); }, "user.nestara.tickets", Value()},
        {"the wizard's next visit", [](data::models::modelUser& u, modelEgg&) { u.pushPigWizardEvent("PigWizardRateUs"); },
         "user.pigWizardEvents.queue", Value()},
    };
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "written off the frame thread" : "written on the frame thread");
        make().backgroundSaves = background;
        data::eggmanager::SessionCallbacks cb;
        m->loadLocalSession(cb);
        auto u = m->sessionUser();
        ASSERT_TRUE(u);
        auto e = egg("E7");
        u->data["nestara"].set("tickets", 3);
        u->data["nestara"].set("maximumTickets", 5);
        u->dirty = true;
        platform::engine().stepFrame();
        m->waitForSaves();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Value before = readBack();
            c.change(*u, *e);
            const int written = ops->shadows;
            platform::engine().stepFrame();
            m->waitForSaves();
            EXPECT_EQ(ops->shadows, written + 1) << "one write for the frame";
            const Value back = readBack();
            if (c.expected.isNil()) EXPECT_NE(jsonEncode(back.path(c.path)), jsonEncode(before.path(c.path)));
            else EXPECT_EQ(back.path(c.path), c.expected);
            platform::engine().stepFrames(30);
            m->waitForSaves();
            EXPECT_EQ(ops->shadows, written + 1) << "frames that changed nothing wrote";
        }
        EXPECT_EQ(unsavedReports(), 0u);
        e->destroy();
    }
}

#ifndef NDEBUG
// A record changed with no mark is not on disk at the frame's end: the debug build says where, once.
TEST_F(FrameSaveTest, AnUnmarkedChangeIsReportedAsAnError) {
    make().backgroundSaves = true;
    data::eggmanager::SessionCallbacks cb;
    m->loadLocalSession(cb);
    auto e = egg("E7");
    platform::engine().stepFrame();
    m->waitForSaves();
    ASSERT_EQ(unsavedReports(), 0u);
    e->data["tantrum"].set("name", "brawl");  // no mark
    platform::engine().stepFrames(5);
    ASSERT_EQ(unsavedReports(), 1u) << "reported once, not every frame";
    bool named = false;
    for (const auto& l : lines) named |= l.find("Unsaved change") != std::string::npos && l.find("eggs.E7.tantrum.name") != std::string::npos;
    EXPECT_TRUE(named) << "the report names the field";
    e->dirty = true;  // marked: written, and nothing more to report
    platform::engine().stepFrames(5);
    m->waitForSaves();
    EXPECT_EQ(unsavedReports(), 1u);
    EXPECT_EQ(readBack().path("eggs.E7.tantrum.name"), Value("brawl"));
    e->destroy();
}
#endif

}  // namespace
