// The saved game's opening on any session file: the bytes become "session.dat" (a JSON text is first
// put in the current encrypted format, so the record reaches the loader; bytes that already carry
// the file header are written as they are), then the egg manager opens it, saves, resets the
// player's data and saves again. Beyond crashes and sanitizer reports it checks that every load
// ends with a user and a store whose records are the session record's own maps.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/crypto/crypto.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/util/random.h"
#include "game/util/require.h"

using namespace platform;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::shared_ptr<qvl1100::qvSessionManager> writer() {
    static std::shared_ptr<qvl1100::qvSessionManager> w = [] {
        Log::setConsole([](const std::string&) {});
        Log::debugLevel = Log::LEVEL_ERROR;
        crypto::loadProviders();
        util::installRandom();
        char templ[] = "/tmp/hw-fuzz-session-XXXXXX";
        if (!mkdtemp(templ)) __builtin_trap();
        setDataDir(templ);
        auto ks = util::overeasy("session.dat", tbl({{"modelname", "session"}}));
        if (!ks) __builtin_trap();  // the shipped key settings must load
        return qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
    }();
    return w;
}

void clearDocuments() {
    std::vector<DirEntry> entries;
    std::string dir = folderPath(Folder::Documents);
    if (dir.empty() || !listDir(dir, entries)) return;
    for (const auto& e : entries)
        if (e.kind == EntryKind::File) removeFile(pathFor(e.name, Folder::Documents));
}

void checkOpen(const data::eggmanager& m) {
    Value rec = m.session();
    check(rec.isTable());
    for (const char* k : {"houses", "eggs", "hatched", "died"}) check(rec[k].isTable());
    check(m.currentuser && m.currentuser->data.isTable());
    check(rec["user"].table() == m.currentuser->data.table());
    check(m.currentstore && m.currentstore->data.isTable());
    check(rec["store"].table() == m.currentstore->data.table());
    for (const auto& [id, h] : m.houses) check(h && rec["houses"][id.c_str()].table() == h->data.table());
    for (const auto& [id, e] : m.eggs) check(e && rec["eggs"][id.c_str()].table() == e->data.table());
    Value runs = rec["runs"];
    check(runs.isNil() || (runs.isNumber() && runs.toNumber() >= 0 && runs.toNumber() <= data::eggmanager::kMaxRuns));
    check(rec["deviceid"].isString() && !rec["deviceid"].str().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto w = writer();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string header = qvl1100::qvSessionManager::r2d2(qvl1100::qvSessionManager::HEADER);
    if (bytes.compare(0, header.size(), header) != 0) {
        auto enc = w->encrypt(bytes);
        if (!enc) return 0;
        bytes = *enc;
    }
    clearDocuments();
    engine().reset();
    engine().clock.setWallSeconds(1700000000);
    if (!writeFile(pathFor("session.dat", Folder::Documents), bytes)) return 0;

    auto m = data::eggmanager::create();
    m->loadLocalSession();
    checkOpen(*m);
    m->updateRun();
    m->getLSItem("music", 1);
    m->saveAll(true);
    m->clearUserData();
    engine().stepFrames(2);
    checkOpen(*m);
    m->saveAll();
    m->destroy();
    data::models::resetAppSession();
    data::stats::setEggtimer(nullptr);
    engine().reset();
    return 0;
}
