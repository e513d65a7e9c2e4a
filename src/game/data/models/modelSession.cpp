/*
 * Keeps the process-wide session table and offers null-tolerant shortcuts to the published owner,
 * which is looked up again on each call.
 */
#include "game/data/models/modelSession.h"

#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"

namespace data::models {

namespace {

platform::Value& slot() {
    static platform::Value t = platform::tbl();
    return t;
}

}  // namespace

platform::Value appSession() { return slot(); }

// Puts a new table in the slot instead of emptying the old one, so a table fetched earlier is no
// longer the session's.
void resetAppSession() { slot() = platform::tbl(); }

std::shared_ptr<modelStore> sessionStore() { return slot()["store"].as<modelStore>(); }

std::shared_ptr<modelUser> sessionUser() {
    auto o = owner();
    return o ? o->sessionUser() : nullptr;
}

bool tutorialDone() {
    auto u = sessionUser();
    return u && u->sess("tutAll") == platform::Value("done");
}

std::shared_ptr<modelHouse> sessionHouse() {
    auto o = owner();
    return o ? o->sessionHouse() : nullptr;
}

bool isVisiting() {
    auto o = owner();
    return o && o->isVisiting();
}

void analytics(const std::string& event, const platform::Value& fields) {
    // The owner's hook gets a table in every case, an empty one when the caller gave no fields.
    if (auto o = owner()) o->AT(event, fields.isTable() ? fields : platform::tbl());
}

}  // namespace data::models
