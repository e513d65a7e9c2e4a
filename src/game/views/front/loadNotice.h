#pragma once
// What the opening of the saved game found (a damaged file replaced by a new game, or a damaged
// shadow dropped for the older save) is told to the player on the first screen that shows. Until
// the player has answered it, the finding is kept in the save itself, so a kill before that tells
// it again at the next start.

namespace game {
class Context;
}

namespace game::views::loadNotice {

// The local setting that keeps the finding: "failed" or "rollback".
inline constexpr const char* kSetting = "fileLoadNotice";

// At the load: a finding of this start is kept in the save; with none, one kept from an earlier
// start is found again (the application's CorruptedFileDetected / RollbackFileDetected).
void keep(Context& app);
// The player answered the notice: the finding and the kept setting go.
void told(Context& app);
// Whether a finding waits to be told.
bool pending(const Context& app);

}  // namespace game::views::loadNotice
