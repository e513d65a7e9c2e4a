#pragma once
// The mailbox gift dialog ("dialogMailbox" {housename, mailbox}): the Valentine gifts other players
// sent to one of the player's houses, one tag each on a wooden board. A tap on a tag collects it,
// the collect button collects all; hearts burst. When the dialog closes the collected gifts are
// removed from the online world in one request (500 ms later); each gift's item reaches the
// inventory only once the online world confirms, and only when it is a Valentine gift the item
// database defines. Flood protection resends after 1000 ms; any other answer grants nothing (the
// gifts come back at the mailbox's next count).

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/hud/ButtonMailbox.h"
#include "platform/widgets/scrollview.h"

namespace comps {

class ButtonMailbox;
class ButtonTrain;

class dialogMailbox : public dialogBase, public MailboxList {
public:
    static constexpr const char* kModulePath = "dialogMailbox";
    static constexpr double COLLECT_BOTTOM_OFFSET_Y = -40, GIFT_ICON_OFFSET_X = 130, LOVE_TEXT_OFFSET_X = 210,
                            LOVE_TEXT_OFFSET_Y = 30, SENDER_TEXT_OFFSET_X = 210, SENDER_TEXT_OFFSET_Y = 60,
                            SCROLLVIEW_OFFSET_LEFT = 55, SCROLLVIEW_OFFSET_TOP = 50, SCROLLVIEW_OFFSET_RIGHT = -50,
                            SCROLLVIEW_OFFSET_BOTTOM = -110, SHADOW_OFFSET = 3, TAG_SPACING = 10;
    static std::shared_ptr<dialogMailbox> create(const platform::Value& options = {}) {
        return make<dialogMailbox>(options);
    }
    const char* typeName() const override { return "dialogMailbox"; }

    struct Tag {
        platform::GroupPtr ui;
        platform::Value gift;  // the PendingGift
        double height = 0;
    };
    using TagPtr = std::shared_ptr<Tag>;

    std::string housename = "standard";
    std::weak_ptr<ButtonMailbox> mailbox;
    std::vector<TagPtr> gifts;
    platform::Value giftRemoveList = platform::arr({});
    TagPtr touchedTag;
    double lastGiftFadeStart = 0;
    platform::GroupPtr emptyGroup, promptGroup, collectGroup;
    platform::widgets::ScrollViewPtr list;
    platform::ImageObjectPtr mask;
    std::shared_ptr<qvl1000::qvImageButton> closeButton, collectButton;
    std::vector<std::shared_ptr<ButtonTrain>> trains;
    std::shared_ptr<qvl1000::qv2DLayer> layer;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    void update() override;
    void addGift(const platform::Value& gift, bool animate) override;
    void collectGift(TagPtr tag);
    void removeGift(const platform::Value& gift);
    platform::Value onButtonPressed(const std::string& key);
    // Sends the removal of the collected gifts (500 ms after closing).
    void processGiftRemoveList();
    // The online world's answer to a removal of the given events.
    static void onRemoveCallback(const platform::Value& result, const platform::Value& events);

protected:
    void teardown() override;

private:
    void createBackground();
    void createScrollView();
    void createMailButtons();
    void onScroll(const platform::Value& event);
    void setListed(bool listed, bool animate);
    void fitScrollHeight();
    double tagY(size_t index, double h) const;
    double touchStartY_ = 0;
};

void registerMailboxDialog();

}  // namespace comps
