#pragma once
// A loaded user with a standard house, a scratch documents folder for downloaded overrides, and
// the creature, harvest and tuning tables forgotten before and after each test.

#include <filesystem>
#include <fstream>
#include <string>

#include "game/data/tuning/balancing.h"
#include "game/data/critters/critterData.h"
#include "game/data/harvestData.h"
#include "game/data/models/user_fixture.h"
#include "game/data/store/storedata.h"
#include "platform/core/files.h"
#include "platform/display/display.h"

namespace creaturetest {

struct CreatureFixture : testdata::UserFixture {
    std::string docs;
    std::shared_ptr<data::models::modelHouse> house;

    void SetUp() override {
        UserFixture::SetUp();
        char templ[] = "/tmp/hw-creatures-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        docs = templ;
        platform::setDataDir(docs);
        forget();
        platform::display::reset();
        house = addHouse("HSTD1", "standard");
    }
    void TearDown() override {
        forget();
        house.reset();
        platform::display::reset();
        std::filesystem::remove_all(docs);
        UserFixture::TearDown();
    }
    static void forget() {
        data::critters::reset();
        data::harvestData::reset();
        data::storedata::reset();
    }
    // A downloaded override {version 2, data} under a data name ("data.critters" is data/critters.json).
    void download(const std::string& name, const std::string& dataJson) {
        std::string rel = name;
        for (char& c : rel)
            if (c == '.') c = '/';
        std::filesystem::path p = std::filesystem::path(docs) / (rel + ".json");
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "{\"version\": 2, \"data\": " << dataJson << "}";
        forget();
    }
};

}  // namespace creaturetest
