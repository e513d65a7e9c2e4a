/*
 * Creates, moves and ends the particles of the game's effects and offers them by module name. An
 * init forces the options its look needs, hands them to qv2DParticle::init and then adds the
 * picture, often a frame from sharedSheet(). An update runs the shared particle step and then its
 * own, and several stop in between if that step ended the particle. makers() is the single list
 * behind makeParticle, particleModules and registerParticleClasses. The weather looks are constant
 * tables that describe frames and create nothing.
 */
#include "game/fx/partclasses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/fx/careParticles.h"
#include "game/fx/parteggattribute.h"
#include "game/fx/particles.h"
#include "game/fx/partspincoin.h"
#include "game/data/models/modelEgg.h"
#include "game/util/time/clock.h"
#include "game/util/random.h"
#include "platform/core/engine.h"

namespace fx {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

Value rect(double x, double y, double w, double h) {
    return tbl({{"x", x}, {"y", y}, {"width", w}, {"height", h}});
}
// x, y, w, h is the cut on the sheet; sx, sy is where that cut sits in the full picture of sw by
// sh. The partbirthday frame is 99 x 105 pixels placed at 15, 11 of a 128 x 128 picture.
Value trimmed(double x, double y, double w, double h, double sx, double sy, double sw, double sh) {
    return tbl({{"x", x}, {"y", y}, {"width", w}, {"height", h}, {"sourceX", sx}, {"sourceY", sy},
                {"sourceWidth", sw}, {"sourceHeight", sh}});
}
// Appends to a list value.
void push(Value& list, Value v) { list.set(static_cast<int64_t>(list.length() + 1), std::move(v)); }

// Frame numbers are positions in this list counted from 1, so reordering the arguments changes
// which picture a caller gets.
Value framesOf(std::initializer_list<Value> frames) {
    Value list = platform::arr({});
    for (const auto& f : frames) push(list, f);
    return tbl({{"frames", list}});
}

platform::ImageSheetPtr fixedSheet(const char* file, Value options) { return disp::newImageSheet(file, options); }

// The hatch sparkle takes frame 1 or 2 for its bubble form and 3 or 4 for its short form; the
// trail takes frame 3.
Value hatchpartsFrames() {
    return framesOf({rect(3, 266, 177, 177), rect(254, 252, 216, 216), rect(3, 3, 249, 261), rect(254, 3, 242, 247)});
}

// Callers count on both ends being possible: kPops, with three names, is read at randomInt(1, 3) -
// 1.
int randomInt(int a, int b) { return static_cast<int>(util::random(a, b)); }
const char* const kPops[] = {"pop1", "pop2", "pop3"};

// Answers an empty table when pargs is absent, so callers can look keys up without testing first.
Value pargsOf(const Value& options) { return options["pargs"].isTable() ? options["pargs"] : Value(platform::Table::make()); }

// An image path under art/particles/ from a name list (a random entry), or empty.
std::string pickParticleImage(const Value& list) {
    // Tested before the draw, since an empty list has no entry 1. The empty result lets partspit
    // move on to its next source.
    if (!list.isTable() || list.length() == 0) return {};
    const Value v = list[randomInt(1, static_cast<int>(list.length()))];
    if (!v.isString()) return {};
    const std::string& s = v.str();
    // rfind from position 0 looks only at the start, so "art/a.png" is kept as it is while "a"
    // becomes "art/particles/a.png".
    if (s.rfind("art/", 0) == 0) return s;
    return "art/particles/" + s + ".png";
}

// Loads the sheet if this is its first use. The result is null when the group, the entry or the
// sheet is missing, so code that touches the picture has to test it.
platform::DisplayObjectPtr frameImage(const platform::GroupPtr& g, SharedSheet* s, int frame) {
    if (!g || !s) return nullptr;
    auto sheet = s->preload();
    if (!sheet) return nullptr;
    return disp::newImage(g, sheet, frame);
}

// Raised so the picture stands on the particle's point.
void standOnOrigin(const platform::DisplayObjectPtr& img) {
    // Uses the scale of the moment, so set the scale first: a picture 200 high at scale 0.1 goes
    // to y = -10.
    if (img) img->setY(-img->height() * img->yScale() / 2);
}

double gameMs() { return util::clock::gameMs(); }

}  // namespace

// ---- Shared sheets ----

SharedSheet::SharedSheet(Builder build, int holders) : build_(std::move(build)), holderCount_(holders) {}

// Later calls get the same sheet back. A failed build stores nothing, so the next call tries
// again, and builds_ counts only the successes.
platform::ImageSheetPtr SharedSheet::preload() {
    if (sheet_) return sheet_;
    sheet_ = build_ ? build_() : nullptr;
    if (!sheet_) return nullptr;
    ++builds_;
    // Limits the hidden pictures to the frames the sheet has: 4 holders on a one-frame sheet make
    // one. A sheet that reports 0 frames still counts as 1, and a holder count of 0 makes none.
    const int n = std::min(holderCount_, std::max(1, sheet_->numFrames()));
    for (int i = 1; i <= n && holderCount_ > 0; ++i) {
        auto h = disp::newImage(nullptr, sheet_, i);
        if (!h) continue;
        h->setVisible(false);
        holders_.push_back(h);
    }
    return sheet_;
}

// Removes the hidden pictures before letting go of the sheet they were made from. The builder
// stays, so a later preload() loads the sheet again.
void SharedSheet::unload() {
    for (auto& h : holders_)
        if (h) h->removeSelf();
    holders_.clear();
    sheet_.reset();
}

// Setting up the map loads no image; each entry holds a builder that runs at its first preload().
// No entry is added or removed afterwards, so the pointer stays valid for the run. An unknown
// module gives null, which frameImage accepts.
SharedSheet* sharedSheet(const std::string& module) {
    static std::map<std::string, SharedSheet> sheets = [] {
        std::map<std::string, SharedSheet> m;
        m.emplace("partsmoke", SharedSheet([] { return art::newSheet("art/particles/partsmoke"); }, 4));
        m.emplace("partdirt", SharedSheet([] { return art::newSheet("art/particles/partdirt"); }, 4));
        m.emplace("partconfetti", SharedSheet([] { return art::newSheet("art/global_assets/particles/vfx_confetti"); }));
        m.emplace("partballoon", SharedSheet([] { return art::newSheet("art/particles/confetti"); }));
        m.emplace("partbirthday", SharedSheet([] {
                      return fixedSheet("art/props/food/food01.png", framesOf({trimmed(578, 2, 99, 105, 15, 11, 128, 128)}));
                  }));
        m.emplace("partpresent", SharedSheet([] {
                      return fixedSheet("art/menus/multiplayer/icon_care_package.png", framesOf({rect(0, 0, 103, 128)}));
                  }));
        // This entry and parttrail cut the same file but are separate, so unloading one leaves the
        // other's sheet in place.
        m.emplace("parthatchsparkle", SharedSheet([] { return fixedSheet("art/particles/hatchparts.png", hatchpartsFrames()); }));
        m.emplace("parttrail", SharedSheet([] { return fixedSheet("art/particles/hatchparts.png", hatchpartsFrames()); }));
        // A plain grid: 310 x 398 holds two columns and two rows of 155 x 199, which makes the 4
        // frames.
        m.emplace("partsparkle", SharedSheet([] {
                      return fixedSheet("art/particles/sparkleA1.png",
                                        tbl({{"width", 155}, {"height", 199}, {"numFrames", 4},
                                             {"sheetContentWidth", 310}, {"sheetContentHeight", 398}}));
                  }));
        m.emplace("parttapblobs", SharedSheet([] { return art::newSheet("art/menus/multiplayer/goldegg_sparkles"); }, 0));
        m.emplace("partsshipspark", SharedSheet([] {
                      return fixedSheet(partsshipspark::kImage, framesOf({rect(0, 0, 64, 64)}));
                  }));
        return m;
    }();
    auto it = sheets.find(module);
    return it == sheets.end() ? nullptr : &it->second;
}

// ---- Fade rates ----

const std::vector<FadeRate>& fadeRates() {
    // The third number is how many steps the rate needs to take alpha from 1 to 0, rounded up: 1 /
    // 0.06 is 16.7, so 17. Change the two together.
    static const std::vector<FadeRate> t = {
        {"partheart", -0.04, 25},        {"partfashionsparkle", -0.04, 25}, {"partbindleburst", -0.04, 25},
        {"parttrail", -0.1, 10},         {"parthealth", -0.06, 17},         {"partsingularity", -0.01, 100},
        {"partstartransition", -0.01, 100}, {"partsmoke", -0.02, 50},
    };
    return t;
}

// A name outside the list gives 0, which is no fade, so the text passed in has to match a module
// name of the list exactly.
double fadeRateOf(const std::string& module) {
    for (const auto& f : fadeRates())
        if (module == f.module) return f.alphaRate;
    return 0;
}

// ---- Balloon ----

void partballoon::init(const Value& options) {
    kind = "partballoon";
    qvl1000::qv2DParticle::init(options);
    // Done after the base init, so that what gets flipped is the gravity that init has settled on.
    gy = -gy;  // it rises by the gravity
    confetti = false;
    if (auto g = group()) {
        auto img = frameImage(g, sharedSheet("partballoon"), randomInt(1, 5));
        if (img) {
            img->setY(-10);
            // The picture owns this listener and the balloon owns the picture, so a strong pointer
            // here would let the balloon keep itself alive.
            std::weak_ptr<partballoon> weak = std::static_pointer_cast<partballoon>(shared_from_this());
            img->addEventListener("touch", [weak](const Value& e) -> Value {
                auto s = weak.lock();
                return Value(s ? s->touch(e) : false);
            });
        }
    }
    // Starts tilted 10 to 80 degrees to either side; the spring then pulls the angle towards 0,
    // and update() copies it to the rotation.
    double start = randomInt(10, 80);
    if (util::random() < 0.5) start = -start;
    tilt = qvl1100::qvSpring::create(tbl({{"cv", start}, {"tv", 0}, {"d", 0.2}, {"t", 10}, {"autoSnap", false}}));
    // A function in options goes before one in pargs. With neither, an empty one is stored, so
    // that pop() has something to call.
    if (!options["fn"].isFunction() && !pargsOf(options)["fn"].isFunction())
        fn = platform::fn([](const platform::Args&) -> Value { return {}; });
    else
        fn = options["fn"].isFunction() ? options["fn"] : pargsOf(options)["fn"];
}

void partballoon::update() {
    qvParticleBase::update();  // its own screen test below replaces the 2D one
    if (tilt) {
        tilt->update(frameSeconds());
        if (ui) ui->setRotation(tilt->cv);
    }
    // A balloon that nobody touches pops here near the top and calls fn just as a touched one
    // does.
    if (y < 30) pop();
}

// Answers true for every phase, also those that do nothing; only the start of a touch pops.
bool partballoon::touch(const Value& event) {
    if (event["phase"].toString() == "began") pop();
    return true;
}

void partballoon::pop() {
    // A touch and the height test can both ask for the pop; this guard keeps the callback to one
    // call.
    if (dead) return;
    die();
    // The local copy keeps the function alive during the call, even if the callback changes fn or
    // lets go of the balloon.
    Value cb = fn;
    if (cb.isFunction()) cb.call({Value(std::static_pointer_cast<platform::Object>(shared_from_this()))});
}

// ---- Bindle burst ----

void partbindleburst::init(const Value& options) {
    kind = "partbindleburst";
    // The forced rate goes into a copy, so a caller that reuses its options for other particles
    // does not find them changed.
    Value o = copyOptions(options);
    o.set("alphaRate", fadeRateOf(kind));
    qvl1000::qv2DParticle::init(o);
    const std::string img = options["img"].isString() ? options["img"].str() : kEnergy;
    if (auto g = group()) disp::newImage(g, img);
}

namespace {
std::vector<platform::DisplayObjectPtr>& burstHolders() {
    static std::vector<platform::DisplayObjectPtr> v;
    return v;
}
}  // namespace

void partbindleburst::preload() {
    // The list doubles as the loaded mark. If no picture could be made it stays empty and the next
    // call tries again.
    if (!burstHolders().empty()) return;
    const std::string files[7] = {kEnergy,
                                  "art/particles/stamps/stamp_normal.png",
                                  "art/particles/stamps/stamp_athletic.png",
                                  "art/particles/stamps/stamp_pretty.png",
                                  "art/particles/stamps/stamp_nerdy.png",
                                  "art/particles/stamps/stamp_cute.png",
                                  "art/particles/stamps/stamp_dark.png"};
    for (const auto& f : files)
        if (auto img = disp::newImage(nullptr, f)) {
            img->setVisible(false);
            burstHolders().push_back(img);
        }
}

void partbindleburst::unload() {
    for (auto& h : burstHolders())
        if (h) h->removeSelf();
    burstHolders().clear();
}

size_t partbindleburst::loadedImages() { return burstHolders().size(); }

void partbindleburst::update() {
    partfx::update();
    // The fade set in init is what ends the burst here: at -0.04 a step, alpha gets from 1 to 0 in
    // 25 steps.
    if (ui && ui->alpha() <= 0) die();
}

// ---- Cupcake, present ----

void partbirthday::init(const Value& options) {
    kind = "partbirthday";
    qvl1000::qv2DParticle::init(options);
    confetti = true;
    frameImage(group(), sharedSheet("partbirthday"), 1);
}

void partpresent::init(const Value& options) {
    kind = "partpresent";
    qvl1000::qv2DParticle::init(options);
    confetti = true;
    frameImage(group(), sharedSheet("partpresent"), 1);
}

// ---- Bubbles ----

double partbubbles::popChance(double age) {
    // A chance per update, not per second, with age in milliseconds. At 60 updates a second about
    // a quarter of the bubbles are gone after the first second, as 1 - 0.995^60 is 0.26. An age of
    // exactly 1000 still belongs to the first step.
    if (age <= 1000) return 0.005;
    if (age <= 2000) return 0.01;
    if (age <= 3000) return 0.015;
    return 0.02;
}

std::array<double, 3> partbubbles::tintOf(double c) {
    // c is clamped so that the channels stay within 0..1. An input of 0 gives 0.5, 0.3, 0.2, an
    // input of 0.5 gives 0.75, 0.65, 0.6, and 1 gives white.
    c = std::clamp(c, 0.0, 1.0);
    return {0.5 * c + 0.5, 0.7 * c + 0.3, 0.8 * c + 0.2};
}

void partbubbles::init(const Value& options) {
    kind = "partbubbles";
    qvl1000::qv2DParticle::init(options);
    auto g = group();
    if (g) {
        // Made for each bubble: the sheet is the table's, small and shared by the loader.
        if (auto sheet = art::newSheet(partcare::kBubbles)) image = disp::newImage(g, sheet, randomInt(1, 4));
    }
    born = gameMs();
    // White leaves the picture's own colours, and stands whenever the app, the egg, its body data
    // or a usable clean range is missing.
    std::array<double, 3> tint{1, 1, 1};
    auto app = game::context();
    auto egg = app ? app->session["egg"].as<data::models::modelEgg>() : nullptr;
    if (egg && egg->bodydata.isTable()) {
        const Value clean = egg->bodydata["clean"];
        const double base = clean["base"].toNumber(0), mx = clean["max"].toNumber(0), mn = clean["min"].toNumber(0);
        // base is the divisor below, so it has to be above 0.
        if (mx != mn && base > 0) {
            const double sum = egg->stat("clean1").toNumber() + egg->stat("clean2").toNumber() + egg->stat("clean3").toNumber() +
                               egg->stat("clean4").toNumber();
            // The sum of four stats against four times the base: 50, 50, 25 and 75 with a base of
            // 100 give 200 / 400, so 0.5.
            tint = tintOf(sum / (4 * base));
        }
    }
    if (image) image->setFillColor(tint[0], tint[1], tint[2]);
    static const char* const kScrubs[] = {"clean_scrub_bubbles_01", "clean_scrub_bubbles_02", "clean_scrub_bubbles_03"};
    const int n = randomInt(1, 3);
    // Scrubs 1, 2 and 3 ask for channels 32, 31 and 30, so however many bubbles are made, they ask
    // for no more than three channels.
    addons::playSound(kScrubs[n - 1], tbl({{"channel", 33 - n}}));
}

void partbubbles::update() {
    partfx::update();
    if (dead || destroyed()) return;
    const double now = gameMs();
    // A pop is spread over two updates: one removes the picture and notes the time, and a later
    // one, once the game clock has moved on, plays the sound and ends the particle. While the
    // clock stands still the bubble waits here unseen.
    if (poppedAt) {
        if (now > *poppedAt) {
            addons::playSound(kPops[randomInt(1, 3) - 1]);
            die();
        }
        return;
    }
    if (util::random() <= popChance(now - born)) {
        if (image) image->removeSelf();
        image.reset();
        poppedAt = now;
    }
}

// ---- Confetti ----

const std::array<std::array<double, 3>, 5>& partconfettipiece::colours() {
    static const std::array<std::array<double, 3>, 5> c = {{{1, 0.969, 0.478},
                                                             {0.867, 0.686, 1},
                                                             {0.518, 0.875, 0.447},
                                                             {0.973, 0.357, 0.345},
                                                             {0.647, 0.718, 0.894}}};
    return c;
}

void partconfettipiece::init(const Value& options) {
    kind = "confetti";
    qvl1000::qv2DParticle::init(options);
    confetti = true;
    // The draw is 1 to 5 and the array runs from 0 to 4, hence the step down. A colour added to
    // the array needs a wider draw as well.
    colour = colours()[static_cast<size_t>(randomInt(1, 5) - 1)];
    // Every piece uses frame 1 and gets its colour by tinting, so the palette can change without
    // new pictures.
    if (auto img = frameImage(group(), sharedSheet("partconfetti"), 1)) img->setFillColor(colour[0], colour[1], colour[2]);
    rot = util::random(-900, 900);
}

// ---- Egg piece ----

void parteggpiece::init(const Value& options) {
    kind = "parteggpiece";
    Value o = copyOptions(options);
    // The spin is held back from the particle and given to its picture: rot is cleared in the copy
    // before the base init and the member again after it, so only update() below turns the piece.
    bodySpin = options["rot"].toNumber(0);
    o.set("rot", Value());
    qvl1000::qv2DParticle::init(o);
    rot.reset();
    if (auto g = group(); g && options["img"].isString()) disp::newImage(g, options["img"].str());
}

void parteggpiece::update() {
    partfx::update();
    auto g = group();
    if (destroyed() || !g || g->numChildren() == 0) return;
    auto body = g->child(1);
    // bodySpin is in degrees per second, scaled by timek: at 90 and a frame of 1/30 s the picture
    // turns 3 degrees when timek is 1.
    if (body) body->setRotation(body->rotation() + bodySpin * frameSeconds() * timek);
    // Applied once per update and not by time, so the slowing follows the frame count: with a
    // rotRate of 0.9, 90 becomes 81 and then 72.9.
    bodySpin *= rotRate;
}

// ---- Fashion sparkle ----

void partfashionsparkle::init(const Value& options) {
    kind = "partfashionsparkle";
    Value o = copyOptions(options);
    o.set("alphaRate", fadeRateOf(kind));
    qvl1000::qv2DParticle::init(o);
    Value pargs = pargsOf(options);
    // The sheet comes ready-made from the caller. Without one the particle still exists and moves,
    // but has no picture.
    auto sheet = pargs["imgsheet"].as<platform::ImageSheet>();
    if (auto g = group(); g && sheet) {
        int frame = 1;
        if (pargs["frame"].isNumber()) frame = static_cast<int>(pargs["frame"].toNumber());
        disp::newImage(g, sheet, frame);
    }
}

// ---- Hatch sparkle ----

void parthatchsparklepiece::init(const Value& options) {
    kind = "sparkle";
    Value o = copyOptions(options);
    // Written over whatever the caller passed, so gravity does not pull the sparkle away from its
    // place.
    o.set("gy", 0);
    o.set("gravity", 0);
    o.set("alphaDie", true);
    qvl1000::qv2DParticle::init(o);
    sparkle = true;
    // About three in ten become bubbles, which grow, wobble and fade by update(). The others grow,
    // shrink and die through their tweens alone.
    bubble = util::random() <= 0.3;
    auto g = group();
    if (!g) return;
    auto* shared = sharedSheet("parthatchsparkle");
    // The tween callbacks hold only a weak pointer, so a running tween does not keep the particle
    // alive, and each one checks that the particle is still there before using it.
    std::weak_ptr<parthatchsparklepiece> weak = std::static_pointer_cast<parthatchsparklepiece>(shared_from_this());
    auto& tr = platform::engine().transitions;
    if (!bubble) {
        image = frameImage(g, shared, randomInt(3, 4));
        if (!image) return;
        // Set before standOnOrigin, which measures the scaled height.
        image->setScale(0.1, 0.1);
        standOnOrigin(image);
        const double s = util::random() * 0.5 + 0.5;
        platform::TransitionOptions grow;
        grow.time = 200;
        // Shrinking starts only when growing has ended, and its own end calls die(), so this form
        // lasts about 200 + 200 ms.
        grow.onComplete = [weak](const platform::TweenablePtr&) {
            auto p = weak.lock();
            if (!p || p->destroyed() || !p->image) return;
            platform::TransitionOptions shrink;
            shrink.time = 200;
            shrink.onComplete = [weak](const platform::TweenablePtr&) {
                if (auto q = weak.lock(); q && !q->destroyed()) q->die();
            };
            p->tweens_.push_back(platform::engine().transitions.to(
                p->image, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, shrink));
        };
        tweens_.push_back(tr.to(image, {{"xScale", s}, {"yScale", s}}, grow));
    } else {
        image = frameImage(g, shared, randomInt(1, 2));
        if (!image) return;
        image->setScale(0.1, 0.1);
        image->setX(randomInt(-100, 100));
        // 0.1 is the start scale set just above: a picture 216 high is raised by 10.8, then
        // shifted by up to 100 either way.
        image->setY(-(image->height() * 0.1) / 2 + randomInt(-100, 100));
        rot = 15;
        platform::TransitionOptions grow;
        grow.time = 200;
        grow.onComplete = [weak](const platform::TweenablePtr&) {
            auto p = weak.lock();
            if (!p || p->destroyed()) return;
            // Counted in updates, not milliseconds. It is set when the growth ends and so replaces
            // what update() has counted down in the meantime.
            p->life = randomInt(50, 100);
            p->wobble(false);
        };
        tweens_.push_back(tr.to(image, {{"xScale", 1.1}, {"yScale", 1}}, grow));
    }
}

void parthatchsparklepiece::wobble(bool wide) {
    // Runs from tween callbacks, where the particle may have ended since the tween began, so the
    // state is tested before a new tween starts.
    if (dead || destroyed() || !image) return;
    std::weak_ptr<parthatchsparklepiece> weak = std::static_pointer_cast<parthatchsparklepiece>(shared_from_this());
    platform::TransitionOptions o;
    o.time = wobbleTime;
    o.onComplete = [weak, wide](const platform::TweenablePtr&) {
        // Each wobble starts the opposite one when it ends, so width and height take turns at the
        // 7 percent stretch for as long as the particle lives.
        if (auto p = weak.lock(); p && !p->dead && !p->destroyed()) p->wobble(!wide);
    };
    const double sx = wide ? 1.07 : 1, sy = wide ? 1 : 1.07;
    tweens_.push_back(platform::engine().transitions.to(image, {{"xScale", sx}, {"yScale", sy}}, o));
    // Ended tweens are not taken out one by one, so the list is cut here: at nine the oldest four
    // go and five stay. The one just started is last and is kept, so teardown() can still cancel
    // it.
    if (tweens_.size() > 8) tweens_.erase(tweens_.begin(), tweens_.begin() + 4);
}

void parthatchsparklepiece::update() {
    partfx::update();
    if (!bubble || dead || destroyed()) return;
    life -= 1;
    // Only the rate is set here. This class has no alpha test of its own and relies on the
    // alphaDie option passed in init.
    if (life <= 0) alphaRate = -0.05;
}

void parthatchsparklepiece::teardown() {
    // Cancelled before the base teardown, so that no tween goes on changing a picture whose
    // particle is being taken down.
    for (auto& t : tweens_) platform::engine().transitions.cancel(t);
    tweens_.clear();
    partfx::teardown();
}

// ---- Shiny stars ----

void partshinystars::init(const Value& options) {
    kind = "partshinystars";
    Value o = copyOptions(options);
    // Forced off whatever the caller asked for, so the top of the screen is not left out when a
    // star is tested for having gone.
    o.set("ignoreTop", false);
    qvl1000::qv2DParticle::init(o);
    // Set after the base init, so it replaces any sideways gravity from the options.
    gx = 1500;
    if (auto g = group()) {
        image = disp::newImage(g, "art/particles/star.png");
        image->setRotation(randomInt(1, 360));
        const double s = randomInt(1, 2);
        image->setScale(s, s);
    }
    // One draw drives two turns: update() adds starSpin to the picture's angle each time, and rot
    // is left to the shared particle code. A draw of 0 gives a star that does not spin.
    starSpin = randomInt(-15, 15);
    rot = starSpin;
}

void partshinystars::update() {
    if (image) image->setRotation(image->rotation() + starSpin);
    partfx::update();
}

// ---- Singularity, star transition ----

namespace {
// Uses the sheet named in pargs.imagesheet, at the first entry of pargs.frames or else frame 1. If
// no sheet is named or it cannot be loaded, the fallback picture is drawn instead.
platform::DisplayObjectPtr hostFrame(const platform::GroupPtr& g, const Value& pargs, const char* fallback) {
    if (!g) return nullptr;
    Value is = pargs["imagesheet"];
    if (is.isTable() && is["filename"].isString()) {
        if (auto sheet = disp::newImageSheet(is["filename"].str(), is["options"])) {
            int frame = 1;
            if (pargs["frames"].isTable() && pargs["frames"][1].isNumber()) frame = static_cast<int>(pargs["frames"][1].toNumber());
            return disp::newImage(g, sheet, frame);
        }
    }
    return disp::newImage(g, fallback);
}
}  // namespace

void partsingularity::init(const Value& options) {
    kind = "partsingularity";
    Value o = copyOptions(options);
    o.set("alphaRate", fadeRateOf(kind));
    qvl1000::qv2DParticle::init(o);
    hostFrame(group(), pargsOf(options), kDefault);
    const double s = options["scale"].toNumber(1);
    if (ui) ui->setScale(s, s);
}

void partstartransition::init(const Value& options) {
    kind = "partstartransition";
    Value o = copyOptions(options);
    o.set("alphaRate", fadeRateOf(kind));
    // As with the egg piece, rot is kept from the base init and the member cleared after it. Here
    // the value turns the whole group, in degrees per update.
    spinPerFrame = options["rot"].toNumber(0);
    o.set("rot", Value());
    qvl1000::qv2DParticle::init(o);
    rot.reset();
    scaleRate = -0.02;
    hostFrame(group(), pargsOf(options), kDefault);
    // Without a scale from the caller the star starts somewhere between 0.5 and 1.0, in steps of
    // 0.01.
    groupScale = options["scale"].isNumber() ? options["scale"].toNumber() : randomInt(50, 100) / 100.0;
    if (ui) ui->setScale(groupScale, groupScale);
}

void partstartransition::update() {
    partfx::update();
    if (destroyed() || !ui) return;
    // At -0.02 an update a star of scale 1 reaches the floor after 50 updates. The floor keeps the
    // scale from reaching 0 or going negative, which would mirror the picture.
    groupScale = std::max(0.01, groupScale + scaleRate);
    ui->setScale(groupScale, groupScale);
    ui->setRotation(ui->rotation() + spinPerFrame);
}

// ---- Smoke, dirt, ship sparks ----

void partsmokepuff::init(const Value& options) {
    // partsshipspark sets its own kind before calling this init, so the default must not replace
    // one already there.
    if (kind.empty()) kind = "smoke";
    Value o = copyOptions(options);
    o.set("gy", 0);
    o.set("gz", 0);
    o.set("gravity", 0);
    qvl1000::qv2DParticle::init(o);
    smoke = true;
    scaleRate = 0.01;
    scaleSlow = 0.98;
    friction = 0.93;
    double delay = options["fadedelay"].toNumber(1000);
    // typeName() is answered by the real class, so a type built on this one that gives another
    // name skips the block. It keeps the smoke's motion, brings its own picture and uses the fixed
    // delay.
    if (typeName() == std::string("partsmoke")) {
        auto* s = sharedSheet(options["usedirt"].truthy() ? "partdirt" : "partsmoke");
        image = frameImage(group(), s, randomInt(1, 4));
        const double sc = options["scale"].toNumber(1);
        if (image) image->setScale(sc, sc);
    } else {
        delay = 1000;
    }
    // Stored as a point on the game clock, not as a duration; update() compares against it
    // directly.
    fadeTime = gameMs() + delay;
}

void partsmokepuff::update() {
    partfx::update();
    if (dead || destroyed()) return;
    // The module name is written out because kind is "smoke" or a derived name here, and
    // fadeRateOf() would answer 0 for either. At -0.02 the fade takes 50 steps.
    if (gameMs() > fadeTime) alphaRate = fadeRateOf("partsmoke");
    if (image && grown < 0.5) {
        // The step starts at 0.01 and is multiplied by 0.98 each time, so the total nears 0.01 /
        // 0.02 = 0.5. The cap is the same 0.5 and keeps the last step from passing it.
        const double step = std::min(scaleRate, 0.5 - grown);
        image->setScale(image->xScale() + step, image->yScale() + step);
        grown += step;
    }
    scaleRate *= scaleSlow;
    // Per update as well: after ten updates 0.93^10, about 48 percent of the speed, is left.
    vx *= friction;
    vy *= friction;
}

void partsshipspark::init(const Value& options) {
    kind = "partsshipspark";
    partsmokepuff::init(options);
    // Comes after the smoke init, so the growth in update() works on this picture.
    image = frameImage(group(), sharedSheet("partsshipspark"), 1);
}

// ---- Sparkle ----

void partsparkle::init(const Value& options) {
    kind = "sparkle";
    qvl1000::qv2DParticle::init(options);
    sparkle = true;
    // preload() is called without a null test, which holds as long as sharedSheet() keeps an entry
    // of this name.
    auto sheet = sharedSheet("partsparkle")->preload();
    if (auto g = group(); g && sheet) {
        sprite = disp::newSprite(g, sheet,
                                 tbl({{"name", "shine"}, {"start", 1}, {"count", 4}, {"time", 200}, {"loopCount", 1},
                                      {"loopDirection", "bounce"}}));
        if (sprite) sprite->play();
    }
}

void partsparkle::update() {
    partfx::update();
    // The single run of the animation is the particle's life. A missing sprite counts as ended, so
    // a sparkle whose sheet did not load dies at its first update.
    if (!sprite || !sprite->isPlaying()) die();
}

// ---- Crumbs ----

void partspit::init(const Value& options) {
    kind = "partspit";
    qvl1000::qv2DParticle::init(options);
    auto g = group();
    if (!g) return;
    // The sources are tried in order: options.imgs, then pargs itself when it is a plain list,
    // then pargs.partimgs, and last a random frame of the spit sheet.
    std::string path = pickParticleImage(options["imgs"]);
    if (path.empty()) path = pickParticleImage(pargsOf(options));
    if (path.empty()) path = pickParticleImage(pargsOf(options)["partimgs"]);
    if (!path.empty()) image = disp::newImage(g, path);
    else if (auto sheet = art::newSheet(partcare::kSpit)) image = disp::newImage(g, sheet, randomInt(1, 3));
    standOnOrigin(image);
}

void partspit::update() {
    partfx::update();
    if (destroyed()) return;
    if (last && image) {
        // Points the picture along its last step. Straight down gives an angle of 90, less 90 is
        // 0, so the picture is upright when falling; moving right gives -90. A step of no length
        // keeps the old angle.
        const double dx = x - last->first, dy = y - last->second;
        if (dx != 0 || dy != 0) image->setRotation(std::atan2(dy, dx) * 180 / std::numbers::pi - 90);
    }
    // Recorded after use. The first update has no earlier point, so it only stores one and does
    // not turn the picture.
    last = std::make_pair(x, y);
}

// ---- Rising blob ----

void partrisingblob::init(const Value& options) {
    kind = "risingblob";
    Value o = copyOptions(options);
    o.set("gravity", 0);
    qvl1000::qv2DParticle::init(o);
    // Cleared after the base init so that no gravity from the options remains and the blob moves
    // by its speed alone.
    gx = gy = gz = 0;
    Value pargs = pargsOf(options);
    if (auto g = group()) {
        if (auto sheet = art::newSheet(kSheet)) image = disp::newImage(g, sheet, static_cast<int>(pargs["frame"].toNumber(1)));
        if (image && pargs["scale"].isNumber()) image->setScale(pargs["scale"].toNumber(), pargs["scale"].toNumber());
        if (image) image->setBlendMode(pargs["blendMode"].isString() ? pargs["blendMode"].str() : std::string("add"));
    }
    Value po = pargs["parentOffset"];
    if (po.isTable()) parentOffset = Offset{po["x"].toNumber(), po["y"].toNumber()};
    if (pargs["rot"].isNumber()) rot = pargs["rot"].toNumber();
    // The present rotRate is passed as its own fallback, so a missing entry leaves it unchanged.
    rotRate = pargs["rotRate"].toNumber(rotRate);
    // A burst (wrap false) rises out of the screen and dies there, as any particle does.
    wrap = !pargs["wrap"].isBool() || pargs["wrap"].truthy();
    if (!wrap) ignoreTop = false;
}

void partrisingblob::update() {
    if (!wrap) {
        partfx::update();
        return;
    }
    // Goes past the 2D update, whose screen test would end a blob that leaves at the top; here it
    // has to come back from below.
    qvl1000::qvParticleBase::update();
    if (destroyed()) return;
    const auto& screen = AS().screen;
    const double h = image ? image->contentHeight() : 0;
    // Many screens above the top is brought down as many times as it takes, in one frame.
    for (int guard = 0; y + h / 2 <= up && guard < 1000; ++guard) {
        // Comes back in a new random column, lower by the screen's height and top plus its own
        // height: 480 + 0 + 40 moves it down by 520. The guard ends the loop if that step is too
        // small to ever bring it below the edge.
        x = util::random(1, std::max(1.0, screen.width)) + screen.left;
        y += screen.height + screen.top + h;
    }
    // Placed after the wrap, so a blob that was moved shows at its new spot in the same frame.
    if (ui) ui->setPosition(x, y - z);
}

Value partrisingblob::getParticleOptions(const Value& config) {
    const auto& screen = AS().screen;
    Value frames = config["VALIDFRAMES"];
    int frame = 1;
    if (frames.isTable() && frames.length() > 0)
        frame = static_cast<int>(frames[randomInt(1, static_cast<int>(frames.length()))].toNumber(1));
    const double x = util::original_random(1, std::max(1.0, screen.width)) + screen.left;
    const double y = util::original_random(1, std::max(1.0, screen.height)) + screen.top;
    // Frames 1 and 3 take the large pair of settings, the rest the plain pair. With SCALE 0.5 and
    // VARIANCE 0.3 the result lies between 0.5 and 0.8.
    const bool large = frame == 1 || frame == 3;
    const double scale = large ? config["SCALE_LARGE"].toNumber(1) + util::random() * config["VARIANCE_LARGE"].toNumber(0)
                               : config["SCALE"].toNumber(1) + util::random() * config["VARIANCE"].toNumber(0);
    // Shaped as init() reads it. wrap is left out, which init() takes as true, so blobs made from
    // these options keep coming round.
    return tbl({{"x", x}, {"y", y}, {"vy", config["VEL"].toNumber(0)},
                {"pargs", tbl({{"frame", frame}, {"scale", scale}, {"blendMode", "normal"}})}});
}

// ---- Tap blobs ----

void parttapblobs::init(const Value& options) {
    kind = "tapblob";
    qvl1000::qv2DParticle::init(options);
    tapblob = true;
    // Frame 1 or 3 with equal chance; frame 2 is not used here.
    frameImage(group(), sharedSheet("parttapblobs"), util::random() < 0.5 ? 1 : 3);
    born = gameMs();
}

void parttapblobs::update() {
    partfx::update();
    if (dead || destroyed() || !ui) return;
    if (gameMs() - born > kFadeStart) {
        ui->setAlpha(std::max(0.0, ui->alpha() - 0.1));
        // Tested against 0.05 and not 0, because taking 0.1 away ten times can leave a tiny rest
        // from rounding. From full alpha the fade takes ten updates.
        if (ui->alpha() < 0.05) die();
    }
}

// ---- Trail ----

void parttrail::init(const Value& options) {
    kind = "parttrail";
    Value o = copyOptions(options);
    o.set("alphaRate", fadeRateOf(kind));
    qvl1000::qv2DParticle::init(o);
    // The 0.8 is on the picture, while update() watches the alpha of the group, so the two
    // multiply. At -0.1 a step the group's alpha is used up in ten.
    if (auto img = frameImage(group(), sharedSheet("parttrail"), 3)) img->setAlpha(0.8);
    rot = util::random(-900, 900);
}

void parttrail::update() {
    partfx::update();
    if (ui && ui->alpha() <= 0) die();
}

}  // namespace fx

namespace fx {

// ---- Weather looks ----

Value WeatherLook::record() const {
    Value frames = platform::arr({});
    for (const auto& f : framedata) {
        // A frame holds x, y, width and height, then the source offset and source size. A source
        // width of 0 marks an untrimmed frame, which gets no source fields.
        if (f[6] > 0) push(frames, trimmed(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
        else push(frames, rect(f[0], f[1], f[2], f[3]));
    }
    Value seqFrames = platform::arr({});
    // The sequence plays the frames in the order of the list: four frames give 1, 2, 3, 4.
    for (int i = 1; i <= static_cast<int>(framedata.size()); ++i) push(seqFrames, i);
    return tbl({{"name", name},
                {"file", file},
                {"basescale", basescale},
                {"isSprite", isSprite},
                {"framedata", frames},
                {"sequencedata", tbl({{"name", sequence}, {"frames", seqFrames}, {"time", 240}, {"loopCount", 0}})},
                {"frames", frames.length()}});
}

const std::vector<WeatherLook>& weatherLooks() {
    static const std::vector<WeatherLook> looks = [] {
        using F = std::array<double, 8>;
        // A square untrimmed frame; the four zeros make record() treat it as one.
        auto sq = [](double x, double y, double s) { return F{x, y, s, s, 0, 0, 0, 0}; };
        auto look = [](const char* module, const char* name, const char* file) {
            WeatherLook l;
            l.module = module;
            l.name = name;
            l.file = file;
            return l;
        };
        std::vector<WeatherLook> v;
        auto fall = look("partfallleaves", "fallleaf", "art/neighborhood/weather/fall_leaves.png");
        for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {0, 32}, {0, 64}, {0, 96}, {32, 0}, {64, 0},
                                                                  {96, 0}, {32, 32}, {32, 64}, {32, 96}, {64, 32}, {96, 32}})
            fall.framedata.push_back(sq(x, y, 32));
        fall.sequence = "fallingfallleaves";
        v.push_back(fall);
        // The feral leaves' two 60 x 60 frames, as the feral game's own table lists them.
        auto feral = look("partferalleaves", "feralleaf", "art/microgames/feral/leaves_feral.png");
        feral.framedata = {sq(0, 0, 60), sq(60, 0, 60)};
        feral.sequence = "fallingfallleaves";
        v.push_back(feral);
        auto green = look("partgreenleaf", "greenleaf", "art/neighborhood/weather/greenleaf.png");
        green.framedata = {F{32, 32, 31, 32, 1, 0, 32, 32}, sq(0, 0, 32), sq(0, 32, 32), sq(32, 0, 32)};
        green.sequence = "greenleaves";
        v.push_back(green);
        auto petals = look("partpetals", "petals", "art/neighborhood/weather/petals.png");
        petals.framedata = {sq(0, 0, 32), sq(0, 32, 32), sq(32, 0, 32), F{32, 32, 28, 26, 1, 3, 32, 32}};
        petals.sequence = "petals";
        v.push_back(petals);
        // Shares the petals' image but uses only the last of its four cuts, so a change to that
        // picture changes both looks.
        auto pollen = look("partpollen", "pollen", "art/neighborhood/weather/petals.png");
        pollen.framedata = {F{32, 32, 28, 26, 1, 3, 32, 32}};
        pollen.sequence = "pollen";
        v.push_back(pollen);
        auto rain = look("partraindrop", "raindrop", "art/neighborhood/weather/raindrop.png");
        rain.framedata = {sq(0, 0, 128)};
        rain.sequence = "raindrop";
        v.push_back(rain);
        auto snow = look("partsnowflakes", "snowflake", "art/neighborhood/weather/snowspecks.png");
        snow.framedata = {F{0, 0, 113, 129, 0, 0, 0, 0}, F{113, 0, 119, 129, 0, 0, 0, 0}, F{0, 129, 111, 128, 0, 0, 0, 0},
                          F{111, 129, 119, 124, 0, 0, 0, 0}};
        snow.sequence = "snowflakes";
        v.push_back(snow);
        // Counted once the lists are complete, so the number always agrees with framedata.
        for (auto& l : v) l.frames = static_cast<int>(l.framedata.size());
        return v;
    }();
    return looks;
}

// The pointer leads into the constant list above, which lives for the whole run, so it can be
// kept. An unknown module gives null.
const WeatherLook* weatherLook(const std::string& module) {
    for (const auto& l : weatherLooks())
        if (l.module == module) return &l;
    return nullptr;
}

Value ghostyTable() {
    struct G {
        double x, y, w, h, sx, sy;
    };
    static const G g[] = {{2, 649, 306, 307, 3, 32},  {2, 333, 309, 314, 1, 25},   {2, 2, 261, 329, 13, 0},
                          {265, 2, 260, 314, 23, 17}, {310, 649, 268, 300, 16, 31}, {580, 615, 298, 291, 2, 31},
                          {527, 2, 307, 293, 3, 31},  {313, 318, 288, 295, 11, 31}};
    Value frames = platform::arr({});
    Value index = platform::Table::make();
    int i = 1;
    for (const auto& f : g) {
        // The eight cuts differ in size but share a source of 310 x 340, so the offsets line them
        // up: the first is 306 x 307 placed at 3, 32. The names in frameIndex count along, from
        // ghosty_1 to ghosty_8.
        push(frames, trimmed(f.x, f.y, f.w, f.h, f.sx, f.sy, 310, 340));
        index.set("ghosty_" + std::to_string(i), i);
        ++i;
    }
    return tbl({{"sheet", tbl({{"frames", frames}, {"sheetContentWidth", 1024}, {"sheetContentHeight", 1024}})},
                {"frameIndex", index}});
}

Value sparkleA1Table() {
    // The same 310 x 398 area as the grid of the partsparkle entry, but cut close to each picture:
    // sparkle04, 153 x 197 at 155, 200, lies inside the lower right cell. Code that mixes the two
    // gets other frame sizes.
    Value frames = platform::arr({rect(66, 85, 22, 27), rect(212, 74, 40, 49), rect(22, 228, 110, 140), rect(155, 200, 153, 197)});
    Value index = tbl({{"sparkle01", 1}, {"sparkle02", 2}, {"sparkle03", 3}, {"sparkle04", 4}});
    return tbl({{"sheet", tbl({{"frames", frames}, {"sheetContentWidth", 310}, {"sheetContentHeight", 398}})},
                {"frameIndex", index}});
}

// ---- Registry ----

namespace {
using Maker = std::function<std::shared_ptr<qvl1000::qvParticleBase>(const Value&)>;
const std::vector<std::pair<std::string, Maker>>& makers() {
    // A name added here can be made, listed and registered at once. Each maker is wrapped in a
    // lambda, so the different pointer types turn into the shared base type. The order is the one
    // particleModules() gives.
    static const std::vector<std::pair<std::string, Maker>> m = {
        {"partballoon", [](const Value& o) { return partballoon::create(o); }},
        {"partbindleburst", [](const Value& o) { return partbindleburst::create(o); }},
        {"partbirthday", [](const Value& o) { return partbirthday::create(o); }},
        {"partblob", [](const Value& o) { return partblob::create(o); }},
        {"partbubbles", [](const Value& o) { return partbubbles::create(o); }},
        {"partcandy", [](const Value& o) { return partcandy(o); }},
        {"partconfetti", [](const Value& o) { return partconfettipiece::create(o); }},
        {"parteggattribute", [](const Value& o) { return parteggattribute::create(o); }},
        {"parteggpiece", [](const Value& o) { return parteggpiece::create(o); }},
        {"partfashionsparkle", [](const Value& o) { return partfashionsparkle::create(o); }},
        {"parthatchsparkle", [](const Value& o) { return parthatchsparklepiece::create(o); }},
        {"parthealth", [](const Value& o) { return parthealth::create(o); }},
        {"partheart", [](const Value& o) { return partheart::create(o); }},
        {"partpresent", [](const Value& o) { return partpresent::create(o); }},
        {"partrewardcoin", [](const Value& o) { return partrewardcoin::create(o); }},
        {"partrisingblob", [](const Value& o) { return partrisingblob::create(o); }},
        {"partshinystars", [](const Value& o) { return partshinystars::create(o); }},
        {"partsingularity", [](const Value& o) { return partsingularity::create(o); }},
        {"partsmoke", [](const Value& o) { return partsmokepuff::create(o); }},
        {"partsparkle", [](const Value& o) { return partsparkle::create(o); }},
        {"partspincoin", [](const Value& o) { return partspincoin::create(o); }},
        {"partspit", [](const Value& o) { return partspit::create(o); }},
        {"partsshipspark", [](const Value& o) { return partsshipspark::create(o); }},
        {"partstartransition", [](const Value& o) { return partstartransition::create(o); }},
        {"parttapblobs", [](const Value& o) { return parttapblobs::create(o); }},
        {"parttrail", [](const Value& o) { return parttrail::create(o); }},
    };
    return m;
}
}  // namespace

// The whole name has to match, without the "parts." that the registry puts in front. Null means
// that no such particle exists, so callers must test the result.
std::shared_ptr<qvl1000::qvParticleBase> makeParticle(const std::string& module, const Value& options) {
    for (const auto& [name, make] : makers())
        if (name == module) return make(options);
    return nullptr;
}

const std::vector<std::string>& particleModules() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& [name, make] : makers()) v.push_back(name);
        return v;
    }();
    return names;
}

void registerParticleClasses() {
    auto& reg = qvl1000::classes();
    for (const auto& [name, make] : makers()) {
        const std::string path = "parts." + name;
        // A path that is already taken stays as it is, so calling this twice does no harm and
        // whoever registered first keeps the name.
        if (reg.has(path)) continue;
        // The registered function outlives this loop, so it carries its own copy of the maker and
        // not a reference to the loop's entry.
        Maker m = make;
        reg.add(path, [m](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return m(o); });
    }
}

}  // namespace fx
