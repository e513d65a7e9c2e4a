#pragma once
// The developer gallery's page "Small dialogs": one row per small dialog, each opened with sample
// data (saves, accounts, codes, a package, Valentine gifts and a mailbox with gifts).

#include <string>

namespace game::views::smallDialogGallery {

constexpr const char* kPage = "Small dialogs";
void addGalleryRows();

}  // namespace game::views::smallDialogGallery
