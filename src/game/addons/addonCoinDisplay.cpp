/*
 * Creates the wallet display with an empty display group and stores it on the application object;
 * enable and disable set its flag and the group's visibility together.
 */
#include "game/addons/addonCoinDisplay.h"

#include "framework/qvl1000/addons/qvAppFields.h"

namespace addons {

std::shared_ptr<addonCoinDisplay> addonCoinDisplay::create() {
    auto d = std::make_shared<addonCoinDisplay>();
    d->ui = platform::display::newGroup();
    return d;
}

std::shared_ptr<addonCoinDisplay> addonCoinDisplay::apply(const std::shared_ptr<qvl1000::qvClassBase>& app) {
    auto d = create();
    // Without an application the display is still returned, stored nowhere.
    if (app) qvl1000::setAppField(app, kDefaultKey, platform::Value(d));
    return d;
}

void addonCoinDisplay::enable() {
    enabled = true;
    if (ui) ui->setVisible(true);
}

void addonCoinDisplay::disable() {
    enabled = false;
    if (ui) ui->setVisible(false);
}

}  // namespace addons
