#pragma once
// The side panel of the egg-type shop (`widgets.egginfopanel`): name, description behind a
// more-info button, hatch time, difficulty pips, the six creatures, the price and the buttons that
// adopt the egg or lead to the store; a locked view for an egg type a progression unlock still holds
// back. Everything is built once for every type of the list; setEggType only changes what shows.
// The rules of what shows are widgets/egginfopanel_rules.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/widgets/egginfopanel_rules.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"

namespace widgets {

class InfoBubble;

// The wallet of the current user, the item database's store records, the wall clock and the
// progression unlocks.
egginfopanel::Context gameContext();

class EggInfoPanel : public platform::Object {
public:
    static constexpr const char* kTag = "eggInfoPanel";
    static constexpr const char* kAdoptionPen = "views.vAdoptionPen";
    static constexpr const char* kStore = "views.vMrZaruStore";
    const char* typeName() const override { return "EggInfoPanel"; }

    // Options: parent, left, top, eggList (required), freeEgg, zaruStoreReturnArgs, ownerList,
    // isMultiplayer, friendToAdd, eggToBuy. ctx gives the wallet, the store and the unlocks; the
    // default reads the game's.
    static std::shared_ptr<EggInfoPanel> create(const platform::Value& options, egginfopanel::Context ctx);

    platform::GroupPtr ui;
    platform::Value args;
    std::vector<std::string> eggList;
    bool freeEgg = false;
    std::string eggType, costType, lastEggType;
    double cost = 0;
    egginfopanel::EggInfo shown;

    platform::GroupPtr egginfo, locked, buttons;
    std::map<std::string, platform::DisplayObjectPtr> buttonByName;
    std::map<std::string, std::shared_ptr<InfoBubble>> description;
    std::shared_ptr<InfoBubble> currentDescription;

    void setEggType(const std::string& type);
    // Visible buttons by name (tests).
    std::vector<std::string> visibleButtons() const;
    void explicitlyRemoveChildren();

    // What the adopt and store buttons do (the view switches behind the loading overlay).
    void adopt();
    void gotoStore(const std::string& category);
    std::function<void(const std::string& view, const platform::Value& options)> gotoView;

private:
    egginfopanel::Context ctx_;
    platform::GroupPtr name_, creatures_, cost_;
    std::map<std::string, platform::DisplayObjectPtr> names_, speeds_, counts_, creatureSets_, prices_;
    std::vector<platform::ImageObjectPtr> pips_, halfPips_;
    std::map<std::string, platform::ImageObjectPtr> boxes_;
    platform::TextObjectPtr saleFull_, saleOff_;
    platform::ImageSheetPtr sheet_;
    void build();
    void showCost(const egginfopanel::EggInfo& e);
};

}  // namespace widgets
