/*
 * Builds the scene in which the player picks one friend to adopt a shared egg with, then moves on
 * to the adoption view. init stores the basket index it was given in the session, fills the friend
 * list and gives each name a touchable row. A row's release goes to pick, which remembers the
 * index and enables the continue button; that button goes to proceed, which hands the chosen name
 * on. Rows and names share one index, so both lists must grow in step.
 */
#include "game/views/vMultiplayerInvite.h"

#include <algorithm>

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;

void vMultiplayerInvite::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vMultiplayerInvite>(kModulePath);
}

void vMultiplayerInvite::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto app = APP();
    auto& as = AS();
    // An index that is missing or not a number leaves the session's earlier basketid in place.
    Value index = options["target"]["basket"]["index"];
    if (app && index.isNumber()) app->session.set("basketid", index);
    auto g = group();
    auto bg = platform::display::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    bg->setFillColor(0.29, 0.42, 0.62);
    auto title = platform::display::newText(g, L("MP_INVITE_CHOOSE_FRIEND") + "  (first form)", as.content.centerX, as.content.top + 50,
                                            popups::kit::fontBangoPro(), 34);
    title->setFillColor(1, 1, 1);
    // Friends with a plain online name, each once.
    auto user = data::models::sessionUser();
    Value list = user ? user->data["nestara"]["friends"] : Value();
    // The table counts from 1 while friends counts from 0. The cap applies to accepted names, so
    // skipped entries don't use up a place.
    for (size_t i = 1; list.isTable() && i <= list.length() && friends.size() < kMaxListed; ++i) {
        const std::string un = list[static_cast<int>(i)]["UN"].toString("");
        if (un.empty() || un.size() > 64 || std::find(friends.begin(), friends.end(), un) != friends.end()) continue;
        friends.push_back(un);
    }
    std::weak_ptr<vMultiplayerInvite> weak = std::static_pointer_cast<vMultiplayerInvite>(shared_from_this());
    for (size_t i = 0; i < friends.size(); ++i) {
        // Rows stand 62 apart and are 52 high, which leaves a gap of 10; with six friends the last
        // row is at top + 130 + 5 * 62 = top + 440.
        const double y = as.content.top + 130 + static_cast<double>(i) * 62;
        auto row = platform::display::newRoundedRect(g, as.content.centerX, y, 420, 52, 14);
        row->setFillColor(1, 0.965, 0.894);
        row->setStrokeColor(0.231, 0.165, 0.302);
        row->setStrokeWidth(3);
        auto t = platform::display::newText(g, friends[i], as.content.centerX, y, popups::kit::fontAndesExtraBold(), 26);
        t->setFillColor(0.231, 0.165, 0.302);
        // The label lies over the row, so it gives up hit testing and the row's own listener gets
        // the touch.
        t->setHitTestable(false);
        row->addEventListener("touch", [weak, i](const Value& e) -> Value {
            if (e["phase"].toString("") == "ended")
                if (auto s = weak.lock()) s->pick(i);
            return Value(true);
        });
        rows.push_back(row);
    }
    if (friends.empty()) {
        auto t = platform::display::newText(g, L("MP_INVITE_NO_FRIENDS"), as.content.centerX, as.content.centerY,
                                            popups::kit::fontAndes(), 26);
        t->setFillColor(1, 1, 1);
    }
    continueButton = widgets::Button::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                  {"defaultFile", "art/global_assets/buttons/btn_continue.png"},
                                                  {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                       if (auto s = weak.lock()) s->proceed();
                                                       return {};
                                                   })}}));
    if (continueButton) {
        continueButton->setPosition(as.content.centerX, as.content.bottom - 60);
        // Stays disabled and grey until pick has a valid choice; with no friends listed it remains
        // so.
        continueButton->setEnabled(false);
        continueButton->setFillColor(0.5);
    }
}

bool vMultiplayerInvite::onStart() {
    if (auto app = APP()) app->hideLoad();
    return false;
}

void vMultiplayerInvite::pick(size_t index) {
    if (index >= friends.size()) return;
    picked = index;
    // Repaints the whole list, so the row chosen before loses its highlight without being tracked.
    for (size_t i = 0; i < rows.size(); ++i) rows[i]->setFillColor(i == index ? 1.0 : 1.0, i == index ? 0.85 : 0.965, i == index ? 0.4 : 0.894);
    if (continueButton) {
        continueButton->setEnabled(true);
        continueButton->setFillColor(1);
    }
}

void vMultiplayerInvite::proceed() {
    auto app = APP();
    if (!app || !picked) return;
    // Copied out because the loading callback may run when this view is gone; it captures the name
    // and not the view.
    const std::string who = friends[*picked];
    app->showLoad([who] {
        if (auto a = APP())
            a->gotoView("views.vAdoption", tbl({{"isMultiplayer", true}, {"ownerList", platform::arr({who})}, {"friendToAdd", Value()}}));
    });
}

std::optional<std::string> vMultiplayerInvite::handleABK() {
    if (auto app = APP())
        app->showLoad([] {
            if (auto a = APP()) a->gotoView("views.vNursery");
        });
    // Returns no value, because the way back to the nursery has been started here.
    return std::nullopt;
}

}  // namespace game::views
