#pragma once
// Sprite-sheet tables: data modules {version, frames = [{name, x, y, width, height}, ...],
// sheetContentWidth, sheetContentHeight} (or a bare list of frames) that cut one picture into
// frames: "art.store.store", "art.books.scrapbook.statbook", "art.global_assets.fonts.currency_green",
// "data.mrpeegframes". Frames are found by position or by name.

#include <string>

#include "platform/display/image.h"
#include "platform/value/value.h"

namespace data::sheets {

constexpr const char* kStoreSheet = "art.store.store";                   // art/store/store.png
constexpr const char* kStatBookSheet = "art.books.scrapbook.statbook";   // art/books/scrapbook/statbook.png
constexpr const char* kShopKeeperFrames = "data.mrpeegframes";           // art/iap/spritesheet_zaru.png

// The sheet options of a table ({frames, sheetContentWidth, sheetContentHeight}); nil (logged) when
// the module is missing or holds no frame list.
platform::Value getSheet(const std::string& module);
// The 1-based frame of a name; 0 when the table has no frame of that name.
int getFrameIndex(const std::string& module, const std::string& name);
// The picture cut by the table; null when the table cannot be read.
platform::ImageSheetPtr newSheet(const std::string& module, const std::string& picture);

}  // namespace data::sheets
