// The invitation's body: the egg, its price or the inviter's payment, the time left and the
// accept control (the road itself is online/invitationAccept).
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/invitationAccept.h"
#include "game/online/mailRules.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "game/views/online/vMailboxMessage.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace mail = online::mail;

namespace {

// The peer's outfit as the actor reads it: records {id, x, y, rot, scale, face} of whole ids and
// bounded numbers, at most 24; anything else is dropped (logged).
Value checkedVisuals(const Value& in) {
    Value out = platform::arr({});
    if (!in.isTable()) return out;
    auto bounded = [](const Value& v, double lo, double hi, double fallback) {
        return v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() >= lo && v.toNumber() <= hi ? v.toNumber() : fallback;
    };
    for (size_t i = 1; i <= in.length() && out.length() < 24; ++i) {
        const Value r = in[static_cast<int>(i)];
        const Value id = r.isTable() ? r[1] : Value();
        if (!id.isNumber() || id.toNumber() != std::floor(id.toNumber()) || id.toNumber() < 0 || id.toNumber() > 1e6) {
            Log::warn("invitation: an outfit entry of the shared egg was dropped");
            continue;
        }
        out.table()->append(platform::arr({id, bounded(r[2], -1000, 1000, 0), bounded(r[3], -1000, 1000, 0), bounded(r[4], -360, 360, 0),
                                           bounded(r[5], 0.1, 5, 1), Value(r[6] == Value(true))}));
    }
    return out;
}

}  // namespace

void vMailboxMessage::createInvitationBody(const Area& area) {
    bodyKind = "invitation";
    const Value egg = message["egg"].isTable() ? message["egg"] : Value(tbl());
    // The egg, at the right of the area, half its width wide.
    const std::string type = egg["eggtype"].toString("normal");
    const Value tex = egg["bodyTextureId"].isNumber() ? egg["bodyTextureId"] : Value(1);
    eggActor = comps::zaririactor::create(tbl({{"eggtype", type}, {"bodyTextureId", tex}, {"showGrowthStage", 2}, {"nospinner", true}, {"noShadow", true}}));
    const double pictureW = area.width * 0.35;
    const double pictureX = area.left + 32 + area.width - pictureW / 2;
    bool pictured = false;
    double eggFoot = 0;
    if (eggActor && eggActor->group() && scrollview) {
        eggActor->update();
        eggActor->restoreVisuals(checkedVisuals(egg["visuals"]));
        eggActor->update();
        auto g = eggActor->group();
        const double w = g->contentWidth();
        // The picture is kept to the visible list's height.
        const double s = w > 0 ? std::min(pictureW * 0.5 / w, 1.0) : 1;
        g->setScale(s, s);
        eggActor->x = pictureX;
        eggActor->y = 45 + g->contentHeight() / 2 + 30;
        eggActor->update();
        scrollview->insert(g);
        icon = g;
        pictureBottom_ = eggActor->y + g->contentHeight() / 2;
        // The drawn body's foot, in the list's own coordinates (the group also holds undrawn parts).
        if (eggActor->body && scrollview->view()) {
            const auto b = eggActor->body->contentBounds();
            eggFoot = scrollview->view()->contentToLocal(pictureX, b.yMax).y;
            pictured = true;
        }
    }
    const double textW = area.width - pictureW;
    const std::string sender = message["sender"].toString("");
    if (message["inviteCanceled"].truthy()) {
        // The stored content becomes the cancelled text, with the inviter's name as typed.
        message.set("content", util::formatv(L("MESSAGE_INVITATION_CANCELED"), util::textBox::escapeMarkup(sender)));
        if (auto u = data::models::sessionUser()) {
            u->dirty = true;
            u->save(true);
        }
        body = addText(message["content"].toString(""), area.left + 32, 45, textW);
        return;
    }
    body = addText(message["content"].toString(""), area.left + 32, 45, textW, false);
    const mail::TimeLeft left = mail::timeLeft(message["expiry"].toNumber(0), data::models::modelEgg::now());
    if (left.expired) {
        expiryText = addText("<" + L("MESSAGE_INVITATION_EXPIRED") + ">", area.left + 32, contentBottom_ + 16, textW);
        return;
    }
    const bool paid = mail::paidByInviter(egg);
    const mail::Price price = mail::eggPrice(type);
    // The price, the time left and the control stand in the text's column, left of the egg.
    const double cx = area.left + 32 + textW / 2;
    if (paid) {
        addText(util::formatv(L("MESSAGE_INVITATION_PAID"), util::textBox::escapeMarkup(sender)), area.left + 32, contentBottom_ + 16, textW);
    } else {
        addText(L("MESSAGE_INVITATION_COST"), area.left + 32, contentBottom_ + 16, textW, true, "center");
        auto box = display::newImage(nullptr, "art/global_assets/misc_panels/bx_text_small.png");
        const double top = contentBottom_ + 10;
        if (box && scrollview) {
            box->setPosition(cx, top + box->height() / 2);
            scrollview->insert(box);
            auto t = display::newText(nullptr, price.amount == 0 ? L("FREE_PRICE") : N(Value(price.amount)), cx, top + box->height() / 2,
                                      popups::kit::fontAndesExtraBold(), 40);
            t->setFillColor(0.212, 0.196, 0.478);
            scrollview->insert(t);
            priceText = t;
            auto c = display::newImage(nullptr, price.charms ? "art/global_assets/icon/icon_charm.png" : "art/global_assets/icon/icon_coin.png");
            if (c) {
                const double s = box->height() / std::max(1.0, c->height());
                c->setScale(s, s);
                c->setPosition(cx - box->width() / 2, top + box->height() / 2);
                scrollview->insert(c);
                currencyIcon = c;
            }
            contentBottom_ = top + box->height();
        }
    }
    expiryText = addText(util::formatv(L("MESSAGE_INVITATION_EXPIRY"), left.hours, left.minutes), area.left + 32, contentBottom_ + 14,
                         textW, true, "center");
    auto user = data::models::sessionUser();
    const mail::Wallet wallet{user ? user->getCoins() : 0, user ? user->getCharms() : 0};
    const Value m = message;
    // The control stands under the egg it takes: there no length of the words, the names or the
    // price beside it can push it under the bottom bar.
    const double bx = pictured ? pictureX : cx, by = pictured ? eggFoot + 24 : contentBottom_ + 14;
    if (mail::affordable(price, wallet, paid)) {
        acceptControl = "ok";
        baccept = addButton("art/global_assets/buttons/btn_ok.png", bx, by, [m] { online::invitationAccept::startAcceptRoad(m); });
        return;
    }
    const bool charms = price.charms;
    acceptControl = charms ? "charm_red" : "coin_red";
    baccept = addButton(charms ? "art/global_assets/buttons/btn_charm_red.png" : "art/global_assets/buttons/btn_coin_red.png", bx,
                        by, [charms] {
                            auto app = game::context();
                            if (!app) return;
                            std::weak_ptr<game::Context> weakApp = app;
                            app->showLoad([weakApp, charms] {
                                auto a = weakApp.lock();
                                if (!a) return;
                                // Leaving the store returns to the neighbourhood.
                                const std::string from = a->currentView ? a->currentView->name : "";
                                a->history.push_back({a->viewModule("views.vNhood"),
                                                      tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(a->uui))}, {"fromView", from}}),
                                                      Value()});
                                a->gotoView(comps::coinDisplay::kStoreView,
                                            tbl({{"category", charms ? comps::coinDisplay::kCategoryCharms : comps::coinDisplay::kCategoryCoins}}));
                            });
                        });
}

}  // namespace game::views
