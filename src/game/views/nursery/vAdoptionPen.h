#pragma once
// The adoption pen (`views.vAdoptionPen`): three eggs of the chosen type, each with its own
// personality, body variation, mood and likes. The player picks one by a tap or by dragging it to
// the centre spot, reads its likes and dislikes in a bubble and presses adopt; the naming popup
// opens, and accepting a name adopts the egg (vAdoptionPen_adopt.cpp): the basket is settled, the
// egg made, paid for, registered and saved, and the player goes on to the care scene (or, for a
// shared egg, back to the nursery once the online world confirmed it).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/backKey.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"

namespace comps {
class zaririactor;
}
namespace widgets {
class InfoBubble;
class Button;
}
namespace popups {
class EggRenaming;
}
namespace platform::widgets {
class Switch;
}
namespace data::models {
class modelEgg;
class modelUser;
}

namespace game::views {

namespace pen {

// What a candidate is made of, drawn with draw(a, b) (a whole number from a to b).
struct Traits {
    std::string dominant;
    platform::Value perst;      // personality -> value
    std::vector<std::string> likes;  // 1, 2 likes; 3, 4 dislikes
    platform::Value basePref;   // {like, indifferent, dislike}
    std::string mood;
};
using Draw = std::function<int(int a, int b)>;
// The six personalities in the order of the fallback draw.
const std::vector<std::string>& personalities();
// The dominant personality by the type's starting weights (a uniform draw without them).
std::string dominantPersonality(const platform::Value& body, const Draw& draw);
// Personality values: the dominant one at the type's starting value (100 without one), each other
// at a separately drawn percentage (nonDominantPersonPercentMin..Max of B) of it.
platform::Value personalityValues(const platform::Value& body, const std::string& dominant, const Draw& draw);
// Four likes drawn from the shared pool (taken out as drawn), the liked food category's text in
// place of entry 1 or 2 and the disliked one's in place of 3 or 4; the mood drawn from moods
// (taken out too). basePref is the request engine's fresh draw.
Traits makeTraits(const std::string& eggType, std::vector<std::string>& pool, std::vector<std::string>& moods,
                  const platform::Value& basePref, const Draw& draw);
// The food category's text key ("FDCAT_" and the upper-case name).
std::string foodCategoryKey(const std::string& category);

// Pen places (from the bottom centre of the screen, upwards) and the centre spot.
struct Spot {
    double x, y;
};
constexpr Spot kPlaces[3] = {{-320, 255}, {0, 325}, {320, 275}};
constexpr Spot kCentre = {0, 190};
constexpr double kDragStart = 5;
constexpr double kSelectDx = 425, kSelectDy = 300;

// The price with pay for friends: the base price once more for every name of the owner list.
double priceWithFriends(double base, bool payForFriends, size_t owners);

// The basket a new egg goes into: the session's when owned (or a referral egg's), else the first
// owned basket no egg holds; then, when the one so chosen holds an egg, the first free owned one.
// Nothing when every owned basket is full.
std::optional<int> settleBasket(std::optional<int> session, const std::vector<int>& owned, const std::vector<int>& occupied,
                                bool referral);

// The invitation push's tags: notifMulti first, then one NRUN per name with "OR" between.
platform::Value inviteTags(const std::vector<std::string>& names);

}  // namespace pen

class vAdoptionPen : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vAdoptionPen";
    static std::shared_ptr<vAdoptionPen> create(const platform::Value& options = {}) { return make<vAdoptionPen>(options); }
    const char* typeName() const override { return "vAdoptionPen"; }
    static void registerView();

    struct Candidate {
        std::shared_ptr<comps::zaririactor> actor;
        pen::Traits traits;
        int adoptIndex = 0;
    };

    vAdoptionPen() { name = "vAdoptionPen"; }

    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;

    void selectEgg(int index);  // 0 selects nothing
    void snapEggToPosition(int index);
    void showLikes(std::optional<double> durationMs = std::nullopt);
    void hideLikes();
    bool onEggTouch(int index, const platform::Value& event);
    void nameEgg();
    void setPayForFriends(bool on);
    void refreshAffordability();
    void toStore();
    void goBack();

    // ---- Adopting (vAdoptionPen_adopt.cpp) ----
    // False when the name is refused (too short); the popup then stays open.
    bool acceptName(const std::string& name);
    void checkMultiplayer(const std::string& name);
    void createEgg(const std::string& name);
    void sendCreateRequest(const std::shared_ptr<data::models::modelEgg>& egg, int attempt);
    void confirmMultiplayer(const std::shared_ptr<data::models::modelEgg>& egg);
    // Takes the price once; false (nothing taken) when the balance no longer covers it.
    bool pay(const std::shared_ptr<data::models::modelUser>& user, const std::string& eggtype);
    void leaveForCare();
    // The connection probe (the online world's, 15 s); tests put their own answer here.
    std::function<void(std::function<void(bool)>)> probeConnection;
    // The retry of an existing shared egg id is bounded.
    static constexpr int kMaxCreateAttempts = 5;

    platform::Value opts;
    std::string eggType, costType = "coins";
    double cost = 0, baseCost = 0;
    bool isMultiplayer = false, isReferral = false, payForFriends = false;
    platform::Value ownerList;
    std::vector<Candidate> candidates;
    int selected = 0;  // 1..3
    int dragged = 0;
    double dragDx = 0, dragDy = 0, downX = 0, downY = 0;
    bool didDrag = false;
    bool inhibitedStoreButtons = false;
    std::shared_ptr<popups::EggRenaming> naming;
    bool adopting = false;  // a name was accepted: the popup's second accept does nothing
    std::optional<int> basket;  // the settled basket
    std::vector<std::string> invitedNames;  // the owner list as it was when the egg was created

    platform::GroupPtr penLayer, topLayer, panel, panelChoose, panelSelected;
    platform::TextObjectPtr chooseText, priceText;
    platform::ImageObjectPtr coinBox, charmBox;
    std::shared_ptr<widgets::InfoBubble> likes;
    std::vector<platform::TextObjectPtr> likeRows;
    std::shared_ptr<widgets::Button> adoptButton, redCoins, redCharms, backButton, infoButton;
    std::shared_ptr<platform::widgets::Switch> payCheckbox;

protected:
    bool onStart() override;
    void teardown() override;

private:
    void createPanel();
    void placeCandidate(Candidate& c, double x, double y);
    platform::TimerHandle likesTimer_;
    bool left_ = false;
    bool hauntingAdoptionFlag_ = false;
};

}  // namespace game::views
