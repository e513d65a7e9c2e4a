// The screen tour: every scene and popup of the game reached by hatchwell itself, from an empty
// folder and from a returning player's save, with a screenshot and a tree dump at each, and the
// screen checks over them (screen_check.h), in each of the game's languages. The pictures are kept
// in build/shots/tour/ (English) and build/shots/tour/CODE/ to look at when a screen changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "game/app/Application.h"
#include "game/run/care_save.h"
#include "game/run/content_host.h"
#include "game/run/front_check.h"
#include "game/run/hatchwell_process.h"
#include "game/run/screen_check.h"
#include "game/run/screen_lint.h"
#include "platform/value/json.h"

namespace {

using platform::Value;

// Faults the tour accepts, each with its reason (screen_lint.h).
using hwtour::Accepted;
const Accepted kAccepted[] = {
    // The rays turning behind a new best score are a decoration, not the score's frame.
    {"tour_templates_results", "text-past-rim", "/ newBestSpinner", "the new-best rays behind the score"},
    // The wallet waits beyond the right edge and slides in when a scene asks for it.
    {"", "off-screen", "coinDisplay", "the wallet parked to slide in"},
    // The development build's debug toggle; the shipped game has none.
    {"", "overlap", "dbgToggle", "a development-only toggle"},
    // The neighbourhood's new-mail bubble bobs on its mailbox; a tap on either opens the mailbox.
    {"", "overlap", "mailbox / mailIcon", "one target drawn as two pictures"},
    // The sticker book's page-turn arrow stands in front of the corner of the square a round
    // sticker fills: a tap there turns the page, and the sticker is in sight and reach elsewhere.
    {"tour_books_sticker_book", "overlap", "group / pageTurn", "the arrow before a round sticker's empty corner"},
    // The spell popup's open greeting wheel is a drop-down: it stands over its own box on purpose
    // (a tap on it picks), and the rows below its window are clipped by it, not drawn over the
    // buttons.
    {"tour_input_spell_greeting_wheel", "overlap", "greeting / container", "the box under its open wheel"},
    {"tour_input_spell_greeting_wheel", "overlap", "cancel / container", "the wheel's rows clipped by its window"},
    {"tour_input_spell_greeting_wheel", "text-covered", "/ art/nestara/spells/bx_wheelpicker.png", "the box under its open wheel"},
    // A runaway egg roams the yard among the creatures, wherever the frame finds it.
    {"tour_yards_runaway_egg", "overlap", "zaririactor", "a moving egg"},
    // The hatch's rising sparkles drift up over the whole scene, its texts too, and are gone in
    // a moment.
    {"tour_dialogs_hatch", "text-covered", "/ art/menus/multiplayer/goldegg_sparkles", "a passing sparkle"},
    // The sparkle particles of a celebration (a new record, a hatch) fly out at random from the
    // platform's generator and are gone in a moment; one may cross a title in the frame taken.
    {"", "text-covered", "/ art/particles/hatchparts.png", "a passing sparkle"},
    // The title's blobs rise at random over the whole screen, its version and notice lines too.
    {"", "text-covered", "/ risingblob", "a rising blob of the title"},
    // The nursery's ring of baskets seen from the front: a back basket stands behind the front
    // one on its side, and a turn of the ring brings it forward.
    {"", "overlap", "a basket: 3 / a basket: 2", "the ring's back basket behind its front one"},
    // A dead egg's ghost floats up out of its basket; on the ring's left the basket with its ghost
    // stands in front of the back door, and a tap on the ghost belongs to its basket.
    {"tour_death_dead_egg_in_the_nursery", "overlap", "backDoor / a basket", "the ghost over its basket, before the door"},
    // The adoption line-up turns sideways under the edge of the shop's panel, as a shelf whose
    // ends go behind the frame.
    {"walk_adoption_adopt_shop", "overlap", "qvCoverFlow / art/menus/inventory/bx_shelf_landscape", "the line-up under the panel's edge"},
    // The spell bottles stand at random along the egg's floor line, in front of it; a touch on a
    // bottle is not kept by it and goes on to what lies behind.
    {"tour_rooms_playroom_with_spells", "overlap", "spellBottle", "bottles that pass touches on"},
    // The pig wizard of a blocking visit lands in front of the house, which takes no taps while
    // he is there.
    {"tour_books_badge_ceremony", "overlap", "house / art/npc/rezidida/rezidida_wizard_flyby", "the wizard blocks the house"},
    {"tour_books_birthday_wizard", "overlap", "house / art/npc/mrpeeg/zaru_wizard_flyby", "the wizard blocks the house"},
    {"tour_books_giveaway_wizard", "overlap", "house / art/npc/mrpeeg/zaru_wizard_flyby", "the wizard blocks the house"},
    {"tour_books_rating_wizard", "overlap", "house / art/npc/mrpeeg/zaru_wizard_flyby", "the wizard blocks the house"},
    // The sticker thrown into the care scene lands on the floor at the egg's feet; the first touch
    // on it is the sticker's.
    {"tour_books_sticker_drop", "overlap", "zaririactor / group", "the sticker lying at the egg"},
    // An egg whose sticker is not collected yet drops it on every visit to its care scene, so the
    // returning player's egg has it lying at its feet, under its grow or hatch button too.
    {"", "overlap", "zaririactor / group", "the egg's uncollected sticker at its feet"},
    {"", "overlap", "group / art/menus/growingiconspritesheet.png", "the uncollected sticker under the grow button"},
    {"", "overlap", "group / art/menus/hatchingiconspritesheet.png", "the uncollected sticker under the hatch button"},
    {"", "overlap", "group / art/menus/wardrobe/tab_stickers.png", "the uncollected sticker under the wardrobe's tab"},
    // A collected sticker's glow lies over it and takes the touch that places it.
    {"tour_books_sticker_book", "overlap", "group / art/books/stickerbook/stickerbook", "the glow over its sticker"},
    // The scrapbook's rows scroll in a window under its top bar; the row half in view at the
    // bottom is clipped by the window, its text too.
    {"tour_books_scrapbook", "text-cut", "$L:SCRAPBOOK_CONTENTS_NO_EGG", "a row half scrolled into the window"},
    // The sticker book's page layouts set the cards close; the corners of neighbouring cards' boxes
    // meet, the round cards do not.
    {"tour_books_sticker_book", "overlap", "group / group", "round cards in square boxes"},
    // Mr Zaru's tips (the tutorial's rules) speak once over a scene a returning player opens, for
    // some seconds, from his cloud at the bottom right; a tap or the time closes them.
    {"", "overlap", "zaruBubble", "a tip of Mr Zaru's, gone in seconds"},
    {"", "text-covered", "/ art/global_assets/tutorial/tutorial.png", "Mr Zaru's cloud while he speaks"},
    {"", "text-covered", "/ art/global_assets/misc_panels/speechbubb", "Mr Zaru's speech bubble while he speaks"},
    {"", "contrast", "DBG", "the development-only toggle under Mr Zaru's cloud"},
    {"tour_hud_pieces_meter_fans", "contrast", "Close", "the developer view's close under Mr Zaru's cloud"},
    // The new creature's bubble stands just over it, at the creature's random place in the yard;
    // a place by the top right brings it against the add button there.
    {"tour_leftovers_new_creature_in_the_backyard", "overlap", "critter / group", "the new creature's bubble just over it"},
    {"tour_leftovers_new_creature_in_the_backyard", "overlap", "group / group", "the new creature's bubble by the add button"},
    // Falling weather drifts in front of the yards and the neighbourhood's world, over a speech
    // bubble too: a few specks, leaves or drops on a clear picture, gone in a moment. The scenes'
    // own counters and buttons stand over it.
    {"", "text-covered", "/ art/neighborhood/weather/snowspecks", "a falling snowflake"},
    {"", "text-covered", "/ art/neighborhood/weather/raindrop", "a falling raindrop"},
    {"", "text-covered", "/ art/neighborhood/weather/fall_leaves", "a falling leaf"},
    {"", "text-covered", "/ art/neighborhood/weather/greenleaf", "a falling leaf"},
    {"", "text-covered", "/ art/neighborhood/weather/petals", "a falling petal"},
    // The gallery's row "Ok under dialog" shows its popup once its dialog goes, and the back key
    // answers what lies in front first: the popup waits under the rows opened after it.
    {"tour_dialogs_hatch", "text-covered", "$L:galleryWaitingTitle", "the popup a row before left under this one"},
    {"tour_dialogs_hatch", "text-covered", "body / ", "the popup a row before left under this one"},
    // The old price of a sale is struck through on purpose.
    {"", "text-covered", "/ crossout", "the sale's strike-through"},
};

// Faults the tour found that are not mended yet, as "screen: kind: what" without the detail in
// square brackets (tour_open.h); delete an entry when its screen is mended. A fault not listed
// fails the tour.
#include "game/run/tour_open.h"

bool stillOpen(std::string line) {
    static const std::set<std::string> open(std::begin(kStillOpen), std::end(kStillOpen));
    // Listed once for every language: "de: tour_...".
    if (const auto colon = line.find(": "); colon != std::string::npos && colon <= 7 && line.compare(0, 5, "tour_") != 0 &&
                                            line.compare(0, 5, "walk_") != 0)
        line = line.substr(colon + 2);
    const auto detail = line.rfind(" [");
    if (open.count(line) || (detail != std::string::npos && open.count(line.substr(0, detail)))) return true;
    // An overlap not mended yet, found again as a control covered at its centre.
    if (const auto at = line.find(": front: "); at != std::string::npos)
        return stillOpen(line.substr(0, at) + ": overlap: " + line.substr(at + 9));
    return false;
}

using hwtour::textIn;

bool accepted(const std::string& language, const std::string& screen, const hwtour::Fault& f) {
    for (const auto& a : kAccepted) {
        if (!*a.reason) continue;
        if (screen.find(a.screen) == std::string::npos) continue;
        // A control covered at its centre is an overlap there: one accepted on purpose is for both.
        if (*a.kind && f.kind != a.kind && !(f.kind == "front" && std::string(a.kind) == "overlap")) continue;
        const std::string what = std::string(a.what).rfind("$L:", 0) == 0 ? hwtour::shortLabel(textIn(language, a.what + 3)) : a.what;
        if (what.empty() && *a.what) continue;
        if (f.what.find(what) == std::string::npos) continue;
        return true;
    }
    return false;
}

using hwtour::standInsOf;


std::string slug(const std::string& s) {
    std::string out;
    for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

Value step(const char* k, Value v) { return platform::tbl({{k, std::move(v)}}); }

// ---- The developer gallery's pages, opened by the tour ----

void openPage(std::vector<Value>& s, const std::string& page) {
    s.push_back(step("key", "f9"));
    s.push_back(step("wait", 800));
    if (!page.empty()) {
        s.push_back(step("tap-text", page + " >"));
        s.push_back(step("wait", 800));
    }
}

Value list(const std::vector<Value>& s) {
    auto t = platform::Table::make();
    for (const auto& x : s) t->append(x);
    return Value(t);
}

// The returning player goes past the title at once; the gallery opens over whatever shows.
std::vector<Value> fromTitle() { return {step("wait", 1500)}; }

// Rows whose scene stands where the back key closes the game: the animation viewer is one of the
// views at the root of the game's back history, as the title is.
const std::string kClosesTheGame[] = {"Animation viewer"};
bool closesTheGame(const std::string& row) {
    return std::find(std::begin(kClosesTheGame), std::end(kClosesTheGame), row) != std::end(kClosesTheGame);
}

Value touchAt(double x, double y, const char* phase) {
    return platform::tbl({{"touch", platform::arr({x, y})}, {"phase", phase}});
}

// The game's languages, each touring every page and walk.
using hwtour::kLanguages;

// A row of a gallery page: the steps after its screen opened, to the screen the tour looks at, and
// that screen's name after the page's.
struct TourRow {
    std::string row;
    std::string name;
    std::vector<Value> then = {};
};

class HatchwellTour : public hwrun::HatchwellProcess {
protected:
    std::string shots = std::string(HW_BUILD_DIR) + "/../shots/tour";
    std::vector<std::string> faults;
    std::string language = "en";

    void SetUp() override {
        HatchwellProcess::SetUp();
        std::filesystem::create_directories(shots);
    }
    // The tour in another language: its pictures in a folder of their own, its faults named with
    // the language.
    void speak(const std::string& code) {
        language = code;
        if (code == "en") return;
        shots += "/" + code;
        std::filesystem::create_directories(shots);
    }
    void fault(const std::string& line) { faults.push_back(language == "en" ? line : language + ": " + line); }

    // Runs the steps from the saved game in data (an empty one when fresh), in the development
    // environment with the gallery on.
    // A failed run is a fault unless the caller tells its cause itself (failureIsFault false).
    hwrun::Result play(const std::string& name, const Value& steps, bool gallery = true, bool failureIsFault = true) {
        std::string why;
        EXPECT_TRUE(platform::writeFile(path(name + ".json"), platform::jsonEncode(steps, true), &why)) << why;
        // The same draws every run, so the same screens come out.
        setenv("HW_RANDOM_SEED", "61", 1);
        if (gallery) setenv("HW_ENV", "dev", 1), setenv("HW_GALLERY", "on", 1);
        // Each frame drawn as the window draws it: a screen where nothing moves draws none.
        setenv("HW_DRAWN_FRAMES", hwtour::kDrawnFramesMs, 1);
        hwrun::Result r = run({"--headless", "--language", language, "--data-dir", path("data"), "--script", path(name + ".json")});
        unsetenv("HW_DRAWN_FRAMES");
        unsetenv("HW_GALLERY");
        unsetenv("HW_ENV");
        unsetenv("HW_RANDOM_SEED");
        // The run's log beside its pictures, for a screen that was not reached.
        platform::writeFile(shots + "/" + name + ".log", r.err, &why);
        if (r.code != 0 && failureIsFault) fault(name + ": the run failed: " + failureOf(r));
        for (const auto& s : standInsOf(r.err))
            fault(name + ": stand-in drawn: " + s);
        for (const auto& u : hwtour::unsavedChangesOf(r.err)) fault(name + ": " + u);
        for (const auto& d : hwtour::drawnAtRestOf(r.err)) {
            const hwtour::Fault f{"drawn-at-rest", d.why, ""};
            if (!accepted(language, d.screen, f)) fault(d.screen + ": drawn-at-rest: " + d.why);
        }
        return r;
    }

    // Why a run failed: its fatal line or the script's complaint, without the test's own folder.
    std::string failureOf(const hwrun::Result& r) const {
        std::string why;
        for (const char* mark : {"FATAL", "hatchwell: script"})
            if (auto at = r.err.find(mark); at != std::string::npos) why += r.err.substr(at, r.err.find('\n', at) - at) + " ";
        for (size_t at; (at = why.find(root + "/")) != std::string::npos;) why.erase(at, root.size() + 1);
        return why.empty() ? "exit code " + std::to_string(r.code) : why;
    }

    // The checks of the screen a run left as shot NAME.png and dump NAME.json; false when the run
    // did not reach it.
    bool check(const std::string& screen) {
        std::string text;
        if (!platform::readFile(path(screen + ".json"), text)) return false;
        platform::render::Pixels shot;
        std::string why;
        if (platform::render::readPngFile(path(screen + ".png"), shot, &why) != 1) ADD_FAILURE() << screen << ": " << why;
        std::set<std::string> seen;
        Value tree = platform::jsonDecode(text);
        // The gallery's own page left in sight around a row's popup is the developer's tool, not a
        // screen of the game.
        if (screen.rfind("tour_", 0) == 0)
            if (Value g = hwrun::findNode(tree, "vDevGallery"); g.isTable()) g.set("isVisible", false);
        auto found = hwtour::checkScreen(tree, shot);
        for (auto& f : hwtour::frontFaults(tree)) found.push_back(std::move(f));
        for (const auto& f : found) {
            const std::string line = screen + ": " + f.kind + ": " + f.what + " [" + f.detail + "]";
            if (!accepted(language, screen, f) && seen.insert(line).second) fault(line);
        }
        for (const char* ext : {".png", ".json"}) keep(screen + ext);
        return true;
    }

    // Whether the screen left a second after the back key (NAME_back.json) offers a control that
    // answers, or the scene behind; true when the run did not get that far (nothing to check).
    bool wayOnAfterBack(const std::string& screen) {
        std::string text;
        if (!platform::readFile(path(screen + "_back.json"), text)) return true;
        keep(screen + "_back.json");
        return !hwtour::waysOn(platform::jsonDecode(text)).empty();
    }
    void keep(const std::string& file) {
        std::filesystem::copy_file(path(file), shots + "/" + file, std::filesystem::copy_options::overwrite_existing);
    }

    // Virtual time from one dump to the next when the tour looks again at a screen that offered no
    // way on a second after the back key: dumps 5, 10, 15, 20 and 25 s after the key. The hatch
    // dialog rains its coins for some 20 s after a back key in its sequence before its continue
    // button fades in.
    static constexpr int kLaterMs[] = {4000, 5000, 5000, 5000, 5000};

    // The rows whose screen offered no way on a second after the back key (todo's indices), reached
    // again from the page and looked at until 25 s after the key (kLaterMs): a sequence that
    // takes no key (the hatch's) offers its way on when it ends. Only a screen that offers none in
    // any of its dumps is a dead end. The rows go in one run (each alone when `alone`); a row the
    // run did not reach ends it, and the next run starts after it.
    void lookAgain(const std::string& page, const std::string& base, const std::vector<TourRow>& todo,
                   const std::vector<size_t>& stuck, bool alone, const std::function<bool()>& save) {
        auto screenOf = [&](size_t k) { return base + "_" + todo[stuck[k]].name; };
        auto later = [&](size_t k, size_t w) { return screenOf(k) + "_later" + std::to_string(w + 1) + ".json"; };
        size_t next = 0;
        while (next < stuck.size()) {
            std::filesystem::remove_all(path("data"));
            EXPECT_TRUE(save());
            auto steps = fromTitle();
            size_t last = next;
            for (size_t k = next; k < stuck.size(); ++k) {
                last = k;
                const TourRow& row = todo[stuck[k]];
                openPage(steps, page);
                steps.push_back(step("tap-text", row.row));
                steps.push_back(step("wait", 3500));
                for (const auto& t : row.then) steps.push_back(t);
                steps.push_back(step("key", "back"));
                steps.push_back(step("wait", 1000));
                for (size_t w = 0; w < std::size(kLaterMs); ++w) {
                    steps.push_back(step("wait", kLaterMs[w]));
                    steps.push_back(step("dump-tree", later(k, w)));
                }
                steps.push_back(step("screenshot", screenOf(k) + "_later.png"));
                if (alone) break;
            }
            play(base + "_later" + std::to_string(next), list(steps), true, false);
            size_t reached = next;
            for (; reached <= last; ++reached) {
                std::vector<Value> dumps;
                std::string text;
                if (platform::readFile(path(screenOf(reached) + "_back.json"), text)) dumps.push_back(platform::jsonDecode(text));
                for (size_t w = 0; w < std::size(kLaterMs) && platform::readFile(path(later(reached, w)), text); ++w) {
                    dumps.push_back(platform::jsonDecode(text));
                    keep(later(reached, w));
                }
                if (dumps.size() < 1 + std::size(kLaterMs)) break;
                if (std::filesystem::exists(path(screenOf(reached) + "_later.png"))) keep(screenOf(reached) + "_later.png");
                if (hwtour::deadEnd(dumps)) fault(screenOf(reached) + ": after the back key: no way on");
            }
            if (reached <= last) fault(screenOf(reached++) + ": after the back key: no way on [not reached again to look later]");
            next = reached;
        }
    }

    // A screen of the tour with a popup open: the points on its body, away from its controls
    // (over the scene's controls behind it), its tour row and the steps from that row's screen.
    struct PopupBody {
        std::string screen, row;
        std::vector<Value> then;
        std::vector<hwtour::Point2> points;
    };
    std::vector<PopupBody> popups;

    // Notes the popup the screen left open, for popupBodyTaps.
    void notePopup(const std::string& screen, const std::string& row, const std::vector<Value>& then) {
        const auto points = hwtour::popupBodyPoints(readTree(screen + ".json"));
        if (!points.empty()) popups.push_back({screen, row, then, points});
    }

    // Every popup noted, reached again from the page's rows: once it settled (the scene behind it
    // comes to rest too), taps on its body leave the scene, its room, the wallet and the save
    // behind it as they were. The popups run in turn in one run, each closed by the back key as the
    // tour does; one run each where a row leaves the gallery out of reach (each alone).
    void popupBodyTaps(const std::string& page, bool alone, const std::function<bool()>& save) {
        size_t next = 0;
        while (next < popups.size()) {
            std::filesystem::remove_all(path("data"));
            EXPECT_TRUE(save());
            auto steps = fromTitle();
            size_t last = next;
            for (size_t i = next; i < popups.size(); ++i, last = i) {
                const PopupBody& p = popups[i];
                openPage(steps, page);
                steps.push_back(step("tap-text", p.row));
                steps.push_back(step("wait", 3500));
                for (const auto& t : p.then) steps.push_back(t);
                steps.push_back(step("wait", 800));
                steps.push_back(step("dump-tree", p.screen + "_bodyseen.json"));
                steps.push_back(step("copy-save", p.screen + "_bodyseen.dat"));
                for (const auto& at : p.points) {
                    for (const char* phase : {"began", "ended"}) steps.push_back(touchAt(std::round(at.x), std::round(at.y), phase));
                    steps.push_back(step("wait", 500));
                }
                steps.push_back(step("wait", 1000));
                steps.push_back(step("dump-tree", p.screen + "_bodytap.json"));
                steps.push_back(step("copy-save", p.screen + "_bodytap.dat"));
                if (alone || closesTheGame(p.row)) break;
                steps.push_back(step("key", "back"));
                steps.push_back(step("wait", 1000));
            }
            play(popups[next].screen + "_body", list(steps), true, false);
            size_t reached = next;
            for (std::string was, is; reached <= last && reached < popups.size(); ++reached) {
                const std::string& screen = popups[reached].screen;
                if (!platform::readFile(path(screen + "_bodyseen.json"), was) || !platform::readFile(path(screen + "_bodytap.json"), is))
                    break;
                const Value seen = platform::jsonDecode(was);
                // Reached after other popups than in the tour's run, the popup may not be the same.
                if (hwtour::popupBodyPoints(seen).empty()) continue;
                const std::string before = hwtour::behindPopups(seen), after = hwtour::behindPopups(platform::jsonDecode(is));
                if (before != after) fault(screen + ": a tap on the popup's body changed what lies behind it [" + before + " became " + after + "]");
                const Value savedBefore = savedCopy(screen + "_bodyseen.dat"), savedAfter = savedCopy(screen + "_bodytap.dat");
                if (!savedBefore.isTable() || !savedAfter.isTable()) fault(screen + ": the popup's body taps left no saved game to compare");
                else if (const std::string changed = hwtour::ownedChanges(savedBefore, savedAfter); !changed.empty())
                    fault(screen + ": a tap on the popup's body changed the saved game [" + changed + "]");
            }
            if (reached < popups.size() && reached <= last) fault(popups[reached++].screen + ": the popup's body taps were not reached");
            next = reached;
        }
    }

    // A saved game a run copied (step "copy-save"), read back as the game reads its own: nil when
    // the run left none.
    Value savedCopy(const std::string& name) {
        const std::string dir = path(name + ".read");
        std::filesystem::create_directories(dir);
        std::error_code e;
        std::filesystem::copy_file(path(name), dir + "/session.dat", std::filesystem::copy_options::overwrite_existing, e);
        return e ? Value() : readBack(dir);
    }

    void report() {
        std::string all;
        size_t n = 0;
        for (const auto& f : faults) {
            if (!stillOpen(f)) all += "  " + f + "\n", ++n;
            // Listed in the log too, so an entry whose screen was mended can be seen and deleted.
            else std::printf("tour: still open: %s\n", f.c_str());
        }
        EXPECT_EQ(n, 0u) << n << " faults:\n" << all;
    }
};

// ---- The checks themselves, on small screens made up for each fault ----

Value node(const char* type, const char* name, std::initializer_list<double> box, std::vector<Value> kids = {}) {
    Value n = platform::tbl({{"type", type}, {"name", name}, {"alpha", 1}, {"isVisible", true}});
    auto b = platform::Table::make();
    for (double v : box) b->append(v);
    n.set("bounds", Value(b));
    if (!kids.empty()) {
        auto k = platform::Table::make();
        for (auto& c : kids) k->append(c);
        n.set("children", Value(k));
    }
    return n;
}
Value touchable(Value n) {
    n.set("touchable", true);
    return n;
}
Value text(const char* s, std::initializer_list<double> box, double grey) {
    Value n = node("text", "", box);
    n.set("text", s);
    n.set("color", platform::arr({grey, grey, grey, 1}));
    return n;
}

TEST(ScreenChecks, EachKindOfFaultIsFoundAndTheSoundFormPasses) {
    // A mid-grey screen: a mid-grey text on it cannot be read, a black one can.
    platform::render::Pixels grey = platform::render::Pixels::make(960, 640);
    for (size_t i = 0; i < grey.rgba.size(); i += 4) grey.rgba[i] = grey.rgba[i + 1] = grey.rgba[i + 2] = 128, grey.rgba[i + 3] = 255;
    struct Case {
        const char* what;
        Value screen;
        const char* kind;  // "" when the screen is sound
    };
    Value cut = text("a long line", {10, 10, 200, 40}, 0);
    cut.set("cut", true);
    Value hidden = node("group", "hidden", {0, 0, 960, 640}, {touchable(node("image", "b", {100, 100, 200, 200}))});
    hidden.set("isVisible", false);
    // A list in a scroll view over (100,100)-(700,400) and what is drawn after it.
    auto list = [](std::vector<Value> content, std::vector<Value> after) {
        Value view = node("container", "list", {100, 100, 700, 400}, {node("group", "scrollContent", {100, 100, 700, 700}, std::move(content))});
        std::vector<Value> kids{view};
        for (auto& a : after) kids.push_back(a);
        return node("group", "scene", {0, 0, 960, 640}, kids);
    };
    const Case cases[] = {
        {"two buttons half over each other",
         node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "a", {100, 100, 200, 200})), touchable(node("image", "b", {150, 150, 250, 250}))}),
         "overlap"},
        {"two buttons side by side",
         node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "a", {100, 100, 200, 200})), touchable(node("image", "b", {210, 100, 310, 200}))}),
         ""},
        {"a button under a hidden one", node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "a", {100, 100, 200, 200})), hidden}), ""},
        {"a button on the panel that holds it",
         node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "panel", {100, 100, 500, 500})), touchable(node("image", "ok", {200, 400, 300, 460}))}),
         ""},
        {"the scene below a scrim", node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "a", {100, 100, 200, 200})),
                                                                              touchable(node("rect", "scrim", {0, 0, 960, 640})),
                                                                              touchable(node("image", "b", {150, 150, 250, 250}))}),
         ""},
        {"a text whose box lost lines", node("group", "scene", {0, 0, 960, 640}, {cut}), "text-cut"},
        {"a text off the right edge", node("group", "scene", {0, 0, 960, 640}, {text("Enter", {900, 10, 1000, 40}, 0)}), "text-cut"},
        {"a button wholly below the screen", node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "a", {100, 700, 200, 800}))}), "off-screen"},
        {"grey on grey", node("group", "scene", {0, 0, 960, 640}, {text("Pip", {100, 100, 200, 140}, 0.55)}), "contrast"},
        {"black on grey", node("group", "scene", {0, 0, 960, 640}, {text("Pip", {100, 100, 200, 140}, 0)}), ""},
        {"grey on grey its wipe has not revealed yet", [] {
             Value t = text("Hatch Reward", {100, 100, 300, 140}, 0.55);
             t.set("shown", 0);
             return node("group", "scene", {0, 0, 960, 640}, {t});
         }(), ""},
        {"grey on grey its wipe has revealed", [] {
             Value t = text("Hatch Reward", {100, 100, 300, 140}, 0.55);
             t.set("shown", 1);
             return node("group", "scene", {0, 0, 960, 640}, {t});
         }(), "contrast"},
        {"a list's button scrolled below its view, where a button stands under the view",
         list({touchable(node("image", "row", {200, 450, 600, 550}))}, {touchable(node("image", "collect", {300, 420, 500, 500}))}), ""},
        {"a list's button inside its view, under a button over the view",
         list({touchable(node("image", "row", {200, 300, 600, 380}))}, {touchable(node("image", "collect", {300, 340, 500, 420}))}), "overlap"},
        {"a button over the empty part of a list that takes drags",
         [&] {
             Value sc = list({text("Far away", {200, 120, 600, 160}, 0)}, {touchable(node("image", "pause", {620, 360, 680, 420}))});
             sc["children"][1].set("touchable", true);
             return sc;
         }(),
         ""},
        {"a list's line under the fade along the view's bottom edge",
         list({text("Visit your friends", {200, 370, 600, 420}, 0)}, {node("image", "fade", {90, 370, 710, 400})}), ""},
        {"a list's line under a picture over the middle of the view",
         list({text("Visit your friends", {200, 200, 600, 240}, 0)}, {node("image", "badge", {90, 190, 710, 250})}), "text-covered"},
        {"a button's picture nothing answers", node("group", "scene", {0, 0, 960, 640}, {node("image", "btn_page_turn", {860, 540, 940, 620})}),
         "dead-control"},
        {"a button's picture on the control that answers for it",
         node("group", "scene", {0, 0, 960, 640}, {touchable(node("group", "pageTurn", {860, 540, 940, 620}, {node("image", "btn_page_turn", {860, 540, 940, 620})}))}),
         ""},
        {"a button's picture under a hit area beside it",
         node("group", "scene", {0, 0, 960, 640}, {node("image", "okButton", {400, 500, 560, 570}), touchable(node("rect", "hit", {390, 490, 570, 580}))}), ""},
        {"a price under an icon",
         node("group", "scene", {0, 0, 960, 640}, {text("50", {100, 100, 160, 140}, 0), node("image", "charm", {90, 90, 150, 150})}), "text-covered"},
        {"a tooltip's line under a button drawn after it",
         node("group", "scene", {0, 0, 960, 640},
              {text("Keep the meters mood,", {600, 100, 800, 130}, 0),
               touchable(node("group", "roomButton", {780, 90, 840, 150}, {node("image", "btn_room", {780, 90, 840, 150})}))}),
         "text-under-control"},
        {"a line whose box, not its words, reaches under a button", [&] {
             Value t = text("mood", {600, 100, 800, 130}, 0);
             t.set("ink", platform::arr({660, 100, 740, 130}));
             return node("group", "scene", {0, 0, 960, 640},
                         {t, touchable(node("group", "roomButton", {780, 90, 840, 150}, {node("image", "btn_room", {780, 90, 840, 150})}))});
         }(), ""},
        {"a button's own label on its picture",
         node("group", "scene", {0, 0, 960, 640},
              {touchable(node("group", "ok", {400, 500, 560, 570}, {node("image", "btn_ok", {400, 500, 560, 570}), text("OK", {460, 515, 500, 555}, 0)}))}),
         ""},
        {"a label drawn twice a few points apart",
         node("group", "scene", {0, 0, 960, 640}, {text("3/3", {100, 100, 140, 130}, 0), text("3/3", {103, 100, 143, 130}, 0)}), "text-twice"},
        {"a label with its shadow under it",
         node("group", "scene", {0, 0, 960, 640}, {text("3/3", {102, 102, 142, 132}, 0.3), text("3/3", {100, 100, 140, 130}, 0)}), ""},
        {"a label drawn twice, each with its shadow",
         node("group", "scene", {0, 0, 960, 640}, {text("3/3", {102, 102, 142, 132}, 0.3), text("3/3", {100, 100, 140, 130}, 0),
                                                    text("3/3", {105, 102, 145, 132}, 0.3), text("3/3", {103, 100, 143, 130}, 0)}),
         "text-twice"},
        {"a label in its outline",
         node("group", "scene", {0, 0, 960, 640}, {text("Go", {98, 100, 138, 130}, 0), text("Go", {102, 100, 142, 130}, 0),
                                                    text("Go", {100, 98, 140, 128}, 0), text("Go", {100, 102, 140, 132}, 0),
                                                    text("Go", {100, 100, 140, 130}, 1)}),
         ""},
        {"a label wider than its pill",
         node("group", "scene", {0, 0, 960, 640},
              {node("group", "uses", {95, 100, 170, 130}, {node("image", "pill", {100, 100, 160, 130}), text("3/3 uses", {95, 102, 170, 128}, 0)})}),
         "text-past-rim"},
        {"a label on its pill",
         node("group", "scene", {0, 0, 960, 640},
              {node("group", "uses", {100, 100, 160, 130}, {node("image", "pill", {100, 100, 160, 130}), text("3/3", {110, 102, 150, 128}, 0)})}),
         ""},
    };
    for (const auto& c : cases) {
        Value stage = node("stage", "", {0, 0, 960, 640}, {c.screen});
        std::set<std::string> kinds;
        for (const auto& f : hwtour::checkScreen(stage, grey)) kinds.insert(f.kind);
        if (*c.kind) EXPECT_EQ(kinds, std::set<std::string>{c.kind}) << c.what;
        else EXPECT_TRUE(kinds.empty()) << c.what << ": " << *kinds.begin();
    }
}

TEST(ScreenChecks, AWayOnIsAControlInReachNotACatcherOverEverything) {
    struct Case {
        const char* what;
        Value screen;
        bool wayOn;
    };
    const Case cases[] = {
        {"a button", node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "ok", {400, 500, 560, 570}))}), true},
        {"nothing to touch", node("group", "scene", {0, 0, 960, 640}, {node("image", "sky", {0, 0, 960, 640})}), false},
        {"only a catcher over everything",
         node("group", "scene", {0, 0, 960, 640}, {touchable(node("rect", "blocker", {0, 0, 960, 640}))}), false},
        {"a button under a catcher",
         node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "x", {880, 10, 950, 80})), touchable(node("rect", "blocker", {0, 0, 960, 640}))}),
         false},
        {"a button above a scrim",
         node("group", "scene", {0, 0, 960, 640}, {touchable(node("rect", "scrim", {0, 0, 960, 640})), touchable(node("image", "ok", {400, 500, 560, 570}))}),
         true},
        {"a button wholly off the screen", node("group", "scene", {0, 0, 960, 640}, {touchable(node("image", "x", {1000, 10, 1070, 80}))}), false},
    };
    for (const auto& c : cases) {
        Value stage = node("stage", "", {0, 0, 960, 640}, {c.screen});
        EXPECT_EQ(!hwtour::waysOn(stage).empty(), c.wayOn) << c.what;
    }
}

// What a tap on a popup's body may not change in the saved game: what the player owns. The needs
// decaying and the time stamps moving meanwhile are no change.
TEST(ScreenChecks, APopupBodysTapChangesNothingThePlayerOwnsInTheSave) {
    auto record = [] {
        return platform::jsonDecode(R"({"user": {"coins": 1004, "charms": 20, "updated": 100, "inv": [["fdtangelo", "food", 3]],
            "stickers": {}, "backyard": [{"critters": [], "template": 1}], "requests": {"next": 400}},
            "eggs": {"e1": {"status": "idle", "growthStage": 1, "growthLevel": 10, "food": 50000, "updated": 100}}, "hatched": {}})");
    };
    struct Case {
        const char* what;
        std::function<void(Value&)> change;
        const char* seen;  // in the change reported; "" for none
    };
    const Case cases[] = {
        {"nothing", [](Value&) {}, ""},
        {"needs decayed, stamps and the next request moved",
         [](Value& r) {
             r["eggs"]["e1"].set("food", 49000);
             r["eggs"]["e1"].set("updated", 130);
             r["user"].set("updated", 130);
             r["user"]["requests"].set("next", 430);
         },
         ""},
        {"coins paid", [](Value& r) { r["user"].set("coins", 1029); }, "user coins 1004 became 1029"},
        {"the yard's tree harvested", [](Value& r) { r["user"]["backyard"][1].set("harvestObject", platform::tbl({{"stamp", 1234}})); },
         "user backyard"},
        {"a meal eaten", [](Value& r) { r["user"]["inv"][1].set(3, 2); }, "user inv"},
        {"a sticker collected", [](Value& r) { r["user"]["stickers"].set("normal", platform::arr({"shy"})); }, "user stickers"},
        {"the egg hatched",
         [](Value& r) {
             r["eggs"]["e1"].set("status", "hatched");
             r["hatched"].set("e1", platform::tbl({}));
         },
         "eggs e1 status \"idle\""},
    };
    for (const auto& c : cases) {
        Value after = record();
        c.change(after);
        const std::string changed = hwtour::ownedChanges(record(), after);
        if (*c.seen) EXPECT_NE(changed.find(c.seen), std::string::npos) << c.what << ": " << changed;
        else EXPECT_EQ(changed, "") << c.what;
    }
}

// The screens the back key left, a second after it and then as the tour looks again up to 25 s
// after it: a dialog whose sequence takes no key offers its button once the sequence ends;
// one that never offers a way on is a dead end.
TEST(ScreenChecks, ADeadEndStillOffersNoWayOnOnceItsSequenceHadTimeToEnd) {
    // A dialog's scrim, and its continue button faded in as far as `shown` (its alpha).
    auto dialog = [](double shown) {
        Value ok = touchable(node("image", "continue", {400, 500, 560, 570}));
        ok.set("alpha", shown);
        Value scene = node("group", "scene", {0, 0, 960, 640}, {touchable(node("rect", "scrim", {0, 0, 960, 640})), ok});
        return node("stage", "", {0, 0, 960, 640}, {scene});
    };
    struct Case {
        const char* what;
        std::vector<Value> dumps;  // in turn after the back key
        bool deadEnd;
    };
    const Case cases[] = {
        {"the button fading in once the sequence ended", {dialog(0), dialog(0), dialog(0), dialog(0), dialog(0.5), dialog(1)}, false},
        {"the button shown at once", {dialog(1)}, false},
        {"no button 25 s on", {dialog(0), dialog(0), dialog(0), dialog(0), dialog(0), dialog(0)}, true},
        {"nothing to touch, and not reached again", {dialog(0)}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(hwtour::deadEnd(c.dumps), c.deadEnd) << c.what;
}

// A control's middle is out of reach where a later touchable object is hit there as the hit test
// has it: a group where one of its shown parts lies or its hidden touch area, not anywhere in the box
// around its parts.
TEST(ScreenChecks, AControlsMiddleIsUnderWhatATapThereHits) {
    const Value door = touchable(node("image", "door", {100, 100, 250, 400}));
    auto basket = [](std::vector<Value> parts) { return touchable(node("group", "basket", {90, 200, 350, 500}, std::move(parts))); };
    Value hitArea = node("rect", "", {90, 200, 350, 500});
    hitArea.set("isVisible", false);
    hitArea.set("hitTestable", true);
    Value clear = node("rect", "", {90, 200, 350, 500});
    clear.set("alpha", 0);
    struct Case {
        const char* what;
        Value over;
        bool front;  // the door's middle (175, 250) is out of reach
    };
    const Case cases[] = {
        {"a basket whose egg and cloud stand beside the door's middle",
         basket({node("image", "egg", {90, 300, 300, 500}), node("image", "cloud", {200, 200, 350, 330})}), false},
        {"a basket whose cloud lies over the door's middle",
         basket({node("image", "egg", {90, 300, 300, 500}), node("image", "cloud", {150, 200, 350, 330})}), true},
        {"a basket beside it with a hidden touch area",
         basket({node("image", "egg", {90, 300, 300, 500}), node("image", "cloud", {200, 200, 350, 330}), hitArea}), true},
        {"a basket beside it with a see-through touch area",
         basket({node("image", "egg", {90, 300, 300, 500}), node("image", "cloud", {200, 200, 350, 330}), clear}), true},
        {"a picture over the door's middle", touchable(node("image", "bubble", {150, 200, 350, 330})), true},
    };
    for (const auto& c : cases) {
        Value stage = node("stage", "", {0, 0, 960, 640}, {node("group", "scene", {0, 0, 960, 640}, {door, c.over})});
        const auto faults = hwtour::frontFaults(stage);
        EXPECT_EQ(!faults.empty(), c.front) << c.what;
    }
}

// ---- Scenes a player walks to, by scripts kept in tools/scripts ----

struct Walk {
    const char* script;
    bool returning;        // from a returning player's save; else from an empty folder
    bool gallery = false;  // in the development environment with the gallery on
    int basket = 1;        // the returning player's egg in this basket, the ones before it empty
};
const Walk kWalks[] = {
    {"front_title.json", false},  // title, its opening, the first nursery
    {"adoption.json", true, false, 2},  // nursery, shop, pen, naming, the new egg's care scene
    {"tour_scenes.json", true},   // title, neighbourhood, nursery, care scene, dock and its popup
    {"tour_settings.json", true}, // the settings shelf, the licence text and the credits
    {"tour_death.json", true, true},  // a dead egg's card and its offer, from the gallery's dead egg
    {"cloud_save.json", true, true},  // the save chooser on a save, and a restore that brings nothing
    {"redeem_codes.json", true, true},  // the shelf's code entry, each code's result, a code typed again
    {"tour_visit.json", true, true},  // a friend's visit answered with a junk name: the friend's card
};

template <class T> struct InLanguage {
    T what;
    const char* language;
};
// Each of the list in every language.
template <class T, size_t N> std::vector<InLanguage<T>> inLanguages(const T (&list)[N]) {
    std::vector<InLanguage<T>> out;
    for (const char* l : kLanguages)
        for (const T& x : list) out.push_back({x, l});
    return out;
}
template <class T> std::vector<InLanguage<T>> inLanguages(const std::vector<T>& list) {
    std::vector<InLanguage<T>> out;
    for (const char* l : kLanguages)
        for (const T& x : list) out.push_back({x, l});
    return out;
}
template <class T> std::string nameIn(std::string name, const InLanguage<T>& p) {
    return p.language == std::string("en") ? name : name + "_" + p.language;
}

class HatchwellTourWalk : public HatchwellTour, public ::testing::WithParamInterface<InLanguage<Walk>> {};

TEST_P(HatchwellTourWalk, EveryScreenPassesTheScreenChecks) {
    const Walk w = GetParam().what;
    speak(GetParam().language);
    if (w.returning) {
        ASSERT_TRUE(hwcare::writeCareSave(path("data"), w.basket));
    }
    std::string text, why;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/tools/scripts/" + w.script, text));
    const Value steps = platform::jsonDecode(text);
    // Every screenshot with a dump beside it (NAME.json or NAME_tree.json) is a screen of the tour.
    auto t = platform::Table::make();
    std::vector<std::string> screens;
    const std::string stem = std::string(w.script).substr(0, std::string(w.script).size() - 5);
    for (size_t i = 1; i <= steps.length(); ++i) {
        Value s = steps[static_cast<int>(i)];
        if (std::string dump = s["dump-tree"].toString(""); !dump.empty()) {
            std::string base = dump.substr(0, dump.size() - 5);
            if (base.size() > 5 && base.compare(base.size() - 5, 5, "_tree") == 0) base.resize(base.size() - 5);
            const std::string screen = "walk_" + stem + "_" + base;
            const bool shot = i > 1 && steps[static_cast<int>(i - 1)]["screenshot"].toString("") == base + ".png";
            if (shot) {
                t->set(static_cast<int64_t>(t->length()), step("screenshot", screen + ".png"));
                screens.push_back(screen);
            }
            t->append(step("dump-tree", screen + ".json"));
            continue;
        }
        t->append(s);
    }
    play("walk_" + stem, Value(t), w.gallery);
    for (const auto& s : screens) EXPECT_TRUE(check(s)) << s << " was not reached";
    report();
}

INSTANTIATE_TEST_SUITE_P(Scenes, HatchwellTourWalk,
                         ::testing::ValuesIn(inLanguages(kWalks)),
                         [](const ::testing::TestParamInfo<InLanguage<Walk>>& i) {
                             std::string s = slug(i.param.what.script);
                             return nameIn(s.substr(0, s.size() - 5), i.param);
                         });

// ---- The developer gallery: each row of each page, from a returning player's save ----


// The visible texts of a dump, in paint order.
void texts(const Value& n, std::vector<std::string>& out) {
    if (!n.isTable() || !n["isVisible"].toBool(true)) return;
    if (std::string t = n["text"].toString(""); !t.empty()) out.push_back(t);
    Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) texts(kids[static_cast<int>(i)], out);
}

// The gallery's pages at the time of writing; GalleryPagesAreAllToured fails when one is added.
const char* const kPages[] = {"",
                              "Messages",
                              "Dialogs",
                              "Shared eggs",
                              "Stores",
                              "Developer views",
                              "Hatch",
                              "Small dialogs",
                              "Yards",
                              "Gauges",
                              "Adoption",
                              "HUD pieces",
                              "Shelf menu",
                              "Microgames",
                              "Dressing",
                              "Death",
                              "Microgames 2",
                              "Rooms",
                              "Game popups",
                              "Effects 3",
                              "Game popups 2",
                              "Templates",
                              "Leftovers",
                              "Strips",
                              "Egg actor",
                              "Share button",
                              "Books",
                              "Minigame art",
                              "Online",
                              "Online 2",
                              "Mail"};



// A page of the tour: a gallery page with every row; or, beside a content host on 127.0.0.1 that
// holds its package back half way (a downloader behind the rows), the rows listed, each in a run
// of its own.
struct TourPage {
    const char* page;
    const char* name = nullptr;  // the tour's name for it (the page's slug when null)
    bool contentHost = false;
    std::vector<TourRow> rows = {};
};

// The results popup's Replay button of the space flyer.
constexpr double kReplayX = 565, kReplayY = 558;


// The states where an input once reached what lay behind: the buy-yard popup over the backyard's
// trees, a care room with the egg's request bubble, a minigame after Replay (the wallet the results
// showed stood over the quit button).
std::vector<TourPage> frontTourPages() {
    // Mr Zaru's tip over the yard closes by itself first; the add button stands at the top right.
    const std::vector<Value> buyButton = {step("wait", 8000), touchAt(906, 104, "began"), touchAt(906, 104, "ended"), step("wait", 1200)};
    // The how-to page's OK, the flyer left to fall until its results, their Replay. The flight's
    // length is drawn at random (14 s was once too short for its results to be up): 30 s leaves
    // them standing still.
    const std::vector<Value> replay = {touchAt(830, 548, "began"), touchAt(830, 548, "ended"), step("wait", 30000),
                                       touchAt(kReplayX, kReplayY, "began"), touchAt(kReplayX, kReplayY, "ended"),
                                       step("wait", 3000)};
    // The spell popup's greeting box, whose wheel opens over the popup.
    const std::vector<Value> greetingWheel = {touchAt(233, 338, "began"), touchAt(233, 338, "ended"), step("wait", 500)};
    return {{"Yards", "input_yards", false, {{"Buy a yard", "buy_yard_popup", buyButton}}},
            {"Game popups", "input_spell", false, {{"Spell", "greeting_wheel", greetingWheel}}},
            {"Gauges", "input_gauges", false, {{"Food request in the playroom", "request_bubble"}}},
            {"Minigame art", "input_minigame", false, {{"Space flyer", "after_replay", replay}}}};
}

// The gallery's pages, then the rows that answer otherwise with a downloader: the online steps'
// required update offers the download, whose OK opens the download screen.
std::vector<TourPage> tourPages() {
    std::vector<TourPage> out;
    for (const char* p : kPages) out.push_back({p});
    const std::vector<Value> acceptTheOffer = {touchAt(570, 505, "began"), touchAt(570, 505, "ended"), step("wait", 4000)};
    out.push_back({"Online", "online_download", true,
                   {{"-10 content update", "offer"}, {"-10 content update", "downloading", acceptTheOffer}}});
    for (auto& p : frontTourPages()) out.push_back(std::move(p));
    return out;
}

// A save whose content a check an hour ago found current for an older content version: the title
// asks nothing, and the online world's required update finds the host's package new.
bool writeSaveBeforeAnUpdate(const std::string& dir) {
    return hwcare::writeCareSave(dir, 1, [](game::Application& app) {
        auto& m = *app.manager;
        m.setLSItem("egg_contentupdate.md5", std::string(32, '0'));
        m.setLSItem("lastUpdateCheck", std::floor(platform::engine().clock.wallSeconds()));
        m.setLSItem("lastVersion", game::Application::kVersion);
    });
}

void PrintTo(const InLanguage<TourPage>& p, std::ostream* os) { *os << (p.what.name ? p.what.name : p.what.page) << " in " << p.language; }

class HatchwellTourPage : public HatchwellTour, public ::testing::WithParamInterface<InLanguage<TourPage>> {};

TEST_P(HatchwellTourPage, EveryRowPassesTheScreenChecks) {
    const TourPage& tp = GetParam().what;
    const std::string page = tp.page;
    speak(GetParam().language);
    hwcontent::HeldPackageHost host;
    std::string picture;
    struct HostNamed {
        ~HostNamed() { unsetenv("HW_CONTENT_STAGING_ADDRESS"); }
    } named;
    if (tp.contentHost) {
        ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/art/neighborhood/houses/enchanted/house_winter.png", picture));
        ASSERT_TRUE(host.start({{"art/neighborhood/houses/mushroom/house_winter.png", picture}}, true));
        setenv("HW_CONTENT_STAGING_ADDRESS", host.address().c_str(), 1);
    }
    auto save = [&] { return tp.contentHost ? writeSaveBeforeAnUpdate(path("data")) : hwcare::writeCareSave(path("data")); };
    ASSERT_TRUE(save());
    const std::string base = "tour_" + std::string(tp.name ? tp.name : page.empty() ? "gallery" : slug(page).c_str());
    std::vector<TourRow> todo = tp.rows;
    if (todo.empty()) {
        // The page's rows, as the gallery shows them.
        auto s = fromTitle();
        openPage(s, page);
        s.push_back(step("dump-tree", base + "_rows.json"));
        hwrun::Result r = play(base + "_rows", list(s));
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<std::string> rows;
        texts(hwrun::findNode(readTree(base + "_rows.json"), "vDevGallery"), rows);
        const std::string heading = page.empty() ? "Popup gallery" : page;
        for (const auto& t : rows) {
            if (t == heading || t.size() > 60) continue;
            if (t.size() > 2 && t.compare(t.size() - 2, 2, " >") == 0) continue;  // another page
            todo.push_back({t, slug(t)});
        }
    }
    // Each row in turn; a row that leaves the gallery out of reach ends the run, and the next run
    // starts at the row after it.
    size_t next = 0;
    std::vector<size_t> stuck;  // rows whose screen offered no way on a second after the back key
    while (next < todo.size()) {
        std::filesystem::remove_all(path("data"));
        ASSERT_TRUE(save());
        auto steps = fromTitle();
        std::vector<std::string> screens;
        for (size_t i = next; i < todo.size(); ++i) {
            const std::string screen = base + "_" + todo[i].name;
            openPage(steps, page);
            steps.push_back(step("tap-text", todo[i].row));
            steps.push_back(step("wait", 3500));  // a scene row goes through a transition
            for (const auto& t : todo[i].then) steps.push_back(t);
            steps.push_back(step("screenshot", screen + ".png"));
            steps.push_back(step("dump-tree", screen + ".json"));
            screens.push_back(screen);
            // A row whose scene closes the game on the back key ends the run; the next run
            // starts at the row after it.
            if (closesTheGame(todo[i].row)) break;
            // Within a second of the back key the screen offers a way on.
            steps.push_back(step("key", "back"));
            steps.push_back(step("wait", 1000));
            steps.push_back(step("dump-tree", screen + "_back.json"));
            steps.push_back(step("wait", 200));
            if (!tp.rows.empty()) break;  // listed rows: a run each
        }
        hwrun::Result r = play(base + "_run" + std::to_string(next), list(steps), true, false);
        size_t reached = 0;
        while (reached < screens.size() && check(screens[reached])) {
            if (!wayOnAfterBack(screens[reached])) stuck.push_back(next + reached);
            const TourRow& row = todo[next + reached];
            if (language == "en" || !tp.rows.empty()) notePopup(screens[reached], row.row, row.then);
            ++reached;
        }
        if (r.code != 0 && reached == screens.size()) fault(base + ": the run failed: " + failureOf(r));
        if (reached < screens.size()) {
            fault(base + ": row \"" + todo[next + reached].row + "\" could not be reached again" +
                             (next + reached > 0 ? " after row \"" + todo[next + reached - 1].row + "\"" : std::string()));
            reached += 1;
        }
        next += reached;
    }
    lookAgain(page, base, todo, stuck, !tp.rows.empty(), save);
    popupBodyTaps(page, !tp.rows.empty(), save);
    report();
}

// The tour knows every page the gallery's main page offers.
TEST_F(HatchwellTour, GalleryPagesAreAllToured) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    auto s = fromTitle();
    openPage(s, "");
    s.push_back(step("dump-tree", "tour_pages.json"));
    ASSERT_EQ(play("tour_pages", list(s)).code, 0);
    std::vector<std::string> rows;
    texts(hwrun::findNode(readTree("tour_pages.json"), "vDevGallery"), rows);
    std::set<std::string> toured(std::begin(kPages), std::end(kPages));
    for (const auto& t : rows) {
        if (t.size() > 2 && t.compare(t.size() - 2, 2, " >") == 0) {
            EXPECT_TRUE(toured.count(t.substr(0, t.size() - 2))) << "the gallery page \"" << t << "\" is not in kPages";
        }
    }
}

// The tour reads the saved game mid-run (step "copy-save"): each copy holds what the game had saved
// by its step (the wardrobe row gives a party hat), not what the run ends with.
TEST_F(HatchwellTour, ACopiedSaveHoldsWhatTheGameHadSavedByItsStep) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    auto s = fromTitle();
    s.push_back(step("copy-save", "before.dat"));
    openPage(s, "Dressing");
    s.push_back(step("tap-text", "Wardrobe"));
    s.push_back(step("wait", 100));  // the frame's end, where the game hands its write over
    s.push_back(step("copy-save", "after.dat"));
    s.push_back(step("wait", 3400));
    s.push_back(step("key", "back"));
    s.push_back(step("wait", 1000));
    hwrun::Result r = play("copy_save", list(s));
    ASSERT_EQ(r.code, 0) << r.err;
    const Value before = savedCopy("before.dat"), after = savedCopy("after.dat");
    ASSERT_TRUE(before.isTable() && after.isTable());
    EXPECT_EQ(hwtour::canonical(before["user"]["inv"]).find("htpartyhat"), std::string::npos);
    EXPECT_NE(hwtour::canonical(after["user"]["inv"]).find("htpartyhat"), std::string::npos);
    EXPECT_NE(hwtour::ownedChanges(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(Gallery, HatchwellTourPage,
                         ::testing::ValuesIn(inLanguages(tourPages())),
                         [](const ::testing::TestParamInfo<InLanguage<TourPage>>& i) {
                             std::string s = i.param.what.name ? i.param.what.name : slug(i.param.what.page);
                             return nameIn(s.empty() ? std::string("main") : s, i.param);
                         });

}  // namespace
