#include "game/fx/parteggattribute.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "platform/display/display.h"

namespace fx {

using platform::Value;

void parteggattribute::init(const Value& options) {
    Value pargs = options["pargs"];
    value = pargs["value"].toNumber(0);
    doneFn_ = pargs["fn"];
    qvl1000::qv3DParticle::init(options);
    alphaDie = false;
    auto g = group();
    if (!g) return;
    g->name = pargs["id"].toString("attributeIcon");
    platform::display::newImage(g, pargs["icon"].toString("art/menus/meter/icon_mood_green.png"));
    std::weak_ptr<parteggattribute> weak = std::static_pointer_cast<parteggattribute>(shared_from_this());
    g->addEventListener("touch", [weak](const Value& e) -> Value {
        auto p = weak.lock();
        if (!p || p->destroyed() || e["phase"].toString() != "began") return Value(false);
        p->done(true);
        return Value(true);
    });
}

void parteggattribute::update() {
    // Once handed back, the meter moves the icon's group; the particle no longer places it.
    if (done_ || destroyed()) return;
    qvl1000::qv3DParticle::update();
}

void parteggattribute::onSettle() {
    vx = vy = vz = 0;
    landed = true;
    done(false);
}

Value parteggattribute::record() {
    std::weak_ptr<parteggattribute> weak = std::static_pointer_cast<parteggattribute>(shared_from_this());
    return platform::tbl({{"value", value},
                          {"ui", group() ? Value(std::static_pointer_cast<platform::Object>(group())) : Value()},
                          {"die", platform::fn([weak](const platform::Args&) -> Value {
                               if (auto p = weak.lock(); p && !p->destroyed()) p->die();
                               return {};
                           })}});
}

void parteggattribute::done(bool touched) {
    if (done_) return;
    done_ = true;
    if (doneFn_.isFunction()) doneFn_.call({record(), Value(touched)});
}

void parteggattribute::teardown() {
    done(false);
    qvl1000::qv3DParticle::teardown();
}

void parteggattribute::registerClass() {
    qvl1000::classes().add(kModulePath, [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return create(o); });
}

}  // namespace fx
