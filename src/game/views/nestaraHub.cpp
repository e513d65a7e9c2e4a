/*
 * Places the hub's buildings and decides what a touch on one opens. A fixed table names each
 * building's pictures, its popup and whether it needs an egg; addBuildings draws one picture per
 * entry and attaches a touch listener, which passes the building's name to tapBuilding. That looks
 * the entry up again, checks the egg rule and calls the entry's open function with the host and a
 * closing callback.
 */
#include "game/views/nestaraHub.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/addons/addonEnvEffects.h"
#include "game/art/sheets.h"
#include "game/data/eggmanager.h"
#include "game/popups/nrDoctor.h"
#include "game/popups/nrNewsLocal.h"
#include "game/util/l10n.h"
#include "platform/display/display.h"

namespace game::views::nestaraHub {

using platform::tbl;
using platform::Value;

// Built on the first call and kept for the program's life, so the pointers building() returns stay
// valid.
const std::vector<Building>& buildings() {
    static const std::vector<Building> table = {
        {"doctor", "btn_doctor", "btn_doctor_winter", "popups.nrDoctor", true,
         [](const Value& args) { return popups::nrDoctor::create(args); }},
        {"newsstand", "btn_newsstand", "btn_newsstand_winter", "popups.nrNewsLocal", false,
         [](const Value& args) { return popups::nrNewsLocal::create(args); }},
    };
    return table;
}

const Building* building(const std::string& name) {
    for (const auto& b : buildings())
        if (b.name == name) return &b;
    return nullptr;
}

std::pair<std::string, std::string> pictureOf(const Building& b, const std::string& season) {
    if (season == "winter") return {"art/nestara/central_winter", b.winterImg};
    return {"art/nestara/central", b.img};
}

// The limit itself still counts as a tap. A move of 30 across and 36 down is about 46.9 points and
// passes; 40 across and 30 down is 50 and does not.
bool isTap(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0) <= kTapSlop; }

popups::PopupPtr tapBuilding(const std::string& name, const Value& host) {
    const Building* b = building(name);
    if (!b) return nullptr;
    auto app = APP();
    // Without an app or an egg manager the building is treated as if there were no healthy egg, so
    // the message is shown instead of the popup.
    if (b->needsEgg && (!app || !app->manager || app->manager->numHealthyEggs() == 0)) {
        popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L("nestaraNeedEggTitle")}})},
                                        {"body", tbl({{"text", L("NESTARA_DR_NEED_EGG_BODY")}})}}));
        return nullptr;
    }
    const std::string module = b->module;
    return b->open(tbl({{"host", host}, {"onComplete", platform::fn([module](const platform::Args& a) -> Value {
                                             Log::info("{} closed: {}", module, a.empty() ? std::string() : a[0]["state"].toString());
                                             return {};
                                         })}}));
}

void addBuildings(const platform::GroupPtr& parent, const Value& host) {
    if (!parent) return;
    const std::string season = addons::addonEnvEffects::getWeather().second;
    auto& as = AS();
    // The first building stands 200 points left of the centre and each next one 400 further right,
    // so two entries lie evenly about the middle.
    double x = as.content.centerX - 200;
    for (const auto& b : buildings()) {
        auto [table, frame] = pictureOf(b, season);
        auto sheet = art::newSheet(table);
        auto n = art::getFrameIndex(art::loadTable(table), frame);
        platform::DisplayObjectPtr pic;
        if (sheet && n) pic = platform::display::newImage(parent, sheet, *n);
        // A missing sheet or frame gives a plain rectangle, so the building still takes touches.
        if (!pic) pic = platform::display::newRect(parent, 0, 0, 180, 170);
        pic->setPosition(x, as.content.centerY + 150);
        x += 400;
        const std::string name = b.name;
        // Shared by this picture's touch events: "began" stores the point that "ended" measures
        // from. Each building has its own pair.
        auto start = std::make_shared<std::pair<double, double>>(0, 0);
        pic->addEventListener("touch", [name, host, start](const Value& e) -> Value {
            const std::string phase = e["phase"].toString();
            if (phase == "began") *start = {e["x"].toNumber(0), e["y"].toNumber(0)};
            // Only the newsstand checks the distance; on other buildings a touch that ends on them
            // opens the popup however far it moved.
            if (phase == "ended" && (name != "newsstand" || isTap(start->first, start->second, e["x"].toNumber(0), e["y"].toNumber(0))))
                tapBuilding(name, host);
            return true;
        });
    }
}

}  // namespace game::views::nestaraHub
