// The egg actor's props: worn clothes and face parts, the wardrobe's drag preview, the fashion
// game's multi-preview, the saved outfit (`visuals`) and its restore, stacking, hiding, the item
// sparkle burst and a feral egg's leaves.
#include <algorithm>
#include <cmath>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/clothslotspots.h"
#include "game/data/items/dbmanager.h"
#include "game/data/items/propitem.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/fx/particles.h"
#include "game/util/numbers.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace comps {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace disp = platform::display;
using data::db::DBTypes;

namespace {

using util::finite;
using util::num;

// Turns item definitions into images on the egg and keeps them in step with the saved outfit.
// addProp() makes one record per item, lists it in worn_, and files it by slot in props, as
// propPrev, or by id in multiPropPrev. restoreVisuals() replays a saved list through addProp()
// with a restoring flag that skips the saving. The images carry their definition in userData,
// which is how reordering, hiding and the edit mode find them. destroyPropImages() clears worn_
// but leaves the slot and preview tables to its callers.
uint32_t typeOf(const Value& def) { return static_cast<uint32_t>(num(def["type"])); }
bool isFaceType(uint32_t t) { return (t & (DBTypes::EYES | DBTypes::MOUTH)) != 0; }

// Gives the callers one shape to loop over: 3 becomes {3}, {3, 5} becomes a new list with the same
// entries, and anything else an empty list.
Value slotList(const Value& slots) {
    Value out = arr({});
    if (slots.isTable()) {
        for (size_t i = 1; i <= slots.length(); ++i) out.table()->append(slots[static_cast<int>(i)]);
    } else if (slots.isNumber()) {
        out.table()->append(slots);
    }
    return out;
}

Value deepCopy(const Value& v) { return v.isTable() ? Value(v.table()->deepCopy()) : v; }

// The clothes definition of a saved entry's id: a text id, or an old save's whole-number index.
ItemPtr itemOfEntryId(const Value& id) {
    auto db = dbmanager::instance();
    if (!db) return nullptr;
    if (id.isString()) return db->getById(id.str(), "clothes");
    // Only whole numbers can be an index, so 2.5 or a missing id ends here. Callers must be ready
    // for a null item.
    if (!finite(id) || id.toNumber() != std::floor(id.toNumber())) return nullptr;
    auto it = db->tables.find("clothes");
    if (it == db->tables.end() || !it->second) return nullptr;
    const Value& lookup = it->second->lookup;
    Value mapped = lookup[static_cast<int>(id.toNumber())];
    // The lookup may be keyed by number or by text, so index 12 is tried as 12 and then as "12".
    if (!mapped.isString()) mapped = lookup[std::to_string(static_cast<int>(id.toNumber())).c_str()];
    return mapped.isString() ? db->getById(mapped.str(), "clothes") : nullptr;
}

double orderOf(const Value& mslot) { return num(mslot["o"], 1); }

Value& userOf(const platform::DisplayObjectPtr& o, Value& holder) {
    // The returned reference points to the caller's holder, so it is good only until the holder is
    // filled again.
    holder = o->userData();
    return holder;
}

}  // namespace

// Takes either a slot record, whose "p" names the layer, or the name itself. An unknown or missing
// name falls back to the body layer.
platform::GroupPtr zaririactor::getBody(const Value& which) const {
    Value w = which.isTable() ? which["p"] : which;
    if (w.isString() && (w.str() == "cloth" || w.str() == "DEFAULT")) return clothui;
    if (w.isString() && w.str() == "bg") return clothbgui;
    return bodyui;
}

zaririactor::PropPtr zaririactor::propOf(const platform::DisplayObject* object) const {
    // Needed for more than speed: most records lack a front or back half, and a null object would
    // match their empty pointers.
    if (!object) return nullptr;
    for (const auto& p : worn_)
        if (p->img.get() == object || p->imgf.get() == object || p->imgb.get() == object) return p;
    return nullptr;
}

platform::DisplayObjectPtr zaririactor::makePropImage(const PropPtr& prop, const Value& pic,
                                                      const platform::GroupPtr& into) {
    const Value& def = prop->pdat;
    if (!into) return nullptr;
    // A number is a frame of the definition's sheet, while text names a single picture: "hat"
    // loads art/hat.png. The result can be null, and callers then go on without that part.
    if (pic.isNumber()) {
        if (!def["sheet"].isString()) return nullptr;
        return propitem::create(def, static_cast<int>(pic.toNumber()), into);
    }
    if (pic.isString() && !pic.str().empty()) return disp::newImage(into, "art/" + pic.str() + ".png");
    return nullptr;
}

void zaririactor::destroyProp(const platform::DisplayObjectPtr& object) {
    if (!object) return;
    // Eyes and mouth are components that own their group, so they are destroyed through the
    // component and its pointer is cleared. Removing just the group would leave eyes or mouth
    // pointing at a dead object.
    if (eyes && eyes->ui == object) {
        eyes->destroy();
        eyes.reset();
        return;
    }
    if (mouth && mouth->ui == object) {
        mouth->destroy();
        mouth.reset();
        return;
    }
    if (auto img = std::dynamic_pointer_cast<platform::ImageObject>(object)) propitem::destroy(img);
    else object->removeSelf();
}

// Any one image of a prop takes its other halves with it. An object that belongs to no record is
// destroyed alone.
void zaririactor::removeProp(const platform::DisplayObjectPtr& object) {
    if (auto prop = propOf(object.get())) destroyPropImages(prop);
    else destroyProp(object);
}

// Do not pass a reference to an element of worn_ itself, since the last line erases from that list
// while prop is still in use. The callers here hold their own pointers.
void zaririactor::destroyPropImages(const PropPtr& prop) {
    if (!prop) return;
    // A face part's group belongs to the eyes or mouth now worn; only its own component goes.
    destroyProp(prop->img);
    destroyProp(prop->imgf);
    destroyProp(prop->imgb);
    // The hidden picture behind a face part is a separate image from the component's group and
    // needs its own removal.
    if (prop->faceSource) propitem::destroy(prop->faceSource);
    prop->img.reset(), prop->imgf.reset(), prop->imgb.reset(), prop->faceSource.reset();
    worn_.erase(std::remove(worn_.begin(), worn_.end(), prop), worn_.end());
}

// Hiding keeps the images alive, which lets clearPreview() bring back what a preview covered.
void zaririactor::setPropHidden(const PropPtr& prop, bool hidden) {
    if (!prop) return;
    for (const auto& o : {prop->img, prop->imgf, prop->imgb})
        if (o) o->setVisible(!hidden);
}

// Returns nullopt when the item is declined, and in that case nothing has changed. Otherwise it
// returns a result even if no picture could be made, so result.prop->img may be null. A plain call
// saves the item and applies its effects; preview, multipreview and restoring leave out that step.
std::optional<zaririactor::AddPropResult> zaririactor::addProp(const ItemPtr& item, const Value& optionsIn) {
    // 1. Declines.
    if (!item || destroyed() || !eui) return std::nullopt;
    const Value o = optionsIn.isTable() ? optionsIn : Value(platform::Table::make());
    const bool preview = o["preview"].truthy(), multi = o["multipreview"].truthy(), restoring = o["restoring"].truthy();
    // One preview at a time: clearPreview() has to run before the next is accepted.
    if (preview && propPrev) return std::nullopt;

    // 2. The prop record.
    auto prop = std::make_shared<Prop>();
    prop->item = item;
    // The steps below write slots, mslot, vd, free and bodypart into pdat. Working on a copy keeps
    // these per-wearing values out of the item's own definition.
    Value pdat = deepCopy(item->def);
    if (!pdat.isTable()) pdat = Value(platform::Table::make());
    prop->pdat = pdat;
    const Value slots = slotList(pdat["slots"]);
    pdat.set("slots", slots);
    // The first slot alone decides layer, offsets and order class; the other slots matter only for
    // what gets displaced.
    const Value mslot = clothslotspots::getMSlot(slots.length() > 0 ? slots[1] : Value());
    pdat.set("mslot", mslot);
    const Value vd = o["vd"];
    pdat.set("vd", vd);
    if (!finite(pdat["rot"])) pdat.set("rot", 0);
    const bool isFree = pdat["free"].truthy() || mslot["free"].truthy();
    pdat.set("free", isFree);
    // The sixth element of a saved entry is true for the face records that restoreVisuals()
    // creates.
    pdat.set("bodypart", vd.isTable() && vd[6] == Value(true));

    // 3. An unlimited slot that takes no preview.
    if (preview && !restoring && mslot["nolim"].truthy() && !mslot["preview"].truthy()) return std::nullopt;

    // 4. Where the main image goes.
    const double fx = num(mslot["fx"]), fy = num(mslot["fy"]);
    const double itemRot = num(pdat["rot"]);
    const double itemScale = num(pdat["scale"], 1);
    const bool hasOffsets = !pdat["dx"].isNil() || !pdat["dy"].isNil() || !mslot["fx"].isNil() || !mslot["fy"].isNil();
    double x = 0, y = 0, rot = itemRot, scale = itemScale;
    // An item in a fixed slot takes its place from the definition and the slot alone; x, y, rot
    // and scale in the options matter just for free items, apart from the multi-preview shift
    // below.
    if (!isFree) {
        x = fx + dim(pdat["dx"]);
        y = fy + dim(pdat["dy"]);
    } else if (restoring) {
        // Saved values are relative to the slot and the item, so both are added back here. This
        // mirrors how step 10 writes them.
        x = num(o["x"]) + fx + num(pdat["dx"]);
        y = num(o["y"]) + fy + num(pdat["dy"]);
        rot = num(o["rot"]) + itemRot;
        scale = num(o["scale"], 1) * itemScale;
    } else {
        scale = finite(o["scale"]) ? o["scale"].toNumber() : itemScale;
        rot = finite(o["rot"]) ? o["rot"].toNumber() : itemRot;
        if (hasOffsets) {
            x = fx + dim(pdat["dx"]);
            y = fy + dim(pdat["dy"]);
        } else {
            auto g = group();
            const double ax = g ? g->x() : 0, ay = g ? g->y() : 0;
            const double H = body ? body->height() : 0;
            // Turns a drop point into a place relative to the actor, with y shifted by the body
            // height. With the actor at (300, 600) and a body 400 high, a drop at (350, 500) gives
            // x = 50 and y = 500 - 600 + 400 = 300.
            x = num(o["x"], ax) - ax;
            y = num(o["y"], ay + H / 2) - ay + H;
        }
    }
    if (multi) {
        x += num(o["x"]);
        y += num(o["y"]);
    }

    // 5. The main image (the eyes or mouth for a face item).
    const uint32_t type = typeOf(pdat);
    const auto layer = getBody(mslot);
    Value pic = !pdat["img"].isNil() ? pdat["img"] : pdat["icon"];
    // Listed before any image exists, so the record can be found and removed even if its pictures
    // fail to load.
    worn_.push_back(prop);
    Value holder;
    auto tag = [&](const platform::DisplayObjectPtr& obj, bool withPid) {
        Value& ud = userOf(obj, holder);
        ud.set("pdat", pdat);
        ud.set("_editable", isFree);
        if (withPid) ud.set("_pid", pdat["id"]);
    };
    if (type & (DBTypes::EYES | DBTypes::MOUTH)) {
        auto source = faceImage(pdat, clothui);
        // The picture only feeds the eyes or mouth component, so it is hidden and kept in
        // faceSource for later removal. What the prop shows is the component's own group; if the
        // setter fails, img stays null.
        if (source) {
            source->setVisible(false);
            prop->faceSource = source;
            prop->face = true;
            if (type & DBTypes::EYES) {
                if (setEyes(Value(source))) {
                    // Moving the group into clothui puts the face in the same stack as the
                    // clothes, so it can be reordered among them.
                    clothui->insert(eyes->ui);
                    prop->img = eyes->ui;
                }
            } else if (setMouth(Value(source), pdat)) {
                clothui->insert(mouth->ui);
                prop->img = mouth->ui;
            }
        }
    } else {
        prop->img = makePropImage(prop, pic, layer);
    }
    if (prop->img) {
        if (auto app = game::context(); app && app->microdebug) prop->img->setAlpha(0.5);
        tag(prop->img, !prop->face);
        // The component lays out its own group, so the position, scale and rotation worked out
        // above are not applied to a face.
        if (!prop->face) {
            prop->img->setScale(scale, scale);
            prop->img->setPosition(x, y);
            prop->img->setRotation(rot);
        }
    }
    // 6. The front half, above the main image.
    if (!pdat["imgf"].isNil()) {
        // The assignment inside the condition is intended: a picture that fails to load leaves
        // imgf null and the half is skipped. Scale and offsets have their own fields, and each
        // falls back to the main image's field on its own.
        if ((prop->imgf = makePropImage(prop, pdat["imgf"], layer))) {
            const double s = num(pdat["scalef"], itemScale);
            prop->imgf->setScale(s, s);
            prop->imgf->setRotation(itemRot + rot);
            prop->imgf->setPosition(fx + dim(!pdat["dxf"].isNil() ? pdat["dxf"] : pdat["dx"]),
                                    fy + dim(!pdat["dyf"].isNil() ? pdat["dyf"] : pdat["dy"]));
            tag(prop->imgf, true);
        }
    }
    // 7. The back half, behind the body.
    if (!pdat["imgb"].isNil()) {
        // The back half goes to clothbgui whatever layer the slot names, which is why
        // reorderProp() treats it apart.
        if ((prop->imgb = makePropImage(prop, pdat["imgb"], clothbgui))) {
            const double s = num(pdat["scaleb"], itemScale);
            prop->imgb->setScale(s, s);
            prop->imgb->setRotation(itemRot + rot);
            prop->imgb->setPosition(fx + dim(!pdat["dxb"].isNil() ? pdat["dxb"] : pdat["dx"]),
                                    fy + dim(!pdat["dyb"].isNil() ? pdat["dyb"] : pdat["dy"]));
            tag(prop->imgb, true);
        }
    }

    // 8. Exclusive slots: each displaced item is handled once, however many slots it shares.
    auto egg = model();
    AddPropResult result;
    result.mslot = mslot;
    result.prop = prop;
    for (size_t i = 1; i <= slots.length(); ++i) {
        const Value sv = slots[static_cast<int>(i)];
        if (!finite(sv) || sv.toNumber() <= 0) continue;
        const int slot = static_cast<int>(sv.toNumber());
        // An unlimited slot is never entered in props, so items there pile up and displace
        // nothing.
        if (clothslotspots::getMSlot(sv)["nolim"].truthy()) continue;
        auto it = props.find(slot);
        // Take an old coat in slots 3 and 5 and a new one in the same slots. On a plain call the
        // coat is erased from both at slot 3, so slot 5 finds nothing. In a preview its entries
        // stay, and the search in displaced is what stops it being handled again at slot 5.
        if (it != props.end() && it->second && it->second != prop &&
            std::find(result.displaced.begin(), result.displaced.end(), it->second) == result.displaced.end()) {
            PropPtr old = it->second;
            result.displaced.push_back(old);
            if (preview) {
                setPropHidden(old, true);
            } else {
                destroyPropImages(old);
                if (!multi) {
                    // Erases the old item from all its slots, also those the new item does not
                    // use, or props would keep pointing at a record without images.
                    for (auto p = props.begin(); p != props.end();)
                        p = p->second == old ? props.erase(p) : std::next(p);
                    if (egg) egg->applyItem(old->item ? Value(std::static_pointer_cast<platform::Object>(old->item)) : old->pdat,
                                            1, false, 0, true);
                }
            }
        }
        if (!preview && !multi) props[slot] = prop;
    }

    // 9. Previews.
    if (preview) propPrev = prop;
    if (multi) {
        const std::string key = pdat["id"].toString();
        // Multi-previews are keyed by item id, so showing the same item again first destroys the
        // images of its earlier preview.
        if (auto it = multiPropPrev.find(key); it != multiPropPrev.end() && it->second != prop) destroyPropImages(it->second);
        multiPropPrev[key] = prop;
    }

    // 10. The saved outfit and the item's effects.
    if (!restoring && !preview && !multi && egg && stats.isTable()) {
        // Entry layout by index: 1 id, 2 and 3 offset, 4 rotation, 5 scale, 6 face flag, 7 user
        // name, 8 housetype.
        Value rec = arr({pdat["id"]});
        if (isFree) {
            rec.set(2, x - (fx + num(pdat["dx"])));
            rec.set(3, y - (fy + num(pdat["dy"])));
            // Only the difference from the item's own values is stored. An item with rotation 15
            // and scale 0.5, worn at 45 and 1, is saved as 30 and 2, and restoring gives 30 + 15 =
            // 45 and 2 * 0.5 = 1. The check for 0 on the next line avoids a division by zero.
            rec.set(4, rot - itemRot);
            rec.set(5, itemScale != 0 ? scale / itemScale : scale);
        } else {
            // These are the neutral values: no shift, no turn, and scale 1.
            rec.set(2, 0), rec.set(3, 0), rec.set(4, 0), rec.set(5, 1);
        }
        rec.set(6, false);
        if (stats["isMultiplayer"].truthy()) {
            rec.set(7, data::models::currentUserName());
            egg->addToActivityFeed(data::models::tuningValue("MP_ACTIVITY_DRESSED"), arr({pdat["id"]}));
        }
        if (o["housetype"].isString()) {
            // Fills index 7 so that writing index 8 leaves no gap in the list.
            if (rec[7].isNil()) rec.set(7, false);
            rec.set(8, o["housetype"]);
        }
        Value visuals = stats["visuals"];
        if (!visuals.isTable()) {
            visuals = arr({});
            stats.set("visuals", visuals);
        }
        // In front of the first entry of the same or a higher order class; an entry the clothes
        // table does not know keeps its place and is passed over.
        const double order = orderOf(mslot);
        // Starts one past the end, so an item of the highest class is appended. With saved classes
        // 1, 2, 4 and a new item of class 2 the loop stops at 2, giving 1, new, 2, 4. As
        // restoreVisuals() adds from the back, the new item lies above the older one of its class.
        size_t at = visuals.length() + 1;
        for (size_t i = 1; i <= visuals.length(); ++i) {
            Value e = visuals[static_cast<int>(i)];
            auto known = e.isTable() ? itemOfEntryId(e[1]) : nullptr;
            if (!known) continue;
            if (orderOf(clothslotspots::getMSlot(known->def["slots"])) >= order) {
                at = i;
                break;
            }
        }
        visuals.table()->insert(at, rec);
        pdat.set("vd", rec);
        egg->dirty = true;
        modified = true;
        egg->applyItem(Value(std::static_pointer_cast<platform::Object>(item)));
    }

    // 11. The sparkle burst.
    if (o["additemvfx"].truthy()) {
        const double delay = preview ? num(data::models::tuningValue("EGGITEM_PARTICLE_DELAY_PREVIEW"), 0)
                                     : num(data::models::tuningValue("EGGITEM_PARTICLE_DELAY_PURCHASE"), 0);
        // x and y are captured by value, so the burst appears where the item was put.
        // restoreVisuals() does not pass additemvfx, so a restore sets off no bursts.
        trackTimer("addProp", delay, [this, x, y] { addItemParticles(x, y); });
    }
    return result;
}

void zaririactor::clearPreview() {
    if (!propPrev) return;
    PropPtr prev = propPrev;
    // Cleared through a local copy, which keeps the record alive for the slot walk below while
    // addProp() is already free to accept a new preview.
    propPrev.reset();
    destroyPropImages(prev);
    const Value slots = prev->pdat["slots"];
    for (size_t i = 1; slots.isTable() && i <= slots.length(); ++i) {
        const Value sv = slots[static_cast<int>(i)];
        if (!finite(sv)) continue;
        // Undoes the hiding done by addProp(). A preview does not touch props, so its slots still
        // lead to the items it covered.
        if (auto it = props.find(static_cast<int>(sv.toNumber())); it != props.end()) setPropHidden(it->second, false);
    }
}

void zaririactor::clearMultiPreview() {
    if (multiPropPrev.empty()) return;
    auto all = std::move(multiPropPrev);
    // A moved-from map has no guaranteed content, so it is cleared explicitly before the images
    // go.
    multiPropPrev.clear();
    for (auto& [id, p] : all) destroyPropImages(p);
}

// Without a list the saved outfit in stats is used. The list is edited in place when face entries
// are missing, so a caller's own table can grow.
void zaririactor::restoreVisuals(const Value& listIn) {
    if (destroyed() || !eui) return;
    restoringVisuals = true;
    auto db = dbmanager::instance();
    // Remembers whether the table was in use before, so that the end of the method unloads only
    // what this call loaded.
    const bool wasLoaded = db && db->isLoaded("clothes");
    if (db) db->load(std::vector<std::string>{"clothes"});
    // Another list replaces what the actor wears now (the face included).
    for (auto p : std::vector<PropPtr>(worn_)) destroyPropImages(p);
    props.clear();
    propPrev.reset();
    multiPropPrev.clear();

    Value list = listIn;
    if (!list.isTable()) list = stats.isTable() ? stats["visuals"] : Value();
    if (!list.isTable()) {
        list = arr({});
        // The empty list is stored in stats as well, so the face added below becomes part of the
        // saved outfit.
        if (stats.isTable()) stats.set("visuals", list);
    }
    const Value eyesId = edata["face"][1], mouthId = edata["face"][2];
    // Neutral placement, with the sixth element true to mark the entry as part of the face.
    auto faceRecord = [](const Value& id) { return arr({id, 0, 0, 0, 1, true}); };
    auto holds = [&list](const Value& id) {
        for (size_t i = 1; i <= list.length(); ++i)
            if (list[static_cast<int>(i)].isTable() && list[static_cast<int>(i)][1] == id) return true;
        return false;
    };
    const size_t before = list.length();
    if (list.length() == 0) {
        list.table()->append(faceRecord(eyesId));
        list.table()->append(faceRecord(mouthId));
    } else {
        // A missing face part goes to the front, and the front is drawn on top. {hat} becomes
        // {eyes, hat} and then {eyes, mouth, hat}.
        if (!holds(eyesId)) list.table()->insert(1, faceRecord(eyesId));
        if (!holds(mouthId)) list.table()->insert(std::min<size_t>(2, list.length() + 1), faceRecord(mouthId));
    }
    // The face just given is the egg's own outfit now: saved with this frame.
    if (list.length() != before && stats.isTable() && list == stats["visuals"])
        if (auto egg = model()) egg->persistChange();

    // From the back, so the front-most entry is added last and lies on top.
    for (size_t i = list.length(); i >= 1; --i) {
        Value rec = list[static_cast<int>(i)];
        if (!rec.isTable()) {
            Log::warn("zaririactor:restoreVisuals - Unable to find item in vis array: {}", rec);
            continue;
        }
        // With noClothes set, only the entries marked as face are put on.
        if (noClothes && !rec[6].truthy()) continue;
        auto item = itemOfEntryId(rec[1]);
        if (!item && rec[6].truthy() && (rec[1] == eyesId || rec[1] == mouthId)) {
            // A face the clothes table does not hold still shows: its picture names the sheet.
            const bool isEyes = rec[1] == eyesId;
            item = ItemBase::create(tbl({{"def", tbl({{"id", rec[1]}, {"sheet", rec[1]}, {"slots", isEyes ? 8 : 9},
                                                      {"type", isEyes ? DBTypes::EYES : DBTypes::MOUTH}})}}));
        }
        if (!item) {
            Log::warn("zaririactor:restoreVisuals - Unable to find item in vis array: {}", rec);
            continue;
        }
        // The whole entry travels along as vd, which is where addProp() reads the face flag.
        addProp(item, tbl({{"restoring", true}, {"x", rec[2]}, {"y", rec[3]}, {"rot", rec[4]}, {"scale", rec[5]},
                           {"vd", rec}, {"housetype", rec[8]}}));
    }
    restoreDirtVisuals();
    // Must come after the loop, since itemOfEntryId() reads this table for each entry.
    if (db && !wasLoaded) db->unload("clothes");
    // The early return sits before the flag is raised and there is none in between, so the flag
    // does not stay set.
    restoringVisuals = false;
}

// Moves an image one step within its layer: a positive direction towards the top, zero or less
// towards the bottom. An image at the end of its layer stays where it is.
void zaririactor::reorderProp(const platform::DisplayObjectPtr& image, int direction, bool alone) {
    if (!model() || !image) return;
    Value pdat = image->userData()["pdat"];
    if (!pdat.isTable()) {
        Log::warn("zaririactor.reorderProp: vis has no pdat??");
        return;
    }
    auto prop = propOf(image.get());
    const bool isBack = prop && prop->imgb == image;
    auto layerGroup = isBack ? clothbgui : getBody(pdat["mslot"]);
    // The face sits in clothui whatever layer its slot record names, so searching the slot's layer
    // could miss it.
    if (prop && prop->face && prop->img == image) layerGroup = clothui;
    if (!layerGroup) return;
    const int at = layerGroup->indexOf(image.get());
    const int n = layerGroup->numChildren();
    // Positions count from 1, and a smaller value means the image is not in this layer.
    if (at >= 1) {
        if (direction > 0 && at < n) layerGroup->insert(at + 1, image);
        else if (direction <= 0 && at > 1) layerGroup->insert(at - 1, image);
    }
    // The back half moves the opposite way: as the front rises above other clothes, the back sinks
    // below theirs. Passing alone as true keeps this to a single extra call.
    if (!alone && !isBack && prop && prop->imgb) reorderProp(prop->imgb, -direction, true);
}

std::vector<platform::DisplayObjectPtr> zaririactor::getBodyVisuals() const {
    std::vector<platform::DisplayObjectPtr> out;
    for (const auto& layerGroup : {clothui, bodyui, clothbgui}) {
        if (!layerGroup) continue;
        // Within each layer the order is bottom to top. The pdat check passes over children that
        // are no props, such as the leaves.
        for (const auto& c : layerGroup->children())
            if (c && c->userData()["pdat"].isTable()) out.push_back(c);
    }
    return out;
}

// Walks the same layers as getBodyVisuals() but lists the topmost child of each layer first.
std::vector<platform::DisplayObjectPtr> zaririactor::getBodyVisualsLayer() const {
    std::vector<platform::DisplayObjectPtr> out;
    for (const auto& layerGroup : {clothui, bodyui, clothbgui}) {
        if (!layerGroup) continue;
        // Held in one reference so that rbegin() and rend() come from the same container.
        const auto& kids = layerGroup->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (*it && (*it)->userData()["pdat"].isTable()) out.push_back(*it);
    }
    return out;
}

std::vector<platform::DisplayObjectPtr> zaririactor::openEditMode() {
    Log::debug("Actor's edit mode opened");
    return getBodyVisuals();
}

void zaririactor::closeEditMode() { Log::debug("Actor's edit mode closed"); }

void zaririactor::hideProps() {
    // Eyes and mouth stay visible, since an egg without clothes still needs its face.
    for (const auto& v : getBodyVisuals())
        if (!isFaceType(typeOf(v->userData()["pdat"]))) v->setVisible(false);
    propsHidden = true;
}

void zaririactor::showProps() {
    if (!clothui) return;
    propsHidden = false;
    for (const auto& v : getBodyVisuals()) v->setVisible(true);
}

void zaririactor::hideNonProps() {
    for (const auto& g : {partui, stinkui, fleaui, sicknessui, particleui, eggPrefLayer})
        if (g) g->setVisible(false);
    // This group is blanked through alpha, so its visible flag is left as it was.
    if (jealousyGroup) jealousyGroup->setAlpha(0);
    for (auto& z : dirts)
        if (z && z->obj) z->obj->setVisible(false);
}

// Forgets who holds these slots but removes no image: the props stay in worn_ and on screen. Takes
// a single number or a list.
void zaririactor::clearSlots(const Value& slots) {
    const Value list = slotList(slots);
    for (size_t i = 1; i <= list.length(); ++i)
        if (finite(list[static_cast<int>(i)])) props.erase(static_cast<int>(list[static_cast<int>(i)].toNumber()));
}

void zaririactor::setBodyMask() {
    // Without a usable mask the body is simply left unmasked.
    if (!bodyui || !eggmask || eggmask->missing) return;
    const double H = body ? body->height() : 0;
    eggmask->x = 0;
    // Centres the mask halfway down the body: a height of 400 puts it at 200.
    eggmask->y = H / 2;
    eggmask->xScale = eggmask->yScale = 1.010101;
    bodyui->setMask(eggmask);
}

void zaririactor::addItemParticles(double x, double y) {
    if (destroyed() || !layer2D) return;
    auto B = [](const char* k) { return data::models::tuningValue(k); };
    const int n = static_cast<int>(num(B("EGGITEM_NUM_PARTICLES"), 0));
    const double vary = num(B("EGGITEM_PARTICLE_POSITION_VARY"), 0);
    const double pscale = num(B("EGGITEM_PARTICLE_SCALE"), 1);
    // Draws a whole number from inside the range. With a vary of 25, x runs from -12 to 12 and y
    // from -25 to 6, so the burst leans upwards. If rounding leaves no span, as with a vary of 0,
    // the lower bound is used without a draw.
    auto whole = [](double a, double b) {
        const double lo = std::ceil(a), hi = std::floor(b);
        return hi > lo ? util::random(lo, hi) : lo;
    };
    for (int i = 0; i < n; ++i) {
        auto p = fx::partheart::create(tbl({{"img", "art/global_assets/particles/vfx_shiny_white.png"},
                                            {"timek", num(B("EGGITEM_PARTICLE_TTL"), 1000) / 1000},
                                            {"x", x + whole(-vary / 2, vary / 2)},
                                            {"y", y + whole(-vary, vary / 4)},
                                            {"left", -500}, {"right", 500}, {"top", -500}, {"bottom", 500}}));
        if (auto g = p->group()) g->setScale(pscale, pscale);
        p->applyImpulseV(qvl1000::qvVector3(whole(num(B("EGGITEM_PARTICLE_MIN_X_SPEED")), num(B("EGGITEM_PARTICLE_MAX_X_SPEED"))),
                                            whole(num(B("EGGITEM_PARTICLE_MIN_Y_SPEED")), num(B("EGGITEM_PARTICLE_MAX_Y_SPEED"))), 0));
        layer2D->add(p);
    }
}

void zaririactor::addLeaves() {
    if (!clothui) return;
    auto sheet = art::newSheet("art/backyard/backyard_common");
    const Value table = art::loadTable("art/backyard/backyard_common");
    if (!sheet) return;
    // Three layouts of three {x, y} spots. The layout index and the leaf count below are drawn to
    // fit these sizes, so change them together.
    static const double kLayouts[3][3][2] = {{{-50, 260}, {10, 400}, {80, 60}},
                                             {{-140, 200}, {110, 140}, {115, 380}},
                                             {{10, 40}, {-110, 230}, {-60, 360}}};
    const int layout = static_cast<int>(util::random(1, 3)) - 1;
    const double mirror = util::random(1, 2) == 1 ? -1 : 1;
    const int count = static_cast<int>(util::random(2, 3));
    for (int i = 0; i < count; ++i) {
        const char* name = util::random(1, 2) == 1 ? "leaf_fall_red" : "leaf_fall_yellow";
        auto frame = art::getFrameIndex(table, name);
        // A frame name missing from the table costs that one leaf; the others are still placed.
        if (!frame) continue;
        auto leaf = disp::newImage(clothui, sheet, *frame);
        if (!leaf) continue;
        leaf->name = "leaf";
        // Mirroring flips x only, and each axis gets its own shift of up to 5. The spot {-50, 260}
        // mirrored lands between 45 and 55 across and between 255 and 265 down.
        leaf->setPosition(kLayouts[layout][i][0] * mirror + util::random(-5, 5), kLayouts[layout][i][1] + util::random(-5, 5));
        leaf->setRotation(util::random(0, 359));
    }
}

}  // namespace comps
