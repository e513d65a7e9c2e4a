/*
 * Draws an egg's name on a ribbon and adds controls around it to suit the place it is shown in.
 * create makes the outer group and hands over to refresh, which builds the ribbon, label and edit
 * icon in bannerui, and the emblem, camera and shared-egg plate directly in ui. Text changes go
 * through updateText, which fits the label and moves the edit icon with it. The allowInput flag
 * links the edit icon to the rename popup, so that one tap is handled at a time.
 */
#include "game/comps/hud/EggNameBanner.h"

#include "game/services/namedPopups.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/data/shell.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {


// Without a session user the tutorial counts as running, which keeps the rename, emblem and camera
// controls away.
bool tutorialRunning() {
    auto u = data::models::sessionUser();
    return !(u && u->sess("tutBackyard").toString("") == "done");
}

Value objectValue(const platform::DisplayObjectPtr& o) { return Value(std::static_pointer_cast<platform::Object>(o)); }

// Takes either named fields, {r, g, b}, or a list counted from 1. If neither form is found the
// caller's values stay as they were, so they serve as the defaults.
void colorOf(const Value& v, double& r, double& g, double& b) {
    if (!v.isTable()) return;
    if (v["r"].isNumber()) {
        r = v["r"].toNumber(), g = v["g"].toNumber(), b = v["b"].toNumber();
    } else if (v[1].isNumber()) {
        r = v[1].toNumber(), g = v[2].toNumber(), b = v[3].toNumber();
    }
}

}  // namespace

std::shared_ptr<EggNameBanner> EggNameBanner::create(const Value& options) {
    auto parent = std::dynamic_pointer_cast<platform::Group>(options["parent"].object());
    if (!parent) return nullptr;
    // The shared_ptr must exist before refresh runs, since refresh calls weak_from_this, which
    // would give an empty pointer inside the constructor.
    std::shared_ptr<EggNameBanner> b(new EggNameBanner());
    b->ui = disp::newGroup(parent);
    b->ui->name = "banner";
    b->refresh(options);
    return b;
}

void EggNameBanner::refresh(const Value& o) {
    const std::string text = o["text"].toString("");
    // create still returns a banner in this case, holding only its empty group and with built not
    // set here.
    if (text.empty()) return;  // nothing is built
    built = true;
    egg_ = std::dynamic_pointer_cast<data::models::modelEgg>(o["egg"].object());
    actor_ = o["actor"];
    isShared = o["isMultiplayer"].truthy();
    const bool tutorial = tutorialRunning();
    const bool visiting = data::models::isVisiting();
    auto& as = AS();
    bannerui = disp::newGroup(ui);
    bannerui->name = "bannerui";
    const std::string art = o["filename"].isString() ? o["filename"].str() : isShared ? kArtShared : kArtSingle;
    bannerImg = disp::newImage(bannerui, art);
    bannerImg->setPosition(0, 0);
    // A deeper brown than the first one, which stood at 2.6:1 on the red ribbon.
    double r = 0.28, g = 0.18, bl = 0.12;
    // On the lilac ribbon a deep purple: the lighter one stood under 3:1.
    if (isShared) r = 0.30, g = 0.13, bl = 0.45;
    // Both spellings of the option are accepted, and the lower-case one wins when both are given.
    colorOf(o["fontcolor"].isNil() ? o["fontColor"] : o["fontcolor"], r, g, bl);
    const double size = o["fontsize"].toNumber(o["fontSize"].toNumber(DEFAULT_FONT_SIZE));
    const std::string font = o["font"].isString() ? o["font"].str() : popups::kit::fontBangoPro();
    const double ox = o["textOffsetX"].toNumber(DEFAULT_TEXT_OFFSET_X), oy = o["textOffsetY"].toNumber(DEFAULT_TEXT_OFFSET_Y);
    label = disp::newText(bannerui, "", 0, 0, font, size);
    label->setFillColor(r, g, bl);
    label->name = "bannerName";
    label->setPosition(0 + ox, bannerImg->y() - 8 + oy);
    // The label was made empty, so that its first text takes the same fitting path as a later
    // rename.
    updateText(text);
    const double eb = data::models::tuning("edgeBuffer", 8);
    // The default y uses the height of the ribbon and label alone, as the emblem, camera and plate
    // join ui later. With a height of 100 and a buffer of 8 it is DEFAULT_Y + 58.
    ui->setPosition(o["x"].toNumber(as.w50 + DEFAULT_X), o["y"].toNumber(DEFAULT_Y + ui->contentHeight() / 2 + eb));

    std::weak_ptr<EggNameBanner> weak = weak_from_this();
    // allowInput is set only together with the icon, so onEditRelease does nothing on a banner
    // without renaming.
    if (o["renameEnabled"].truthy() && !tutorial && !visiting) {
        allowInput = true;
        editGroup = disp::newGroup(bannerui);
        editGroup->name = "editGroup";
        auto icon = disp::newImage(editGroup, "art/global_assets/icon/icon_edit.png");
        if (isShared) icon->setFillColor(0.604, 0.353, 0.878);
        else icon->setFillColor(0.651, 0.392, 0.129);
        auto hit = disp::newRect(editGroup, 0, 0, 44, 44);
        hit->setVisible(false);
        // The square is hidden but still takes touches, which gives the icon a touch area of 44 by
        // 44.
        hit->setHitTestable(true);
        editButton = widgets::MakeButton(editGroup, tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                              if (auto s = weak.lock()) s->onEditRelease();
                                                              return true;
                                                          })}}));
        // updateText ran before editGroup existed and skipped the icon, so it has to be placed
        // here.
        positionEditIcon();
    }
    if (!tutorial && !visiting && o["inCareRoom"].truthy()) {
        // The emblem and the camera sit on either side of the centre: a ribbon 300 wide puts them
        // at -120 and 120. The emblem also needs an egg that still exists, while the camera does
        // not.
        const double w = bannerImg->contentWidth();
        if (auto e = egg_.lock())
            personalityEmblem = widgets::personalityemblem::create(tbl({{"source", Value(e)},
                                                                        {"parent", objectValue(ui)},
                                                                        {"image", Value(std::static_pointer_cast<platform::Object>(art::newSheet(widgets::personalityemblem::kSheet)))},
                                                                        {"x", -0.4 * w},
                                                                        {"y", -10},
                                                                        {"enabled", o["enablePersonalityPopup"].truthy()},
                                                                        {"host", objectValue(ui)}}));
        const double dark = data::models::tuning("BUTTON_PRESS_DARKENING", 0.75);
        camera = comps::cameraButton::create(tbl({
            {"parent", objectValue(ui)},
            {"defaultFile", "art/global_assets/buttons/btn_camera_circle.png"},
            {"x", 0.4 * w},
            {"y", 0},
            {"onRelease", o["cameraCB"]},
            {"disableFunction", platform::fn([dark](const platform::Args& a) -> Value {
                 if (auto btn = a.empty() ? nullptr : a[0].as<platform::widgets::Button>()) {
                     if (btn->defaultView()) btn->defaultView()->setFillColor(dark, dark, dark);
                     btn->setEnabled(false);
                 }
                 return {};
             })},
            {"enableFunction", platform::fn([](const platform::Args& a) -> Value {
                 if (auto btn = a.empty() ? nullptr : a[0].as<platform::widgets::Button>()) {
                     if (btn->defaultView()) btn->defaultView()->setFillColor(1, 1, 1);
                     btn->setEnabled(true);
                 }
                 return {};
             })},
        }));
        if (camera) cameraButton = camera->button;
    }
    if (isShared && !o["inCareRoom"].truthy() && !visiting) buildMultiplayer(o);
}

// The callback is checked before anything is drawn, so without one the ropes, plate and partner
// name are left out as well. Expects bannerImg to exist, because the layout is measured from the
// ribbon.
void EggNameBanner::buildMultiplayer(const Value& o) {
    Value cb = o["btn_callback"];
    if (!cb.isFunction()) {
        Log::fatal("EggNameBanner missing multiplayer btn_callback argument");
        return;
    }
    auto e = egg_.lock();
    const double w = bannerImg->contentWidth(), h = bannerImg->contentHeight();
    mpGroup = disp::newGroup(ui);
    mpGroup->name = "mpGroup";
    auto ropeL = disp::newImage(mpGroup, "art/menus/multiplayer/rope_left.png");
    ropeL->setRotation(-45);
    ropeL->setPosition(-w / 2 + 20, h / 2 + ropeL->contentHeight() / 2 - 10);
    auto ropeR = disp::newImage(mpGroup, "art/menus/multiplayer/rope_right.png");
    ropeR->setRotation(45);
    ropeR->setPosition(w / 2 - 20, h / 2 + ropeR->contentHeight() / 2 - 10);
    auto plate = disp::newImage(mpGroup, "art/menus/multiplayer/bx_partner_info.png");
    // Stacks downwards from the rope: with its centre at 80, a height of 60 and a plate 50 high,
    // the plate's centre is 80 + 30 + 7 + 25 = 142.
    const double plateY = ropeL->y() + ropeL->contentHeight() / 2 + 7 + plate->contentHeight() / 2;
    plate->setPosition(-w / 4, plateY);
    std::string partner;
    if (o["isReferral"].truthy()) partner = L("REFERRAL_EGG_PENDING");
    else if (e && e->data["owners"].isTable()) {
        const std::string me = hud::ownUserName();
        auto first = hud::plainName(e->data["owners"][1]), second = hud::plainName(e->data["owners"][2]);
        // Picks the owner who is not this player: with owners A and B, player A gets B from the
        // second place and player B gets A from the first. When neither name is usable the text
        // stays empty.
        partner = first && *first != me ? *first : second ? *second : "";
    }
    partnerText = disp::newText(mpGroup, partner, plate->x() - 20, plate->y(), popups::kit::fontAndes(), 25);
    partnerText->setFillColor(0.191, 0.184, 0.457);
    partnerText->name = "partnerName";
    const std::string status = e ? e->data["status"].toString("") : "";
    // A referral, a buried or hatched egg and one marked MultiplayerHatch have nothing to send or
    // take, so the plate then shows the name alone.
    const bool noButton = o["hideButton"].truthy() || o["isReferral"].truthy() || status == "buried" || status == "hatched" ||
                          (e && e->data["MultiplayerHatch"].truthy());
    if (!noButton && e) {
        // The current owner gets the send button and the other player the take button.
        const bool mine = e->data["currentOwner"].toString("") == hud::ownUserName();
        std::weak_ptr<EggNameBanner> weak = weak_from_this();
        btn_action = widgets::Button::create(tbl({
            {"defaultFile", mine ? "art/menus/multiplayer/btn_send_egg.png" : "art/menus/multiplayer/btn_take_egg.png"},
            {"parent", objectValue(mpGroup)},
            {"onRelease", platform::fn([weak, cb](const platform::Args&) -> Value {
                 auto s = weak.lock();
                 // The button is read from the banner at the time of the click, because it does
                 // not exist yet while this table is being built.
                 if (s) cb.call({tbl({{"btn", Value(std::static_pointer_cast<platform::Object>(s->btn_action))}})});
                 return true;
             })},
        }));
        if (btn_action) {
            btn_action->name = mine ? "btnSendEgg" : "btnTakeEgg";
            btn_action->setScale(0.8, 0.8);
            btn_action->setPosition(plate->x() + plate->contentWidth() / 2 + MP_BUTTON_OFFSET_X, plate->y() + MP_BUTTON_OFFSET_Y);
            // The current owner of a feral egg sees the send button, but faded and disabled. The
            // other player's take button stays usable.
            if (status == "feral" && mine) {
                btn_action->setEnabled(false);
                btn_action->setAlpha(0.5);
            }
        }
    }
    // The group was added after the ribbon and would cover it; sent to the back, the rope ends lie
    // behind the ribbon.
    mpGroup->toBack();
    if (personalityEmblem && personalityEmblem->group) personalityEmblem->group->toFront();
}

void EggNameBanner::updateText(const std::string& text) {
    if (!label || !bannerImg) return;
    // The measured width includes the scale, so an earlier shrink must be undone before the new
    // text is measured.
    label->setScale(1, 1);
    label->setText(text);
    const double room = bannerImg->contentWidth() + 2 * TEXTBOX_PADDING;
    const double tw = label->contentWidth();
    // Only shrinks: with room for 200 and a text 250 wide both scales become 0.8, and a shorter
    // text keeps its full size.
    if (tw > room && tw > 0) label->setScale(room / tw, room / tw);
    positionEditIcon();
}

// Places the icon 2 units after the scaled label, so it must run after each change of text or
// scale. The y follows a shallow curve: a label 200 wide at x 0 and an icon group 40 wide give x =
// 122 and y = -1.19 + 5, about 3.8.
void EggNameBanner::positionEditIcon() {
    if (!editGroup || !label) return;
    const double x = label->x() + label->contentWidth() / 2 + editGroup->contentWidth() / 2 + 2;
    editGroup->setPosition(x, -0.00008 * x * x + 5);
}

void EggNameBanner::onEditRelease() {
    if (!allowInput || !ui || !ui->isVisible()) return;
    // Cleared before the popup opens, so a second tap cannot open another. It is set again by the
    // popup's allowInput callback or, if no popup came back, at the end of this method.
    allowInput = false;
    std::weak_ptr<EggNameBanner> weak = weak_from_this();
    renamePopup = util::namedPopups::open(
                      "eggRenaming",
                      tbl({{"egg", egg_.lock() ? Value(egg_.lock()) : Value()},
                           {"actor", actor_},
                           {"y", AS().h40},
                           {"onRenamed", platform::fn([weak](const platform::Args& a) -> Value {
                                // The new name goes straight to the label; the egg itself is not
                                // changed here.
                                if (auto s = weak.lock()) s->updateText(a.empty() ? std::string() : a[0].toString(""));
                                return {};
                            })},
                           {"allowInput", platform::fn([weak](const platform::Args&) -> Value {
                                if (auto s = weak.lock()) s->allowInput = true;
                                return {};
                            })}}))
                      .object();
    if (!renamePopup) {
        Log::warn("EggNameBanner: the rename popup did not open");
        allowInput = true;
    }
}

// The emblem's listeners are removed while its display objects still stand, and only then is the
// outer group removed. Clearing ui makes a late onEditRelease return early, and a second destroy
// finds nothing left to do.
void EggNameBanner::destroy() {
    if (personalityEmblem) personalityEmblem->removeEventListeners();
    personalityEmblem = nullptr;
    camera = nullptr;
    if (ui) ui->removeSelf();
    ui = nullptr;
}

}  // namespace comps
