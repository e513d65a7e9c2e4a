/*
 * Builds every block of the egg shop's side panel for each type in the list, keeps the pieces in
 * maps keyed by the type, and then shows one type's pieces at a time. create stores the arguments
 * and the context before build, which lays the blocks out from the top down, each y derived from
 * the block above. setEggType asks egginfopanel::describe what a type should show and applies the
 * answer through visibility, leaving the price pill to showCost. Button presses end in adopt or
 * gotoStore, and both leave through the gotoView hook. explicitlyRemoveChildren empties the
 * containers that setEggType indexes, so no type may be set after it.
 */
#include "game/uiservices/egginfopanel.h"

#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonProgression.h"
#include "game/data/items/dbmanager.h"
#include "game/data/models/modelUser.h"
#include "game/data/progressionUnlocks.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/data/stats/stattables.h"
#include "game/util/l10n.h"
#include "game/uiservices/sharePictures.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace widgets {

using platform::tbl;
using platform::Value;

namespace {

// Sheet paths carry no extension, because the same string is given to art::newSheet for the
// picture and to art::loadTable for its frames.
constexpr const char* kAdoption = "art/menus/adoption/adoption";
constexpr const char* kAvatars = "art/menus/social/Avatars/avatars";
constexpr const char* kBackground = "art/menus/inventory/bx_shelf_landscape.png";
// The counter frame's free part (right of its egg) is centred this far right of the frame's centre,
// as a fraction of its width.
constexpr double kCounterFreeCentre = 0.2;
constexpr double kW = 340;  // the panel's width
constexpr double kEdgeRoom = 22;  // between a text and the panel's right edge
constexpr double kPillEnd = 16;   // the price pill's rounded end
// The hatched-creatures frame carries a shell at its left: the creatures stand in the part right of
// it, from this fraction of the frame's width on, to its border.
constexpr double kCreaturesFreeLeft = 0.27;
constexpr double kCreaturesBorder = 10;
// In the hatched box (190 high, centred): the line's centre below its top edge, the creatures'
// height, their first row's centre and the step to the second row.
constexpr double kHatchedLineY = 30;
// Rows are counted from the box's centre, so an unscaled box runs from -95 to 95. The line then
// sits at -65, the first row covers -42 to 14, and the second, centred at -14 + 62 = 48, covers 20
// to 76.
constexpr double kCreatureH = 56;
constexpr double kCreatureRowY = -14;
constexpr double kCreatureRowStep = 62;

// The order fixes each creature's place: the first three fill the upper row from left to right,
// the last three the lower one. The words are also the second half of the frame names and the key
// hasSticker is asked with, so they must match both.
const char* const kPersonalities[6] = {"nerdy", "normal", "pretty", "athletic", "cute", "dark"};

// Colours are given as 0 to 255 and divided here, since the fill colour takes fractions from 0 to
// 1. Without a colour the text gets the panel's dark blue, 49, 47, 117.
platform::TextObjectPtr text(const platform::GroupPtr& g, const std::string& s, double x, double y, const char* font,
                             double size, double r = 49, double gg = 47, double b = 117) {
    auto t = platform::display::newText(g, s, x, y, font, size);
    t->setFillColor(r / 255, gg / 255, b / 255);
    return t;
}

// Looks the name up in the adoption table whatever sheet is passed, so the sheet must be the
// adoption one. A name the table lacks gives frame 1: a wrong picture then shows instead of an
// error.
platform::ImageObjectPtr frame(const platform::GroupPtr& g, const platform::ImageSheetPtr& sheet, const std::string& name,
                               double x, double y) {
    auto idx = art::getFrameIndex(art::loadTable(kAdoption), name);
    auto img = platform::display::newImage(g, sheet, idx.value_or(1));
    img->setPosition(x, y);
    return img;
}

}  // namespace

// With no user signed in, isItemUnlocked and hasSticker stay unset, so code that uses them has to
// test them first, as build does with hasSticker.
egginfopanel::Context gameContext() {
    egginfopanel::Context c;
    // The user is looked up again on each call, so the wallet follows a change of user, and
    // without one both balances read 0.
    c.refresh = [](egginfopanel::Context& ctx) {
        ctx.now = platform::engine().clock.wallSeconds();
        auto app = game::context();
        auto u = app ? app->session["user"].as<data::models::modelUser>() : nullptr;
        ctx.coins = u ? u->getCoins() : 0;
        ctx.charms = u ? u->getCharms() : 0;
    };
    // Filled once here so that the prices judged during build already see the real balances and
    // time; setEggType refreshes it again later.
    c.refresh(c);
    auto app = game::context();
    auto user = app ? app->session["user"].as<data::models::modelUser>() : nullptr;
    if (user) {
        // The two closures below hold the user weakly, so a panel left open does not keep it
        // alive. Once it is gone they answer false: nothing unlocked, no sticker owned.
        std::weak_ptr<data::models::modelUser> weak = user;
        c.isItemUnlocked = [weak](const std::string& id) {
            auto u = weak.lock();
            return u && u->isItemUnlocked(id);
        };
        c.hasSticker = [weak](const std::string& type, const std::string& person) {
            auto u = weak.lock();
            return u && !u->getStickerState(platform::tbl({{"eggtype", Value(type)}, {"personality", Value(person)}})).isNil();
        };
    }
    // The store table is loaded on the first lookup that needs it. Without a database the record
    // is nil.
    c.storeRecord = [](const std::string& id) {
        auto db = comps::dbmanager::instance();
        if (!db) return Value();
        if (!db->isLoaded("store")) db->load(Value("store"));
        return db->getRecord(id, "store");
    };
    c.unlocks = data::progressionUnlocks::unlocks();
    // Eggs hatched towards an unlock, as the badge tracker keeps them.
    c.progress = [](const std::string& unlock) {
        auto a = game::context();
        return a && a->achievements ? a->achievements->getProgress(unlock) : Value();
    };
    // The context carries its own closures, so it can be handed to create and outlive this call.
    return c;
}

// The panel has to be owned by a shared_ptr before build runs, because build calls
// shared_from_this to give its handlers a weak reference.
std::shared_ptr<EggInfoPanel> EggInfoPanel::create(const Value& options, egginfopanel::Context ctx) {
    auto p = std::make_shared<EggInfoPanel>();
    p->args = options.isTable() ? options : tbl();
    Value list = p->args["eggList"];
    // Script tables count from 1, so the loop runs from 1 up to and including the length.
    for (size_t i = 1; i <= list.length(); ++i) p->eggList.push_back(list[static_cast<int>(i)].str());
    // Only a real boolean true counts; a missing value or a number leaves the egg priced. The flag
    // is copied into the context before build, since describe sees the context and not the panel.
    p->freeEgg = p->args["freeEgg"] == Value(true);
    ctx.freeEgg = p->freeEgg;
    p->ctx_ = std::move(ctx);
    p->ui = platform::display::newGroup(p->args["parent"].as<platform::Group>());
    p->ui->setPosition(p->args["left"].toNumber(), p->args["top"].toNumber());
    std::weak_ptr<EggInfoPanel> weak = p;
    // The view name and options are captured by value and the panel is not captured at all, so the
    // switch still works if the panel is removed before the overlay calls back. The context is
    // looked up again inside for the same reason.
    p->gotoView = [](const std::string& view, const Value& o) {
        if (auto app = game::context()) {
            app->showLoad([view, o] {
                if (auto a = game::context()) a->gotoView(view, o);
            });
        }
    };
    p->build();
    return p;
}

// Order matters here: the sheet comes first because frame draws from it, and the background is
// inserted before the other blocks so that they lie on top of it.
void EggInfoPanel::build() {
    auto& as = AS();
    double cx = kW / 2, top = as.content.top, cy = as.content.centerY;
    sheet_ = art::newSheet(kAdoption);
    auto bg = platform::display::newImageRect(ui, kBackground, kW, as.content.height);
    bg->setPosition(cx, cy);
    // Handlers hold the panel weakly. The panel owns ui, ui holds the handlers, and a strong
    // reference in them would close a circle that never frees.
    std::weak_ptr<EggInfoPanel> weak = std::static_pointer_cast<EggInfoPanel>(shared_from_this());
    // a touch ending on the background folds the open charms button back
    bg->addEventListener("touch", [weak](const Value& e) {
        auto p = weak.lock();
        if (p && e["phase"].str() == "ended" && p->buttonByName["charmsOpen"]->isVisible()) {
            p->buttonByName["charmsOpen"]->setVisible(false);
            p->buttonByName["charms"]->setVisible(true);
        }
        return Value();
    });

    name_ = platform::display::newGroup(ui);
    auto nameBox = frame(name_, sheet_, "bx_egg_name", cx, 0);
    // The box is centred on its group's origin, so half its height is added to bring its top edge
    // 12 below the content's top.
    name_->setPosition(0, top + 12 + nameBox->contentHeight() / 2);
    // The names lie on top of one another at the same spot, all hidden, until setEggType reveals
    // the matching one.
    for (const auto& t : eggList) {
        auto n = text(name_, L(t + "EggType"), cx, 0, "BangoPro", 35, 165, 129, 45);
        n->setVisible(false);
        names_[t] = n;
    }
    double nameBottom = name_->y() + nameBox->contentHeight() / 2;

    auto more = Button::create(tbl({{"sheet", Value()}, {"defaultFile", Value("art/menus/adoption/icon_more_info.png")},
                                   {"onRelease", Value(platform::NativeFunction([weak](const platform::Args&) {
                                        auto p = weak.lock();
                                        if (!p || !p->currentDescription) return Value();
                                        auto d = p->currentDescription;
                                        platform::TransitionOptions t;
                                        t.time = data::models::tuning("POPUP_TRANSITION_TIME", 250);
                                        t.tag = kTag;
                                        // Any alpha above 0 counts as open, so a tap in the middle
                                        // of a fade in sends the bubble back to 0. The tag lets
                                        // explicitlyRemoveChildren cancel the fade.
                                        platform::engine().transitions.to(d->ui(), {{"alpha", d->ui()->alpha() > 0 ? 0.0 : 1.0}},
                                                                          std::move(t));
                                        d->ui()->toFront();
                                        return Value();
                                    }))}}));
    if (more) {
        ui->insert(more);
        more->setPosition(kW - 40, nameBottom + 22);
    }
    for (const auto& t : eggList) {
        auto b = InfoBubble::create(tbl({{"parent", Value(ui)}, {"x", cx}, {"y", nameBottom + 120}, {"hidden", true},
                                         {"target", tbl({{"x", kW - 40}, {"y", nameBottom}})}}));
        b->setText(tbl({{"text", L(t + "EggDesc")}, {"fontSize", 25}, {"width", 0.9 * nameBox->contentWidth()},
                        {"fontColor", platform::arr({Value(49), Value(47), Value(117)})}, {"strokeWidth", 0}}));
        description[t] = b;
    }

    egginfo = platform::display::newGroup(ui);
    double y = nameBottom + 60;
    auto speedLabel = text(egginfo, L("HATCH_TIME_LABEL"), 80, y, "BangoPro", 28);
    // The speed word right of the label, kept off the panel's right edge.
    const double speedRight = kW - kEdgeRoom, speedLeft = speedLabel->x() + speedLabel->contentWidth() / 2 + 10;
    // A long word is first shrunk to the room right of the label, then moved left if it still
    // crosses the edge. The order guarantees that the move cannot push it into the label.
    for (const auto& t : eggList) {
        auto s = text(egginfo, L(data::stats::stattables::getBody(t)["hatchspeed"].str()), kW - 80, y, "BangoPro", 28);
        popups::kit::fitToWidth(*s, speedRight - speedLeft);
        // The right limit is 340 - 22 = 318 and the word is centred at 260, so it fits there up to
        // 116 wide. One 140 wide would end at 330, and is moved to be centred at 318 - 70 = 248.
        if (s->x() + s->contentWidth() / 2 > speedRight) s->setX(speedRight - s->contentWidth() / 2);
        s->setVisible(false);
        speeds_[t] = s;
    }
    y += 40;
    text(egginfo, L("ADOPTION_DIFFICULTY_LABEL"), 80, y, "BangoPro", 28);
    // Each of the four places, at x 200, 234, 268 and 302, stacks a base, a whole and a half
    // picture. The base stays visible and setEggType chooses what lies over it.
    for (int i = 0; i < 4; ++i) {
        double px = kW - 140 + i * 34;
        for (const char* f : {"difficulty_base", "difficulty_easy_whole", "difficulty_easy_half"}) {
            auto img = frame(egginfo, sheet_, f, px, y);
            // The longer side becomes 30 and the proportions stay. The floor of 1 keeps a picture
            // without a size from dividing by zero.
            double s = 30 / std::max(1.0, std::max(img->contentWidth(), img->contentHeight()));
            img->setScale(s, s);
            // Pushed from left to right, so index i in both vectors is the same place as
            // e.pips[i].
            if (std::string(f) == "difficulty_easy_whole") pips_.push_back(img);
            if (std::string(f) == "difficulty_easy_half") halfPips_.push_back(img);
        }
    }
    y += 30;
    creatures_ = platform::display::newGroup(egginfo);
    auto cbox = frame(creatures_, sheet_, "bx_hatched_creatures", cx, 0);
    cbox->setWidth(kW - 24);
    cbox->setHeight(190);
    creatures_->setPosition(0, y + 12 + cbox->contentHeight() / 2);
    auto avatars = art::newSheet(kAvatars);
    Value avatarTable = art::loadTable(kAvatars);
    // With the box 316 wide and centred at 170, the free part runs from 12 + 0.27 * 316 = 97.32 to
    // 328 - 10 = 318. That leaves three columns of 73.56, and a creature may be 67.56 wide, 6 less
    // than its column.
    const double freeLeft = cx - cbox->contentWidth() / 2 + kCreaturesFreeLeft * cbox->contentWidth();
    const double freeRight = cx + cbox->contentWidth() / 2 - kCreaturesBorder;
    const double column = (freeRight - freeLeft) / 3;
    const double fitW = std::min(94.0, column - 6);
    for (const auto& t : eggList) {
        auto set = platform::display::newGroup(creatures_);
        // The line clear of the box's border, the creatures in two rows below it.
        text(set, util::format(L("ADOPTION_HATCHED_CREATURES"), {Value(L(t + "EggType"))}), cx,
             -cbox->contentHeight() / 2 + kHatchedLineY, "Andes", 22);
        for (int k = 0; k < 6; ++k) {
            std::string id = t + "_" + kPersonalities[k];
            auto idx = art::getFrameIndex(avatarTable, id);
            auto img = platform::display::newImage(set, avatars, idx.value_or(1));
            // The smaller of the two ratios wins, so a creature stays inside both its column and
            // its row height without being distorted.
            double s = std::min(fitW / std::max(1.0, img->contentWidth()), kCreatureH / std::max(1.0, img->contentHeight()));
            img->setScale(s, s);
            // k % 3 is the column and k / 3 the row, and the half step centres the creature in its
            // column. For k = 4 that is column 1, row 1: x = 97.32 + 1.5 * 73.56 = 207.66, y = -14
            // + 62 = 48.
            img->setPosition(freeLeft + (k % 3 + 0.5) * column, kCreatureRowY + (k / 3) * kCreatureRowStep);
            // a creature the player has no sticker of yet shows as a silhouette
            if (!ctx_.hasSticker || !ctx_.hasSticker(t, kPersonalities[k])) img->setFillColor(0, 0, 0, 0.2);
        }
        set->setVisible(false);
        creatureSets_[t] = set;
    }
    y = creatures_->y() + cbox->contentHeight() / 2 + 4;
    cost_ = platform::display::newGroup(egginfo);
    cost_->setPosition(cx, y + 44);
    // The four pills share one position and start hidden. Their names are also the map keys that
    // showCost puts together, so a renamed frame has to change there too.
    for (const char* b : {"bx_coin_cost", "bx_coin_cost_sale", "bx_charm_cost", "bx_charm_cost_sale"}) {
        boxes_[b] = frame(cost_, sheet_, b, 0, 0);
        boxes_[b]->setVisible(false);
    }
    for (const auto& t : eggList) {
        egginfopanel::EggInfo e = egginfopanel::describe(t, ctx_);
        // The price is centred 20 right of the pill's middle, so the room to its right is half the
        // pill less 20 and less the 16 of the rounded end. Doubled for both sides of the centre, a
        // pill 200 wide leaves 200 - 72 = 128.
        auto pt = text(cost_, egginfopanel::priceText(e.cost), 20, 0, "Andes-ExtraBold", 40);
        // Right of the pill's coin, inside its rounded end.
        if (auto pill = boxes_["bx_coin_cost"]) popups::kit::fitToWidth(*pt, pill->contentWidth() - 2 * (20 + kPillEnd));
        if (!e.canAfford) pt->setFillColor(223 / 255.0, 45 / 255.0, 45 / 255.0);  // judged once, when built
        pt->setVisible(false);
        prices_[t] = pt;
    }
    saleFull_ = text(cost_, "", -60, 0, "Andes-ExtraBold", 30);
    saleFull_->setAlpha(0.6);
    saleOff_ = text(cost_, "", 100, -30, "Andes", 25, 255, 255, 255);
    saleOff_->setRotation(-10.5);

    buttons = platform::display::newGroup(ui);
    buttons->setPosition(cx, as.content.top + as.content.height - 60);
    // name is the key under which setEggType finds the button in e.buttons. A null label means
    // that no text is added to the picture.
    struct B {
        const char* name;
        const char* file;
        const char* label;
    } defs[] = {{"coins", "btn_coin.png", "BTN_BUY"},          {"coinsShop", "btn_coin_red.png", "BTN_GET_MORE"},
                {"charms", "btn_charm.png", "BTN_BUY"},        {"charmsOpen", "btn_charm_open.png", nullptr},
                {"charmsShop", "btn_charm_red.png", "BTN_GET_MORE"}, {"share", "btn_share.png", nullptr}};
    for (const auto& d : defs) {
        std::string nm = d.name;
        Value opts = tbl({{"defaultFile", Value(std::string("art/global_assets/buttons/") + d.file)},
                                       {"onRelease", Value(platform::NativeFunction([weak, nm](const platform::Args&) {
                                            auto p = weak.lock();
                                            if (!p) return Value();
                                            // Paying with charms takes two taps: "charms" only
                                            // swaps itself for "charmsOpen", and that one adopts.
                                            // Paying with coins takes one.
                                            if (nm == "coins" || nm == "charmsOpen") p->adopt();
                                            else if (nm == "coinsShop") p->gotoStore("ccoins");
                                            else if (nm == "charmsShop") p->gotoStore("ccharms");
                                            else if (nm == "share") {
                                                auto app = game::context();
                                                auto v = app ? app->getCurrentView() : nullptr;
                                                util::sharePictures::shareReferralCodeNative(
                                                    tbl({{"context", Value("adoptCharmsNeeded")}, {"view", Value(v ? v->name : "")}}));
                                            } else if (nm == "charms") {
                                                p->buttonByName["charms"]->setVisible(false);
                                                p->buttonByName["charmsOpen"]->setVisible(true);
                                            }
                                            return Value();
                                        }))}});
        if (d.label) widgets::addBuyLabel(opts, L(d.label));
        auto btn = Button::create(opts);
        if (!btn) continue;
        buttons->insert(btn);
        // All buttons start hidden at the same place; setEggType shows those of the current type
        // and spreads them when there are two.
        btn->setVisible(false);
        buttonByName[nm] = btn;
    }

    locked = platform::display::newGroup(ui);
    // Centres the locked view between the name box's lower edge and the end of the content, the
    // area the hidden egginfo and buttons leave free.
    locked->setPosition(cx, (nameBottom + as.content.top + as.content.height) / 2);
    text(locked, L("ADOPTION_LOCKED"), 0, -80, "Andes", 30);
    auto counter = frame(locked, sheet_, "bx_egg_counter", 0, 30 + 40);
    counter->setWidth(180);
    counter->setHeight(130);
    for (const auto& t : eggList) {
        egginfopanel::EggInfo e = egginfopanel::describe(t, ctx_);
        // A count below zero is shown as 0.
        int left = std::max(0, e.remaining);
        auto c = platform::display::newGroup(locked);
        // the count stands in the box's free part, right of the egg drawn at its left end
        text(c, N(Value(left)), counter->contentWidth() * kCounterFreeCentre, counter->y(), "Andes-ExtraBold", 90);
        // the shipped sentences carry the count themselves, or say "one"
        std::string line = left == 1 ? L("ADOPTION_LOCKED_HATCH_02") : util::format(L("ADOPTION_LOCKED_HATCH_01"), {Value(N(Value(left)))});
        auto l = text(c, line, 0, counter->y() + counter->contentHeight() / 2 + 30, "Andes", 22);
        // A sentence wider than 310 is scaled evenly to fit: one 400 wide gets 310 / 400 = 0.775.
        if (l->contentWidth() > kW - 30) l->setScale((kW - 30) / l->contentWidth(), (kW - 30) / l->contentWidth());
        c->setVisible(false);
        counts_[t] = c;
    }
    locked->setVisible(false);
}

// Any cost type other than "charms" gets the coin pill, and a sale appends its suffix, so charms
// on sale give "bx_charm_cost_sale". The discount tag also needs a full price above 0.
void EggInfoPanel::showCost(const egginfopanel::EggInfo& e) {
    for (auto& [k, b] : boxes_) b->setVisible(false);
    std::string box = e.costType == "charms" ? "bx_charm_cost" : "bx_coin_cost";
    if (e.onSale) box += "_sale";
    boxes_[box]->setVisible(true);
    for (auto& [k, p] : prices_) p->setVisible(k == e.eggType);
    saleFull_->setVisible(e.onSale);
    saleOff_->setVisible(e.onSale && e.fullPrice > 0);
    if (e.onSale) {
        saleFull_->setText(N(Value(e.fullPrice)));
        saleOff_->setText(std::to_string(e.discount) + "%");
    }
}

// The same type twice in a row returns before the refresh, so a repeated call does not pick up a
// changed balance.
void EggInfoPanel::setEggType(const std::string& t) {
    if (t == lastEggType) return;
    for (auto& [k, n] : names_) n->setVisible(k == t);
    // Closes a bubble left open for the previous type; the new type's description waits for a tap
    // on the more button. For a type without one, currentDescription is null and that tap does
    // nothing.
    for (auto& [k, d] : description) d->ui()->setAlpha(0);
    auto it = description.find(t);
    currentDescription = it == description.end() ? nullptr : it->second;
    if (ctx_.refresh) ctx_.refresh(ctx_);  // a wallet or sale changed since the last type shows now
    egginfopanel::EggInfo e = egginfopanel::describe(t, ctx_);
    shown = e;
    if (e.locked) {
        locked->setVisible(true);
        for (auto& [k, c] : counts_) c->setVisible(k == t);
        egginfo->setVisible(false);
        buttons->setVisible(false);
    } else {
        locked->setVisible(false);
        egginfo->setVisible(true);
        buttons->setVisible(true);
        // A pip that is neither whole nor half hides both pictures and leaves the bare base.
        for (size_t i = 0; i < 4; ++i) {
            pips_[i]->setVisible(e.pips[i] == egginfopanel::Pip::Whole);
            halfPips_[i]->setVisible(e.pips[i] == egginfopanel::Pip::Half);
        }
        for (auto& [k, s] : creatureSets_) s->setVisible(k == t);
        for (auto& [k, s] : speeds_) s->setVisible(k == t);
        showCost(e);
        // Everything is hidden first, so neither the previous type's buttons nor a charms button
        // left open stays behind.
        for (auto& [k, b] : buttonByName) b->setVisible(false);
        for (const auto& n : e.buttons) {
            buttonByName[n]->setVisible(true);
            // Back to the centre, because an earlier type with two buttons may have moved this one
            // aside.
            buttonByName[n]->setX(0);
        }
        if (e.buttons.size() == 2) {  // share at the left, the store at the right, 16 apart, centred
            auto& a = buttonByName[e.buttons[0]];
            auto& b = buttonByName[e.buttons[1]];
            // For widths 100 and 120 the total is 236. The first is centred at -118 + 50 = -68 and
            // ends at -18, the second at 118 - 60 = 58 and starts at -2, which leaves the gap of
            // 16.
            double total = a->contentWidth() + 16 + b->contentWidth();
            a->setX(-total / 2 + a->contentWidth() / 2);
            b->setX(total / 2 - b->contentWidth() / 2);
        }
        // These three are set only for an unlocked type. While a locked one shows they keep the
        // last unlocked values, and the hidden buttons group keeps a tap from using them;
        // lastEggType follows both kinds.
        eggType = t;
        costType = e.costType;
        cost = e.cost;
    }
    lastEggType = t;
}

std::vector<std::string> EggInfoPanel::visibleButtons() const {
    std::vector<std::string> out;
    // A locked type hides only the group and leaves each button's own flag as it was, so the group
    // is asked first. The names come in the map's alphabetical order, not in screen order.
    if (!buttons->isVisible()) return out;
    for (const auto& [k, b] : buttonByName)
        if (b->isVisible()) out.push_back(k);
    return out;
}

void EggInfoPanel::adopt() {
    // eggType stays empty until an unlocked type has been shown, so there is nothing to adopt
    // before that.
    if (eggType.empty() || !gotoView) return;
    gotoView(kAdoptionPen, tbl({{"eggType", Value(eggType)}, {"costType", Value(costType)}, {"cost", Value(cost)},
                                {"ownerList", args["ownerList"]}, {"isMultiplayer", args["isMultiplayer"]},
                                {"friendToAdd", args["friendToAdd"]}, {"eggToBuy", args["eggToBuy"]}}));
}

void EggInfoPanel::gotoStore(const std::string& category) {
    if (gotoView) gotoView(kStore, tbl({{"category", Value(category)}, {"returnArgs", args["zaruStoreReturnArgs"]}}));
}

void EggInfoPanel::explicitlyRemoveChildren() {
    // The bubbles go first, each through its own removeSelf, while the ui group they were created
    // in still exists.
    for (auto& [k, d] : description) d->removeSelf();
    description.clear();
    currentDescription.reset();
    // A fade started by the more button may still be running on a bubble. The cancel goes by tag
    // and so reaches every transition started under kTag.
    platform::engine().transitions.cancel(std::string(kTag));
    if (ui) ui->removeSelf();
    // The maps share ownership of the display objects, so they are emptied to let go of what was
    // removed from the screen.
    names_.clear(), speeds_.clear(), counts_.clear(), creatureSets_.clear(), prices_.clear(), boxes_.clear();
    pips_.clear();
    halfPips_.clear();
    buttonByName.clear();
    costType.clear(), lastEggType.clear(), eggType.clear(), eggList.clear();
    cost = 0;
    freeEgg = false;
}

}  // namespace widgets
