#include "game/fx/parteggattribute.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace fx {

using platform::Value;

parteggattribute::parteggattribute() {
    bounce = 0.7;
    friction = 0.35;
}

void parteggattribute::init(const Value& options) {
    Value pargs = options["pargs"];
    value = pargs["value"].toNumber(1);
    maxy = pargs["maxy"].toNumber(AS().height);
    doneFn_ = pargs["fn"];
    qvl1000::qv3DParticle::init(options);
    if (pargs["bounce"].isNumber()) bounce = pargs["bounce"].toNumber();
    alphaDie = false;
    std::weak_ptr<parteggattribute> weak = std::static_pointer_cast<parteggattribute>(shared_from_this());
    // The layer's clean-up calls fn itself: through the icon, so that it is the icon's one report.
    if (doneFn_.isFunction())
        fn = platform::fn([weak](const platform::Args& a) -> Value {
            if (auto p = weak.lock()) p->done(true, a.size() > 2 ? a[2] : Value(), a.size() > 2);
            return {};
        });
    auto g = group();
    if (!g) return;
    g->name = pargs["id"].toString("attributeIcon");
    // The meter's own icon when the host names none (the class's old default picture is gone).
    auto img = platform::display::newImage(g, pargs["icon"].toString("art/menus/meter/icon_mood_green.png"));
    if (img) img->setY(-img->height() / 2);
    if (pargs["notouch"].truthy()) return;
    g->addEventListener("touch", [weak](const Value&) -> Value {
        auto p = weak.lock();
        if (p && !p->destroyed()) p->done(true);
        return Value(false);  // not claimed
    });
}

void parteggattribute::update() {
    // Once on the ground (landed or touched) the meter moves the icon's group; the particle rests.
    if (onground || destroyed()) return;
    if (size < 0) setSize();
    qvl1000::qvParticleBase::update();
    update3D();
    if (x - sizew < 0 || x + sizew > AS().width) vx = -vx * bounce;
    if (y > maxy) y = maxy;
}

void parteggattribute::onSettle() {
    vx = vy = vz = 0;
    landed = true;
    onground = true;
    done(false);
}

Value parteggattribute::record() {
    std::weak_ptr<parteggattribute> weak = std::static_pointer_cast<parteggattribute>(weak_from_this().lock());
    return platform::tbl({{"value", value},
                          {"ui", group() ? Value(std::static_pointer_cast<platform::Object>(group())) : Value()},
                          {"die", platform::fn([weak](const platform::Args&) -> Value {
                               if (auto p = weak.lock(); p && !p->destroyed()) p->die();
                               return {};
                           })}});
}

void parteggattribute::done(bool touched, const Value& arg, bool withArg) {
    if (done_) return;
    done_ = true;
    if (touched) onground = true;
    Value cb = doneFn_;
    doneFn_ = Value();
    if (!cb.isFunction()) return;
    // The host gets the particle itself (its value, group and die); a particle no longer held
    // (its last owner letting it go) hands over its record instead.
    auto self = weak_from_this().lock();
    const Value icon = self ? Value(self) : record();
    if (withArg) cb.call({icon, Value(touched), arg});
    else cb.call({icon, Value(touched)});
}

void parteggattribute::teardown() {
    if (ui) platform::engine().transitions.cancel(platform::TweenablePtr(ui));
    done(false);
    fn = Value();
    qvl1000::qv3DParticle::teardown();
}

void parteggattribute::registerClass() {
    qvl1000::classes().add(kModulePath, [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return create(o); });
}

}  // namespace fx
