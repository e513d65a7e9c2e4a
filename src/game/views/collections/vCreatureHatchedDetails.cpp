/*
 * Builds the whole card in one pass from the stored record: background, framed picture at the
 * upper right, text and gift panel at the left, then the creature on top. The egg is the one part
 * that may come later, so init ends by requesting it from the egg manager, and onEgg completes the
 * frame with the egg's picture and date, or with a failure text. The request holds the view weakly
 * and onEgg checks destroyed_, so an answer that arrives after teardown changes nothing. teardown
 * hands the egg back to the manager if init asked for it, and destroys the egg's actor and the
 * creature.
 */
#include "game/views/collections/vCreatureHatchedDetails.h"

#include <ctime>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/display/display.h"
#include "game/context.h"
#include "game/art/palette.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HouseData.h"
#include "game/data/tuning/balancing.h"
#include "game/data/critters/critterData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/util/textBox.h"
#include "game/widgets/button.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kFrame = "art/menus/creatures/creature_detail/bx_picture_frame.png";
constexpr const char* kPanel = "art/menus/creatures/creature_detail/bx_creature_detail.png";
// The table names the pictures as JPEGs; the art tool writes PNGs.
constexpr const char* kBackdrop = "art/menus/hatch/bghatch.png";
constexpr const char* kGiftBox = "art/nestara/online/bx_avatar_select.png";
constexpr const char* kBack = "art/global_assets/buttons/btn_back.png";
// Used twice for the creature: as its scale, and in its height above the panel's lower part, so
// both change together.
constexpr double kCreatureScale = 0.7;

Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }

// Changes just a lower-case ".jpg" ending with something before it: "a/bg.jpg" becomes "a/bg.png",
// while "a/bg.JPG", ".jpg" and an empty path come back unchanged.
std::string asPng(std::string path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0) path.replace(path.size() - 4, 4, ".png");
    return path;
}

}  // namespace

void vCreatureHatchedDetails::registerScene() {
    auto& reg = qvl1000::classes();
    const std::string path = std::string(util::kGameNamespace) + "." + kModule;
    reg.add(path, [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// Drops the fraction of a second and formats in the device's time zone. The longest usual result,
// such as "Jan 05, 2024 09:07", is far below the 64 bytes of the buffer. An input of 0 gives the
// epoch's own date.
std::string vCreatureHatchedDetails::saveDate(double seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%b %d, %Y %H:%M", &tm);
    return buf;
}

void vCreatureHatchedDetails::init(const Value& options) {
    // A second call would add every picture and text again, so it returns at once.
    if (built_) return;
    built_ = true;
    name = "vCreatureInfo";
    qvl1000::qvViewBase::init(options);
    auto& as = AS();
    auto g = group();
    record = options["critterdata"];
    critter = data::critters::getCritter(record, true);
    // Without a creature def stays an empty value; the card is still built, and the coin gift
    // falls back to 1.
    if (critter) def = critter->def;
    eggId = record["egg_id"].toString();

    // The current house type's background for this month.
    auto user = data::models::sessionUser();
    Value type = data::HouseData::getType(user ? user->getHouseType() : "standard");
    Value bgEntry = data::HouseData::monthEntry(type["critterBackground"], data::models::appSession()["houseMonth"].toString());
    // The fallback path passes through asPng as well, so its ".jpg" ending is also turned into
    // ".png".
    auto bg = display::newImageRect(g, asPng(bgEntry["img"].toString("art/menus/creatures/creature_detail/bg_creature_detail.jpg")),
                                    as.screen.width, as.screen.height);
    bg->setPosition(as.content.centerX, as.content.centerY);

    // The egg's picture, upper right.
    frame = display::newGroup(g);
    auto frameImg = display::newImage(frame, kFrame);
    // The group stands at the picture's centre, 40 points plus half a width in from the content's
    // right edge. Everything put into the frame is therefore placed relative to that centre.
    frameX_ = as.content.width - 40 - frameImg->width() / 2;
    frameY_ = as.screen.top + 30 + frameImg->height() / 2;
    // Kept for onEgg, which places the caption from the frame's height after init may have
    // returned.
    frameH_ = frameImg->height();
    frameW_ = frameImg->width();
    frame->setPosition(frameX_, frameY_);
    // The backdrop fills the frame's opening (26 points in from the top and sides, 62 from the
    // bottom) and a little under its rim; scaled past it, it stood out above the frame as a band.
    auto backdrop = display::newImage(frame, kBackdrop);
    // The opening is 52 points narrower and 88 lower than the frame; taking off 48 and 84 leaves 2
    // points under the rim on each side. A picture without size is not scaled, which avoids a
    // division by zero.
    if (backdrop->width() > 0 && backdrop->height() > 0)
        backdrop->setScale((frameW_ - 48) / backdrop->width(), (frameH_ - 84) / backdrop->height());
    // The rim is thicker at the bottom, so the opening's middle lies 18 points above the frame's
    // centre: (26 - 62) / 2 = -18.
    backdrop->setPosition(0, (26.0 - 62.0) / 2);
    // The frame picture had to be made first to give the sizes, so it starts out below the
    // backdrop and is raised here.
    frameImg->toFront();

    // The detail panel, left.
    panel = display::newGroup(g);
    auto panelImg = display::newImage(panel, kPanel);
    const double pw = panelImg->width(), ph = panelImg->height();
    panel->setPosition(as.screen.left + 30 + pw / 2, as.content.centerY + 10);

    const std::string id = def["id"].toString();
    // The text and its shadow need the same anchor, or the two would drift apart with the length
    // of the text.
    auto heading = [&](const std::string& text, double y, double size) {
        auto t = util::textBox::createTextWithShadow(tbl({{"obj", obj(panel)},
                                                 {"text", text},
                                                 {"x", -0.45 * pw},
                                                 {"y", y},
                                                 {"font", popups::kit::fontBangoPro()},
                                                 {"fontSize", size},
                                                 {"color", art::inkList()},
                                                 {"shadowColor", platform::arr({1, 1, 1})}}));
        // Left-aligned at the panel's left.
        for (auto& o : {t.txt, t.shadow})
            if (o) o->setAnchor(0, 0.5);
    };
    heading(record["name"].toString(), -ph / 2 + 50, 40);
    heading(L("critTitle_" + id), -ph / 2 + 95, 30);
    util::textBox::createFormattedText(tbl({{"text", L("critDesc_" + id)},
                                            {"parent", obj(panel)},
                                            {"x", 0},
                                            {"y", -ph / 2 + 125 + ph / 4},
                                            {"width", 0.9 * pw},
                                            {"height", ph / 2},
                                            {"fonts", tbl({{"regular", popups::kit::fontAndes()}, {"bold", popups::kit::fontAndesExtraBold()}})},
                                            {"fontSize", 22},
                                            {"fontColor", art::inkList()},
                                            {"align", "center"}}));

    // The gifts at the bottom of the panel.
    const bool shiny = record["shiny"].truthy();
    Value item = shiny ? def["shinyitem"] : def["item"];
    const double coins = (shiny ? def["shinycoins"] : def["coins"]).toNumber(1);
    // The middle between the two gift boxes, left of the panel's centre to leave the right side to
    // the creature. The boxes stand 90 points to either side of it, with the "or" text between
    // them.
    const double giftY = ph / 2 - 30 - 50, giftX = -0.18 * pw;
    auto giftHeading = display::newText(panel, L("giftNamePre"), giftX, giftY - 75, popups::kit::fontAndesExtraBold(), 22);
    giftHeading->setFillColor(art::kInk);
    // Draws one box and fits its icon so that the longer side is 80 points: 160 by 100 gets the
    // scale 0.5, and 40 by 40 is doubled. The lower bound of 1 keeps an icon without size from
    // dividing by zero. An icon that could not be made leaves an empty box and no entry in gifts.
    auto gift = [&](double x, const std::string& what, double quantity) {
        auto box = display::newImage(panel, kGiftBox);
        box->setPosition(x, giftY);
        auto icon = comps::rewardicon::create(tbl({{"parent", obj(panel)}, {"item", what}, {"quantity", quantity}, {"background", false}}));
        if (icon) gifts.push_back(icon);
        if (icon && icon->ui) {
            icon->ui->setPosition(x, giftY);
            const double s = 80 / std::max(1.0, std::max(icon->ui->contentWidth(), icon->ui->contentHeight()));
            icon->ui->setScale(s, s);
        }
    };
    gift(giftX - 50 - 40, item["item"].toString(), item["quantity"].toNumber(1));
    gift(giftX + 50 + 40, "coins", coins);
    auto orText = display::newText(panel, L("CREATURE_DETAILS_OR"), giftX, giftY, popups::kit::fontAndesExtraBold(), 22);
    orText->setFillColor(art::kInk);

    // The creature, over the panel and the frame.
    if (critter && critter->ui) {
        g->insert(critter->ui);
        // The full-size picture, standing over the panel's lower right corner.
        critter->ui->setScale(kCreatureScale, kCreatureScale);
        critter->x = panel->x() + 0.4 * pw;
        // Half of 256 at the scale 0.7 is 89.6, so in a panel 600 high the creature stands 270 -
        // 89.6 = 180.4 below the panel's centre.
        critter->y = panel->y() + 0.45 * ph - 0.5 * kCreatureScale * 256;
        critter->update();
    }

    const double eb = data::balancing::B()["edgeBuffer"].toNumber(8);
    auto weak = std::weak_ptr<vCreatureHatchedDetails>(std::static_pointer_cast<vCreatureHatchedDetails>(shared_from_this()));
    // The offset of 40 is half the button's size, so its edges keep the distance eb from the
    // screen's left and bottom.
    auto back = widgets::Button::create(tbl({
        {"defaultFile", kBack},
        {"x", as.screen.left + eb + 40},
        {"y", as.screen.bottom - eb - 40},
        {"width", 80},
        {"height", 80},
        {"parent", obj(g)},
        {"onRelease", platform::fn([](const platform::Args&) -> Value {
             // The view changes in the callback of showLoad, and the context is fetched anew there
             // because it may be gone by then.
             if (auto app = game::context())
                 app->showLoad([] {
                     if (auto a = game::context()) a->gotoView("views.vBackyard", tbl(), Value(), true);
                 });
             return {};
         })},
    }));
    backButton = back;

    // The egg it hatched from.
    auto app = game::context();
    auto manager = app ? app->manager : nullptr;
    Value session = data::models::appSession();
    Value stored = manager ? manager->getHatchedEggData(eggId) : Value();
    if (manager && !eggId.empty()) {
        manager->loadEgg(tbl({{"id", eggId}, {"data", stored}}),
                         [weak](const Value&, const std::shared_ptr<data::models::modelBase>& m, const Value&) {
                             // The cast gives null for a missing model or one of another type,
                             // which leads onEgg to its failure text.
                             if (auto self = weak.lock())
                                 self->onEgg(std::dynamic_pointer_cast<data::models::modelEgg>(m));
                         });
        // Records that the load was requested, not that it succeeded; teardown uses it to pair the
        // request with unloadEgg.
        eggLoaded = true;
    } else {
        onEgg(nullptr);
    }
}

void vCreatureHatchedDetails::onEgg(const std::shared_ptr<data::models::modelEgg>& e) {
    if (destroyed_ || !frame) return;
    // Puts the caption 34 points above the frame's lower edge, within its 62-point bottom rim.
    const double ty = frameH_ / 2 - 34;
    std::string text;
    if (!e) {
        Log::info("Unable to load egg with id: {}", eggId);
        text = L("critInfoNoLoadEgg");
    } else {
        egg = e;
        actor = e->getActor();
        if (actor && actor->ui) {
            actor->update();
            frame->insert(actor->ui);
            actor->ui->setScale(0.33, 0.33);
            actor->x = 0;
            actor->y = ty - 30;
            actor->update();
            // The scale is set again so that 0.33 holds whatever update() does to it.
            actor->ui->setScale(0.33, 0.33);
        }
        text = saveDate(e->data["updated"].toNumber(0));
    }
    auto t = util::textBox::createTextWithShadow(tbl({{"obj", Value(std::static_pointer_cast<platform::Object>(frame))},
                                                      {"text", text},
                                                      {"x", 0},
                                                      {"y", ty},
                                                      {"font", popups::kit::fontAndesExtraBold()},
                                                      {"fontSize", 16},
                                                      {"color", platform::arr({1, 1, 1})}}));
    eggText = t.txt;
    // Raises the creature above its siblings in the view's group, including the back button made
    // after it.
    if (critter && critter->ui) critter->ui->toFront();
}

bool vCreatureHatchedDetails::onStart() {
    if (auto app = game::context()) {
        app->AT("creaturedetail");
        app->hideLoad(nullptr, data::balancing::B()["appMinLoadSpinTime"].toNumber(300));
    }
    return false;
}

void vCreatureHatchedDetails::teardown() {
    if (!destroyed_) {
        // Set before anything is released, so that a late egg answer stops at the top of onEgg. It
        // also makes the release happen once, while the base teardown runs on every call.
        destroyed_ = true;
        if (auto app = game::context(); app && app->manager && eggLoaded) app->manager->unloadEgg(eggId);
        if (actor) actor->destroy();
        actor = nullptr;
        egg = nullptr;
        if (critter) critter->destroy();
        critter = nullptr;
    }
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
