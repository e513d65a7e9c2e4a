#pragma once
// Faults of the screen tour not mended yet (see tour_test.cpp), one "screen: kind: what" a line,
// as the tour reports them without their detail in square brackets (the test's log names each
// one it still finds). Delete an entry when its screen is mended; a fault not listed here fails
// the tour.
#include <vector>

// A list (possibly empty) so the last entry can go.
const std::vector<const char*> kStillOpen = {
    // The save chooser's German "Das Spiel auf diesem Gerät" runs over its selection box's rim.
    "tour_online_2_cloud__choose_a_save: text-past-rim: thisOne / selectionBox",
    "tour_online_2_cloud__saves_found: text-past-rim: thisOne / selectionBox",
    "tour_small_dialogs_device_select: text-past-rim: thisOne / selectionBox",
    "walk_cloud_save_cloud_chooser: text-past-rim: thisOne / selectionBox",
    // An inventory item's stock banner: the Japanese "残りわずか3個！" is wider than its banner.
    "tour_dressing_open_the_wardrobe: text-past-rim: bannerText / roundedRect",
    "tour_dressing_wardrobe: text-past-rim: bannerText / roundedRect",
    "tour_dressing_wardrobe_with_a_hat_on: text-past-rim: bannerText / roundedRect",
    "tour_stores_store: text-past-rim: bannerText / roundedRect",
    // The personality chart's bottom-right label runs past the chart's background in Japanese.
    "tour_gallery_personality: text-past-rim: textBottomRight / background",
};
