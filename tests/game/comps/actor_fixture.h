#pragma once
// The egg world with the face clocks in the test's hands, for the egg actor's tests.

#include <memory>
#include <string>
#include <vector>

#include "game/util/time/faceclock.h"
#include "game/comps/actor/pzeyes.h"
#include "game/comps/actor/pzmouth.h"
#include "game/data/egg_fixture.h"
#include "game/data/eggs/eggmoods.h"
#include "platform/display/display.h"

namespace eggtest {

using namespace platform;

// The egg world with the face clocks in the test's hands.
struct EggActorTest : EggFixture {
    double now = 1000;      // game clock, ms
    double frame = 1 / 60.0;  // frame time, s
    void SetUp() override {
        EggFixture::SetUp();
        data::eggmoods::reset();
        comps::resetEyeTables();
        comps::faceclock::gameTimeOverride() = [this] { return now; };
        comps::faceclock::frameSecondsOverride() = [this] { return frame; };
    }
    void TearDown() override {
        comps::faceclock::gameTimeOverride() = nullptr;
        comps::faceclock::frameSecondsOverride() = nullptr;
        EggFixture::TearDown();
    }
    static ImageSheetPtr faceSheet() {
        return display::newImageSheet("art/props/eyes/iTest.png",
                                      tbl({{"width", 128}, {"height", 128}, {"numFrames", 16},
                                           {"sheetContentWidth", 512}, {"sheetContentHeight", 512}}));
    }
    std::unique_ptr<comps::pzeyes> newEyes(int stage = 1) {
        return comps::pzeyes::create(tbl({{"img", Value(faceSheet())}, {"eggtype", "normal"}, {"growthStage", stage},
                                          {"bodydat", data::stats::stattables::getBody("normal")}}));
    }
    std::unique_ptr<comps::pzmouth> newMouth(int stage = 1) {
        return comps::pzmouth::create(tbl({{"img", Value(faceSheet())}, {"eggtype", "normal"}, {"growthStage", stage},
                                           {"bodydat", data::stats::stattables::getBody("normal")}}));
    }
    // Names of the children of a group, back to front.
    static std::vector<std::string> names(const GroupPtr& g) {
        std::vector<std::string> out;
        for (int i = 1; i <= g->numChildren(); ++i) out.push_back(g->child(i)->name);
        return out;
    }
};

}  // namespace eggtest
