#pragma once
// "dialogBadgeInfo" {badge, suppressClose}: a card about one badge: its medal, title, description,
// rewards, and its progress bar or, once complete, a ribbon with the completion date and a
// checkmark. Built once from the badge's state at opening. The close button (key "cancel") goes
// through the base's click; it is not in the button list, so the back key closes the card
// directly, without the callback.

#include <memory>
#include <string>
#include <vector>

#include "game/comps/dialogs/dialogBase.h"

namespace comps {

class dynamicbadge;
class progressbar;
class rewardicon;

class dialogBadgeInfo : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogBadgeInfo";
    static constexpr double BADGE_OFFSET_LEFT = 53, BADGE_OFFSET_BOTTOM = 242, BADGE_RESOLUTION = 256;
    static constexpr double CHECKMARK_LEFT = 64, CHECKMARK_RIGHT = 113, CHECKMARK_BOTTOM = 329;
    static constexpr double TITLE_OFFSET_TOP = 48, TITLE_OFFSET_RIGHT = 796, SHADOW_OFFSET = 3, SPACING = 10;
    static constexpr double PROGRESS_BAR_LEFT = 130, PROGRESS_BAR_TOP = 361, PROGRESS_BAR_BOTTOM = 392;
    static constexpr double REWARDS_RIGHT = 791, REWARDS_SPACING = 5;
    static constexpr double RIBBON_LEFT = -3, RIBBON_TOP = 370, RIBBON_TEXT_LEFT = 2;
    static constexpr double RIBBON_TEXT_TOP = 365, RIBBON_TEXT_BOTTOM = 440;
    static constexpr double COMPLETED_ON_FONTSIZE = 28, COMPLETED_DATE_FONTSIZE = 32, DATE_STROKE_WIDTH = 2;

    static std::shared_ptr<dialogBadgeInfo> create(const platform::Value& options = {}) {
        return make<dialogBadgeInfo>(options);
    }
    const char* typeName() const override { return "dialogBadgeInfo"; }

    std::string badgeName;
    bool complete = false;
    platform::GroupPtr bgGroup;
    platform::ImageObjectPtr glow, ribbon, checkmark;
    std::shared_ptr<qvl1000::qvImageButton> closeButton;
    std::shared_ptr<dynamicbadge> badge;
    platform::TextObjectPtr title, titleShadow, description, completedOn, date;
    std::vector<platform::TextObjectPtr> dateOutline;
    std::shared_ptr<progressbar> bar;
    std::vector<std::shared_ptr<rewardicon>> rewards;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    void click(const platform::Value& event) override;
    // The completion date as the card writes it: local short date ("%x").
    static std::string dateText(double seconds);

protected:
    void teardown() override;

private:
    bool suppressClose_ = false;
    double bandLeft_ = 0;
    void createBackground();
    void createBadge();
    void createTitleText();
    void createDescriptionText(const platform::Value& definition);
    void createRewards(const platform::Value& definition);
    void createRibbon();
    void createCompletedOnText();
    void createCheckmark();
    void createProgressBar();
};

void registerBadgeInfoDialog();

}  // namespace comps
