#pragma once
// propitem: the picture of an item, cut from the item's prop sheet.
//
// An item definition names its prop table in `sheet` (a table under data/props/) and its frame in
// `img` (or, without `sheet`, a plain image path in `img`). The image is drawn from
// "art/props/<folder>/<sheet>.png", the folder being the lower-case name of the item's category
// flag. Sheets are built on first use (with the downloadable overrides "data.props.<sheet>" and
// "data.props.<sheet>_lookup" merged in), shared by every picture of that sheet and dropped when the
// last one is destroyed, so the next picture builds the sheet again and sees newer overrides.

#include <optional>
#include <string>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace comps::propitem {

// The picture of an item object (its `def` is used) or an item definition, in parent (the stage
// when null). frame, when given, wins over the frame the definition names. Null without an item,
// or when its sheet has no table. The image's userData carries `sheetname`, and for eyes and
// mouths also `sheet` (the image sheet, from which the face parts draw their other frames).
platform::ImageObjectPtr create(const platform::Value& item, std::optional<int> frame = std::nullopt,
                                const platform::GroupPtr& parent = nullptr);

// Removes the picture and gives back its hold on the sheet. Runs once per picture; removing the
// picture with removeSelf does the same.
void destroy(const platform::ImageObjectPtr& image);

// The folder word of an item type ("food", "hat", "hygene"); empty when no category flag is set.
std::string folderWord(uint32_t type);

// What the loader holds for a sheet name: the number of pictures using it (0 when not cached).
int sheetUsers(const std::string& sheetName);
// The cached image sheet of a name, or null.
platform::ImageSheetPtr cachedSheet(const std::string& sheetName);
// Tests: forgets the cache.
void reset();

}  // namespace comps::propitem
