#pragma once
// Tells the player, once, when the game could not be saved (a full disk, a folder that turned
// read-only): an Ok popup of the popup engine. Nothing in memory is dropped and every later save
// tries again; the first save that reaches the disk again lets the next failure be told too.

namespace util::saveNotice {

// Listens to the saved game's write results ("evtSaveWritten"); a second call replaces the first.
void install();
// Whether the player has been told of a failure no save has mended since.
bool told();

}  // namespace util::saveNotice
