#pragma once
// Art tables read as the game reads them, from a fresh loader.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/art/sheets.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"

namespace arttest {

struct TableFixture : ::testing::Test {
    void SetUp() override {
        platform::resetFolders();
        platform::modules().reset(true);
        art::forgetTables();
    }
    void TearDown() override { art::forgetTables(); }
    // A table's frame list, whatever its shape.
    static platform::Value frames(const std::string& table) {
        platform::Value t = art::loadTable(table);
        platform::Value sheet = art::getSheet(t);
        if (!sheet.isTable()) return t;  // a bare list is its own frames
        return sheet.get("frames").isTable() ? sheet.get("frames") : sheet;
    }
    static std::array<int, 4> rect(const platform::Value& f, const char* x, const char* y, const char* w, const char* h) {
        return {int(f.get(x).toInt()), int(f.get(y).toInt()), int(f.get(w).toInt()), int(f.get(h).toInt())};
    }
};

}  // namespace arttest
