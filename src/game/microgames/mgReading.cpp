/*
 * Runs a reading game in which a ball bounces along a sentence and the player turns the page when
 * it reaches the last word. Dropping the book in the room starts the game; drags on the hitbox
 * then set the page frame idx, and the first lift starts the bouncing. After a release, update
 * lets the page fall back or over, and a page falling over is judged by currentWord, which the
 * bounce callbacks move along. A judged sentence fades out and gives way to the next, or to the
 * reward and the closing book, whose last frame destroys the microgame.
 */
#include "game/microgames/mgReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/art/sheets.h"
#include "game/comps/meters/CareFunnel.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/meters/gaugeSupport.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/microgames/dragItem.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/microgames/host.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace microgames {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace gauges = comps::gauges;

namespace {

constexpr const char* kDir = "art/microgames/reading/";
// Milliseconds from the start of the bouncing until the egg looks sick, unless a page is judged
// first.
constexpr double kSickAfter = 5000;
// Shipped tuning.
constexpr double kTurnDistance = 150, kTimePerWord = 400, kBounceHeight = 30, kExtraBounces = 2;

std::string language() {
    auto l = util::localizer();
    return l && !l->language.empty() ? l->language : "en";
}

void dispatch(const Value& e) { platform::runtime().dispatchEvent(e); }

// Fades an object, ignoring a null one. A handle put in keep can be stopped by cancelTransitions;
// with a null keep the fade runs on by itself, which showAround relies on during teardown.
void fade(std::vector<platform::TransitionHandle>* keep, const platform::DisplayObjectPtr& o, double alpha, double time,
          double delay = 0) {
    if (!o) return;
    platform::TransitionOptions t;
    t.time = time;
    t.delay = delay;
    auto h = platform::engine().transitions.to(o, {{"alpha", alpha}}, t);
    if (keep && h) keep->push_back(h);
}

std::shared_ptr<addons::addonEggPrefs> prefs() {
    auto a = game::context();
    return a && a->manager ? a->manager->eggPrefs : nullptr;
}

}  // namespace

// Pages of the book in the given language, or in English when that language has no usable count; 0
// means the book cannot be read. The finite check comes before the cast because converting NaN or
// infinity to int is undefined. A count of 2.7 gives 2.
int mgReading::pageCount(const Value& def, const std::string& lang) {
    auto count = [&](const std::string& code) {
        const double n = def["pages"][code.c_str()].toNumber(0);
        return std::isfinite(n) && n >= 1 ? static_cast<int>(n) : 0;
    };
    const int n = count(lang);
    return n > 0 ? n : count("en");
}

// An upward drag can stand in for a leftward one, but it is capped at 100. With the shipped
// distance of 150 a drag 130 up and 20 left gives 100, which onPage turns into frame 3, one short
// of the frame 4 at which a release is judged.
double mgReading::turnDistance(double dx, double dy) {
    // dx, dy: start minus current; leftward and upward travel are positive.
    if (dx < 50 && dy > 50) return std::min(dy, 100.0);
    return dx;
}

// Cuts a sentence into the pieces the ball lands on. Most languages split at blanks, and runs of
// blanks give no empty words. Chinese has no blanks between words, so there a piece is one
// character or one run of ASCII, with its punctuation attached: "《小猫》跑。" gives "《小", "猫》" and
// "跑。".
std::vector<std::string> mgReading::splitWords(const std::string& s, const std::string& lang) {
    std::vector<std::string> out;
    if (lang != "zh_Hans" && lang != "zh_Hant") {
        std::string w;
        for (char c : s) {
            if (c == ' ' || c == '\t' || c == '\n') {
                if (!w.empty()) out.push_back(w);
                w.clear();
            } else w += c;
        }
        if (!w.empty()) out.push_back(w);
        return out;
    }
    // Opening marks join the character after them and closing marks the one before, so the ball
    // does not land on punctuation by itself.
    static const std::vector<std::string> left = {"“", "〝", "《", "〈", "「", "（"};
    static const std::vector<std::string> right = {"！", "”", "。", "，", "、", "》", "〉", "」", "）", "？"};
    // Byte length of the mark found at this position, or 0. A position equal to the string's size
    // is allowed, since compare then sees an empty rest and matches no mark.
    auto startsWith = [&](size_t at, const std::vector<std::string>& set) -> size_t {
        for (const auto& m : set)
            if (s.compare(at, m.size(), m) == 0) return m.size();
        return 0;
    };
    // Length of the UTF-8 character, read from its first byte: 0xE5 shifted right by 4 is 14, so 3
    // bytes. It is 0 for a continuation byte or for a character cut off by the end of the string.
    auto charLen = [&](size_t at) -> size_t {
        const unsigned char c = static_cast<unsigned char>(s[at]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        return n == 0 || at + n > s.size() ? 0 : n;
    };
    size_t i = 0;
    while (i < s.size()) {
        std::string w;
        while (size_t n = startsWith(i, left)) w += s.substr(i, n), i += n;
        if (i < s.size()) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x80 && c != ' ') {
                while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80 && s[i] != ' ') w += s[i++];
            } else if (size_t n = charLen(i); n > 1) {
                w += s.substr(i, n);
                i += n;
            } else if (c == ' ') {
                // Spaces belong to the piece before.
            } else {
                Log::error("Issue processing unicode text in mgReading!");
                // Takes the bad byte as it is, so the loop moves on instead of meeting the same
                // byte again.
                w += s[i++];
            }
            while (i < s.size() && s[i] == ' ') w += s[i++];
        }
        while (size_t n = startsWith(i, right)) w += s.substr(i, n), i += n;
        if (w.empty()) {
            ++i;  // a lone space: always advance
            continue;
        }
        while (!w.empty() && w.back() == ' ') w.pop_back();
        if (!w.empty()) out.push_back(w);
    }
    return out;
}

// Builds the scene while the book is still being dragged: book and page stay hidden and touches do
// not turn anything until startGame sets started. Without a host it stops after loading the texts
// and sounds, leaving the display members null.
void mgReading::init(const Value& options) {
    microBase::init(options);
    name = "mgReading";
    auto cell = draggedCell(tbl({{"item", options["selected"]}}));
    if (cell && cell->item) bookitem = cell->item;
    bookData = bookitem ? bookitem->def : Value();
    pages = pageCount(bookData, language());
    // Paired with resumeRequests in teardown, so the egg's requests stay paused as long as this
    // microgame lives.
    if (auto pr = prefs()) pr->pauseRequests();
    const std::string id = bookData["id"].toString();
    // Text keys count from 1, as sentenceIndex does, while the vector counts from 0: page 1 of a
    // book with id "x" is key "x_1" at index 0.
    for (int i = 1; i <= pages; ++i) sentences.push_back(L(id + "_" + std::to_string(i)));
    for (const char* snd : {"bookopen", "reading_book_end", "reading_page_turn_01", "reading_page_turn_02", "reading_page_turn_03",
                            "reading_success", "reading_fail"})
        gauges::loadSound(snd);
    auto h = host();
    if (!h) return;
    auto& as = AS();
    auto weak = weakSelf<mgReading>();
    // The blocker hands its touches to the navigation bar.
    // In front of the room and the egg, under the reading's own text, page and buttons.
    blocker = disp::newRect(h->mgGameLayer() && h->mgGameLayer()->group() ? h->mgGameLayer()->group() : h->mgUi(), as.content.centerX,
                            as.content.centerY, as.screen.width, as.screen.height);
    blocker->name = "readingBlocker";
    blocker->setVisible(false);
    // The rectangle is invisible, so it has to be made hit-testable to receive touches at all.
    blocker->setHitTestable(true);
    blocker->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        // While the book is still being dragged, the drag's touches go on to the shelf.
        if (!s || s->destroyed() || !s->started) return Value(false);
        auto hh = s->host();
        if (!hh || !hh->mgNav()) return Value(true);
        // With the menu open the touch goes on to it. Otherwise the bar is handed the touch
        // directly, and returning true keeps it from the room behind.
        if (hh->mgNav()->showing) return Value(false);
        hh->mgNav()->onNavTouch(e);
        return Value(true);
    });
    // Book and page at the bottom, in the game layer's group.
    bookGroup = disp::newGroup(h->mgGameLayer() ? h->mgGameLayer()->group() : h->mgUi());
    bookGroup->name = "readingBook";
    const double bx = as.content.centerX, by = as.content.height - 170;
    if (auto sheet = art::newSheet(std::string(kDir) + "book_open")) {
        // Closing plays the opening's frames in reverse order. Both sequences run once, so the
        // closing one reports an end, which the listener below waits for.
        book = disp::newSprite(bookGroup, sheet,
                               platform::arr({tbl({{"name", "bookOpen"}, {"frames", platform::arr({2, 3, 4, 5, 6, 1})}, {"time", 1200}, {"loopCount", 1}}),
                                              tbl({{"name", "bookClose"}, {"frames", platform::arr({1, 6, 5, 4, 3, 2})}, {"time", 1200}, {"loopCount", 1}})}));
        if (book) {
            book->setPosition(bx, by);
            book->setScale(1.2, 1.2);
            book->setVisible(false);
            book->addEventListener("sprite", [weak](const Value& e) -> Value {
                auto s = weak.lock();
                // The end of the closing animation is what destroys the microgame. The sequence is
                // checked because the opening one reports "ended" too.
                if (s && !s->destroyed() && e["phase"].toString() == "ended" && s->book->sequence() == "bookClose") s->destroy();
                return {};
            });
        }
    }
    if (auto sheet = art::newSheet(std::string(kDir) + "page_turn")) {
        // The five frames match idx 1 to 5. The sequence is not played; gotoPage picks the frame
        // by hand.
        page = disp::newSprite(bookGroup, sheet, tbl({{"name", "page"}, {"start", 1}, {"count", 5}, {"time", 200}, {"loopCount", 1}}));
        if (page) {
            page->setPosition(bx, by);
            page->setScale(1.2, 1.2);
            page->setVisible(false);
        }
    }
    // The text frame, sentence, ball, icons and arrow in the meter layer.
    textGroup = disp::newGroup(h->mgHud());
    textGroup->name = "readingText";
    frame = disp::newImage(textGroup, std::string(kDir) + "bg_mad_lip.png");
    frame->setPosition(as.content.centerX, as.content.height * 0.2);
    iconSuccess = disp::newImage(textGroup, std::string(kDir) + "icon_success.png");
    iconFail = disp::newImage(textGroup, std::string(kDir) + "icon_fail.png");
    for (auto& i : {iconSuccess, iconFail}) i->setVisible(false);
    arrow = disp::newImage(textGroup, std::string(kDir) + "page_turn_arrow.png");
    arrow->setPosition(frame->x() + frame->width() / 2 - arrow->width() / 2 - 12, frame->y());
    arrow->setAlpha(0);
    if (!sentences.empty()) parseSentence(sentences[0]);
    closeButton = platform::widgets::Button::create(tbl({{"defaultFile", "art/global_assets/buttons/btn_close.png"},
                                                          {"parent", Value(std::static_pointer_cast<platform::Object>(textGroup))},
                                                          {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                               if (auto s = weak.lock(); s && !s->destroyed()) s->stopGame();
                                                               return Value(true);
                                                           })}}));
    if (closeButton) {
        const double eb = data::models::tuning("edgeBuffer", 8);
        closeButton->setPosition(as.screen.right - eb - closeButton->width() / 2, as.screen.top + eb + closeButton->height() / 2);
    }
    // Offset x and y from the book's position, then width and height. A size that is zero or
    // negative falls back to the default, since such a hitbox could not be touched.
    Value hb = data::models::tuningValue("READING_START_PAGE_HITBOX");
    const double hx = hb[1].toNumber(60), hy = hb[2].toNumber(-30), hw = hb[3].toNumber(220), hh2 = hb[4].toNumber(200);
    hitbox = disp::newRect(h->mgHud(), bx + hx, by + hy, hw > 0 ? hw : 220, hh2 > 0 ? hh2 : 200);
    hitbox->name = "readingHitbox";
    hitbox->setFillColor(1, 0, 1, 0.5);
    // Visibility only serves to show the area; touches arrive either way because of the hit-test
    // flag.
    hitbox->setVisible(gauges::tuningFlag("READING_SHOW_HITBOX"));
    hitbox->setHitTestable(true);
    hitbox->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        return Value(s && !s->destroyed() && s->pageTouch(e));
    });
    textGroup->setAlpha(0);
    fade(&transitions, textGroup, 1, 300);
    showAround(false);
    dispatch(tbl({{"name", "evtReadingMicrogame"}}));
}

// Shows or hides the controls around the book. The fades are not kept in transitions, because
// cancelTransitions would otherwise stop them halfway at the first judged page.
void mgReading::showAround(bool show) {
    auto h = host();
    if (!h) return;
    const double a = show ? 1 : 0;
    if (h->mgNavButton()) fade(nullptr, h->mgNavButton(), a, 200);
    if (h->mgNavLayer()) fade(nullptr, h->mgNavLayer(), a, 200);
    if (actor && actor->eggPrefLayer) fade(nullptr, actor->eggPrefLayer, a, 200);
    if (h->mgSticker() && !h->mgSticker()->isRemoved()) fade(nullptr, h->mgSticker(), a, 200);
    if (auto g = h->mgShelfGroup()) g->setAlpha(a);
}

// Reacts to the drag of the closed book. A release either starts the game, which keeps the
// microgame alive, or clears it through the host.
bool mgReading::onDragging(const Value& event) {
    Value ev = event["ev"];
    const std::string phase = ev["phase"].toString();
    auto h = host();
    if (phase == "moved") {
        activityReset();
    } else if (phase == "ended") {
        if (actor) actor->eyeNoFollow();
        auto cell = draggedCell(event);
        const auto at = cell ? cellContentPosition(cell) : platform::Point{ev["x"].toNumber(), ev["y"].toNumber()};
        auto& as = AS();
        // The drop area is the middle 60 percent of the width and the lower 80 percent of the
        // height: on content of 960 by 640, x from 192 to 768 and y from 128 to 640, borders
        // excluded.
        const bool inside = at.x > as.content.width * 0.2 && at.x < as.content.width * 0.8 && at.y > as.content.height * 0.2 &&
                            at.y < as.content.height;
        Log::debug("mgReading: the book dropped at {}, {}", at.x, at.y);
        if (!(inside && startGame())) {
            if (actor) actor->setMood("default");
            if (h) h->mgClear();
        }
    } else if (phase == "cancelled") {
        if (actor) actor->eyeNoFollow();
        if (h) h->mgClear();
        if (actor) actor->setMood("default");
    }
    return true;
}

// Returns whether the game is running, so a repeated call reports true without starting twice. A
// book without pages is refused, and the caller then clears the microgame.
bool mgReading::startGame() {
    if (started) return true;
    if (pages <= 0 || !bookitem) {
        Log::error("mgReading: the book {} has no pages; it stays closed", bookData["id"].toString());
        return false;
    }
    started = true;
    dispatch(tbl({{"name", "evtStartedReading"}}));
    activityReset();
    // Held until stopGame releases it.
    if (actor) actor->busy = true;
    if (book) {
        book->setVisible(true);
        book->setSequence("bookOpen");
        book->play();
    }
    auto weak = weakSelf<mgReading>();
    showHint();
    platform::engine().timers.performWithDelay(230, [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        gauges::playSound("bookopen");
        if (s->actor) s->actor->setMood("happy");
    });
    return true;
}

void mgReading::showHint() {
    if (!bookGroup || hintArrow) return;
    const double bx = book ? book->x() : AS().content.centerX, by = book ? book->y() : AS().content.height - 170;
    hintArrow = disp::newImage(bookGroup, "art/global_assets/tutorial/arrow_read.png");
    hintArrow->setPosition(bx + 190, by - 110);
    hintArrow->setAlpha(0.6);
    auto weak = weakSelf<mgReading>();
    // The count sits behind a shared pointer, because the callback cannot change a value it
    // captured by copy, and copies of the callback have to share one count. The third repeat
    // removes the arrow, about three seconds after it appeared.
    auto repeats = std::make_shared<int>(0);
    platform::TransitionOptions blink;
    blink.time = 1000;
    blink.easing = "continuousLoop";
    blink.iterations = 0;
    blink.onRepeat = [weak, repeats](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s || ++*repeats < 3) return;
        s->removeHint();
    };
    hintBlink_ = platform::engine().transitions.to(hintArrow, {{"alpha", 0}}, blink);
}

// Cancels the blink before removing the arrow, so no transition is left working on a removed
// object. It can be called again, or when no hint was shown.
void mgReading::removeHint() {
    if (hintBlink_) platform::engine().transitions.cancel(hintBlink_);
    hintBlink_.reset();
    if (hintArrow && !hintArrow->isRemoved()) hintArrow->removeSelf();
    hintArrow.reset();
}

// Lays out a sentence with two texts per word at the same place, one black and one highlighted, of
// which one is visible at a time. Highlighting is then a matter of switching visibility and moves
// nothing. It also puts a new ball over the first word, since judge gives up the old one.
void mgReading::parseSentence(const std::string& text) {
    if (sentence && !sentence->isRemoved()) sentence->removeSelf();
    words.clear();
    sentence = disp::newGroup(textGroup);
    const auto list = splitWords(text, language());
    // Japanese text is split at blanks like English but drawn without gaps, so the blanks in it
    // only mark where the ball lands.
    const double size = 42, gap = language() == "ja" || language() == "zh_Hans" || language() == "zh_Hant" ? 0 : 10;
    std::vector<double> widths;
    double total = 0;
    for (const auto& w : list) {
        Word wd;
        wd.black = disp::newText(sentence, w, 0, 0, "Andes", size);
        wd.black->setFillColor(0, 0, 0);
        wd.black->setAnchor(0, 0.5);
        wd.highlight = disp::newText(sentence, w, 0, 0, "Andes", size);
        wd.highlight->setFillColor(0.2, 1, 0.5);
        wd.highlight->setAnchor(0, 0.5);
        wd.highlight->setVisible(false);
        widths.push_back(wd.black->width());
        total += wd.black->width() + gap;
        words.push_back(wd);
    }
    // One line, scaled down to fit the frame.
    const double room = frame ? frame->width() - 80 : 600;
    // Scales down, not up. With a frame 680 wide the room is 600, so a line of 800 gets 0.75, and
    // a word 100 wide moves the next one on by (100 + 10) x 0.75 = 82.5.
    const double scale = total > room ? room / total : 1;
    double x = (frame ? frame->x() : 480) - std::min(total, room) / 2;
    for (size_t i = 0; i < words.size(); ++i) {
        for (auto& t : {words[i].black, words[i].highlight}) {
            t->setScale(scale, scale);
            t->setPosition(x, frame ? frame->y() : 128);
        }
        x += (widths[i] + gap) * scale;
    }
    if (!words.empty()) {
        words[0].black->setVisible(false);
        words[0].highlight->setVisible(true);
    }
    if (ball && !ball->isRemoved()) ball->removeSelf();
    ball = disp::newImage(textGroup, std::string(kDir) + "ball.png");
    const double top = frame ? frame->y() - frame->height() / 2 : 80;
    ball->setPosition(words.empty() ? 0 : words[0].black->x(), top - 10);
    currentWord = 1;
}

// Stops the kept transitions and timers together, because a bounce uses both: a timer left behind
// would still change the highlight after the ball has stopped.
void mgReading::cancelTransitions() {
    for (auto& t : transitions)
        if (t) platform::engine().transitions.cancel(t);
    transitions.clear();
    for (auto& t : timers_)
        if (t) platform::engine().timers.cancel(t);
    timers_.clear();
}

void mgReading::doSentence() { bounce(1); }

// One bounce of the endless chain, with k running from 1 to n + E and then from 1 again. The first
// n bounces go to their own word and the E extra ones stay on the last. Moving across takes T
// while rising and falling take T / 2 each, so both motions end together and the fall's completion
// starts the next bounce.
void mgReading::bounce(int k) {
    if (destroyed() || !ball || words.empty()) return;
    const int n = static_cast<int>(words.size());
    const double T = gauges::positiveTuning("READING_TIME_PER_WORD", kTimePerWord);
    const double H = gauges::tuningNumber("READING_BOUNCE_HEIGHT", kBounceHeight);
    // A negative setting counts as no extra bounces, so k still reaches the last word.
    const int E = static_cast<int>(std::max(0.0, gauges::tuningNumber("READING_EXTRA_END_BOUNCES", kExtraBounces)));
    auto weak = weakSelf<mgReading>();
    // The same height above the frame at which parseSentence places the ball.
    const double baseY = frame ? frame->y() - frame->height() / 2 - 10 : 70;
    platform::TransitionOptions across;
    across.time = T;
    keep(platform::engine().transitions.to(ball, {{"x", words[static_cast<size_t>(std::min(k, n) - 1)].black->x()}}, across));
    platform::TransitionOptions up;
    up.time = T / 2;
    up.easing = "outQuad";
    up.onComplete = [weak, k, n, baseY, T, E](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s || s->destroyed() || !s->ball) return;
        // The word counts as reached at the top of the bounce. The last word then holds until the
        // final extra bounce lands: T / 2 + E x T, which is 200 + 2 x 400 = 1000 ms with the
        // shipped values. That is the time the player has for turning the page successfully.
        if (k <= n && k != 1) s->currentWord = k;
        platform::TransitionOptions down;
        down.time = T / 2;
        down.easing = "inQuad";
        down.onComplete = [weak, k, n, E](const platform::TweenablePtr&) {
            auto s2 = weak.lock();
            if (!s2 || s2->destroyed()) return;
            if (k == n + E) s2->currentWord = 1;
            int next = k + 1;
            if (next > n + E) {
                next = 1;
                // Empties the handle lists once a round, so they do not grow for as long as the
                // ball keeps bouncing.
                s2->cancelTransitions();
            }
            s2->bounce(next);
        };
        s->keep(platform::engine().transitions.to(s->ball, {{"y", baseY}}, down));
    };
    keep(platform::engine().transitions.to(ball, {{"y", baseY - H}}, up));
    if (k <= n) {
        // Zero-based indexes of the word to switch off and the word to light; k = 3 gives 1 and 2.
        // The first bounce of a round switches off the last word, n - 1.
        const size_t prev = static_cast<size_t>(k == 1 ? n - 1 : k - 2), cur = static_cast<size_t>(k - 1);
        timers_.push_back(platform::engine().timers.performWithDelay(T / 2, [weak, prev, cur](const Value&) {
                 auto s = weak.lock();
                 if (!s || s->destroyed() || cur >= s->words.size()) return;
                 // The old word is switched off before the new one is lit. In a one-word sentence
                 // both are the same word, and the other order would leave it unlit.
                 s->words[prev].highlight->setVisible(false);
                 s->words[prev].black->setVisible(true);
                 s->words[cur].black->setVisible(false);
                 s->words[cur].highlight->setVisible(true);
             }));
        // The arrow appears as the ball peaks over the last word, the moment from which turning
        // the page succeeds.
        if (k == n) fade(&transitions, arrow, 1, 200, T / 2);
        else if (arrow && arrow->alpha() > 0) fade(&transitions, arrow, 0, 200);
    }
}

// Touches on the page corner. Focus is taken on the press so that the drag keeps arriving after
// the finger has left the small hitbox; an open menu gives the focus up and lets the touch pass.
bool mgReading::pageTouch(const Value& e) {
    auto h = host();
    if (h && h->mgNav() && h->mgNav()->showing) {
        if (focus_) utils::InputFocusManager::clearFocus(Value("mgReading"));
        focus_ = false;
        return false;
    }
    // Start minus current, so dragging left or up gives the positive values that turnDistance
    // expects.
    const double d = turnDistance(e["xStart"].toNumber() - e["x"].toNumber(), e["yStart"].toNumber() - e["y"].toNumber());
    const std::string phase = e["phase"].toString();
    if (phase == "began") {
        utils::InputFocusManager::setFocus(hitbox, e["id"].isNil() ? std::nullopt : std::optional<int64_t>(static_cast<int64_t>(e["id"].toNumber())),
                                           Value("mgReading"), "mgReading");
        focus_ = true;
        if (actor) actor->setMood("happy");
        onPage(e, d);
    } else if (phase == "moved") {
        onPage(e, d);
    } else {
        if (focus_) utils::InputFocusManager::clearFocus(Value("mgReading"));
        focus_ = false;
        // Both a release and a cancelled touch arrive here and are passed on as "ended", so either
        // one lets the page go.
        onPage(tbl({{"phase", "ended"}}), d);
    }
    return true;
}

// Turns the drag distance into a page frame. Touches are ignored before the start, after the stop
// and while a judged sentence fades out.
void mgReading::onPage(const Value& e, double distance) {
    if (transitioning || !started) return;
    const std::string phase = e["phase"].toString();
    if (phase == "ended") {
        turning = false;
        return;
    }
    // A press on a page that is still falling does not take hold, and the moves after it are then
    // ignored as well.
    if (phase == "began" && !falling) turning = true;
    if (!turning) return;
    if (actor) actor->eyeFollow(e["x"].toNumber(), e["y"].toNumber());
    // Dragging right gives a negative distance, which the clamp turns into 0, the page lying flat.
    p = std::clamp(distance / gauges::positiveTuning("READING_PAGE_TURN_DISTANCE", kTurnDistance), 0.0, 1.0);
    // Rounds to the nearest of the steps 0 to 5. With a turn distance of 150, a drag of 15 up to
    // just under 45 gives frame 1, and frame 4 begins at 105.
    const int f = static_cast<int>(std::floor(p * 5 + 0.5));
    // The first slight lift of the page starts the ball and the clock for the sick face. Letting
    // the page fall back stops neither, so the player can lift it, wait for the last word and then
    // turn.
    if (f == 1 && !bouncing) {
        doSentence();
        pageTime = gameTime();
        bouncing = true;
    }
    gotoPage(f);
}

// Sets the page frame; anything outside 1 to 5 becomes 0, the flat page. No frame is set for 0,
// because update hides the sprite then.
void mgReading::gotoPage(int f, bool force) {
    if (destroyed()) return;
    if (f < 1 || f > 5) f = 0;
    if (f == idx && !force) return;
    idx = f;
    if (page && f >= 1) page->setFrame(f);
}

void mgReading::update() {
    if (destroyed()) return;
    const double now = gameTime();
    if (falling) {
        if (now >= fallt) {
            fallt = now + fallrate;
            // One frame per fallrate: a page falling over goes from 4 to 5 to 0, and one falling
            // back goes from 3 to 2 to 1 to 0. Reaching 0 ends the fall and lets a new press take
            // hold.
            int next = idx + falldir;
            if (falldir > 0 && idx >= 5) next = 0;
            gotoPage(next, true);
            if (idx == 0) falling = false;
        }
    } else if (idx >= 1 && !turning) {
        // A lifted page that is not being held starts to fall. This is where a release takes
        // effect, since onPage just clears turning.
        fallpage();
    }
    if (pageTime >= 0 && now - pageTime >= kSickAfter) {
        // Negative means no clock is running, so the sick face is set once per start of the ball.
        pageTime = -1;
        if (actor) actor->setMood("sick");
    }
    if (page) page->setVisible(idx >= 1 && idx <= 5);
}

// Lets go of the page: from frame 4 on it falls over and the sentence is judged, below that it
// falls back without a verdict.
void mgReading::fallpage() {
    if (falling) return;
    if (actor) actor->eyeNoFollow();
    static const char* const turns[] = {"reading_page_turn_01", "reading_page_turn_02", "reading_page_turn_03"};
    // The random number runs from 1 to 3 and the array from 0 to 2, hence the minus one.
    gauges::playSound(turns[static_cast<int>(util::random(1, 3)) - 1]);
    const bool judged = idx >= 4;
    if (judged) judge();
    falling = true;
    falldir = judged ? 1 : -1;
    fallt = gameTime() + fallrate;
}

// Decides the page by where the ball is and starts the change to the next sentence. A one-word
// sentence always succeeds, as currentWord stays 1 there.
void mgReading::judge() {
    // The bounce has to stop first; its callbacks would otherwise go on moving currentWord, the
    // highlight and the ball during the verdict.
    cancelTransitions();
    bouncing = false;
    pageTime = -1;
    for (auto& w : words) {
        w.black->setVisible(true);
        w.highlight->setVisible(false);
    }
    const int n = static_cast<int>(words.size());
    // This local is the page number and hides the sprite member of the same name for the rest of
    // the method.
    const int book = sentenceIndex;
    const std::string id = bookData["id"].toString();
    auto a = game::context();
    if (n > 0 && currentWord == n) {
        auto& last = words.back();
        last.black->setVisible(false);
        last.highlight->setVisible(true);
        iconSuccess->setPosition(last.black->x() + last.black->contentWidth() / 2, ball ? ball->y() : 70);
        iconSuccess->setVisible(true);
        iconSuccess->setAlpha(1);
        // The ball flies to the growth meter.
        if (auto h = host(); h && ball)
            if (auto f = std::dynamic_pointer_cast<comps::CareFunnel>(h->mgCareFunnel()); f && f->careGrowth && f->careGrowth->ui) {
                // The meter lies in another group, so its origin is taken to content coordinates
                // and from there into the text group, where the ball's x and y are measured.
                const auto at = f->careGrowth->ui->localToContent(0, 0);
                const auto to = textGroup->contentToLocal(at.x, at.y);
                platform::TransitionOptions ax;
                ax.time = 500;
                ax.easing = "inQuart";
                platform::engine().transitions.to(ball, {{"x", to.x}}, ax);
                platform::TransitionOptions upo;
                upo.time = 75;
                // The ball hops 50 up for 75 ms, and the flight down is delayed by the same 75 ms
                // so that the two do not set y at once.
                platform::engine().transitions.to(ball, {{"y", ball->y() - 50}}, upo);
                platform::TransitionOptions dn;
                dn.time = 500;
                dn.delay = 75;
                dn.easing = "inQuart";
                // The flight is not kept in transitions and works on the object it is handed,
                // without the microgame. It checks for removal because the text group may be gone
                // by then.
                dn.onComplete = [](const platform::TweenablePtr& t) {
                    auto o = std::dynamic_pointer_cast<platform::DisplayObject>(t);
                    if (!o || o->isRemoved()) return;
                    platform::TransitionOptions out;
                    out.time = 200;
                    out.onComplete = [](const platform::TweenablePtr& t2) {
                        if (auto o2 = std::dynamic_pointer_cast<platform::DisplayObject>(t2); o2 && !o2->isRemoved()) o2->removeSelf();
                    };
                    platform::engine().transitions.to(o, {{"alpha", 0}}, out);
                };
                platform::engine().transitions.to(ball, {{"y", to.y}}, dn);
                // Lets go of the flying ball, so that parseSentence does not remove it when it
                // makes the next one.
                ball.reset();
            }
        ++successCount;
        if (actor) actor->setMood("happyread");
        dispatch(tbl({{"name", "evtEggReadingPageSuccess"}, {"book", id}, {"page", book}}));
        gauges::playSound("reading_success");
        if (a) a->AT("reading page success", tbl({{"book", id}, {"page", std::to_string(book)}}));
    } else {
        // The upper bound is at least 1, because clamp needs its bounds in order. With no words
        // the index is 0, and the test below skips the colouring. With five words and currentWord
        // 3 it is 2, the third word.
        const size_t at = static_cast<size_t>(std::clamp(currentWord, 1, std::max(n, 1)) - 1);
        if (at < words.size()) {
            words[at].black->setFillColor(1, 0, 0);
            iconFail->setPosition(words[at].black->x() + words[at].black->contentWidth() / 2, ball ? ball->y() : 70);
        }
        iconFail->setVisible(true);
        iconFail->setAlpha(1);
        // Removed after the icon has been placed, which still needed the ball's height.
        if (ball && !ball->isRemoved()) ball->removeSelf();
        ball.reset();
        if (actor) actor->setMood("sad2");
        gauges::playSound("reading_fail");
        dispatch(tbl({{"name", "evtEggReadingPageFailed"}, {"book", id}, {"page", book}}));
        if (a) a->AT("reading page failed", tbl({{"book", id}, {"page", std::to_string(book)}}));
    }
    fade(&transitions, arrow, 0, 200);
    // Blocks page drags for the 500 ms pause and the 500 ms fade that follow, while update lets
    // the page finish falling over.
    transitioning = true;
    fade(&transitions, iconSuccess, 0, 200, 500);
    fade(&transitions, iconFail, 0, 200, 500);
    auto weak = weakSelf<mgReading>();
    platform::TransitionOptions out;
    out.time = 500;
    out.delay = 500;
    // Runs when the sentence has faded out. After the last page transitioning is left set, so the
    // page cannot be turned again while the book closes.
    out.onComplete = [weak](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        if (s->sentence && !s->sentence->isRemoved()) s->sentence->removeSelf();
        s->sentence.reset();
        s->words.clear();
        ++s->sentenceIndex;
        if (s->sentenceIndex > s->pages) {
            s->addReward();
            s->stopGame();
        } else {
            s->initNextSentence();
            s->transitioning = false;
        }
    };
    keep(platform::engine().transitions.to(sentence, {{"alpha", 0}}, out));
}

// Shows the sentence sentenceIndex points to and hides both verdict icons; an index outside 1 to
// the number of sentences changes nothing.
void mgReading::initNextSentence() {
    if (sentenceIndex < 1 || sentenceIndex > static_cast<int>(sentences.size())) return;
    parseSentence(sentences[static_cast<size_t>(sentenceIndex - 1)]);
    iconSuccess->setVisible(false);
    iconFail->setVisible(false);
}

// Applies the book in proportion to the pages read well: 3 of 4 gives 0.75, and 4 of 4 gives 1
// plus the bonus. It runs after the last page only, so closing the book earlier neither rewards
// the egg nor uses up the book.
void mgReading::addReward() {
    if (!bookitem || !egg || pages <= 0) return;
    // Every page read adds the perfect reading's bonus to the plain ratio.
    double ratio = static_cast<double>(successCount) / pages;
    if (successCount >= pages) ratio += data::models::tuning("READING_PERFECT_BONUS", 0);
    Value item = Value(std::static_pointer_cast<platform::Object>(bookitem));
    bookitem->decUse();
    egg->applyItem(item, ratio);
    if (egg->data["isMultiplayer"].truthy()) egg->addToActivityFeed(data::models::tuningValue("MP_ACTIVITY_READ"), bookitem->id);
    dispatch(tbl({{"name", "evtEggReadingSuccess"}, {"item", item}, {"egg", Value(egg)}}));
    dispatch(tbl({{"name", "bookread"}, {"book", item}, {"egg", Value(egg)}, {"actor", actor ? Value(std::static_pointer_cast<platform::Object>(actor)) : Value()}}));
}

// Ends the reading, by the close button or after the last page. Clearing started first makes a
// second call return false, so the events and the closing animation are not repeated.
bool mgReading::stopGame(bool) {
    if (!started) return false;
    started = false;
    if (actor) actor->busy = false;
    dispatch(tbl({{"name", "evtStoppedReading"}, {"egg", Value(egg)}}));
    if (auto a = game::context()) a->AT("micro_read", tbl({{"item", bookData["id"]}}));
    activityReset();
    gauges::playSound("reading_book_end");
    if (book) {
        book->setSequence("bookClose");
        book->play();
    } else {
        // Without the sprite there is no animation whose end could destroy the microgame, so it is
        // done here.
        destroy();
    }
    return true;
}

// Undoes what init and the game changed outside this object: the touch focus, the hidden controls
// and the paused requests. Callbacks are stopped before the objects they move are removed.
void mgReading::teardown() {
    cancelTransitions();
    removeHint();
    if (focus_) utils::InputFocusManager::clearFocus(Value("mgReading"));
    focus_ = false;
    // Removing the two groups takes their children along, such as the page, the words and a ball
    // still in flight. The close button is a child of the text group, which is why removal is
    // checked for each object.
    for (auto o : std::initializer_list<platform::DisplayObjectPtr>{bookGroup, textGroup, hitbox, blocker, closeButton})
        if (o && !o->isRemoved()) o->removeSelf();
    showAround(true);
    if (actor) actor->eyeNoFollow();
    if (auto pr = prefs()) pr->resumeRequests();
    microBase::teardown();
}

}  // namespace microgames
