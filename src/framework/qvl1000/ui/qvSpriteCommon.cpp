/*
 * Ties display objects to their owning sprites and runs the sprite's shared life: set-up from
 * options, placement on screen, joining and leaving a layer. The tie sits in the display object's
 * userData and is weak, so a lookup gives null once the owner is gone. When init makes the group
 * itself, a shared_ptr must already hold the sprite, because it calls shared_from_this.
 */
#include "framework/qvl1000/ui/qvSpriteCommon.h"

#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::DisplayObject;
using platform::Value;

namespace {

// The `_parent` entry: a weak reference, so the group never keeps its owner alive.
class OwnerRef final : public platform::Object {
public:
    explicit OwnerRef(std::weak_ptr<qvClassBase> o) : owner(std::move(o)) {}
    const char* typeName() const override { return "owner"; }
    std::weak_ptr<qvClassBase> owner;
};

constexpr const char* kOwnerEntry = "_parent";

}  // namespace

std::shared_ptr<qvClassBase> ownerOf(DisplayObject& obj) {
    auto ref = obj.userData().get(kOwnerEntry).as<OwnerRef>();
    return ref ? ref->owner.lock() : nullptr;
}

void setOwner(DisplayObject& obj, const std::shared_ptr<qvClassBase>& owner) {
    obj.userData().set(kOwnerEntry, owner ? Value(std::make_shared<OwnerRef>(owner)) : Value());
}

void clearOwner(DisplayObject& obj) { obj.userData().set(kOwnerEntry, Value()); }

bool callOwnDestroy(DisplayObject& obj) {
    Value d = obj.userData().get("destroy");
    if (!d.isFunction()) return false;
    d.call({Value(obj.self())});
    return true;
}

void qvSpriteCommon::init(const Value& options) {
    // A display object set beforehand stays, and no owner entry is written for it here; ownerOf
    // finds this sprite only if setOwner was called too.
    if (!ui) {
        ui = platform::display::newGroup();
        setOwner(*ui, std::static_pointer_cast<qvClassBase>(shared_from_this()));
    }
    if (ui->name.empty()) ui->name = typeName();  // tree dumps name the owner
    qvMIXEnableDisable::init(options);
    if (auto parent = options.get("parent").as<platform::Group>()) parent->insert(ui);
    opt::number(options, "x", x);
    opt::number(options, "y", y);
    opt::number(options, "z", z);
    opt::number(options, "friction", friction);
    opt::number(options, "bounce", bounce);
    double v = 0;
    if (opt::number(options, "scale", v)) ui->setScale(v, v);
    bool b = false;
    if (opt::boolean(options, "visible", b)) ui->setVisible(b);
    if (opt::number(options, "alpha", v)) ui->setAlpha(v);
    if (opt::number(options, "rotation", v)) ui->setRotation(v);
    // Height lifts only the drawing: y 100 with z 30 puts the group at 70, and y stays 100.
    ui->setPosition(x, y - z);
    nid = takeId();
    initd = true;
}

void qvSpriteCommon::update() {
    if (ui) ui->setPosition(x, y - z);
}

void qvSpriteCommon::wasAdded(const std::shared_ptr<qvClassBase>& layer) {
    // Stored before the hook, so an onAdded override can already reach the layer.
    _layer = layer;
    onAdded();
}

void qvSpriteCommon::wasRemoved() {
    _layer.reset();
    onRemoved();
}

platform::GroupPtr qvSpriteCommon::group() const { return std::dynamic_pointer_cast<platform::Group>(ui); }

void qvSpriteCommon::onAdded() {
    // Also shows a sprite that init hid through visible = false.
    if (ui) ui->setVisible(true);
}

void qvSpriteCommon::teardown() {
    _layer.reset();
    qvMIXEnableDisable::teardown();
}

}  // namespace qvl1000
