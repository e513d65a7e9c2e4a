#pragma once
// The shared-egg invitation list ("dialogAcceptMultiplayer" {eggList, baskets}): the shared eggs
// other players offer, one row each, and a cancel button. A tap on a row takes that egg into the
// last free basket the player owns: the local egg is made, the invitation accepted with the online
// world behind the loading overlay, and the game goes to the nursery whatever the answer.
// Offers come from other players and are checked before use: a malformed one is not listed; an egg
// whose type is not a playable one with a body, whose status is unknown, or whose record fails
// validatePeerRecord is refused with the adoption-error popup, nothing made or sent (logged).

#include <memory>
#include <vector>

#include "game/comps/dialogs/dialogBase.h"
#include "platform/widgets/scrollview.h"

namespace comps {

class dialogAcceptMultiplayer : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogAcceptMultiplayer";
    static std::shared_ptr<dialogAcceptMultiplayer> create(const platform::Value& options = {}) {
        return make<dialogAcceptMultiplayer>(options);
    }
    const char* typeName() const override { return "dialogAcceptMultiplayer"; }

    struct Row {
        platform::GroupPtr ui;
        platform::Value egg;  // {name, UN, CEID, MultiEggFeed, currentuser, eggtype, owners, status, ...}
    };
    platform::Value eggList, baskets;
    std::vector<Row> rows;
    platform::widgets::ScrollViewPtr list;
    popups::kit::GameButtonPtr cancelButton;
    bool adopting = false;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    dialogBase& createButtons(const platform::Value& list = {}, double spacing = 200, double lift = 0) override {
        (void)list, (void)spacing, (void)lift;
        return *this;
    }
    static bool eggIsOwned(const platform::Value& key);
    void AddEggTolist(const platform::Value& offered, size_t rowNumber);
    void AdoptEgg(const Row& row);
    void acceptCB(const platform::Value& result);
    // The offered egg as a checked shared-egg record, or nil (logged) when it may not be taken.
    static platform::Value checkedOffer(const platform::Value& row);

protected:
    void teardown() override;

private:
    int pressed_ = -1;  // the row a touch began on
    void onList(const platform::Value& event);
};

void registerAcceptMultiplayerDialog();

}  // namespace comps
