/*
 * Turns a weather record into live objects and steps them once a frame. set() copies the record,
 * picks its outdoor or indoor fields by lastView_, rebuilds the sky sprites and fills the lists of
 * emitters, sounds and decors; update() then passes the frame time to step(), which advances the
 * lists and drops sounds and decors that have finished. The view must therefore be given, through
 * addBGEffects, addFGEffects, pause or resume, before set() is called. A sky event lives in lists
 * of its own, so changing the weather leaves it on show. The scenes only borrow bg and fg, which
 * the layer keeps owning.
 */
#include "game/comps/weather/weatherVFX.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonEnvEffects.h"
#include "game/comps/effects/audioSFX.h"
#include "game/comps/weather/skyDecor.h"
#include "game/comps/weather/weatherEmitter.h"
#include "game/data/environmentalEvents.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/weatherdata.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace wd = data::weatherdata;

namespace {

constexpr double kDefaultSkyW = 1140, kDefaultSkyH = 720;

// The sequence must be one of the names that loadBackgrounds gives its sheet: default1, byard1 or
// byard2.
struct Piece {
    const char* sequence;
    double dx, dy;
};

// The pieces of a view's background, offsets from the base point (w50, h50 + 0.5 x the screen
// origin's y).
std::vector<Piece> layoutOf(const std::string& view) {
    const auto& as = AS();
    const double originY = as.screen.top;
    // With a height of 720 and a top of 0, h is 360, so byard1 gets dy -235 and byard2 dy 298.
    // From a base y of 360 they land at 125 and 658, one near the top edge and one near the
    // bottom.
    const double h = 0.5 * (as.height - originY);
    if (view == "byard") return {{"byard1", 0, 125 - h - 0.5 * originY}, {"byard2", 0, h - 62}};
    return {{"default1", 0, 0}};
}

// The walk starts at the parent, so an object does not count as inside itself.
bool insideObj(const platform::DisplayObject& obj, const platform::DisplayObject* scope) {
    for (auto p = obj.parent(); p; p = p->parent())
        if (p.get() == scope) return true;
    return false;
}

// Steps a list from its end; a member that reports complete is destroyed and dropped.
template <class T, class Step> void stepList(std::vector<std::shared_ptr<T>>& list, Step step) {
    // Going backwards, an erase shifts only items already stepped. The copied pointer keeps the
    // item alive through its own destroy() and the erase.
    for (size_t i = list.size(); i-- > 0;) {
        auto item = list[i];
        if (step(*item)) {
            item->destroy();
            list.erase(list.begin() + static_cast<long>(i));
        }
    }
}

}  // namespace

void weatherVFX::registerMaker() {
    // Both members of the add-on get the same object, so the concrete layer and its WeatherLayer
    // interface share one state.
    addons::addonEnvironmentalEffects::layerMaker() = [](addons::addonEnvironmentalEffects& effects) {
        auto layer = create();
        effects.vfx = layer;
        effects.layer = layer;
    };
}

std::shared_ptr<weatherVFX> weatherVFX::create() {
    auto v = std::shared_ptr<weatherVFX>(new weatherVFX());
    v->home = platform::Group::create();
    v->home->setVisible(false);
    v->home->name = "weatherHome";
    v->bg = platform::Group::create();
    v->bg->name = "weatherBG";
    v->fg = platform::Group::create();
    v->fg->name = "weatherFG";
    v->home->insert(v->bg);
    v->home->insert(v->fg);
    // This has to follow the construction of the shared_ptr, because setUpdating calls
    // shared_from_this(). The layer is registered from here on, but update() does nothing until
    // resume() sets running_.
    v->setUpdating(true);
    return v;
}

weatherVFX::~weatherVFX() { destroy(); }

void weatherVFX::setUpdating(bool on) {
    if (on == updating_) return;
    if (on) {
        auto app = qvl1100::APP();
        // Without an application updating_ stays false, so a later resume() tries to register
        // again.
        if (!app) return;
        app->addUpdater(shared_from_this());
        app_ = app;
        updating_ = true;
        return;
    }
    // Held weakly: the layer also goes while the application itself is being destroyed, when
    // the global no longer owns it.
    if (auto app = app_.lock()) app->removeUpdater(shared_from_this());
    app_.reset();
    updating_ = false;
}

platform::GroupPtr weatherVFX::addBGEffects(const platform::GroupPtr& parent, const std::string& view, int index) {
    if (!bg) return nullptr;
    // An empty view lays out the default picture but leaves lastView_ as it was. With a null
    // parent the layout is still done and the group stays where it is.
    setupBackgrounds(view);
    if (!view.empty()) lastView_ = view;
    if (!parent) return bg;
    if (index > 0) parent->insert(index, bg);
    else parent->insert(bg);
    return bg;
}

platform::GroupPtr weatherVFX::addFGEffects(const platform::GroupPtr& parent, const std::string& view) {
    if (!fg) return nullptr;
    if (!view.empty()) lastView_ = view;
    if (parent) parent->insert(fg);
    return fg;
}

void weatherVFX::releaseEffects(const platform::DisplayObject* scope) {
    // After destroy() home is null and there is nothing left to take back.
    if (!home) return;
    for (const auto& g : {bg, fg})
        if (g && (!scope || insideObj(*g, scope))) home->insert(g);
}

// One group out of home is enough, and a group without a parent counts as borrowed too. After
// destroy() the answer is false.
bool weatherVFX::borrowed() const { return (bg && bg->parent() != home) || (fg && fg->parent() != home); }

void weatherVFX::pause(const std::string& view) {
    if (!view.empty()) lastView_ = view;
    running_ = false;
    // Leaving the updater list stops the per-frame call altogether; running_ also holds back a
    // call to update() made from elsewhere.
    setUpdating(false);
    for (auto& s : vfxSounds) s->pause();
}

void weatherVFX::resume(const std::string& view) {
    if (!view.empty()) lastView_ = view;
    running_ = true;
    if (!updating_) setUpdating(true);
    for (auto& s : vfxSounds) s->resume();
}

void weatherVFX::loadBackgrounds(const std::string& path) {
    // An empty path keeps the present sky, so a record without a background does not blank it.
    if (!bg || path.empty()) return;
    for (auto& s : bgs) s->removeSelf();
    bgs.clear();
    bgPath = path;
    int pw = 0, ph = 0;
    double W = kDefaultSkyW, H = kDefaultSkyH;
    // When the picture's size can't be read, the default size stands in, so the frames below still
    // have usable numbers.
    if (display::pictureSize(display::resolvePath(path), pw, ph) && pw > 0 && ph > 0) W = pw, H = ph;
    const double originY = AS().screen.top;
    auto frame = [](double x, double y, double w, double h) { return tbl({{"x", x}, {"y", y}, {"width", w}, {"height", h}}); };
    // Frame 1 is the whole picture, 2 its top part and 3 its bottom strip. For 1140 x 720 and a
    // top of 0, frame 2 is 252 high and frame 3 starts at 594 and is 126 high, ending exactly at
    // 720.
    Value frames = platform::arr({frame(0, 0, W, H), frame(0, 0, W, 0.35 * H - originY), frame(0, 0.825 * H, W, 0.175 * H)});
    auto sheet = display::newImageSheet(path, tbl({{"frames", frames}, {"sheetContentWidth", W}, {"sheetContentHeight", H}}));
    if (!sheet) return;
    Value seqs = platform::arr({tbl({{"name", "default1"}, {"frames", platform::arr({1})}}),
                                tbl({{"name", "byard1"}, {"frames", platform::arr({2})}}),
                                tbl({{"name", "byard2"}, {"frames", platform::arr({3})}})});
    // Two sprites cover the largest layout, the byard one; a view with a single piece leaves the
    // second hidden.
    for (int i = 0; i < 2; ++i) {
        auto s = display::newSprite(bg, sheet, seqs);
        if (!s) continue;
        s->setVisible(false);
        s->setHitTestable(false);
        s->name = "weatherSky";
        // newSprite has already put the sprite into bg; this moves it to index 1 or 2, behind what
        // bg still holds, such as the decor of a sky event that clear() spared.
        bg->insert(static_cast<int>(bgs.size()) + 1, s);
        bgs.push_back(s);
    }
    setupBackgrounds(lastView_);
}

void weatherVFX::setupBackgrounds(const std::string& view) {
    if (bgs.empty()) return;
    const auto pieces = layoutOf(view);
    const auto& as = AS();
    const double bx = as.w50, by = as.h50 + 0.5 * as.screen.top;
    for (size_t i = 0; i < bgs.size(); ++i) {
        if (i >= pieces.size()) {
            bgs[i]->setVisible(false);
            continue;
        }
        bgs[i]->setSequence(pieces[i].sequence);
        bgs[i]->setPosition(bx + pieces[i].dx, by + pieces[i].dy);
        bgs[i]->setVisible(true);
    }
}

// The arguments must not refer to this layer's own curWeather(), weather() or season(): clear()
// empties those before they are read here.
void weatherVFX::set(const Value& record, const std::string& weather, const std::string& season,
                     const platform::DateRecord* date) {
    const platform::DateRecord at = date ? *date : addons::addonEnvEffects::getDate();
    clear();
    // A record that isn't a table is kept as an empty one, so curWeather_ is nil only before the
    // first set() or after clear() or destroy().
    curWeather_ = record.isTable() ? Value(record.table()->deepCopy()) : Value(platform::Table::make());
    // The side is fixed at this moment. When the view later crosses between house and outdoors,
    // isSameData() returns false even for an equal record, which tells the caller to set it again.
    curInside_ = isInsideView();
    weather_ = weather;
    season_ = season;
    const Value& r = curWeather_;
    Value bgList, fgList, sounds, effects;
    std::string path;
    if (!curInside_) {
        path = r["nhoodbkg"].toString("");
        bgList = r["nhoodParticlesBG"];
        fgList = r["nhoodParticlesFG"];
        sounds = r["ambientsfx"];
        effects = r["ambientvfx"];
    } else {
        path = r["housebkg"].toString("");
        if (data::models::tutorialDone()) {
            sounds = r["houseambientsfx"];
            effects = r["houseambientvfx"];
        }
    }
    loadBackgrounds(path);
    auto emit = [this](const Value& list, const platform::GroupPtr& parent) {
        for (size_t i = 1; i <= list.length(); ++i) {
            const Value entry = wd::EnvironmentalParticlesLookup()[list[static_cast<int>(i)]];
            // A name with no emitter table in the lookup is skipped, and the rest of the list
            // still loads.
            if (!entry["emitter"].isTable()) continue;
            auto e = weatherEmitter::create(entry["emitter"], parent);
            e->resume();
            vfxParticles.push_back(std::move(e));
        }
    };
    emit(bgList, bg);
    emit(fgList, fg);
    for (size_t i = 1; i <= sounds.length(); ++i) {
        const Value entry = wd::EnvironmentalSFXLookup()[sounds[static_cast<int>(i)]];
        if (entry.isTable()) vfxSounds.push_back(audioSFX::create(entry));
    }
    // A record may arrive while the layer is paused; its sounds then wait for resume() with the
    // layer.
    if (!running_)
        for (auto& s : vfxSounds) s->pause();
    const auto moment = data::environmentalEvents::Moment{at, weather, season};
    for (size_t i = 1; i <= effects.length(); ++i) {
        const Value entry = data::environmentalEvents::EnvironmentalEventsLookup()[effects[static_cast<int>(i)]];
        if (!entry.isTable()) continue;
        // The filter sees the given date together with the new weather and season, and is asked
        // only here, so an effect is not filtered again as time passes.
        if (data::environmentalEvents::isEventFiltered(entry["options"], moment)) continue;
        if (auto d = makeSkyDecor(entry["source"].toString(""), entry["options"], bg)) vfxWeather.push_back(d);
    }
}

bool weatherVFX::isSameData(const Value& record) const {
    if (record.isNil() || curWeather_.isNil()) return record.isNil() && curWeather_.isNil();
    if (isInsideView() != curInside_) return false;
    // Comparing the encoded text compares contents, since the kept record is a copy and shares no
    // table with the caller's.
    return platform::jsonEncode(curWeather_) == platform::jsonEncode(record);
}

void weatherVFX::showEvent(const Value& event) {
    if (!bg || !event.isTable()) return;
    // Clearing first keeps at most one decor in vfxEvents, which eventShown() relies on when it
    // reads the front. An event that isn't a table returns before this and leaves the current one
    // on show.
    clearRandomEvents();
    const std::string decor = event["decor"].toString("");
    if (!decor.empty()) {
        // The decor gets its own copy of the options, so the row of the event table is not shared
        // with it.
        Value options = event["decor_options"].isTable() ? Value(event["decor_options"].table()->deepCopy()) : Value(platform::Table::make());
        if (auto d = makeSkyDecor(decor, options, event["background"].truthy() ? bg : fg)) {
            d->myEvent = event;
            vfxEvents.push_back(d);
        }
    }
    const Value sfx = event["sfx"];
    for (size_t i = 1; i <= sfx.length(); ++i) {
        const Value entry = wd::EnvironmentalSFXLookup()[sfx[static_cast<int>(i)]];
        if (entry.isTable()) vfxEventSounds.push_back(audioSFX::create(entry));
    }
    Log::info("weatherVFX: sky event {}", event["name"].toString(""));
}

std::string weatherVFX::eventShown() const {
    // An event that has no decor, or whose decor has completed, gives "" here even while its
    // sounds still play.
    return vfxEvents.empty() ? std::string() : vfxEvents.front()->myEvent["name"].toString("");
}

void weatherVFX::clearRandomEvents() {
    for (auto& d : vfxEvents) d->destroy();
    vfxEvents.clear();
    for (auto& s : vfxEventSounds) s->destroy();
    vfxEventSounds.clear();
}

void weatherVFX::clear() {
    for (auto& e : vfxParticles) e->destroy();
    vfxParticles.clear();
    for (auto& s : vfxSounds) s->destroy();
    vfxSounds.clear();
    for (auto& d : vfxWeather) d->destroy();
    vfxWeather.clear();
    curWeather_ = Value();
    curInside_ = false;
    weather_.clear();
    season_.clear();
}

// Does not look at running_; that check is in update(). Only the emitters take dt, while sounds
// and decors are updated without it.
void weatherVFX::step(double dt) {
    stepList(vfxEventSounds, [](audioSFX& s) {
        s.update();
        return s.isComplete();
    });
    for (auto& e : vfxParticles) e->update(dt);
    auto decorDone = [](SkyDecor& d) {
        d.update();
        // A decor without a completion is never dropped here; it stays until clear(),
        // clearRandomEvents() or destroy() removes it.
        return d.hasCompletion() && d.isComplete();
    };
    stepList(vfxWeather, decorDone);
    stepList(vfxEvents, decorDone);
    stepList(vfxSounds, [](audioSFX& s) {
        s.update();
        return s.isComplete();
    });
}

void weatherVFX::update() {
    if (!running_) return;
    step(SkyDecor::frameSeconds());
}

void weatherVFX::destroy() {
    curWeather_ = Value();
    setUpdating(false);
    running_ = false;
    // Emitters and decors end while the groups they were made in still exist; the groups go last.
    // The null pointers then make the group calls, loadBackgrounds and showEvent return early, and
    // a second destroy() finds nothing to do.
    clear();
    clearRandomEvents();
    bgs.clear();
    if (bg) bg->removeSelf();
    if (fg) fg->removeSelf();
    bg = fg = home = nullptr;
}

}  // namespace comps
