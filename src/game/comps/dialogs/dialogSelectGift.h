#pragma once
// The Valentine gift dialogs.
//
// dialogSelectGift {housename, gifts (at most six item ids), mailbox}: while visiting, the player
// sends the visited house one gift chosen from bouncing icons on a Valentine card. The gift goes
// out through the online world, the day is noted in giftDates, valentinesSent counts it, and the
// 1st, 5th, 20th, 50th and every hundredth gift earn VALENTINE_AWARD_COINS through an award popup
// whose OK pays them once. Only gifts the item database defines are offered; more than six gifts,
// and the dialog refuses to open (logged).
//
// dialogValentine {egg or title, text}: the Valentine greeting, four texts and a picture.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/shelf/rewardicon.h"

namespace comps {

class ButtonMailbox;

class dialogSelectGift : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogSelectGift";
    static constexpr double ICON_BOUNCE_DELAY_MS = 75, ICON_BOUNCE_OFFSET = 8, ICON_BOUNCE_TIME_MS = 150,
                            ICON_SPACING = 10;
    static constexpr size_t MAX_GIFTS = 6;
    static std::shared_ptr<dialogSelectGift> create(const platform::Value& options = {}) {
        return make<dialogSelectGift>(options);
    }
    const char* typeName() const override { return "dialogSelectGift"; }

    std::string housename;
    std::weak_ptr<ButtonMailbox> mailbox;
    std::vector<std::shared_ptr<rewardicon>> icons;
    std::shared_ptr<rewardicon> isOnObject;  // the icon pressed
    std::shared_ptr<qvl1000::qvImageButton> closeButton;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    bool touch(const platform::Value& event) override;
    void bounceItem(const std::shared_ptr<rewardicon>& icon, double delay = 2000);
    void onSelectGift(const std::shared_ptr<rewardicon>& icon, const platform::Value& event);
    // The award milestones: 1, 5, 20, 50 and every hundredth.
    static bool isAwardCount(double sent);

protected:
    void teardown() override;

private:
    void press(const std::shared_ptr<rewardicon>& icon);
    void release(const std::shared_ptr<rewardicon>& icon);
    void send(const std::shared_ptr<rewardicon>& icon);
};

class dialogValentine : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogValentine";
    static std::shared_ptr<dialogValentine> create(const platform::Value& options = {}) {
        return make<dialogValentine>(options);
    }
    const char* typeName() const override { return "dialogValentine"; }
    std::vector<platform::GroupPtr> blocks;  // the four texts
    platform::ImageObjectPtr picture;
    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    // A text block at the group's origin (nothing for a missing text).
    platform::GroupPtr createTextBlock(const std::string& text, bool shadow, const std::string& align);

private:
    bool shadow_ = false;
};

void registerGiftDialogs();

}  // namespace comps
