#pragma once
// Faults of the screen tour not mended yet (see tour_test.cpp), one "screen: kind: what" a line,
// as the tour reports them without their detail in square brackets. Many on the gallery's pages
// are its own rows left in sight around a popup the gallery opens undimmed. Delete an entry when
// its screen is mended; a fault not listed here fails the tour.
const char* const kStillOpen[] = {
    "tour_death_dead_egg_in_the_nursery: overlap: a basket: 3 / a basket: 2",
    "tour_death_dead_egg_in_the_nursery: overlap: group / group",
    "tour_death_dead_egg_in_the_nursery: text-covered: REFEGG / art/menus/shelf/shelfmenu.png",
    "tour_developer_views: row \"share hatched\" could not be reached again after row \"Animation viewer\"",
    "tour_dialogs_hatch_instahatch: text-covered: Congratulations! / art/menus/multiplayer/goldegg_sparkles.p...",
    "tour_dialogs_hatch_instahatch: text-covered: Pip has grown up a little! / art/menus/multiplayer/goldegg_sparkles.p...",
    "tour_dialogs_hatch_skipgrow: text-covered: Pip has grown up a little! / art/menus/multiplayer/goldegg_sparkles.p...",
    "tour_game_popups_2_run0: stand-in drawn: scene vNestaraCentral",
    "tour_leftovers_new_creature_in_the_backyard: overlap: critter / group",
    "tour_leftovers_run0: stand-in drawn: scene vNestaraCentral",
    "tour_rooms_playroom_with_spells: overlap: spellBottle / spellBottle",
    "tour_rooms_playroom_with_spells: overlap: zaririactor / spellBottle",
    "tour_share_button_house_bought: overlap: dock / group",
    "tour_share_button_nursery_capture: overlap: banner / sharesheettooltip",
    "tour_share_button_nursery_capture: overlap: group / group",
    "tour_share_button_nursery_capture: text-covered: REFEGG / art/menus/shelf/shelfmenu.png",
    "tour_shelf_menu_run0: stand-in drawn: scene vNestaraOnline",
    "tour_shelf_menu_settings_shelf_in_the_nursery: overlap: group / group",
    "tour_shelf_menu_settings_shelf_in_the_nursery: text-covered: REFEGG / art/menus/shelf/shelfmenu.png",
    "tour_stores: row \"Info panel\" could not be reached again after row \"Store\"",
    "tour_templates: row \"Activity feed (back)\" could not be reached again after row \"Activity feed\"",
    "walk_adoption_adopt_back_in_nursery: overlap: a basket: 3 / a basket: 2",
    "walk_adoption_adopt_care: overlap: playroomLamp / housemailicon",
    "walk_adoption_adopt_nursery: overlap: a basket: 3 / a basket: 2",
    "walk_adoption_adopt_shop: overlap: qvCoverFlow / art/menus/inventory/bx_shelf_landscape.p...",
    "walk_tour_scenes_tour_care: overlap: playroomLamp / housemailicon",
    "walk_tour_scenes_tour_nhood: overlap: dock / group",
};
