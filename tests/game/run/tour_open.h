#pragma once
// Faults of the screen tour not mended yet (see tour_test.cpp), one "screen: kind: what" a line,
// as the tour reports them without their detail in square brackets (the test's log names each
// one it still finds). Delete an entry when its screen is mended; a fault not listed here fails
// the tour.
#include <vector>

// A list (possibly empty) so the last entry can go.
const std::vector<const char*> kStillOpen = {
    // Seen since a popup holds taps as well as touches and the gallery opens with none left: a row
    // used to leave its popup open, the tour's next taps went through it to the gallery, and the
    // screens after it stood under that popup, out of the checks.
    // Found when the gallery began to close the dialogs a row left open (each screen below may have
    // stood under such a dialog before): the egg's box reaches the name banner, the care funnel and
    // the wardrobe's buttons while its request bubble shows. The bubble is a sprite of a trimmed
    // sheet: its box, and where it takes touches, is the whole 256 x 256 frame, the cloud drawn
    // in its middle; beside a grown egg the frame's margins reach under the banner's lower edge and
    // the funnel, beside the wardrobe's egg under the camera button (the edit button's not seen
    // again). These rows show no bubble now that each game's wall clock follows the test's; an
    // hour later they do.
    "tour_dressing_wardrobe_with_a_hat_on: overlap: zaririactor / bedit",
    "tour_dressing_wardrobe_with_a_hat_on: overlap: zaririactor / wardrobeCamButton",
    "tour_dressing_wardrobe: overlap: zaririactor / wardrobeCamButton",
    "tour_dressing_open_the_wardrobe: overlap: zaririactor / bedit",
    "tour_dressing_open_the_wardrobe: overlap: zaririactor / wardrobeCamButton",
    "tour_microgames_2_combos: overlap: zaririactor / banner",
    "tour_microgames_2_combos: overlap: zaririactor / CareFunnel",
    "tour_microgames_2_sick_egg: overlap: zaririactor / banner",
    "tour_microgames_2_sick_egg: overlap: zaririactor / CareFunnel",
    "tour_microgames_2_polkapox: overlap: zaririactor / banner",
    "tour_microgames_2_polkapox: overlap: zaririactor / CareFunnel",
};
