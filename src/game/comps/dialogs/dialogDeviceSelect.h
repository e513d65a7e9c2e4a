#pragma once
// The save choice shown when the cloud already holds saves of this player: the game on this device
// (choice 0) or one of the cloud's saves, newest first (choices 1..n), stepped with two arrows that
// wrap round. Opened by module name "dialogDeviceSelect" with {saves, title, buttons, callback};
// the opener reads `saveIndex` from the dialog its callback receives.
//
// Also here: "dialogAddUserAccounts", a list of online user names each with a button that selects
// or unselects it; the opener reads the `selected` flags written into its own records.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "game/addons/addonCloudsave.h"
#include "game/comps/dialogs/dialogBase.h"

namespace comps {

class dialogDeviceSelect : public dialogBase, public addons::SaveChoice {
public:
    static constexpr const char* kModulePath = "dialogDeviceSelect";
    static std::shared_ptr<dialogDeviceSelect> create(const platform::Value& options = {}) {
        return make<dialogDeviceSelect>(options);
    }
    const char* typeName() const override { return "dialogDeviceSelect"; }

    platform::Value saves;  // the cloud's saves {description, modified}, newest first
    int saveIndex = 0;
    int chosenSave() const override { return saveIndex; }
    platform::ImageObjectPtr box, arrowLeft, arrowRight;
    platform::GroupPtr deviceText;
    platform::TextObjectPtr deviceName, deviceDate, thisOneText;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    // Shows a choice, wrapped into 0..n.
    void selectSave(int choice);
    int numSaves() const { return static_cast<int>(saves.length()); }
};

class dialogAddUserAccounts : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogAddUserAccounts";
    static std::shared_ptr<dialogAddUserAccounts> create(const platform::Value& options = {}) {
        return make<dialogAddUserAccounts>(options);
    }
    const char* typeName() const override { return "dialogAddUserAccounts"; }

    platform::Value userNames;  // the opener's records {UN, selected}
    std::vector<platform::ImageObjectPtr> highlights;
    std::vector<std::shared_ptr<qvl1000::qvImageButton>> userButtons;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    // The click of an entry's button (its target carries the entry's place).
    void userClicked(const platform::Value& event);

protected:
    void teardown() override;
};

void registerDeviceSelectDialogs();

}  // namespace comps
