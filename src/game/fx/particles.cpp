/*
 * Gives the coins, blobs, candy, health icons and hearts their pictures and motion, and maps
 * effect kinds to the shared sheets loaded for them. Each init reads its options, runs a framework
 * init and then sets the fields and picture that must win over it; the update methods step the
 * particle once per frame. A coin reaches its host through a single report, whether it settles, is
 * tapped, is cleaned up or is torn down. Fade rates for hearts and health icons come from the
 * shared table, so their tuning is not here.
 */
#include "game/fx/particles.h"

#include "game/fx/partclasses.h"
#include "game/fx/partspincoin.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "game/art/sheets.h"
#include "game/util/random.h"

namespace fx {

using platform::Value;

namespace {

constexpr const char* kCoinImage = "art/global_assets/icon/icon_coin_straight.png";

// The looks of the old names, each served by the sheets of its class.
const std::map<std::string, std::vector<std::string>>& lookSheets() {
    // A look can need several sheets: preloading "sparkle" builds two, and it counts as loaded
    // only once both are there.
    static const std::map<std::string, std::vector<std::string>> m = {
        {"smoke", {"partsmoke"}},
        {"sparkle", {"parthatchsparkle", "partsparkle"}},
        {"confetti", {"partconfetti"}},
    };
    return m;
}

// A kind missing from the look table is tried as a module name, so "partsmoke" works as well as
// "smoke". A name unknown to both gives an empty list.
std::vector<SharedSheet*> sheetsOf(const std::string& kind) {
    std::vector<SharedSheet*> out;
    auto it = lookSheets().find(kind);
    if (it != lookSheets().end()) {
        for (const auto& m : it->second)
            if (auto* s = sharedSheet(m)) out.push_back(s);
    } else if (auto* s = sharedSheet(kind)) {
        out.push_back(s);
    }
    return out;
}

}  // namespace

// ---- Reward coin ----

std::shared_ptr<partrewardcoin> showerCoin(double x, double y, double height, double maxy, double value,
                                           std::function<void()> onLand) {
    // The coin ignores touches, so onLand normally means it settled; it also runs if the coin is
    // cleaned up or torn down first. A caller that counts landings therefore hears from each coin
    // once.
    auto coin = partrewardcoin::create(platform::tbl({
        {"x", x},
        {"y", y},
        {"z", height},
        {"scale", 0.35},
        {"gravity", -600},
        {"pargs", platform::tbl({{"notouch", true},
                                 {"bounce", 0.5},
                                 {"maxy", maxy},
                                 {"value", value},
                                 {"fn", platform::fn([onLand](const platform::Args&) -> Value {
                                      if (onLand) onLand();
                                      return {};
                                  })}})},
    }));
    // The sideways push is always positive, so shower coins drift right by varying amounts while
    // sharing the same upward throw.
    coin->applyImpulseV(qvl1000::qvVector3(util::random(10, 75), 20, 200));
    return coin;
}

partrewardcoin::partrewardcoin() {
    bounce = 0.8;
    friction = 0.15;
}

void partrewardcoin::init(const Value& options) {
    Value pargs = options["pargs"];
    value = pargs["value"].toNumber(1);
    maxy = pargs["maxy"].toNumber(AS().height);
    hostFn_ = pargs["fn"];
    qvl1000::qv3DParticle::init(options);
    // Read after the base init so that the host's number has the last word; showerCoin's 0.5
    // replaces the constructor's 0.8 this way.
    if (pargs["bounce"].isNumber()) bounce = pargs["bounce"].toNumber();
    // The layer's clean-up calls fn directly: it goes through the coin so it counts as its one report.
    if (hostFn_.isFunction()) {
        // The coin owns fn, so a strong pointer captured here would form a cycle and keep the coin
        // alive. The first argument passed in is dropped because report supplies the coin itself.
        std::weak_ptr<partrewardcoin> weak = std::static_pointer_cast<partrewardcoin>(shared_from_this());
        fn = platform::fn([weak](const platform::Args& a) -> Value {
            auto s = weak.lock();
            if (!s) return {};
            s->report(a.size() > 1 ? a[1] : Value(), a.size() > 2 ? a[2] : Value(), a.size() > 2);
            return {};
        });
    }
    auto g = group();
    if (!g) return;
    if (pargs["usespincoin"].truthy()) {
        if (auto sheet = art::newSheet(partspincoin::kSpinSheet)) {
            // An unrecognised setting spins at the slow cycle, and spinspeed is read only when the
            // setting is "custom".
            const std::string setting = pargs["spinsetting"].toString("slow");
            double cycle = partspincoin::kSlow;
            if (setting == "fast") cycle = partspincoin::kFast;
            else if (setting == "turbo") cycle = partspincoin::kTurbo;
            else if (setting == "custom") cycle = pargs["spinspeed"].toNumber(partspincoin::kSlow);
            auto sp = platform::display::newSprite(
                g, sheet, platform::tbl({{"name", "spin"}, {"start", 1}, {"count", 4}, {"time", cycle}, {"loopCount", 0}}));
            if (sp) {
                // A random first frame keeps coins thrown together from turning in step.
                sp->setFrame(static_cast<int>(util::random(1, 4)));
                sp->play();
                image = sp;
            }
        }
    }
    // Reached when no spin was asked for and also when the spin sheet or sprite could not be made,
    // so the coin still gets a picture.
    if (!image) image = platform::display::newImage(g, kCoinImage);
    // Lifts the picture by half its height so that a centre-anchored coin stands on the group's
    // origin, the point that lands, instead of sinking halfway below it.
    if (image) image->setY(-image->height() / 2);
    if (!pargs["notouch"].truthy()) {
        std::weak_ptr<partrewardcoin> weak = std::static_pointer_cast<partrewardcoin>(shared_from_this());
        g->addEventListener("touch", [weak](const Value&) -> Value {
            auto s = weak.lock();
            if (s && !s->destroyed()) s->done(true);
            return Value(false);  // not claimed: what lies below hears it too
        });
    }
}

void partrewardcoin::update() {
    if (onground) return;  // resting where it landed until its host takes it
    // A negative size means not yet measured, so measuring waits for the first step, when the
    // picture exists. The wall test in update3D relies on the resulting half-width.
    if (size < 0) setSize();
    qvl1000::qvParticleBase::update();
    update3D();
}

void partrewardcoin::update3D() {
    qvl1000::qv3DParticle::update3D();
    // Walls cost speed as well as turning the coin: at bounce 0.8, a vx of 50 at the right edge
    // becomes -40.
    if (x - sizew < 0 || x + sizew > AS().width) vx = -vx * bounce;
    if (y > maxy) y = maxy;
}

void partrewardcoin::onSettle() {
    // Set before the report, so a host callback already sees the coin at rest.
    onground = true;
    report(Value(), Value(), false);
}

// A tap freezes the coin even when its report is already spent; only the callback is limited to
// one call.
void partrewardcoin::done(bool tapped) {
    if (tapped) {
        report(Value(true), Value(), false);
        onground = true;
    } else {
        report(Value(), Value(), false);
    }
}

// The flag is set and the callback taken out before the call, so a host that destroys the coin
// from inside it cannot cause a second report through teardown. With an extra argument the second
// slot is passed even when nil, keeping that argument third; otherwise the host gets the coin and
// true for a tap, or the coin alone.
void partrewardcoin::report(const Value& second, const Value& arg, bool withArg) {
    if (reported_) return;
    reported_ = true;
    Value cb = hostFn_;
    hostFn_ = Value();
    if (!cb.isFunction()) return;
    Value self = Value(std::static_pointer_cast<platform::Object>(shared_from_this()));
    if (withArg) cb.call({self, second, arg});
    else if (second.truthy()) cb.call({self, second});
    else cb.call({self});
}

void partrewardcoin::teardown() {
    // A coin destroyed in flight still tells its host, and does so before the base teardown runs.
    if (!reported_) report(Value(), Value(), false);
    fn = Value();
    qvl1000::qv3DParticle::teardown();
}

// ---- Glowing blob ----

void partblob::init(const Value& options) {
    kind = "blob";
    qvl1000::qv2DParticle::init(options);
    blob = true;
    mass = options["mass"].toNumber(1);
    // Assigned after the base init, so an alphaRate at the top level of the options has no effect
    // here; only the one in pargs, read further down, replaces it. At -0.01 a full fade takes 100
    // frames.
    alphaRate = -0.01;
    Value pargs = options["pargs"].isTable() ? options["pargs"] : Value(platform::Table::make());
    auto g = group();
    if (!g) return;
    // One source: a path, or {sheet path, frame list, frame} (a random frame of the list without one).
    Value src = pargs["sources"];
    // Picks one entry at random, so sources must be a list: a single {path, frames, frame} has to
    // be wrapped in another table or its own parts would be drawn from.
    if (src.isTable() && src.length() > 0) src = src[static_cast<int>(util::random(1, static_cast<double>(src.length())))];
    if (src.isTable() && src[1].isString() && src[2].isTable()) {
        Value list = src[2];
        auto sheet = platform::display::newImageSheet(src[1].str(), platform::tbl({{"frames", list}}));
        // When the frame list does not yield a sheet, the path is tried as the name of a packed
        // art table. The random frame is still drawn from the length of the given list.
        if (!sheet && art::loadTable(src[1].str()).isTable()) sheet = art::newSheet(src[1].str());
        if (sheet) {
            int frame = src[3].isNumber() ? static_cast<int>(src[3].toNumber())
                                          : static_cast<int>(util::random(1, static_cast<double>(std::max<size_t>(1, list.length()))));
            image = platform::display::newImage(g, sheet, frame);
        }
    }
    // Covers plain paths as well as a sheet that failed to load; in the latter case src is a
    // table, so the default picture is used.
    if (!image) image = platform::display::newImage(g, src.isString() ? src.str() : std::string(kImage));
    Value colors = pargs["colors"];
    // The first element tells the two forms apart: {{1,0,0},{0,1,0}} is a list to pick from,
    // {1,0.5,0} is one colour. Missing channels count as 1.
    if (colors.isTable() && colors[1].isTable()) colors = colors[static_cast<int>(util::random(1, static_cast<double>(colors.length())))];
    if (image && colors.isTable()) {
        auto ch = [&](int i) { return std::clamp(colors[i].toNumber(1), 0.0, 1.0); };
        image->setFillColor(ch(1), ch(2), ch(3));
    }
    if (pargs["ignoreall"].truthy()) ignoreTop = ignoreLeft = ignoreRight = ignoreDown = true;
    if (pargs["scaleMin"].isNumber() && pargs["scaleMax"].isNumber()) {
        const double a = pargs["scaleMin"].toNumber(), b = pargs["scaleMax"].toNumber();
        scale = a + util::original_random() * (b - a);
    } else {
        scale = util::random(6, 10) / 10.0;
    }
    if (image) image->setScale(scale, scale);
    // Both bounds are needed for a random life; it is in seconds, as update subtracts scaled frame
    // time from it.
    if (pargs["lifeMin"].isNumber() && pargs["lifeMax"].isNumber()) {
        const double a = pargs["lifeMin"].toNumber(), b = pargs["lifeMax"].toNumber();
        life = a + util::original_random() * (b - a);
    }
    scaleRate = pargs["scaleRate"].toNumber(-0.02);
    scaleSlow = pargs["scaleSlow"].toNumber(0.95);
    alphaRate = pargs["alphaRate"].toNumber(alphaRate);
    Value po = pargs["parentOffset"];
    if (po.isTable()) parentOffset = Offset{po["x"].toNumber(), po["y"].toNumber()};
    scaleDie = pargs["scaleDie"].truthy();
    scaleVelocity = pargs["scaleVelocity"].toNumber(0);
    alphaVelocity = pargs["alphaVelocity"].toNumber(0);
    if (pargs["rot"].isNumber()) rot = pargs["rot"].toNumber();
    rotRate = pargs["rotRate"].toNumber(rotRate);
    if (image) image->setBlendMode(pargs["blendMode"].isString() ? pargs["blendMode"].str() : std::string("add"));
}

void partblob::update() {
    qvl1000::qv2DParticle::update();
    // The base step may already have ended the blob, so nothing below may touch it then.
    if (destroyed() || !image) return;
    const double dt = frameSeconds() * timek;
    // Acts per frame, with each step smaller than the last. With the defaults the steps sum to
    // 0.02 / (1 - 0.95) = 0.4, so a blob starting at 1.0 levels out near 0.6. The 0.03 floor stops
    // shrinking before the scale turns negative.
    if (image->xScale() > 0.03) {
        image->setScale(image->xScale() + scaleRate, image->yScale() + scaleRate);
        scaleRate *= scaleSlow;
    }
    scale = image->xScale();
    // Unlike alphaRate this is per second, and it fades the group rather than the picture.
    // Reaching zero ends the blob only if alphaDie is set.
    if (alphaVelocity != 0 && ui) {
        const double a = std::clamp(ui->alpha() + alphaVelocity * dt, 0.0, 1.0);
        ui->setAlpha(a);
        if (a == 0 && alphaDie) die();
    }
    if (scaleVelocity != 0) {
        // Clamped at zero because a negative scale would mirror the picture and let it grow again.
        const double sx = std::max(0.0, image->xScale() + scaleVelocity * dt), sy = std::max(0.0, image->yScale() + scaleVelocity * dt);
        image->setScale(sx, sy);
        scale = sx;
        if ((sx == 0 || sy == 0) && scaleDie) die();
    }
    if (life) {
        *life -= dt;
        if (*life <= 0) {
            *life = 0;
            die();
        }
    }
}

// ---- The looks ----

Value partfx::copyOptions(const Value& options) {
    // Only the top level is copied: setting a key leaves the caller's table alone, but nested
    // tables such as pargs stay shared.
    return options.isTable() ? Value(options.table()->shallowCopy()) : Value(platform::Table::make());
}

void partfx::init(const Value& options) {
    // A subclass that sets kind before calling this keeps it; otherwise the options decide. The
    // three flags need an exact match, so any other kind leaves them all false.
    if (kind.empty()) kind = options["kind"].toString("smoke");
    qvl1000::qv2DParticle::init(options);
    smoke = kind == "smoke";
    sparkle = kind == "sparkle";
    confetti = kind == "confetti";
}

std::shared_ptr<partfx> partsmoke(const Value& options) { return partsmokepuff::create(options); }
std::shared_ptr<partfx> parthatchsparkle(const Value& options) { return parthatchsparklepiece::create(options); }
std::shared_ptr<partfx> partconfetti(const Value& options) { return partconfettipiece::create(options); }

namespace {
class partcandyfall : public partfx {
public:
    static std::shared_ptr<partcandyfall> create(const Value& o) { return make<partcandyfall>(o); }
    const char* typeName() const override { return "partcandy"; }
    void init(const Value& options) override {
        kind = "candy";
        qvl1000::qv2DParticle::init(options);
        static const std::vector<std::string> kDefault = {"foodred", "foodred2", "foodyellow", "foodtan"};
        std::vector<std::string> names;
        // The first list holding a string wins, so imgs goes before pargs, and the built-in names
        // serve when neither has one.
        for (const Value& list : {options["imgs"], options["pargs"]}) {
            if (!names.empty() || !list.isTable()) continue;
            for (size_t i = 1; i <= list.length(); ++i)
                if (list[static_cast<int>(i)].isString()) names.push_back(list[static_cast<int>(i)].str());
        }
        if (names.empty()) names = kDefault;
        // The draw is 1-based and the vector 0-based: with four names, 1 to 4 becomes 0 to 3.
        const auto& name = names[static_cast<size_t>(util::random(1, static_cast<double>(names.size())) - 1)];
        if (auto g = group()) {
            auto img = platform::display::newImage(g, "art/particles/" + name + ".png");
            if (img) img->setY(-img->height() / 2);
        }
    }
};
}  // namespace

std::shared_ptr<partfx> partcandy(const Value& options) { return partcandyfall::create(options); }

void registerEffectParticles() { registerParticleClasses(); }

void preload(const std::string& kind) {
    for (auto* s : sheetsOf(kind)) s->preload();
}

void unload(const std::string& kind) {
    // Sheets are shared by module, so unloading "sparkle" also drops a "partsparkle" sheet that
    // was preloaded under its own name.
    for (auto* s : sheetsOf(kind)) s->unload();
}

bool loaded(const std::string& kind) {
    auto list = sheetsOf(kind);
    // The empty check matters because all_of is true for an empty list, which would report an
    // unknown kind as loaded.
    return !list.empty() && std::all_of(list.begin(), list.end(), [](SharedSheet* s) { return s->loaded(); });
}

// ---- Health ----

void parthealth::init(const Value& options) {
    Value o(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    // Set on a copy, overriding any rate the caller gave, so the fade always follows the table and
    // the caller can reuse its options.
    o.set("alphaRate", fadeRateOf("parthealth"));
    o.set("alphaDie", true);
    qvl1000::qv2DParticle::init(o);
    rot = 0;
    if (auto g = group()) platform::display::newImage(g, kImage);
}

// ---- Ray spinner ----

raySpinner::raySpinner(const platform::GroupPtr& parent) {
    ui = platform::display::newGroup(parent);
    ui->name = "spinner";
    a_ = platform::display::newImage(ui, "art/fx/rays.png");
    b_ = platform::display::newImage(ui, "art/fx/rays.png");
    b_->setRotation(15);
    b_->setAlpha(0.6);
}

void raySpinner::update(double seconds) {
    // While hidden or fully transparent the angles stand still, and turning resumes from where it
    // stopped.
    if (!spin || !ui || !ui->isVisible() || ui->alpha() <= 0) return;
    a_->setRotation(std::fmod(a_->rotation() + 20 * seconds, 360));
    // The layers turn against each other at a relative 50 degrees per second. fmod keeps the sign,
    // so this angle runs from 0 down towards -360: from 15, one second gives -15.
    b_->setRotation(std::fmod(b_->rotation() - 30 * seconds, 360));
}

}  // namespace fx

namespace fx {

using platform::tbl;

void partheart::init(const Value& options) {
    kind = "confetti";
    Value o(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    o.set("alphaRate", fadeRateOf("partheart"));
    // Its bounds are named top and bottom (a layer in a body's frame passes its own).
    if (o.get("up").isNil() && options["top"].isNumber()) o.set("up", options["top"]);
    // An explicit up or down beats top or bottom, which only fill a gap.
    if (o.get("down").isNil() && options["bottom"].isNumber()) o.set("down", options["bottom"]);
    o.set("alphaDie", true);
    qvl1000::qv2DParticle::init(o);
    // Set by hand because the init called above is qv2DParticle's, which bypasses the kind
    // matching in partfx::init.
    confetti = true;
    rot = 0;
    if (auto g = group()) {
        std::string img = options["img"].isString() ? options["img"].str() : DEFAULT_IMAGE;
        platform::display::newImage(g, img);
    }
}

void heartBurst(const std::shared_ptr<qvl1000::qv2DLayer>& layer, std::optional<platform::Point> at) {
    if (!layer) return;
    auto& as = AS();
    platform::Point p = at ? *at : platform::Point{util::random(0, as.width), util::random(0, as.height)};
    for (int i = 0; i < 25; ++i) {
        // The start is scattered in a small box reaching further up than down, so more hearts fly
        // upwards than downwards.
        const double sx = p.x + util::random(-5, 5), sy = p.y + util::random(-10, 2.5);
        auto heart = partheart::create(tbl({{"timek", 1.5}, {"x", sx}, {"y", sy}, {"img", "art/particles/sparkleA1.png"}}));
        if (auto g = heart->group()) g->setScale(0.2, 0.2);
        double dx = sx - p.x, dy = sy - p.y, len = std::hypot(dx, dy);
        // A heart starting exactly on the centre has no direction; it is sent right, which avoids
        // dividing by zero.
        if (len == 0) dx = 1, dy = 0, len = 1;
        const double speed = util::random(300, 575);
        // The offset is normalised so speed does not depend on how far out the heart began: offset
        // (3, -4) at speed 400 gives (240, -320).
        heart->applyImpulseV(qvl1000::qvVector3(dx / len * speed, dy / len * speed, 0));
        layer->add(heart);
    }
}

}  // namespace fx
