#pragma once
// The developer gallery's page "Books": the stickers, the books and their pages as a player meets them
// after the tutorial, so a headless script reaches each from start: the care scene with an egg of a
// type whose sticker was never found (it is thrown in), and the sticker book at that type's page
// with its six creature stickers placed and the egg sticker collected, waiting to be placed.

namespace game::views::booksGallery {

constexpr const char* kPage = "Books";
// The egg type the rows use (the gallery's sample egg's).
constexpr const char* kType = "galaxy";
void addGalleryRows();

}  // namespace game::views::booksGallery
