/*
 * Shows the sticker book as a stack of pages, one egg type to a page with seven slots, and turns
 * them by swipe or by the corner hint. Pages are built by loadPage when first needed and then
 * kept: the next ones lie beneath the current page, the earlier ones wait a screen's width to the
 * left. blockInput is held while a page moves, and currentPage changes only when the movement
 * ends. A touch on a glowing slot goes to placeSticker, which saves the new state and, when all
 * seven are placed, starts playPageFinishedSequence; a tap on a sticker opens its description
 * through openInfo.
 */
#include "game/views/collections/vStickerbook.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/uiservices/replays.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonTutorial.h"
#include "game/art/sheets.h"
#include "game/comps/effects/Sticker.h"
#include "game/comps/effects/confettivfx.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/require.h"
#include "game/services/transitions.h"
#include "game/widgets/button.h"
#include "game/comps/effects/stickerGlow.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/personalityemblem.h"
#include "game/views/viaLoad.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/touch.h"

namespace game::views {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kPageImage = "art/books/scrapbook/page_normal.jpg";

double B(const char* key, double fallback) { return data::balancing::number(key, fallback); }

void play(const std::string& name) {
    if (auto& audio = addons::addonAudio::service()) audio->play(name);
}

using comps::stickerGlow::sheetImage;

// Without a user the state is nil, which callers treat as a sticker not collected. loadPage reads
// 2 as collected and waiting for its place, and 3 as placed.
Value stateOf(const std::string& eggtype, const std::string& personality) {
    auto user = data::models::sessionUser();
    return user ? user->getStickerState(tbl({{"eggtype", eggtype}, {"personality", personality}})) : Value();
}

// Page p is entry p of the egg cost list, both counted from 1, so the order of that list is the
// order of the book.
std::string pageType(int p) { return data::stats::stattables::eggCosts()[p]["eggtype"].toString(); }

// One of the three page sounds at random.
void playTurn() {
    auto& audio = addons::addonAudio::service();
    if (!audio) return;
    // util::random(3) gives 1 to 3; the default branch takes the 3.
    switch (static_cast<int>(util::random(3))) {
        case 1: audio->play("reading_page_turn_01"); break;
        case 2: audio->play("reading_page_turn_02"); break;
        default: audio->play("reading_page_turn_03"); break;
    }
}

using util::transitions::timed;

}  // namespace

void vStickerbook::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModule,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// Loads the layouts on first use and keeps them for the whole run. The module may hold the table
// itself or wrap it in "data". After a failure an empty array is stored; it is no longer nil, so
// the load is not tried again and the error is logged once.
const Value& vStickerbook::layouts() {
    static Value table;
    if (table.isNil()) {
        std::string err;
        table = platform::modules().require("data.stickerbookdata", &err);
        if (table["data"].isTable()) table = table["data"];
        if (!table.isTable()) {
            Log::error("vStickerbook: no page layouts \"data.stickerbookdata\": {}", err);
            table = arr();
        }
    }
    return table;
}

// Slot 1 is the egg, and slot n from 2 on is entry n - 2 of the personality list. With six
// personalities, slot 7 reads index 5; a slot outside the range gives "egg" and never an index
// past the end.
std::string vStickerbook::personalityOfSlot(int slot) {
    const auto& p = data::stats::stattables::lookupPerst();
    if (slot <= 1 || slot > static_cast<int>(p.size()) + 1) return "egg";
    return p[static_cast<size_t>(slot - 2)];
}

// Builds the book once, opened at the page of options["eggtype"], with its neighbours already in
// place so that a turn has something to show.
void vStickerbook::init(const Value& options) {
    if (built_) return;
    built_ = true;
    name = "vStickerbook";
    qvl1000::qvViewBase::init(options);
    if (auto& audio = addons::addonAudio::service()) {
        audio->loadSound("sticker_placed");
        audio->loadSound("reading_page_turn_01");
        audio->loadSound("reading_page_turn_02");
        audio->loadSound("reading_page_turn_03");
    }
    // The pages get a group of their own, so their toFront and toBack calls reorder them among
    // themselves and can't lift a page over the back button or the confetti.
    bookui = display::newGroup(group());
    int c = data::stats::stattables::getEggIndex(options["eggtype"].toString());
    if (c <= 0) {
        Log::warn("vStickerbook: \"{}\" has no page; the book opens at the first", options["eggtype"].toString());
        c = 1;
    }
    currentPage = c;
    loadPage(c);
    // At least one page is loaded on each side even if the balancing value is lower: turnPageLeft
    // refuses to turn to a page that is not loaded.
    const int N = std::max(1, static_cast<int>(B("STICKERBOOK_PRELOAD_NEXT", 1)));
    const int M = std::max(1, static_cast<int>(B("STICKERBOOK_PRELOAD_PREV", 1)));
    // Each further page is sent to the back in turn. Opening at 5 with two pages ahead loads 6 and
    // then 7, and the stack from the front is 5, 6, 7.
    for (int p = c + 1; p <= std::min(kPages, c + N); ++p) {
        loadPage(p);
        pages[p].group->toBack();
    }
    auto& as = AS();
    // Earlier pages stand where a turned page ends up, one screen width to the left, so
    // turnPageLeft can slide them in.
    for (int p = c - 1; p >= std::max(1, c - M); --p) {
        loadPage(p);
        pages[p].group->setX(-as.screen.width);
    }

    const double edge = B("edgeBuffer", 8);
    const auto frame = art::getFrameIndex(art::loadTable(comps::Sticker::kSheet), "btn_content_table");
    if (auto sheet = art::newSheet(comps::Sticker::kSheet); sheet && frame) {
        auto b = widgets::Button::create(tbl({{"sheet", Value(sheet)}, {"defaultFrame", *frame}, {"overFrame", *frame},
                                             {"parent", Value(std::static_pointer_cast<platform::Object>(group()))},
                                             {"onRelease", releaseGoesViaLoad("views.vScrapbook")}}));
        if (b) {
            b->setPosition(as.screen.left + edge + b->contentWidth() / 2, as.screen.top + edge + b->contentHeight() / 2);
            btnBack = b;
        }
    }
    confetti = comps::confettivfx::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(group()))}}));
}

// Builds page p and leaves it at x = 0; the caller moves it beneath or aside. A page out of range
// or already loaded is left alone, so a page keeps its stickers and listeners while the book is
// open.
void vStickerbook::loadPage(int p) {
    if (p < 1 || p > kPages || pages.count(p)) return;
    auto& as = AS();
    Page& page = pages[p];
    page.index = p;
    page.eggtype = pageType(p);
    page.group = display::newGroup(bookui);
    page.image = display::newImageRect(page.group, kPageImage, as.content.width, as.content.height);
    if (page.image) page.image->setPosition(as.content.centerX, as.content.centerY);
    page.stickerui = display::newGroup(page.group);
    std::weak_ptr<vStickerbook> weak = std::static_pointer_cast<vStickerbook>(shared_from_this());
    // The page takes its swipes, also one begun on a sticker or a glow: the sticker keeps a touch
    // that stays inside the swipe's threshold as its tap, and a longer one is the page's.
    page.group->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        return s ? s->pageTouch(e) : Value(true);
    });
    display::input().setDragTaker(page.group, true, B("BOOK_PAGE_SWIPE_THRESHOLD", 40));
    const Value layout = layouts()[layoutOf(p)];
    // Slots are laid out for the content area and spread to the visible screen around its centre.
    // With a content width of 1000 and a screen of 1200, kx is 1.2, and a slot at 300 moves to 500
    // + (300 - 500) * 1.2 = 260.
    const double kx = as.screen.width / as.content.width, ky = as.screen.height / as.content.height;
    bool anyCollected = false, anyMissing = false;
    // Added after the stickers' group, so a glow lies over its sticker and gets the touch first.
    auto glowLayer = display::newGroup(page.group);
    for (int i = 1; i <= 7; ++i) {
        const Value slot = layout[i];
        const std::string person = personalityOfSlot(i);
        const Value state = stateOf(page.eggtype, person);
        const bool found = state == Value(3), glow = state == Value(2);
        // Together the two flags tell whether the page can still be completed during this visit:
        // some stickers wait and none is missing.
        anyCollected = anyCollected || glow;
        anyMissing = anyMissing || (!found && !glow);
        Slot s;
        s.diameter = slot["diameter"].toNumber(200);
        s.sticker = comps::Sticker::create(tbl({{"eggtype", page.eggtype}, {"personality", person}, {"found", found}, {"scaleTo", s.diameter}}));
        // Stretched from the content centre to the visible screen.
        const double x = as.content.centerX + (slot["x"].toNumber() - as.content.centerX) * kx;
        const double y = as.content.centerY + (slot["y"].toNumber() - as.content.centerY) * ky - (as.screen.height - as.content.height) / 2;
        if (s.sticker && s.sticker->group) {
            page.stickerui->insert(s.sticker->group);
            s.sticker->group->setPosition(x, y);
            s.sticker->group->setRotation(slot["rotation"].toNumber());
            // The dead zone uses the same balancing key and fallback as the drag taker above and
            // the test in pageTouch. Keep the three equal, or a drag could be neither a tap nor a
            // swipe, or count as both.
            widgets::MakeSimpleButton(s.sticker->group, tbl({{"sound", "none"}, {"deadzone", B("BOOK_PAGE_SWIPE_THRESHOLD", 40)},
                                                              {"onRelease", platform::fn([weak, p, i](const platform::Args&) -> Value {
                                                                   if (auto b = weak.lock()) b->openInfo(p, i);
                                                                   return true;
                                                               })}}));
        }
        if (glow) {
            auto g = comps::stickerGlow::make(glowLayer, glowLayer, x, y, s.diameter, 1.2 * s.diameter);
            s.gc = g.ring;
            s.glow = g.glow;
            s.glowTween = g.tween;
            if (s.glow) {
                // Placed by a touch that ends on it: one that leaves the threshold turns the page
                // instead (the glow hears "cancelled").
                s.glow->addEventListener("touch", [weak, p, i](const Value& e) -> Value {
                    // The listener keeps the page and slot numbers, not a reference to s: s is a
                    // local that is moved into page.stickers below.
                    if (e["phase"].toString() == "ended")
                        if (auto b = weak.lock()) b->placeSticker(p, i);
                    return true;
                });
            }
        }
        // Slots are pushed in order, so slot i is found at index i - 1 by the methods that take a
        // slot number.
        page.stickers.push_back(std::move(s));
    }
    // Every sticker of a page waiting only for placements gets a ring for the finale.
    if (!anyMissing && anyCollected)
        for (auto& s : page.stickers)
            if (!s.gc && s.sticker && s.sticker->group) {
                // Sized like the rings of the waiting slots, 1.2 times the sticker: for a diameter
                // of 200 and a ring 300 wide the scale is 240 / 300 = 0.8. It stays at alpha 0
                // until the finale fades it in.
                s.gc = widgets::glowingcircle::create({glowLayer, std::nullopt, 1.5});
                if (s.gc && s.gc->group) {
                    s.gc->group->setPosition(s.sticker->group->x(), s.sticker->group->y());
                    const double w = s.gc->group->contentWidth();
                    if (w > 0) s.gc->group->setScale(1.2 * s.diameter / w, 1.2 * s.diameter / w);
                    s.gc->group->setAlpha(0);
                }
            }
    // Only slots with a glow show their ring from the start.
    for (auto& s : page.stickers)
        if (s.gc && s.gc->group && s.glow) s.gc->group->setAlpha(1);
    if (p < kPages) {
        page.turnHint = sheetImage(page.group, "btn_page_turn");
        if (page.turnHint) {
            page.turnHint->setPosition(as.screen.right - page.turnHint->width() / 2 - B("edgeBuffer", 8),
                                       as.screen.bottom - page.turnHint->height() / 2 - B("edgeBuffer", 8));
            // It looks like a button, so a tap turns the page as a swipe does.
            page.turnHint->name = "pageTurn";
            std::weak_ptr<vStickerbook> hint = std::static_pointer_cast<vStickerbook>(shared_from_this());
            widgets::MakeSimpleButton(page.turnHint, tbl({{"onRelease", platform::fn([hint, p](const platform::Args&) -> Value {
                                                              auto s = hint.lock();
                                                              // The hint works only while its page is the current
                                                              // one and no turn is running; a second tap during
                                                              // the movement would otherwise start another turn.
                                                              if (s && !s->blockInput && s->currentPage == p && p < kPages)
                                                                  s->turnPageRight();
                                                              return true;
                                                          })}}));
        }
    }
}

// Turns at most one page for each drag. swiped is set by the turn and cleared by any phase other
// than "moved", so a finger that keeps moving after the page has settled does not turn the next
// one.
Value vStickerbook::pageTouch(const Value& event) {
    const std::string phase = event["phase"].toString();
    if (phase != "moved") {
        swiped = false;
        return true;
    }
    if (swiped || blockInput) return true;
    // Positive when the finger moves left: from 500 to 455 gives 45, which passes a threshold of
    // 40 and turns to the next page.
    const double d = event["xStart"].toNumber() - event["x"].toNumber();
    const double threshold = B("BOOK_PAGE_SWIPE_THRESHOLD", 40);
    if (d > threshold && currentPage < kPages) {
        swiped = true;
        turnPageRight();
    } else if (d < -threshold && currentPage > 1) {
        swiped = true;
        turnPageLeft();
    }
    return true;
}

// Slides the current page off to the left and uncovers the one beneath. It does not check for the
// last page itself; both callers do so first.
void vStickerbook::turnPageRight() {
    if (!pages.count(currentPage)) return;
    blockInput = true;
    playTurn();
    std::weak_ptr<vStickerbook> weak = std::static_pointer_cast<vStickerbook>(shared_from_this());
    auto o = timed(B("BOOK_PAGE_TURN_TIME", 400));
    o.onComplete = [weak](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s) return;
        s->currentPage += 1;
        // The loaded range moves along by one page for each turn, so one new page is enough: going
        // from 5 to 6 with one page ahead loads 7. A page loaded on an earlier pass is still there
        // and is skipped.
        const int next = s->currentPage + std::max(1, static_cast<int>(B("STICKERBOOK_PRELOAD_NEXT", 1)));
        if (next <= kPages && !s->pages.count(next)) {
            s->loadPage(next);
            s->pages[next].group->toBack();
        }
        s->blockInput = false;
    };
    tweens_.push_back(platform::engine().transitions.to(pages[currentPage].group, {{"x", -AS().screen.width}}, o));
}

// Slides the earlier page back in over the current one, which stays where it is and so becomes the
// page beneath.
void vStickerbook::turnPageLeft() {
    if (!pages.count(currentPage - 1)) return;
    blockInput = true;
    playTurn();
    std::weak_ptr<vStickerbook> weak = std::static_pointer_cast<vStickerbook>(shared_from_this());
    auto o = timed(B("BOOK_PAGE_TURN_TIME", 400));
    o.onComplete = [weak](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s) return;
        s->currentPage -= 1;
        const int prev = s->currentPage - std::max(1, static_cast<int>(B("STICKERBOOK_PRELOAD_PREV", 1)));
        if (prev >= 1 && !s->pages.count(prev)) {
            // loadPage leaves the new page at x = 0 in front of the others, so it has to be moved
            // aside at once or it would cover the current one.
            s->loadPage(prev);
            s->pages[prev].group->setX(-AS().screen.width);
            s->pages[prev].group->toFront();
        }
        s->blockInput = false;
    };
    auto& prev = pages[currentPage - 1];
    prev.group->toFront();
    tweens_.push_back(platform::engine().transitions.to(prev.group, {{"x", 0}}, o));
}

// Turns a waiting slot into a placed one. The glow doubles as the sign that the slot is waiting:
// it is set to null below, so a second touch on the same slot ends at the check.
void vStickerbook::placeSticker(int p, int i) {
    if (!pages.count(p) || i < 1 || i > static_cast<int>(pages[p].stickers.size())) return;
    Page& page = pages[p];
    Slot& s = page.stickers[static_cast<size_t>(i - 1)];
    if (!s.glow || !s.sticker) return;
    auto user = data::models::sessionUser();
    // Saved before the count at the end, which reads the states back from the user.
    if (user) user->setStickerState(tbl({{"eggtype", page.eggtype}, {"personality", s.sticker->personality}}), 3);
    s.glow->setVisible(false);
    s.sticker->setToFound();
    auto g = s.sticker->group;
    // Read before the tweens start, so the pulse ends at the exact scale it began with. The three
    // steps run one after another through their delays: up to 1.1 until 100 ms, down to 0.9 until
    // 200, back until 300, and then the stars.
    const double sx = g->xScale(), sy = g->yScale();
    auto& tr = platform::engine().transitions;
    std::weak_ptr<vStickerbook> weak = std::static_pointer_cast<vStickerbook>(shared_from_this());
    tweens_.push_back(tr.to(g, {{"xScale", 1.1 * sx}, {"yScale", 1.1 * sy}}, timed(100)));
    tweens_.push_back(tr.to(g, {{"xScale", 0.9 * sx}, {"yScale", 0.9 * sy}}, timed(100, 100)));
    auto last = timed(100, 200);
    std::weak_ptr<platform::Group> wg = g;
    last.onComplete = [weak, wg](const platform::TweenablePtr&) {
        auto b = weak.lock();
        auto gg = wg.lock();
        if (b && gg && !gg->isRemoved()) b->spawnStars(gg->x(), gg->y());
    };
    tweens_.push_back(tr.to(g, {{"xScale", sx}, {"yScale", sy}}, last));
    // remove adds the tweens it starts to tweens_, where teardown can cancel them. The slot keeps
    // its ring in gc, because the finale goes through the rings of earlier placements too.
    comps::stickerGlow::Glow glowOf{s.glow, s.glowTween, s.gc};
    comps::stickerGlow::remove(glowOf, tweens_);
    s.glow = nullptr;
    s.glowTween = nullptr;

    // Counted from the saved states and not from the pictures. Without a user nothing counts as
    // placed, and the finale does not start.
    int placed = 0;
    for (auto& o : page.stickers)
        if (stateOf(page.eggtype, o.sticker ? o.sticker->personality : "") == Value(3)) ++placed;
    if (placed == 7) {
        if (auto app = game::context(); app && app->sharesheet)
            app->sharesheet->show(tbl({{"id", "stickerbook"}, {"hideObjs", arr({Value(btnBack)})}}));
        playPageFinishedSequence(p, i);
    }
}

// Runs through the six slots other than the one just placed, in random order and 200 ms apart,
// with a ring, a sound and stars for each, then confetti.
void vStickerbook::playPageFinishedSequence(int p, int placedSlot) {
    if (!pages.count(p)) return;
    if (auto app = game::context(); app && app->tutorial) app->tutorial->lockControls();
    if (confetti) confetti->reset();
    std::vector<int> others;
    for (int i = 1; i <= 7; ++i)
        if (i != placedSlot) others.push_back(i);
    // A Fisher-Yates shuffle. random(k) gives 1 to k, so taking 1 away yields an index from 0 to k
    // - 1, inside the part not yet settled.
    for (size_t k = others.size(); k > 1; --k) std::swap(others[k - 1], others[static_cast<size_t>(util::random(static_cast<double>(k))) - 1]);
    auto& tr = platform::engine().transitions;
    std::weak_ptr<vStickerbook> weak = std::static_pointer_cast<vStickerbook>(shared_from_this());
    for (size_t n = 0; n < others.size(); ++n) {
        const double k = static_cast<double>(n + 1);
        Slot& s = pages[p].stickers[static_cast<size_t>(others[n] - 1)];
        if (s.gc && s.gc->group) {
            s.gc->group->setVisible(true);
            // The first ring fades in from 200 to 400 ms and out from 800 to 1000; the sixth fades
            // in from 1200 to 1400.
            tweens_.push_back(tr.to(s.gc->group, {{"alpha", 1}}, timed(200, k * 200)));
            tweens_.push_back(tr.to(s.gc->group, {{"alpha", 0}}, timed(200, k * 200 + 600)));
        }
        const int slot = others[n];
        // The timer looks the slot up again by its numbers, and does nothing if the view has gone
        // in the meantime.
        timers_.push_back(platform::engine().timers.performWithDelay(k * 200, [weak, p, slot](const Value&) {
            auto b = weak.lock();
            if (!b || !b->pages.count(p)) return;
            play("sticker_placed");
            auto& st = b->pages[p].stickers[static_cast<size_t>(slot - 1)];
            if (st.sticker && st.sticker->group) b->spawnStars(st.sticker->group->x(), st.sticker->group->y());
        }));
    }
    // At 1400 ms the last of the six rings has just reached full strength.
    confettiTimer = platform::engine().timers.performWithDelay(1400, [weak](const Value&) {
        if (auto b = weak.lock(); b && b->confetti) b->confetti->play(true);
    });
}

// The stars go into the current page's group, so they travel with it if it is turned; x and y are
// in the same coordinates as the stickers' positions.
void vStickerbook::spawnStars(double x, double y, int count) {
    if (!pages.count(currentPage)) return;
    comps::stickerGlow::spawnStars(pages[currentPage].group, x, y, count, tweens_);
}

void vStickerbook::openInfo(int p, int i) {
    if (!pages.count(p) || i < 1 || i > 7) return;
    const Page& page = pages[p];
    const auto& s = page.stickers[static_cast<size_t>(i - 1)];
    if (!s.sticker) return;
    const bool egg = s.sticker->personality == "egg";
    const bool found = s.sticker->found;
    const std::string t = page.eggtype, pers = s.sticker->personality;
    auto iconHolder = display::newGroup();
    // Always made as found, whatever the slot's state, and only darkened afterwards if the sticker
    // is not placed yet.
    auto icon = comps::Sticker::create(tbl({{"eggtype", t}, {"personality", pers}, {"found", true}}));
    platform::DisplayObjectPtr pic = icon ? std::static_pointer_cast<platform::DisplayObject>(icon->image) : nullptr;
    if (pic) {
        iconHolder->insert(pic);
        pic->setPosition(0, 0);
        if (egg) pic->setScale(0.5, 0.5);
        pic->setAlpha(1);
        if (!found) pic->setFillColor(0, 0, 0, 0.1);
    }
    // Only the picture goes into the popup; the card it was made on would stay on the stage.
    if (icon && icon->group) icon->group->removeSelf();
    std::string title = "???", body;
    // Text keys are joined from the egg type and the personality: type "abc" with personality
    // "xyz" reads "critDesc_abcxyz". The not-found texts are patterns filled with the translated
    // names.
    if (egg) body = found ? L(t + "EggDesc") : util::formatv(L("STICKER_NOT_FOUND_EGG"), L(t + "EggType"));
    else body = found ? L("critDesc_" + t + pers) : util::formatv(L("STICKER_NOT_FOUND_CREATURE"), L(pers + "Perst"), L(t + "EggType"));
    if (found) title = egg ? L(t + "EggType") : L("critTitle_" + t + pers);
    Value args = tbl({{"title", tbl({{"text", title}})}, {"body", tbl({{"text", body}})}, {"icon", tbl({{"image", Value(iconHolder)}})}});
    if (!egg) {
        const Value info = widgets::personalityemblem::getFrameInfo();
        const Value frame = info["frameLookup"][Value(pers)];
        // If the sheet or the personality's frame is not available, the popup opens without the
        // emblem argument.
        if (auto sheet = display::newImageSheet(art::imagePath(widgets::personalityemblem::kSheet), info["options"]); sheet && frame.isNumber()) {
            auto emblem = display::newImageRect(nullptr, sheet, static_cast<int>(frame.toInt()), 100, 100);
            // The emblem keeps its own 100 x 100: the template's icon size would double it.
            args.set("attribute", tbl({{"image", Value(emblem)}, {"width", 100}, {"height", 100},
                                       {"anchorX", tbl({{"objects", arr({"background"})}, {"alignment", "right-external"}, {"offset", -120}})},
                                       {"anchorY", tbl({{"objects", arr({"background"})}, {"alignment", "top"}, {"offset", 15}})}}));
        }
    } else {
        // An egg has no personality emblem, so an empty group is passed in its place.
        auto none = display::newGroup();
        args.set("attribute", tbl({{"image", Value(none)}}));
    }
    popups::openTemplate("StickerCritterInfo", args);
}

void vStickerbook::update() { qvl1000::qvViewBase::update(); }

bool vStickerbook::onStart() {
    if (auto app = game::context()) {
        app->AT("viewstickerbook");
        // A screen recording leaves the books out of its picture.
        if (app->replays && app->replays->isActive()) app->replays->showIndicator(false);
        app->hideLoad(nullptr, B("appMinLoadSpinTime", 300));
    }
    return false;
}

// Tweens and timers run in the engine and not in the view, so they are cancelled here, before the
// base class takes the view down.
void vStickerbook::teardown() {
    auto& tr = platform::engine().transitions;
    for (auto& h : tweens_) tr.cancel(h);
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    // The glows' own tweens are kept in their slots and not in tweens_, so they need a pass of
    // their own. Slots already placed hold null and are skipped.
    for (auto& [p, page] : pages)
        for (auto& s : page.stickers)
            if (s.glowTween) tr.cancel(s.glowTween);
    if (confettiTimer) platform::engine().timers.cancel(confettiTimer);
    if (auto app = game::context(); app && app->replays && app->replays->isActive()) app->replays->showIndicator(true);
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
