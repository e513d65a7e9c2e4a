#pragma once
// The haunting-started popup: the "Ok" template with "HAUNT_EVENT_STARTED_DIALOG_TITLE", its body
// and the shadow egg's icon from the egg icon sheet. A haunting's start queues it
// (data/HauntingEvents); it opens when the player can see it: at home, in the haunted house, while
// the haunting runs. It is asked for at the start itself when the neighbourhood (not while it moves
// house) or the nursery is shown, whenever the nursery or the neighbourhood opens, and whenever a
// room of the care scene opens. Once the haunting is over it is never shown.

namespace popups::hauntingStarted {

// Sets the haunting's hooks and listens for the scenes that ask (anew at each start of the game).
void install();
// Opens the queued popup when it may show; true when it opened.
bool showQueued();
void reset();

}  // namespace popups::hauntingStarted
