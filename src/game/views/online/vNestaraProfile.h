#pragma once
// The profile plaque (`views.vNestaraProfile`): the player's own page in the online world. A header
// with the avatar and the online user name (a touch on the avatar opens the avatar chooser, except
// while visiting), then award plaques in rows of four: the most hearted egg, eggs hatched, the most
// adopted type, the most hatched personality, and zero to three stars for each enabled minigame
// (the table `data.profileMinigames`). Read once from the local session; sends nothing. Without an
// online user name only the wood and the back button show.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/display/display.h"
#include "platform/value/value.h"
#include "platform/widgets/scrollview.h"

namespace game::views {

namespace profilePlaques {
struct Minigame {
    std::string flag, icon, caption, record;
    std::string rank;   // "difficulties" (egg balance), "stats" (code-breaking), "tiers"
    std::string tiers;  // the tier values' prefix in B, for "tiers"
};
// The shipped table (an entry without flag, record or a known rank is left out, logged).
std::vector<Minigame> minigames();
// The entries whose flag in B is true, in table order.
std::vector<Minigame> enabledMinigames();
// The rank 0..3 of a game from its saved record (nil when missing).
int rankOf(const Minigame& game, const platform::Value& record);
// Centres of n plaques of the size in rows of at most four, 16 apart, centred on the width; the
// first row half a plaque below the top, each next row a plaque and 8 points lower.
std::vector<std::pair<double, double>> layout(size_t n, double width, double plaqueW, double plaqueH);
// The personality plaque's number: "cute: 3", or "0" when none hatched.
std::string personalityLine(const platform::Value& mostHatched);
}  // namespace profilePlaques

class vNestaraProfile : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "views.vNestaraProfile";
    static std::shared_ptr<vNestaraProfile> create(const platform::Value& options = {}) { return make<vNestaraProfile>(options); }
    const char* typeName() const override { return "vNestaraProfile"; }
    vNestaraProfile() { name = "vNestaraProfile"; }
    static void registerScene();

    struct Plaque {
        platform::GroupPtr group;
        platform::DisplayObjectPtr imageFrame, plaqueFrame;
        platform::TextObjectPtr plaqueText, frameText;
        std::vector<platform::DisplayObjectPtr> starsOn, starsOff;
    };
    std::vector<Plaque> plaques;
    platform::GroupPtr header;
    platform::DisplayObjectPtr avatarFrame, avatar, backButton;
    platform::TextObjectPtr userName;
    platform::widgets::ScrollViewPtr list;
    platform::Value stats;

    void init(const platform::Value& options) override;
    Plaque createPlaqueGroup(const std::string& mode);
    void populateScrollView();

protected:
    bool onStart() override;
    void teardown() override;

private:
    void openAvatarList();
    bool leaving_ = false;
};

}  // namespace game::views
