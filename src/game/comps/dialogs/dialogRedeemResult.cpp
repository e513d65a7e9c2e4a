/*
 * Builds the reward list of a redeemed code on top of the base dialog's title, body text and OK
 * button. createBody first turns each reward into a unit of one or two piece factories, then packs
 * the units into rows, and only then draws them, because a piece needs its row's group as parent.
 * All rows share one place on the panel and differ only in visibility. With several rows the
 * continue button covers for the hidden OK, and nextRow moves the shown index on until the last
 * row brings OK back.
 */
#include "game/comps/dialogs/dialogRedeemResult.h"

#include <algorithm>

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonDialog.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/util/l10n.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

constexpr const char* kCoinIcon = "art/global_assets/icon/icon_coin.png";
constexpr const char* kCharmIcon = "art/global_assets/icon/icon_charm.png";

// Shrinks a piece to fit the icon square, never enlarging it.
void fit(platform::DisplayObjectPtr obj, double side) {
    // Measures the piece at its present scale, so s multiplies that scale instead of replacing it.
    // With side 96 a 192 by 96 picture gets min(1, 0.5, 1) = 0.5. A piece without width or height
    // is left alone, which also avoids dividing by zero.
    const double w = obj->width() * obj->xScale(), h = obj->height() * obj->yScale();
    if (w <= 0 || h <= 0) return;
    const double s = std::min({1.0, side / w, side / h});
    obj->setScale(obj->xScale() * s, obj->yScale() * s);
}

}  // namespace

bool dialogRedeemResult::createBody(const Value& options) {
    name = "dialogRedeemResult";
    dialogBase::createBody(tbl({{"title", L("CIC_REDEEM_SUCCESS_TITLE")},
                                {"body", L("CIC_REDEEM_SUCCESS_BODY")},
                                {"bodyfontsize", 30},
                                {"buttons", platform::arr({"ok"})}}));
    // Lifts the body text to make room for the row: on a panel 500 high the text goes to top + 110
    // and the row to top + 260.
    if (body) body->setY(top + dh * 0.22);
    // The pieces in order: a picture, then "x<count>" when there is more than one; a count stays
    // on its picture's row.
    using Piece = std::function<platform::DisplayObjectPtr(const platform::GroupPtr&)>;
    std::vector<std::vector<Piece>> units;
    const Value rewards = options["rewards"];
    // Value arrays count from 1. With no rewards the loop makes no row, and OK simply stays
    // visible.
    for (size_t i = 1; i <= rewards.length(); ++i) {
        const Value r = rewards[static_cast<int>(i)];
        const std::string item = r["item"].toString();
        const double n = r["quantity"].toNumber(1);
        // Only "charms" can reach the last choice of the icon below: any other item enters this
        // branch by having its own image.
        if (item == "coins" || item == "charms" || r["image"].isString()) {
            // A store product shows its own picture (its code-reward icon or preview).
            const std::string icon = r["image"].isString() ? r["image"].str() : item == "coins" ? kCoinIcon : kCharmIcon;
            units.push_back({[icon](const platform::GroupPtr& g) -> platform::DisplayObjectPtr { return disp::newImage(g, icon); }});
        } else {
            // Capturing this is enough here, since the factories run further down in this same
            // call and are dropped when it returns.
            units.push_back({[this, item](const platform::GroupPtr& g) -> platform::DisplayObjectPtr {
                auto icon = rewardicon::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                    {"item", item},
                                                    {"quantity", 1},
                                                    {"background", false}}));
                if (!icon || !icon->ui) return nullptr;
                // The row receives only the icon's ui; this list holds the rewardicon object for
                // as long as the dialog keeps it.
                icons.push_back(icon);
                return icon->ui;
            }});
        }
        // Coins and charms show their amount even when it is 1, as "x1"; another item shows a
        // count only from 2 up.
        if (n > 1 || item == "coins" || item == "charms") {
            const std::string text = "x" + Value(n).toString();
            units.back().push_back([text](const platform::GroupPtr& g) -> platform::DisplayObjectPtr {
                platform::TextOptions o;
                o.text = text;
                o.font = popups::kit::fontAndesExtraBold();
                o.fontSize = 34;
                auto t = disp::newText(g, o);
                t->setFillColor(0.392, 0.294, 0.176, 1);
                return t;
            });
        }
    }
    const double rowY = top + dh * 0.52;
    std::vector<std::vector<Piece>> rowPieces;
    for (auto& u : units) {
        // A unit moves to the next row whole. Five rewards with counts are 2 pieces each: four
        // fill the first row with 8, and the fifth would make 10, so it starts the second row.
        if (rowPieces.empty() || rowPieces.back().size() + u.size() > kPiecesPerRow) rowPieces.emplace_back();
        for (auto& p : u) rowPieces.back().push_back(p);
    }
    for (auto& pieces : rowPieces) {
        auto row = disp::newGroup(gui);
        row->name = "row" + std::to_string(rows.size() + 1);
        double x = 0;
        for (auto& make : pieces) {
            auto p = make(row);
            // A piece that could not be made takes no room; a count that follows it is still
            // drawn.
            if (!p) continue;
            // Counts pass through here too, so a very long number shrinks to the icon's width.
            fit(p, kIconSide);
            const double w = p->width() * p->xScale();
            p->setPosition(x + w / 2, 0);
            x += w + kGap;
        }
        // x ends one gap past the last piece, hence the subtraction. Pieces 96 and 40 wide leave x
        // at 168, so the row is 152 wide and starts 76 left of the centre. The max keeps a row
        // without pieces at the centre.
        row->setPosition(AS().w50 - std::max(0.0, x - kGap) / 2, rowY);
        // True only for the first row, because the row is added to the list after this test.
        row->setVisible(rows.empty());
        rows.push_back(row);
    }
    if (options["errors"].toNumber(0) > 0) {
        // One line each, narrowed to the panel when a language's sentence is longer: a wrapped
        // first line ran into the second.
        auto line = [this](const char* key, double y) {
            platform::TextOptions o;
            o.text = L(key);
            o.font = popups::kit::fontAndes();
            o.fontSize = 24;
            o.align = "center";
            auto t = disp::newText(gui, o);
            t->setFillColor(0.26, 0.2, 0.4, 1);
            if (const double room = dw * 0.8; t->width() > room) t->setScale(room / t->width(), room / t->width());
            t->setPosition(AS().w50, y);
            return t;
        };
        // Pieces are centred on rowY and at most 96 high, so they end 48 below it and the first
        // error line at 72 stays clear of them.
        error1 = line("CIC_REDEEM_ITEM_ERROR_1", rowY + 72);
        error2 = line("CIC_REDEEM_ITEM_ERROR_2", rowY + 102);
        error1->name = "error1";
        error2->name = "error2";
    }
    if (rows.size() > 1 && !buttons.empty()) {
        auto ok = buttons[0];
        ok->setVisible(false);
        // The button belongs to the dialog, so its callback holds the dialog weakly; a strong
        // pointer would form a cycle and keep both alive.
        std::weak_ptr<dialogRedeemResult> weak = std::static_pointer_cast<dialogRedeemResult>(shared_from_this());
        bcontinue = popups::kit::GameButton::create(tbl({
            {"id", "continue"},
            {"defaultFile", kContinue},
            {"overFile", kContinue},
            {"parent", Value(std::static_pointer_cast<platform::Object>(bui ? bui : gui))},
            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                 if (auto d = weak.lock(); d && !d->destroyed()) d->nextRow();
                 return {};
             })},
        }));
        if (bcontinue) {
            bcontinue->name = "continue";
            // Takes OK's exact place, so the player taps the same spot through all the rows.
            bcontinue->setPosition(ok->x(), ok->y());
        }
    }
    return true;
}

void dialogRedeemResult::nextRow() {
    // Does nothing on the last row or with no rows at all, which keeps both indexes below in
    // range.
    if (shown + 1 >= rows.size()) return;
    rows[shown]->setVisible(false);
    rows[++shown]->setVisible(true);
    // With three rows the first call shows row 2 and changes no button; the second shows row 3 and
    // swaps continue for OK.
    if (shown + 1 == rows.size()) {
        if (bcontinue) bcontinue->setVisible(false);
        if (!buttons.empty()) buttons[0]->setVisible(true);
    }
}

void registerRedeemResultDialog() {
    auto& reg = qvl1000::classes();
    // The test makes repeated calls harmless to the registry, which registerDialogClasses counts
    // on.
    if (!reg.has(dialogRedeemResult::kModulePath)) reg.add<dialogRedeemResult>(dialogRedeemResult::kModulePath);
}

namespace {
const DialogKind kKind(registerRedeemResultDialog);
}  // namespace

}  // namespace comps
