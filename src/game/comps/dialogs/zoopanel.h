#pragma once
// The homeland panel (`zoopanel`): a dialog in which the player picks five or six creatures out of
// those living in their homeland. The list shows them newest first; a tap on an entry fills the
// lowest empty pick slot (a second tap, or the slot's remove button, empties it again); a drag of
// more than 10 points scrolls instead. Once every slot is filled the collect button shows; it asks
// for confirmation, hands `critIndex` (slot number -> position in the list, newest first) to the
// callback once and closes the panel 50 ms later.
//
// Options: numToReturn (5 or 6), releasedCritters (the homeland records: instanceid, timestamp,
// eggtype, personality, name), callback.

#include <memory>
#include <string>
#include <vector>

#include "game/comps/dialogs/dialogBase.h"
#include "platform/widgets/scrollview.h"

namespace comps {

class zooitem;

class zoopanel : public dialogBase {
public:
    static constexpr const char* kModulePath = "zoopanel";
    static constexpr double HORIZONTAL_OFFSET = 68;
    static constexpr double SCROLLVIEW_OFFSET_LEFT = 4;
    static constexpr double SCROLLVIEW_OFFSET_RIGHT = 0;
    static constexpr double kScrollThreshold = 10;
    static std::shared_ptr<zoopanel> create(const platform::Value& options = {}) { return make<zoopanel>(options); }
    const char* typeName() const override { return "zoopanel"; }

    struct Slot {
        platform::ImageObjectPtr full, empty;
        platform::DisplayObjectPtr removeButton, icon;
        std::string name;
        double x = 0, y = 0;
    };

    int numToReturn = 5;
    platform::Value releasedCritters, callback;
    std::vector<std::shared_ptr<zooitem>> list;
    std::vector<Slot> chosen;  // [i - 1] is slot i
    int chosenCount = 0;
    std::vector<int> critIndex;  // [i - 1]: list position (1-based) of slot i's entry, 0 when empty
    std::shared_ptr<zooitem> touchedCrit;
    double touchStartY = 0;
    platform::widgets::ScrollViewPtr scrollView;
    platform::GroupPtr content, collectGroup;
    platform::DisplayObjectPtr confirmPopup;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    void createBackground();
    void createScrollView();
    void addCritters();
    void createZooButtons();
    bool onCritTouch(const platform::Value& event, const std::shared_ptr<zooitem>& entry);
    bool onScroll(const platform::Value& event);
    void onButtonPressed(const std::string& key);
    void update() override;

    // The creature record the panel lists for a homeland record.
    static platform::Value recordOf(const platform::Value& released);
    // Fills the lowest empty slot with the entry (nothing when it is selected or all are full).
    void pick(const std::shared_ptr<zooitem>& entry);
    // Empties slot i (1-based) and unselects its entry.
    void unpick(int slot);
    // The top offset: the content-space y of the screen's top edge.
    static double topOffset();

protected:
    void teardown() override;

private:
    bool closing_ = false;
};

void registerZooPanel();

}  // namespace comps
