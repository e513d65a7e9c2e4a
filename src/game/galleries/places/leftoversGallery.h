#pragma once
// The developer gallery's "Leftovers" page: a creature away on a gift task in the backyard (with and
// without the charms its skip costs), a creature just hatched into the backyard, the nursery with
// unread mail, and the mailbox's code entries (transfer id, friend code, golden egg code) as the
// mailbox opens them, so a headless script reaches each from start while the mailbox scenes are
// stand-ins.

namespace game::views::leftoversGallery {

void addGalleryRows();

}  // namespace game::views::leftoversGallery
