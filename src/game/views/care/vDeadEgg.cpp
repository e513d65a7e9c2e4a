/*
 * Carries the player from the egg's death to one answer about it. init() settles the egg and the
 * request to blame, records the death and builds the card; the continue button, the back key and a
 * return from the store all lead to openOffer(). That asks the death rules for an offer and opens
 * a popup whose buttons call accept() or declineEgg(), which both end in toNursery(). decided
 * closes this path once an answer has been carried out, so the egg is not revived or declined
 * twice. The callbacks hold the view weakly, as a popup or timer may still fire after it is gone.
 */
#include "game/views/care/vDeadEgg.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/palette.h"
#include "game/comps/dialogs/charmsPopup.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/services/hudCommon.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/partclasses.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "platform/core/engine.h"
#include "platform/display/textobject.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

platform::TextObjectPtr text(const platform::GroupPtr& g, const std::string& s, double x, double y, const std::string& font,
                             double size, double width = 0, const std::string& align = "center") {
    // Used for the title, the name and the two dates. The cause text also needs a height, so
    // build() fills its own options for it.
    platform::TextOptions o;
    o.text = s;
    o.x = x;
    o.y = y;
    o.width = width;
    o.font = font;
    o.fontSize = size;
    o.align = align;
    auto t = display::newText(g, o);
    if (t) t->setFillColor(art::kInk);
    return t;
}

std::string dateOf(const Value& seconds) {
    auto app = game::context();
    // Without an app, or when the record holds no number, the date is empty and the card's line is
    // filled with nothing.
    return app && seconds.isNumber() ? app->getLocalizedDate(tbl({{"timestamp", seconds}})) : "";
}

// "%s" filled with the value (a text holding no "%s" stays as it is).
std::string fill(const std::string& pattern, const std::string& value) {
    return util::formatv(pattern, value);
}

Value fnOf(std::function<void()> f) {
    // Wraps a plain callback for the popup tables; an empty one is accepted and does nothing.
    return platform::fn([f](const platform::Args&) -> Value {
        if (f) f();
        return true;
    });
}

}  // namespace

void vDeadEgg::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModule,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

void vDeadEgg::init(const Value& options) {
    if (built_) return;
    // Set before any work, so a second init() can neither record the death nor build the card
    // again.
    built_ = true;
    name = "vDeadEgg";
    qvl1000::qvViewBase::init(options);
    egg = options["egg"].as<data::models::modelEgg>();
    auto app = game::context();
    if (!egg && app) egg = app->session["egg"].as<data::models::modelEgg>();
    // A missing or empty name leaves the default, "feral".
    if (options["eggRequest"].isString() && !options["eggRequest"].str().empty()) eggRequest = options["eggRequest"].str();
    // Only a risky request kills by its own failure: any other request the egg held (the nursery
    // passes whatever it asked for, a food for one) is a death of neglect.
    if (eggRequest != "feral" && data::RiskyRequestData::levelOf(eggRequest).empty()) {
        Log::info("vDeadEgg: \"{}\" is no risky request; mourned as a neglected egg", eggRequest);
        // From here on eggRequest is either "feral" or a known risky request, and build() and
        // onStart() rely on that. A food request, for example, becomes "feral" and is reported as
        // such.
        eggRequest = "feral";
    }
    returning = options["returning"].truthy();
    if (!egg) Log::error("vDeadEgg: no egg to mourn");
    // Coming back from the charm store, the death is already recorded.
    if (egg && !returning) death::recordDeath(egg);
    // Comes after the death is recorded, because the card reads timeOfDeath from the egg's record
    // while it is laid out.
    build();
}

void vDeadEgg::build() {
    auto g = group();
    auto& as = AS();
    if (auto bg = display::newImageRect(g, "art/menus/death/bg_death.png", as.screen.width, as.screen.height))
        bg->setPosition(as.content.centerX, as.content.centerY);

    if (auto sheet = display::newImageSheet("art/menus/death/ghosty.png", fx::ghostyTable()["sheet"])) {
        // Eight frames in 640 ms, so 80 ms a frame.
        ghost = display::newSprite(g, sheet, tbl({{"name", "float"}, {"start", 1}, {"count", 8}, {"time", 640}, {"loopCount", 0}}));
        if (ghost) {
            // The middle of the ghost's bobbing; update() moves it up to 30 points either way from
            // here.
            ghostY = as.h20 - 10;
            ghost->setPosition(as.w20, ghostY);
            ghost->play();
        }
    }

    // Anchor of the memorial card: the frame is centred on it, and the texts and the cause are
    // placed by offsets from it, so moving this point moves the card as a whole.
    const double fx = as.content.left + as.width * 0.62, fy = as.content.top + as.height * 0.45;
    if (auto tomb = display::newImage(g, "art/menus/death/tombstone_short.png")) tomb->setPosition(as.w20, as.content.top + as.height * 0.7);
    if (auto frame = display::newImage(g, "art/menus/death/frame_death_info.png")) frame->setPosition(fx, fy);
    const std::string bango = popups::kit::fontBangoPro(), andes = popups::kit::fontAndes();
    text(g, L("DEATH_SCREEN_TITLE"), fx, fy - 158, bango, 35);
    text(g, egg ? egg->getName() : "", fx, fy - 110, bango, 45);
    text(g, fill(L("DEATH_GRAVEYARD_ADOPTED"), egg ? dateOf(egg->data["adopted"]) : ""), fx, fy - 66, andes, 25);
    text(g, fill(L("DEATH_GRAVEYARD_DIED"), egg ? dateOf(egg->data["timeOfDeath"]) : ""), fx, fy - 32, andes, 25);

    // The cause: the killing request's failure, or for any other death a medium or high one's.
    const Value cause = data::RiskyRequestData::getRequestInfoByName(eggRequest);
    if (cause.isTable()) {
        auto pic = display::newImage(g, cause["failureImage"].toString());
        // A picture that fails to load counts as 128 by 128, so the text beside it still gets a
        // sensible place and width.
        const double pw = pic ? pic->contentWidth() : 128, ph = pic ? pic->contentHeight() : 128;
        // Picture and text share a strip 460 wide that starts 235 left of fx. With a picture 128
        // wide, its centre is at fx - 171; the text is 460 - 128 - 20 = 312 wide and centred at fx
        // + 69, so it runs from fx - 87 to fx + 225, the right end of the strip.
        const double px = fx - 235 + pw / 2, py = fy + 90;
        if (pic) pic->setPosition(px, py);
        platform::TextOptions o;
        o.text = cause["failureText"].toString();
        o.x = px + pw / 2 + 20 + (460 - pw - 20) / 2;
        o.y = py;
        o.width = 460 - pw - 20;
        o.height = ph;
        o.font = andes;
        o.fontSize = 25;
        if (auto t = display::newText(g, o)) t->setFillColor(art::kInk);
    }

    std::weak_ptr<vDeadEgg> weak = std::static_pointer_cast<vDeadEgg>(shared_from_this());
    continueButton = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_continue.png"},
        {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
        {"x", as.content.right - 105},
        {"y", as.content.bottom - 90},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             if (auto s = weak.lock()) s->openOffer();
             return {};
         })},
    }));
    if (returning) {
        // Needs no tap: the player had already chosen to look at the offer before going to the
        // store. The two sounds belong to the first showing and are skipped.
        openOffer();
    } else if (auto& audio = addons::addonAudio::service()) {
        audio->play("death_stinger");
        audio->play("death_wings");
    }
}

bool vDeadEgg::onStart() {
    auto app = game::context();
    if (!app) return false;
    auto user = data::models::sessionUser();
    // feral and riskyRequest are exact opposites, because init() turned every other request name
    // into "feral".
    app->AT("deadegg", tbl({{"numEggsInHouse", user ? static_cast<double>(user->numEggs()) : 0.0},
                            {"feral", eggRequest == "feral"},
                            {"riskyRequest", eggRequest != "feral"}}));
    if (app->coind) app->coind->hide();
    app->hideLoad(nullptr, 300);
    return false;
}

void vDeadEgg::update() {
    qvl1000::qvViewBase::update();
    if (!ghost) return;
    ++ghostCounter;
    // The angle grows by 0.08 radians per update, so one full bob takes about 2 * pi / 0.08 = 79
    // updates. It counts updates, not time, so the pace follows the frame rate.
    ghost->setY(ghostY + 30 * std::sin(0.08 * ghostCounter));
}

void vDeadEgg::openOffer() {
    // The test for an active popup keeps repeated taps or back keys from stacking a second offer
    // on the first.
    if (!egg || decided || popups::getActivePopup()) return;
    const auto o = death::reviveOffer();
    if (!o) {
        // Logged: no product, no offer. The player is not held on this screen: the egg is left to
        // the graveyard, where it can still come back.
        declineEgg();
        return;
    }
    std::weak_ptr<vDeadEgg> weak = std::static_pointer_cast<vDeadEgg>(shared_from_this());
    // Captured by value: the answer comes after this function has returned, and accept() must get
    // the very offer, price included, that the player was shown.
    const death::Offer chosen = *o;
    auto yes = [weak, chosen] {
        if (auto s = weak.lock()) s->accept(chosen);
    };
    auto no = [weak] {
        if (auto s = weak.lock()) s->declineEgg();
    };
    const std::string eggName = egg->getName();
    if (chosen.payment != death::Payment::Charms) {
        // A tap beside a free offer only closes it: the continue button offers again.
        const std::string body = chosen.payment == death::Payment::Haunted ? L("HH_REVIVE_BODY")
                                                                            : fill(L("DEATH_RESURRECTION_FREE"), eggName);
        offer = popups::openTemplate("OkCancel", tbl({{"title", tbl({{"text", L("HH_REVIVE_TITLE")}})},
                                                      {"body", tbl({{"text", body}})},
                                                      {"icon", tbl({{"filename", death::kElixirIcon}})},
                                                      {"closeOnOutsideTap", true},
                                                      {"buttons", tbl({{"ok", tbl({{"onRelease", fnOf(yes)}})},
                                                                       {"cancel", tbl({{"onRelease", fnOf(no)}})}})}}));
        return;
    }
    // returnArgs uses the option names init() reads. With returning true, the screen that comes
    // back from the store skips recording the death and opens the offer again at once.
    offer = comps::charmsPopup::create(tbl({
        {"template", "ReviveEgg"},
        {"titleText", L("HH_REVIVE_TITLE")},
        {"bodyText", fill(L("DEATH_RESURRECTION_PURCHASE"), eggName)},
        {"iconFilename", death::kElixirIcon},
        {"price", chosen.price},
        {"callBack", fnOf(yes)},
        {"cancelCallback", fnOf(no)},
        {"returnArgs", tbl({{"egg", Value(egg)}, {"eggRequest", eggRequest}, {"returning", true}})},
    }));
}

void vDeadEgg::accept(const death::Offer& o) {
    if (!egg || decided) return;
    // A shared egg held by the partner becomes the player's own: the nursery tells them so.
    const bool reverts = egg->data["isMultiplayer"].truthy() && !egg->isCurrentOwner();
    // Read before revive(), like reverts, so the message describes the egg as it was when the
    // player answered.
    const std::string eggName = egg->getName();
    // A failed revival leaves decided false, so the screen stays and the continue button can offer
    // again.
    if (!death::revive(egg, o)) return;
    decided = true;
    if (reverts)
        comps::hud::okPopupText("MP_REVERT_EGG_TITLE", fill(L("MP_REVERT_EGG_DIED"), eggName), "", nullptr);
    toNursery();
}

void vDeadEgg::declineEgg() {
    if (!egg || decided) return;
    // Set before the decline is carried out, so nothing it sets off can bring a second answer.
    // openOffer() also comes here directly when there is no offer to make.
    decided = true;
    death::decline(egg);
    toNursery();
}

void vDeadEgg::toNursery() {
    std::weak_ptr<vDeadEgg> weak = std::static_pointer_cast<vDeadEgg>(shared_from_this());
    // After the popup's own close has run.
    platform::engine().timers.performWithDelay(1, [weak](const Value&) {
        auto s = weak.lock();
        auto app = game::context();
        // The view may have been dropped or destroyed during the delay; then the switch is left
        // alone.
        if (!s || s->destroyed() || !app) return;
        app->gotoView("views.vNursery", tbl({{"fromView", "vDeadEgg"}}), {}, true);
    });
}

std::optional<std::string> vDeadEgg::handleABK() {
    // The popup layer answered first when an offer was open; here none is, so the key offers,
    // as the continue button does, instead of going back to the scene of the egg just lost.
    openOffer();
    return std::nullopt;
}

void vDeadEgg::teardown() {
    // update() tests ghost, so clearing it first keeps a late frame from moving a sprite that is
    // being taken down.
    ghost = nullptr;
    continueButton = nullptr;
    offer = nullptr;
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
