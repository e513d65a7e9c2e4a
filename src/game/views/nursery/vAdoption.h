#pragma once
// The adoption shop (`views.vAdoption`): the egg types side by side in a cover flow, the egg info
// panel describing the type in front (price, buy and store buttons), a tag for a locked type or a
// running sale, and the wallet. The first visit scrolls the list once by itself from the last
// type to "normal" (local setting adoptionScroll); later visits open on "normal". The exit button
// and the back key return to the nursery.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1100/ui/controls/qvCoverFlow.h"
#include "game/views/backKey.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"

namespace widgets {
class EggInfoPanel;
}

namespace game::views {

namespace adoption {
// The shop's order of the twelve egg types.
const std::vector<std::string>& eggTypes();
// Place of a type in that list, 1 when absent.
int getEggTypeIndex(const std::string& type);
// A type is locked when its product is the reward of a progression unlock the user does not own.
bool isEggLocked(const std::string& type);
// The sale of the type's store record running now: {startDate, endDate, salePrice} with the
// times as seconds; nothing otherwise. The tag shows the whole length in days, rounded up.
struct Sale {
    double start = 0, end = 0, price = 0;
    int days() const;
};
std::optional<Sale> getSaleData(const std::string& type, double now);
}  // namespace adoption

class vAdoption : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vAdoption";
    static std::shared_ptr<vAdoption> create(const platform::Value& options = {}) { return make<vAdoption>(options); }
    const char* typeName() const override { return "vAdoption"; }
    static void registerView();

    // One egg of the list: the two expressions ("exp1" in front on the first visit, "exp2").
    class Item : public qvl1100::qvSpriteBase {
    public:
        static std::shared_ptr<Item> create(const platform::Value& options = {}) { return make<Item>(options); }
        const char* typeName() const override { return "vAdoption.Item"; }
        std::string eggtype;
        bool isLocked = false;
        platform::ImageObjectPtr exp1, exp2;
        std::string sequence;
        void setSequence(const std::string& name);
    };
    using ItemPtr = std::shared_ptr<Item>;

    vAdoption() { name = "vAdoption"; }

    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;
    void eggsLoaded();
    void snapped(int idx);
    void updatePanel();
    void addItem(const std::string& type);
    void exitToNursery(bool withLoad);

    platform::Value opts;
    std::string eggToBuy;
    bool freeEgg = false;
    std::vector<std::string> list;
    std::shared_ptr<qvl1100::qvCoverFlow> flow;
    std::vector<ItemPtr> items;
    ItemPtr cegg;
    std::shared_ptr<widgets::EggInfoPanel> panel;
    platform::GroupPtr lockedTag, saleTag;
    platform::TextObjectPtr saleText;
    platform::DisplayObjectPtr exitButton;
    bool scrollPlayerMoving = false;
    bool autoScrolling = false;
    double lastNx = 0, lastDir = 0, lastScrollSound = 0;
    platform::TimerHandle autoScrollTimer;

protected:
    bool onStart() override;
    void teardown() override;

private:
    void fillBatch(size_t from);
    void slidePanel(bool in);
    void slideTags(bool in);
    double panelX_ = 0, tagY_ = 0;
    std::vector<platform::TimerHandle> timers_;
    bool left_ = false;
};

}  // namespace game::views
