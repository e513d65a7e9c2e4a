#pragma once
// What a redeemed code gave: "CIC_REDEEM_SUCCESS_TITLE" / "CIC_REDEEM_SUCCESS_BODY", then the
// pieces (the coin and charm icons with their amounts, one icon per item, "x<count>" after an item
// given more than once), at most kPiecesPerRow a row, one row shown at a time. With more rows a
// continue button shows the next; OK closes on the last. "CIC_REDEEM_ITEM_ERROR_1" and "_2" stand
// below the rows when part of the code could not be granted.
//
// Options: rewards [{item, quantity}] ("coins" and "charms" included), errors (a count).

#include <memory>
#include <vector>

#include "game/comps/dialogs/dialogBase.h"

namespace comps {

class dialogRedeemResult : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogRedeemResult";
    static constexpr size_t kPiecesPerRow = 8;
    static constexpr double kIconSide = 96, kGap = 16;
    static constexpr const char* kContinue = "art/global_assets/buttons/btn_continue.png";
    static std::shared_ptr<dialogRedeemResult> create(const platform::Value& options = {}) {
        return make<dialogRedeemResult>(options);
    }
    const char* typeName() const override { return "dialogRedeemResult"; }

    std::vector<platform::GroupPtr> rows;
    size_t shown = 0;
    platform::TextObjectPtr error1, error2;
    popups::kit::GameButtonPtr bcontinue;
    std::vector<std::shared_ptr<class rewardicon>> icons;

    bool createBody(const platform::Value& options) override;
    // The next row (the continue button's tap); OK stands in its place on the last.
    void nextRow();
};

void registerRedeemResultDialog();

}  // namespace comps
