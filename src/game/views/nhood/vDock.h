#pragma once
// The dock: the islands of the other house types in a cover flow, a destination panel naming the
// centred one (owned or for sale, what it offers; for the haunted house for sale, the countdown to
// the next full moon), travel to an owned house and the purchase of a locked one for charms. Each
// type has its own tune, which fades in as its island reaches the centre.
//
// The music bookkeeping (which channel plays which type's tune, which channels are fading out)
// outlives the scene as module state, so a tune still fading when the dock is entered again comes
// back on its own channel.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"

namespace qvl1100 {
class qvCoverFlow;
}
namespace data::models {
class modelHouse;
}

namespace game::views {

namespace dockMusic {

// What the bookkeeping asks of the audio service.
struct Audio {
    std::function<bool(int channel)> isPlaying;
    std::function<double(int channel)> volume;
    std::function<void(int channel, double volume, double ms)> fade;
    std::function<void(int channel)> stop;
    std::function<void(int channel, double volume)> setVolume;
    // Plays the stream looping, fading in; calls ended when it ends or is stopped.
    std::function<void(const std::string& stream, int channel, double fadeMs, std::function<void()> ended)> playLoop;
};
Audio serviceAudio();
constexpr int kFirst = 4, kLast = 8;

// Fades the type's tune in (on its channel when it still has one) and every other music out;
// returns the channel.
int play(const std::string& type, Audio& audio, double fadeMs);
// Each frame: a fading channel that reached silence is stopped and its volume set back.
void settle(Audio& audio);
// Fades every music channel out (the scene's release).
void fadeAllOut(Audio& audio, double fadeMs);
std::optional<int> channelOf(const std::string& type);
bool isFading(int channel);
void reset();

}  // namespace dockMusic

class vDock : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModule = "views.vDock";
    struct Card {
        std::string type, frame, titleImg, titleText, ordertype;
        std::vector<std::string> buttonText;
        double title[3], subtitle[3], locked[3];
        bool sold = false;
        platform::GroupPtr obj;
        platform::DisplayObjectPtr island;
        int houseIndex = 0;  // 1-based in houseData; 0 for none
    };
    // The card records of the three types.
    static std::map<std::string, Card> cardRecords();
    // The discount text of a sale ("70%" for 1800 against 6000).
    static std::string discountText(double salePrice, double price);
    // Whether a store row is on sale at a time: a full sale record and start < now < end.
    static bool onSale(const platform::Value& storeRow, double now);
    // The countdown's days and hours to the next full moon, none when the table has no later one.
    static std::optional<std::pair<int, int>> countdown(double now);

    static std::shared_ptr<vDock> create(const platform::Value& options = {}) { return make<vDock>(options); }
    const char* typeName() const override { return "vDock"; }
    static void registerScene();

    void init(const platform::Value& options) override;
    void update() override;
    void snapped(int idx, std::optional<int> oldidx);
    void chooseHouse(const platform::Value& event);
    // A locked house type's price in charms now (its sale price while the sale runs); nothing when
    // its store row holds no whole sale record (then it is not sold).
    std::optional<double> askingPrice(const std::string& type) const;
    bool checkSale() const;
    void playMusic(const std::string& type);
    std::shared_ptr<data::models::modelHouse> getHouseFromType(const std::string& type) const;

    std::map<std::string, Card> houses;
    std::vector<std::string> order;  // card types in cover-flow order
    std::vector<std::shared_ptr<data::models::modelHouse>> houseData;
    std::string houseType, sid;
    std::shared_ptr<data::models::modelHouse> house;
    std::shared_ptr<qvl1100::qvCoverFlow> scroll;
    platform::GroupPtr gamelayer;
    platform::DisplayObjectPtr scrollHouse;
    std::optional<int> destinationIdx;
    platform::GroupPtr salePlane, destinationMenu, moonGroup;
    std::map<std::string, platform::ImageObjectPtr> banners;
    platform::TextObjectPtr title, subtitle, destinationButtonText, timerText;
    platform::ImageObjectPtr titleCharm, crescentMoonIcon;
    // The price after "For sale" and its charm.
    platform::TextObjectPtr priceText;
    platform::RectObjectPtr destinationButton;
    widgets::ButtonPtr btn_back;
    bool changedWalletState = false;
    bool countdownShown = false;  // false also when no later full moon exists
    int purchases = 0;            // for the tests: confirm callbacks that bought

protected:
    bool onStart() override;
    void teardown() override;

private:
    void buy(const std::shared_ptr<data::models::modelHouse>& h, const std::string& productId, double price);
    void travel(const std::shared_ptr<data::models::modelHouse>& h);
    std::weak_ptr<vDock> weakSelf();
    bool built_ = false, destroyed_ = false;
    double saleRestY_ = 0;
    platform::ListenerId snappedListener_ = 0;
    bool hasCountdown_ = false;
};

}  // namespace game::views
