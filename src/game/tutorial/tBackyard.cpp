#include "game/tutorial/tBackyard.h"

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelUser.h"
#include "game/views/vBackyard.h"

namespace tutorial {

std::shared_ptr<tBackyard> tBackyard::create(const std::shared_ptr<game::views::vBackyard>& host) {
    auto t = std::make_shared<tBackyard>();
    t->host_ = host;
    return t;
}

void tBackyard::start() {
    if (destroyed) return;
    state = "goodbye";
    Log::debug("tBackyard: {}", state);
}

void tBackyard::farewellegg(bool save) {
    if (destroyed) return;
    state = "farewellegg";
    auto host = host_.lock();
    auto user = host ? host->user : nullptr;
    if (!user) return;
    user->sess("tutGame", "done");
    user->sess("tutBackyard", "done");
    if (save) user->save(true);
}

void tBackyard::destroy() { destroyed = true; }

}  // namespace tutorial
