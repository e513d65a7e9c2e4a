#include "game/hatch/hatchscene.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/critters/critters.h"
#include "game/data/models/modelEgg.h"
#include "game/util/l10n.h"
#include "platform/display/display.h"

namespace hatch {

using platform::tbl;
using platform::Value;

namespace {
constexpr const char* kContinue = "art/global_assets/buttons/btn_continue.png";
}

std::shared_ptr<hatchscene> hatchscene::create(const Value& options, HatchHost* host) {
    auto s = std::make_shared<hatchscene>();
    s->host_ = host;
    s->ui = platform::display::newGroup(options["parent"].as<platform::Group>());
    s->ui->name = "hatchscene";
    s->critter = options["critter"].as<critters::Critter>();
    s->rewards = options["rewards"];
    s->badge = options["badge"];
    s->unlocks = options["unlocks"];
    if (auto egg = options["egg"].as<data::models::modelEgg>()) s->eggName = egg->getName();
    auto& as = AS();
    auto back = platform::display::newImage(s->ui, "art/menus/hatch/bghatch.png");
    back->setPosition(as.w50, as.h50);
    return s;
}

void hatchscene::reveal() {
    if (revealed || !ui) return;
    revealed = true;
    auto& as = AS();
    if (critter && critter->ui) {
        ui->insert(critter->ui);
        critter->ui->setPosition(as.w50, as.height - 120);
        critter->ui->setVisible(true);
    }
    auto title = platform::display::newText(ui, util::formatv(L("hatchedTitle"), eggName), as.w50, 70,
                                            popups::kit::fontBangoPro(), 48);
    title->setFillColor(0.392, 0.294, 0.176);
    double total = 0;
    std::string lines;
    for (const char* k : {"hatch", "care", "teamwork", "golden", "enchanted"}) {
        double a = rewards[k]["amount"].toNumber(0);
        total += a;
    }
    auto sum = platform::display::newText(ui, util::formatv(L("hatchRewardsTotal"), static_cast<long long>(total)), as.w50,
                                          140, popups::kit::fontAndesExtraBold(), 30);
    sum->setFillColor(0.392, 0.294, 0.176);
    std::weak_ptr<hatchscene> weak = std::static_pointer_cast<hatchscene>(shared_from_this());
    continueButton = popups::kit::GameButton::create(tbl({{"defaultFile", kContinue},
                                                           {"overFile", kContinue},
                                                           {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                                if (auto s = weak.lock()) s->onContinue();
                                                                return {};
                                                            })}}));
    if (continueButton) {
        continueButton->name = "continue";
        ui->insert(continueButton);
        const auto& screen = as.screen;
        continueButton->setPosition(screen.left + screen.width - continueButton->width() / 2 - 16,
                                    screen.top + screen.height - continueButton->height() / 2 - 8);
    }
}

void hatchscene::onContinue() {
    if (!host_) return;
    auto player = host_->getPlayer();
    bool last = player && player->waitingFor(kContinueEvent);
    if (player) player->raiseEvent(kContinueEvent);
    if (last) host_->finishHatch();
}

void hatchscene::destroy() {
    host_ = nullptr;
    if (ui) ui->removeSelf();
    ui = nullptr;
    continueButton = nullptr;
    critter = nullptr;
}

tutorial::Script hatchScript(Value args) {
    if (auto s = args["scene"].as<hatchscene>()) s->reveal();
    co_await tutorial::wait::WaitForEvent(args, kContinueEvent);
}

}  // namespace hatch
