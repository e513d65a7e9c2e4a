#include "game/fx/particles.h"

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

struct Kind {
    const char* table;
    double alphaRate;  // fade per step
    double scaleMin, scaleMax;
};

const std::map<std::string, Kind>& kinds() {
    static const std::map<std::string, Kind> k = {
        {"smoke", {"art/global_assets/animation/vfx_poof", -0.025, 0.5, 0.9}},
        {"sparkle", {"art/global_assets/particles/vfx_shiny", -0.03, 0.3, 0.6}},
        {"confetti", {"art/global_assets/particles/vfx_confetti", -0.012, 0.25, 0.4}},
        {"candy", {"art/particles/partcandy", -0.02, 0.5, 0.5}},
    };
    return k;
}

std::map<std::string, platform::ImageSheetPtr>& sheets() {
    static std::map<std::string, platform::ImageSheetPtr> s;
    return s;
}

int frameCount(const std::string& table) {
    Value t = art::loadTable(table);
    Value sheet = art::getSheet(t);
    Value frames = sheet.isTable() && sheet["frames"].isTable() ? sheet["frames"] : sheet;
    return frames.isTable() ? static_cast<int>(frames.length()) : 0;
}

}  // namespace

// ---- Reward coin ----

std::shared_ptr<partrewardcoin> showerCoin(double x, double y, double height, double maxy, double value,
                                           std::function<void()> onLand) {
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
    coin->applyImpulseV(qvl1000::qvVector3(util::random(10, 75), 20, 200));
    return coin;
}

void partrewardcoin::init(const Value& options) {
    Value pargs = options["pargs"];
    value = pargs["value"].toNumber(1);
    maxy = pargs["maxy"].toNumber(AS().height);
    doneFn_ = pargs["fn"];
    qvl1000::qv3DParticle::init(options);
    bounce = pargs["bounce"].toNumber(0.8);
    alphaDie = true;
    if (auto g = group()) {
        platform::display::newImage(g, kCoinImage);
        if (!pargs["notouch"].truthy()) {
            std::weak_ptr<partrewardcoin> weak = std::static_pointer_cast<partrewardcoin>(shared_from_this());
            g->addEventListener("touch", [weak](const Value& e) -> Value {
                auto s = weak.lock();
                if (!s || s->destroyed() || e["phase"].toString() != "began") return Value(false);
                s->done(true);
                return Value(true);
            });
        }
    }
}

void partrewardcoin::update() {
    qvl1000::qv3DParticle::update();
    if (destroyed()) return;
    // The screen's sides send it back in.
    const auto& screen = AS().screen;
    if ((x < screen.left && vx < 0) || (x > screen.left + screen.width && vx > 0)) vx = -vx;
    if (y > maxy) {
        y = maxy;
        if (vy > 0) vy = 0;
    }
}

void partrewardcoin::onSettle() {
    qvl1000::qv3DParticle::onSettle();
    done();
}

void partrewardcoin::done(bool tapped) {
    if (done_) return;
    done_ = true;
    Value self = Value(std::static_pointer_cast<platform::Object>(shared_from_this()));
    if (!doneFn_.isFunction()) return;
    if (tapped) doneFn_.call({self, Value(true)});
    else doneFn_.call({self});
}

void partrewardcoin::teardown() {
    done();
    qvl1000::qv3DParticle::teardown();
}

// ---- Glowing blob ----

void partblob::init(const Value& options) {
    qvl1000::qv2DParticle::init(options);
    Value pargs = options["pargs"];
    auto g = group();
    if (!g) return;
    Value src = pargs["sources"];
    platform::DisplayObjectPtr img;
    if (src.isTable() && src[1].isString() && src[2].isTable()) {  // {sheet table, frames}
        if (auto sheet = art::newSheet(src[1].str())) {
            Value frames = src[2];
            int n = static_cast<int>(frames.length());
            int frame = n > 0 ? static_cast<int>(frames[static_cast<int>(util::random(1, n))].toNumber(1)) : 1;
            img = platform::display::newImage(g, sheet, frame);
        }
    } else {
        std::string path = kImage;
        if (src.isString()) path = src.str();
        else if (src.isTable() && src.length() > 0)
            path = src[static_cast<int>(util::random(1, static_cast<double>(src.length())))].toString(kImage);
        img = platform::display::newImage(g, path);
    }
    Value colors = pargs["colors"];
    if (colors.isTable() && colors[1].isTable()) colors = colors[static_cast<int>(util::random(1, static_cast<double>(colors.length())))];
    if (img && colors.isTable()) {
        auto ch = [&](int i) { return std::clamp(colors[i].toNumber(1), 0.0, 1.0); };
        img->setFillColor(ch(1), ch(2), ch(3));
    }
    if (img) img->setBlendMode(pargs["blendMode"].isString() ? pargs["blendMode"].str() : std::string("add"));
    if (pargs["scaleMin"].isNumber() && pargs["scaleMax"].isNumber()) {
        double a = pargs["scaleMin"].toNumber(), b = pargs["scaleMax"].toNumber();
        scale = a + util::random() * (b - a);
    } else {
        scale = util::random(6, 10) / 10.0;
    }
    g->setScale(scale, scale);
    alphaRate = pargs["alphaRate"].toNumber(alphaRate);
    scaleRate = pargs["scaleRate"].toNumber(-0.02);
    scaleSlow = pargs["scaleSlow"].toNumber(0.95);
    if (pargs["rot"].isNumber()) rot = pargs["rot"].toNumber();
    rotRate = pargs["rotRate"].toNumber(rotRate);
    if (pargs["ignoreall"].truthy()) ignoreTop = ignoreLeft = ignoreRight = ignoreDown = true;
}

void partblob::update() {
    qvl1000::qv2DParticle::update();
    if (destroyed()) return;
    if (scale > 0.03) {
        scale = std::max(0.0, scale + scaleRate);
        if (auto g = group()) g->setScale(scale, scale);
    }
    scaleRate *= scaleSlow;
}

// ---- Smoke, sparkle, confetti ----

void partfx::init(const Value& options) {
    kind = options["kind"].toString("smoke");
    qvl1000::qv2DParticle::init(options);
    auto it = kinds().find(kind);
    if (it == kinds().end()) return;
    alphaRate = it->second.alphaRate;
    auto g = group();
    if (!g) return;
    preload(kind);
    auto sheet = sheets()[kind];
    int n = frameCount(it->second.table);
    if (sheet && n > 0) {
        int frame = static_cast<int>(util::random(1, n));
        platform::display::newImage(g, sheet, frame);
    }
    double s = util::random() * (it->second.scaleMax - it->second.scaleMin) + it->second.scaleMin;
    g->setScale(s, s);
    if (kind == "candy" && options["scale"].isNumber()) g->setScale(options["scale"].toNumber(), options["scale"].toNumber());
    if (kind == "confetti" || kind == "candy") rot = util::random(-360, 360);
}

namespace {
std::shared_ptr<partfx> make(const char* kind, const Value& options) {
    Value o(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    o.set("kind", kind);
    return partfx::create(o);
}
}  // namespace

std::shared_ptr<partfx> partsmoke(const Value& options) {
    Value o(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    o.set("gy", -60);  // smoke drifts up
    return make("smoke", o);
}
std::shared_ptr<partfx> parthatchsparkle(const Value& options) {
    Value o(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    o.set("gy", 0);
    return make("sparkle", o);
}
std::shared_ptr<partfx> partconfetti(const Value& options) { return make("confetti", options); }
std::shared_ptr<partfx> partcandy(const Value& options) { return make("candy", options); }

void registerEffectParticles() {
    auto& reg = qvl1000::classes();
    if (!reg.has("parts.partcandy"))
        reg.add("parts.partcandy", [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return partcandy(o); });
    if (!reg.has("parts.partheart"))
        reg.add("parts.partheart", [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return partheart::create(o); });
}

void preload(const std::string& kind) {
    auto it = kinds().find(kind);
    if (it == kinds().end() || sheets()[kind]) return;
    sheets()[kind] = art::newSheet(it->second.table);
}

void unload(const std::string& kind) { sheets().erase(kind); }

bool loaded(const std::string& kind) {
    auto it = sheets().find(kind);
    return it != sheets().end() && it->second;
}

// ---- Health ----

void parthealth::init(const Value& options) {
    Value o(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    o.set("gravity", 0);
    o.set("gy", 0);
    qvl1000::qv2DParticle::init(o);
    if (auto g = group()) platform::display::newImage(g, kImage);
    born = clockMs();
}

void parthealth::update() {
    qvl1000::qv2DParticle::update();
    if (destroyed()) return;
    age = clockMs() - born;
    if (auto g = group()) g->setAlpha(std::clamp(1 - age / TTL, 0.0, 1.0));
    if (age >= TTL) die();
}

// ---- Spinner ----

spinner::spinner(const platform::GroupPtr& parent) {
    ui = platform::display::newGroup(parent);
    ui->name = "spinner";
    a_ = platform::display::newImage(ui, "art/fx/rays.png");
    b_ = platform::display::newImage(ui, "art/fx/rays.png");
    b_->setRotation(15);
    b_->setAlpha(0.6);
}

void spinner::update(double seconds) {
    if (!spin || !ui || !ui->isVisible() || ui->alpha() <= 0) return;
    a_->setRotation(std::fmod(a_->rotation() + 20 * seconds, 360));
    b_->setRotation(std::fmod(b_->rotation() - 30 * seconds, 360));
}

}  // namespace fx

namespace fx {

using platform::tbl;

void partheart::init(const Value& options) {
    Value o(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    o.set("alphaRate", -0.04);
    // Its bounds are named top and bottom (a layer in a body's frame passes its own).
    if (o.get("up").isNil() && options["top"].isNumber()) o.set("up", options["top"]);
    if (o.get("down").isNil() && options["bottom"].isNumber()) o.set("down", options["bottom"]);
    o.set("alphaDie", true);
    qvl1000::qv2DParticle::init(o);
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
        const double sx = p.x + util::random(-5, 5), sy = p.y + util::random(-10, 2.5);
        auto heart = partheart::create(tbl({{"timek", 1.5}, {"x", sx}, {"y", sy}, {"img", "art/particles/sparkleA1.png"}}));
        if (auto g = heart->group()) g->setScale(0.2, 0.2);
        double dx = sx - p.x, dy = sy - p.y, len = std::hypot(dx, dy);
        if (len == 0) dx = 1, dy = 0, len = 1;
        const double speed = util::random(300, 575);
        heart->applyImpulseV(qvl1000::qvVector3(dx / len * speed, dy / len * speed, 0));
        layer->add(heart);
    }
}

}  // namespace fx
