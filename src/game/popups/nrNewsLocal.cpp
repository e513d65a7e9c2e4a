/*
 * Opens a three-page news popup and keeps it running until it closes. create copies the caller's
 * arguments, wires the buttons, opens the template and then fills lists, popular line and
 * spotlight from the "nestara" record of the session user. One News object holds the state; the
 * open popup owns it, while timers, fades, button handlers and the query functions reach it
 * through weak pointers and do nothing once it is gone. A timer that rearms itself refreshes the
 * population and lights a continent, and changePage cross-fades the pages. Closing runs cleanup,
 * which stops the animations and destroys the actors.
 */
#include "game/popups/nrNewsLocal.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonEnvEffects.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/widgets/popups/layout.h"
#include "game/popups/nestaraCommon.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/textBox.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/widgets/scrollview.h"

namespace popups::nrNewsLocal {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// Activity code to text key. A code that is not listed gives an empty line, which friendLines then
// leaves out.
const std::pair<const char*, const char*> kActivities[] = {
    {"adopted", "NESTARA_LOCAL_FRIEND_ADOPTED"}, {"fame", "NESTARA_LOCAL_FRIEND_FAME"}, {"phil", "NESTARA_LOCAL_FRIEND_PHIL"},
    {"hatched", "NESTARA_LOCAL_FRIEND_HATCHED"}, {"gold", "NESTARA_LOCAL_FRIEND_GOLD"},   {"gift", "NESTARA_LOCAL_FRIEND_GIFT"}};
const std::pair<const char*, const char*> kIcons[] = {{"sunny", "icon_sunny"},   {"windy", "icon_windy"},
                                                      {"blizzard", "icon_blizzard"}, {"rainy", "icon_rainy"},
                                                      {"spring", "icon_polen"},  {"thunderstorm", "icon_thunder"},
                                                      {"spooky", "icon_spooky"}};
// The fade time is for the lit continent; the page fade in changePage sets no time of its own.
constexpr double kFadeMs = 1000, kEntryGap = 8;

// A peer's name shown as it is: the rich text's marks are taken out so a name cannot restyle
// or break the line around it.
std::string plain(const std::string& name) {
    // Working byte by byte is fine for UTF-8 names, since no byte of a multi-byte character equals
    // one of these ASCII marks.
    std::string out;
    for (char c : name)
        if (c != '*' && c != '<' && c != '>' && c != '{' && c != '}') out += c;
    return out;
}

// The popup is held weakly because the popup's user data owns this object; a strong pointer here
// would make a cycle that keeps both alive.
struct News {
    std::weak_ptr<Popup> popup;
    // Null whenever no population update is pending; timerArmed relies on that.
    platform::TimerHandle timer;
    platform::TransitionHandle continentFade, pageFade;
    // fading is true from the start of a page change until its transition completes. closed is set
    // once, by cleanup, and not reset.
    bool fading = false, closed = false;
    // Changes when a page fade ends, not when it starts, so during a fade it still names the old
    // page.
    std::string shown = "lnews";
    Value onComplete;
    // Page name to the caller's own cancel.onRelease, kept here because create replaces that entry
    // with its own handler.
    Value closeHooks = tbl({});
    std::vector<std::string> friends, phils;
    std::vector<std::shared_ptr<util::textBox::FormattedText>> texts;
    std::vector<std::shared_ptr<comps::zaririactor>> spotlight;
    std::string popular;
    platform::widgets::ScrollViewPtr scroll;

    PopupPtr p() const { return popup.lock(); }
    platform::DisplayObjectPtr page(const std::string& name) const {
        auto pp = p();
        return pp ? pp->childNamed(name) : nullptr;
    }
    // Looks inside one page, and gives null when the popup, the page or the child is missing, so
    // callers have to test the result.
    platform::DisplayObjectPtr get(const std::string& pageName, const std::string& name) const {
        auto pg = page(pageName);
        return pg ? popups::child(*pg, name) : nullptr;
    }
    // Ends the population loop but leaves a running page fade alone. Handles are cleared after
    // cancelling, so the close button and cleanup can both call it.
    void stop() {
        if (timer) platform::engine().timers.cancel(timer);
        timer = nullptr;
        if (continentFade) platform::engine().transitions.cancel(continentFade);
        continentFade = nullptr;
    }
    void cleanup() {
        if (closed) return;
        // Set before the teardown, so a second call returns at once and a timer callback arriving
        // later neither writes nor rearms.
        closed = true;
        stop();
        if (pageFade) platform::engine().transitions.cancel(pageFade);
        pageFade = nullptr;
        texts.clear();
        // Actors may already have been destroyed by other means, hence the check before each
        // destroy.
        for (auto& a : spotlight)
            if (a && !a->destroyed()) a->destroy();
        spotlight.clear();
    }
};
using NewsPtr = std::shared_ptr<News>;

// Weak, so this global does not keep a closed popup's state alive. A newly opened popup simply
// takes the place of the previous one.
std::weak_ptr<News>& currentNews() {
    static std::weak_ptr<News> n;
    return n;
}

Value online() {
    auto u = data::models::sessionUser();
    return u && u->data.isTable() ? u->data["nestara"] : Value();
}

// The number is computed afresh from the wall clock, not counted up, so late or skipped timer
// ticks cause no drift.
void writePopulation(const NewsPtr& n) {
    if (auto t = n->get("inews", "eggPopulation"))
        kit::setText(*t, L("NESTARA_INT_POP") + N(Value(getCurrentPopulation(platform::engine().clock.wallSeconds()))));
}

void queueNextPopulationUpdate(const NewsPtr& n) {
    if (n->closed) return;
    // In milliseconds: a draw of 1 waits 2000 and a draw of 3 waits 4000. The shortest of these is
    // still longer than the one-second continent fade.
    const double wait = (util::random(1, 4) + 1) * 1000;
    // News holds the timer handle, so the callback must not hold News strongly in return.
    std::weak_ptr<News> wn = n;
    n->timer = platform::engine().timers.performWithDelay(wait, [wn](const Value&) {
        auto s = wn.lock();
        if (!s || s->closed) return;
        // This timer has fired; clearing the handle keeps stop from cancelling a spent one.
        s->timer = nullptr;
        writePopulation(s);
        const int c = pickRandomContinent();
        // An unfinished fade has to go before the alphas are reset, or it would go on writing to
        // its map.
        if (s->continentFade) platform::engine().transitions.cancel(s->continentFade);
        s->continentFade = nullptr;
        for (const char* name : kContinents)
            if (auto lit = s->get("inews", name)) lit->setAlpha(0);
        // pickRandomContinent counts from 1, the array from 0.
        if (auto lit = s->get("inews", kContinents[c - 1])) {
            lit->setAlpha(1);
            platform::TransitionOptions o;
            o.time = kFadeMs;
            o.onComplete = [wn](const platform::TweenablePtr&) {
                if (auto t = wn.lock()) t->continentFade = nullptr;
            };
            s->continentFade = platform::engine().transitions.to(lit, {{"alpha", 0}}, o);
        }
        // Rearms only here, after the closed check above, so the loop ends by itself once the
        // popup has closed.
        queueNextPopulationUpdate(s);
    });
}

// Declared early because buildList uses it before its definition.
std::shared_ptr<util::textBox::FormattedText> richLine(const std::string& line, double w);

// A list laid over its bounds: the lines stacked from the top, 8 points apart.
void buildList(const NewsPtr& n, const std::string& pageName, const std::string& boundsName,
               const std::vector<std::string>& lines, bool rich) {
    // The bounds object in the template is only a measure: its size and centre give the area, and
    // it is hidden at the end. Rich lines go into a scroll view, plain ones into a simple group.
    auto pg = std::dynamic_pointer_cast<platform::Group>(n->page(pageName));
    auto bounds = n->get(pageName, boundsName);
    if (!pg || !bounds) return;
    auto box = layoutBox(*bounds);
    const double w = box.width(), h = box.height();
    // The bounds are placed by their centre: with x 160 and width 200 the left edge is 60.
    const double left = bounds->x() - w / 2, top = bounds->y() - h / 2;
    platform::GroupPtr holder;
    if (rich) {
        n->scroll = platform::widgets::ScrollView::create(tbl({{"left", left},
                                                              {"top", top},
                                                              {"width", w},
                                                              {"height", h},
                                                              {"hideBackground", true},
                                                              {"horizontalScrollDisabled", true},
                                                              {"hideScrollBar", true}}));
        if (n->scroll) pg->insert(n->scroll);
    } else {
        holder = display::newGroup(pg);
        holder->setPosition(left, top);
    }
    double y = 0;
    for (const auto& line : lines) {
        platform::DisplayObjectPtr obj;
        if (rich) {
            auto ft = richLine(line, w);
            // A line that cannot be built is skipped before y moves, so it leaves no gap.
            if (!ft || !ft->group()) continue;
            n->texts.push_back(ft);
            obj = ft->group();
            if (n->scroll) n->scroll->insert(obj);
        } else {
            platform::TextOptions to;
            to.text = line;
            to.width = w;
            to.font = kit::fontBangoPro();
            to.fontSize = 18;
            auto t = display::newText(holder, to);
            if (!t) continue;
            t->setFillColor(0, 0, 0);
            obj = t;
        }
        // Both kinds are centred on their position, as wide as the area.
        const double h = layoutBox(*obj).height();
        // y is the top edge of the next line. Heights of 20 and 30 put the centres at 10 and 43:
        // after the first line y is 20 + 8 = 28, and 28 + 15 = 43.
        obj->setPosition(w / 2, y + h / 2);
        y += h + kEntryGap;
    }
    bounds->setVisible(false);
}

// Regular and bold share one font, so bold marks in a line do not change the typeface.
std::shared_ptr<util::textBox::FormattedText> richLine(const std::string& line, double w) {
    return util::textBox::createFormattedText(tbl({{"text", line},
                                                   {"width", w},
                                                   {"font", kit::fontBangoPro()},
                                                   {"fonts", tbl({{"regular", kit::fontBangoPro()}, {"bold", kit::fontBangoPro()}})},
                                                   {"fontSize", 20},
                                                   {"fontColor", platform::arr({0, 0, 0})},
                                                   {"altFontColor", platform::arr({0.2, 0.2, 1})},
                                                   {"shadowX", 0},
                                                   {"shadowY", 0},
                                                   {"strokeWidth", 0}}));
}

// The popular-now line in its area under the header (nothing when the line is empty).
void buildPopular(const NewsPtr& n, const Value& news) {
    auto pg = std::dynamic_pointer_cast<platform::Group>(n->page("inews"));
    auto bounds = n->get("inews", "popularNowBounds");
    if (!pg || !bounds) return;
    // Hidden before the empty check, so the placeholder does not show when there is no popular
    // line.
    bounds->setVisible(false);
    n->popular = popularLine(news);
    if (n->popular.empty()) return;
    auto box = layoutBox(*bounds);
    auto ft = richLine(n->popular, box.width());
    if (!ft || !ft->group()) return;
    n->texts.push_back(ft);
    pg->insert(ft->group());
    const double h = layoutBox(*ft->group()).height();
    // Aligns the text to the top of the area: centre 100, area height 60 and text height 20 give
    // 100 - 30 + 10 = 80.
    ft->group()->setPosition(bounds->x(), bounds->y() - box.height() / 2 + h / 2);
}

// One small egg per spotlight record, spread over the area's width around its centre.
void buildSpotlight(const NewsPtr& n, const Value& news) {
    auto pg = std::dynamic_pointer_cast<platform::Group>(n->page("vtnews"));
    auto centre = n->get("vtnews", "spotlightCenter");
    if (!pg || !centre) return;
    centre->setVisible(false);
    const auto types = spotlightTypes(news);
    const double w = layoutBox(*centre).width();
    for (size_t i = 0; i < types.size(); ++i) {
        auto actor = comps::zaririactor::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(pg))},
                                                     {"eggtype", types[i]},
                                                     {"bodyTextureId", 1},
                                                     {"showGrowthStage", 2},
                                                     {"nospinner", true}}));
        // A failed actor leaves its place empty; the others keep their positions, because the
        // offset uses the index in the full list of types.
        if (!actor || !actor->group()) continue;
        actor->group()->setScale(kSpotlightScale, kSpotlightScale);
        const double h = actor->body ? actor->body->contentHeight() * kSpotlightScale : 0;
        actor->x = centre->x() + spotlightOffset(i, types.size()) * w;
        actor->y = centre->y() + h / 2;
        actor->update();
        n->spotlight.push_back(actor);
    }
}

// Adapts a one-argument function to the script calling form; a call without arguments passes an
// empty value.
Value handler(std::function<Value(const Value&)> f) {
    return platform::fn([f](const platform::Args& x) -> Value { return f(x.empty() ? Value() : x[0]); });
}

}  // namespace

bool isKnownActivity(const std::string& code) {
    for (const auto& [known, key] : kActivities)
        if (code == known) return true;
    return false;
}

// A missing ACT reads as an empty string, matches no code and gives "". The peer's name goes
// through plain because this line is shown as rich text.
std::string activityText(const Value& entry) {
    const std::string act = entry["ACT"].toString("");
    for (const auto& [code, key] : kActivities)
        if (act == code) return nestara::fillPlaces(L(key), {plain(entry["UN"].toString(""))});
    return "";
}

std::vector<std::string> friendLines(const Value& list) {
    std::vector<std::string> out;
    if (!list.isTable()) return out;
    // Script lists count from 1. Entries with an unknown activity are dropped, so positions in the
    // result need not match those in the list.
    for (int i = 1; i <= static_cast<int>(list.length()); ++i) {
        std::string t = activityText(list[i]);
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

std::string popularLine(const Value& news) {
    // Fewer than three popular items means no line at all, although just the first one is named in
    // it.
    if (!news.isTable() || !news["popularItems"].isTable() || news["popularItems"].length() < 3) return "";
    const std::string egg = news["popularEgg"].toString(""), item = news["popularItems"][1].toString("");
    if (egg.empty() || item.empty()) return "";
    const std::string eggKey = egg + "EggType", itemKey = "itm_" + item;
    const std::string eggName = L(eggKey), itemName = L(itemKey);
    // A name the texts do not know is not shown as its key.
    if (eggName == eggKey || itemName == itemKey) return "";
    return nestara::fillPlaces(L("NESTARA_INT_POPULAR_BODY"), {plain(eggName), plain(itemName)});
}

std::vector<std::string> spotlightTypes(const Value& news) {
    std::vector<std::string> out;
    const Value list = news.isTable() ? news["spotlight"] : Value();
    // The limit counts accepted types, so records with an empty type or one without growth stages
    // do not use up a place.
    for (size_t i = 1; list.isTable() && i <= list.length() && out.size() < kMaxSpotlight; ++i) {
        const std::string type = list[static_cast<int>(i)]["eggtype"].toString("");
        if (!type.empty() && data::stats::stattables::getNumGrowthStages(type) > 0) out.push_back(type);
    }
    return out;
}

// A fraction of the area's width, measured from its centre. At width 200, two eggs stand at -50
// and 50, three at -114, 0 and 114, and a single one in the middle.
double spotlightOffset(size_t index, size_t count) {
    if (count == 2) return index == 0 ? -0.25 : 0.25;
    if (count >= 3) return (static_cast<double>(index) - 1) * 0.57;
    return 0;
}

std::vector<std::string> philNames(const Value& list) {
    std::vector<std::string> out;
    if (!list.isTable()) return out;
    // Names are kept raw here, as they are drawn as plain text and not as rich lines. A record
    // without a name still takes a place as an empty string.
    for (int i = 1; i <= static_cast<int>(list.length()) && out.size() < kMaxPhils; ++i) out.push_back(list[i]["UN"].toString(""));
    return out;
}

double startSeconds() {
    platform::DateRecord d;
    d.year = static_cast<int>(data::models::tuning("NESTARA_NEWS_START_YEAR", 2024));
    d.month = static_cast<int>(data::models::tuning("NESTARA_NEWS_START_MONTH", 1));
    d.day = static_cast<int>(data::models::tuning("NESTARA_NEWS_START_DAY", 1));
    d.hour = 12;
    double out = 0;
    // If the date cannot be converted the start falls back to 0, and the population then counts
    // from the epoch.
    if (!platform::localToSeconds(d, -1, out)) return 0;
    return out;
}

double getCurrentPopulation(double now) {
    // Grows by one every two seconds. With the default base, 7201 seconds after the start gives
    // 1000000 + 3600 = 1003600; one second before the start gives 999999, since floor rounds down.
    return data::models::tuning("NESTARA_NEWS_INITIAL_POPULATION", 1000000) + std::floor((now - startSeconds()) / 2);
}

std::string weekday(const platform::DateRecord& date) {
    // The double remainder keeps out-of-range days valid: 1 stays 1, 8 wraps to 1 and 0 wraps to
    // 7.
    const int w = ((date.wday - 1) % 7 + 7) % 7;
    return L("NESTARA_NEWS_DAY_" + std::to_string(w + 1));
}

std::string iconOf(const std::string& weather) {
    for (const auto& [name, icon] : kIcons)
        if (weather == name) return icon;
    return "";
}

std::vector<Day> forecast() {
    std::vector<Day> out;
    // Offsets in seconds for today and the next two days. create reads exactly three entries by
    // index, so keep the two in step.
    for (double offset : {0.0, 86400.0, 172800.0}) {
        const auto date = addons::addonEnvEffects::getDate(true, offset);
        const auto w = addons::addonEnvEffects::getWeatherData(date);
        out.push_back({weekday(date), w.weather, iconOf(w.weather)});
    }
    return out;
}

int pickRandomContinent() {
    constexpr int weight = 100, n = static_cast<int>(std::size(kContinents));
    int r = static_cast<int>(util::random(weight * n));
    for (int i = 1; i <= n; ++i) {
        // Equal weights, walked down one at a time: a draw of 150 fails the first test, becomes 50
        // and picks 2. The result counts from 1.
        if (weight >= r) return i;
        r -= weight;
    }
    return n;
}

// The pages form a ring: lnews, inews, vtnews and back to lnews. Any other name is treated like
// vtnews.
std::string toPage(const std::string& page, bool next) {
    if (page == "lnews") return next ? "inews" : "vtnews";
    if (page == "inews") return next ? "vtnews" : "lnews";
    return next ? "lnews" : "inews";
}

PopupPtr current() {
    auto n = currentNews().lock();
    // Null as soon as cleanup has run, even if the popup object itself still exists.
    return n && !n->closed ? n->p() : nullptr;
}

std::string visiblePage() {
    auto n = currentNews().lock();
    return n ? n->shown : "";
}

bool paging() {
    auto n = currentNews().lock();
    return n && n->fading;
}

bool timerArmed() {
    auto n = currentNews().lock();
    return n && n->timer != nullptr;
}

std::string populationText() {
    auto n = currentNews().lock();
    auto t = n ? n->get("inews", "eggPopulation") : nullptr;
    return t ? kit::textOf(*t) : "";
}

std::vector<std::string> listedFriends() {
    auto n = currentNews().lock();
    return n ? n->friends : std::vector<std::string>{};
}

std::string popularShown() {
    auto n = currentNews().lock();
    return n ? n->popular : "";
}

std::vector<std::shared_ptr<comps::zaririactor>> spotlightActors() {
    auto n = currentNews().lock();
    // A copy of the list; it is empty after cleanup, which clears the original.
    return n ? n->spotlight : std::vector<std::shared_ptr<comps::zaririactor>>{};
}

std::vector<std::string> listedPhils() {
    auto n = currentNews().lock();
    return n ? n->phils : std::vector<std::string>{};
}

bool changePage(const std::string& target) {
    auto n = currentNews().lock();
    // A second request during a fade is refused, so two fades cannot compete over which page ends
    // up shown.
    if (!n || n->closed || n->fading) return false;
    auto pg = n->page(target);
    if (!pg) return false;
    n->fading = true;
    // Made transparent before it becomes visible, so the page does not flash at full strength
    // before the fade.
    pg->setAlpha(0);
    pg->setVisible(true);
    pg->toFront();
    std::weak_ptr<News> wn = n;
    platform::TransitionOptions o;
    o.onComplete = [wn, target](const platform::TweenablePtr&) {
        auto s = wn.lock();
        if (!s) return;
        // The old page stays visible under the new one until the fade is complete; hiding it
        // earlier would bare what lies behind.
        for (const char* other : kPages)
            if (target != other)
                if (auto d = s->page(other)) d->setVisible(false);
        s->fading = false;
        s->pageFade = nullptr;
        s->shown = target;
    };
    n->pageFade = platform::engine().transitions.to(pg, {{"alpha", 1}}, o);
    return true;
}

PopupPtr create(const Value& a) {
    auto n = std::make_shared<News>();
    // Copied, as each page table is below, so that replacing entries does not change the caller's
    // tables.
    Value args = a.isTable() ? Value(a.table()->shallowCopy()) : tbl({});
    n->onComplete = args["onComplete"];
    // Taken out of the arguments so the template does not receive it; the cancel handler below
    // makes the report itself.
    args.set("onComplete", Value());
    args.set("host", Value());
    args.set("closeOnOutsideTap", false);
    std::weak_ptr<News> wn = n;
    const char* const pictures[] = {"bx_newspaper_01", "bx_newspaper_02", "bx_newspaper_03"};
    for (int i = 0; i < 3; ++i) {
        const std::string pageName = kPages[i];
        Value page = args[pageName].isTable() ? Value(args[pageName].table()->shallowCopy()) : tbl({});
        // Must be read before "cancel" is overwritten two lines on.
        n->closeHooks.set(pageName, page["cancel"]["onRelease"]);
        page.set("background", nestara::commonFrame(pictures[i]));
        page.set("cancel", tbl({{"onRelease", handler([wn, pageName](const Value& ev) -> Value {
                                     auto s = wn.lock();
                                     if (!s) return {};
                                     // The caller's handler runs first, then the loop stops, then
                                     // the result is reported. A page without a handler just skips
                                     // the first step.
                                     Value hook = s->closeHooks[pageName.c_str()];
                                     if (hook.isFunction()) hook.call({ev});
                                     s->stop();
                                     if (s->onComplete.isFunction()) s->onComplete.call({tbl({{"state", "cancelled"}})});
                                     return {};
                                 })}}));
        for (bool next : {true, false}) {
            // For inews this wires nextPage to vtnews and prevPage to lnews.
            const std::string to = toPage(pageName, next);
            page.set(next ? "nextPage" : "prevPage", tbl({{"toPage", to}, {"onRelease", handler([to](const Value&) -> Value {
                                                                                  changePage(to);
                                                                                  return false;
                                                                              })}}));
        }
        args.set(pageName, page);
    }
    // The weather report and the population line.
    const auto days = forecast();
    for (int i = 0; i < 3; ++i) {
        // Written into the page copies stored by the loop above, so this has to come after it.
        args["lnews"].set("dayOfWeek" + std::to_string(i + 1), tbl({{"text", days[i].label}}));
        args["lnews"].set("weather" + std::to_string(i + 1), nestara::commonFrame(days[i].icon));
    }
    const int quip = static_cast<int>(util::random(5));
    // A draw of 3 picks the text WEATHER_REPORT_03.
    args["lnews"].set("weatherQuip", tbl({{"text", L("WEATHER_REPORT_0" + std::to_string(quip))}}));
    // Gives the label a number from the start, as the first timer tick comes seconds later.
    args["inews"].set("eggPopulation",
                      tbl({{"text", L("NESTARA_INT_POP") + N(Value(getCurrentPopulation(platform::engine().clock.wallSeconds())))}}));
    for (const char* c : kContinents) args["inews"].set(c, nestara::commonFrame(std::string("map_") + c + "_on"));
    Value callerClose = args["onClose"];
    args.set("onClose", platform::fn([wn, callerClose](const platform::Args& x) -> Value {
                 // The caller's onClose runs before cleanup, so it can still read the lists and
                 // the actors.
                 if (callerClose.isFunction()) callerClose.call(x);
                 if (auto s = wn.lock()) s->cleanup();
                 return {};
             }));

    auto p = openTemplate(kTemplate, args);
    // Nothing has been started yet, so a failed open needs no cleanup and the state goes away with
    // the local pointer.
    if (!p) return nullptr;
    n->popup = p;
    // Ties the state's life to the popup through its user data. Without it the last strong pointer
    // would vanish when create returns, and the weak callbacks would find nothing.
    struct Holder : platform::Object {
        NewsPtr n;
        const char* typeName() const override { return "nrNewsState"; }
    };
    auto holder = std::make_shared<Holder>();
    holder->n = n;
    p->userData().set("_news", Value(std::static_pointer_cast<platform::Object>(holder)));
    currentNews() = n;
    // Leaves lnews as the one visible page, matching the initial value of News::shown.
    for (const char* pg : {"inews", "vtnews"})
        if (auto d = n->page(pg)) d->setVisible(false);
    if (auto d = n->page("lnews")) d->toFront();

    Value record = online();
    // From here on the page objects are needed, so this filling can only follow a successful open.
    n->friends = friendLines(record["friendsFeed"]["list"]);
    buildList(n, "lnews", "friendActivityBounds", n->friends, true);
    // The lit maps start transparent; the timer lights one at a time.
    for (const char* c : kContinents)
        if (auto lit = n->get("inews", c)) lit->setAlpha(0);
    queueNextPopulationUpdate(n);
    n->phils = philNames(record["phils"]["list"]);
    buildList(n, "inews", "philsBounds", n->phils, false);
    buildPopular(n, record["vantorelNews"]);
    buildSpotlight(n, record["vantorelNews"]);
    // Reached only when the popup opened, so failed opens are not counted.
    data::models::analytics("viewnews");
    return p;
}

}  // namespace popups::nrNewsLocal
