/*
 * Moves the whole game between the documents folder and a cloud save, through a library that is
 * polled for its status. An upload packs the session and model files as plain records into one
 * zip; a download checks the zip, encrypts its records again, swaps them in and reloads the game.
 * Library work runs as timer steps that repeat until one reports an end. The settings switch and
 * the prompt for existing saves build on this, share one chooser and one ending, and keep their
 * state in the items "cloudsave" and "disablesignin".
 */
#include "game/addons/addonCloudsave.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonDialog.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/services/frontPopups.h"
#include "platform/core/runtime.h"
#include "platform/core/system.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/pzfilewriter.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/util/require.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/archive/archive.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace addons {

using platform::tbl;
using platform::Value;
using L = util::matLibrary;
namespace fs = std::filesystem;

namespace {

// Callers judge an answer by errorCode alone: a table without one, such as the empty tbl(), means
// success.
Value fail(int code) { return tbl({{"errorCode", code}}); }

// "egg12ab.pzd" -> ("egg", "12ab"); false for any other name.
bool modelFile(const std::string& name, std::string& kind, std::string& id) {
    // For "egg12ab.pzd" the prefix takes 3 and the extension 4 of the 11 characters, so the id is
    // substr(3, 4) = "12ab". A name no longer than prefix plus extension has no id and is passed
    // over. id may be written even when the result is false, so use kind and id after true.
    for (const char* k : {"egg", "house", "user"}) {
        const std::string p = k;
        if (name.size() <= p.size() + 4 || name.compare(0, p.size(), p) != 0) continue;
        if (name.compare(name.size() - 4, 4, ".pzd") != 0) continue;
        id = name.substr(p.size(), name.size() - p.size() - 4);
        if (id.empty() || id.size() > 40 || !data::eggmanager::isModelFileName(name)) return false;
        kind = p;
        return true;
    }
    return false;
}

// A writer of one file of the documents folder: the game's own keys for its name and kind.
std::shared_ptr<pzfilewriter> writerFor(const std::string& name, const std::string& kind, bool plain) {
    Value o = tbl({{"filename", name}, {"noload", true}});
    if (plain) {
        o.set("nocrypt", true);
    } else {
        // The keys come from the bare file name and the kind, not from the folder. install relies
        // on this: it encrypts a record in its staging folder and then moves the file to the
        // documents folder, where the same name gives the same keys.
        auto keys = util::overeasy(fs::path(name).filename().string(), tbl({{"modelname", kind}}));
        // No keys means no writer; pack and install test for null and give up.
        if (!keys) return nullptr;
        o.set("enckey", keys->toValue());
        o.set("key", keys->key);
    }
    return pzfilewriter::create(o);
}

std::string docs(const std::string& rel = "") { return platform::pathFor(rel, platform::Folder::Documents); }

}  // namespace

// Archive entries carry the "tmp" ending that written files have on disk: "session.dattmp" and
// "egg12ab.pzdtmp" pass, "session.dat" and "egg12ab.pzd" do not.
bool addonCloudsave::isSaveEntry(const std::string& name) {
    if (name == "session.dattmp") return true;
    std::string kind, id;
    return name.size() > 3 && name.compare(name.size() - 3, 3, "tmp") == 0 &&
           modelFile(name.substr(0, name.size() - 3), kind, id);
}

// A library set on this object goes before the application's. The result can be null, and callers
// that poll take their own copy of the pointer, so a library replaced meanwhile stays alive until
// their steps end.
std::shared_ptr<util::matLibrary> addonCloudsave::lib() const {
    if (library) return library;
    auto app = game::context();
    return app ? app->matLibrary : nullptr;
}

// Every status that is neither negative (an error) nor signed out counts, so an upload or download
// in progress is connected too.
bool addonCloudsave::isConnected() const {
    auto l = lib();
    if (!l) return false;
    const int s = l->cloudsaveGetStatus();
    return s >= 0 && s != L::kStatusSignedOut;
}

// Runs step after ms, and again after each further ms, until it returns true. The timer holds a
// weak pointer: once this object is gone the chain ends without another step, and a waiting
// callback is not answered. The object must be owned by a shared_ptr, or shared_from_this throws.
void addonCloudsave::poll(double ms, std::function<bool()> step) {
    std::weak_ptr<addonCloudsave> weak = std::static_pointer_cast<addonCloudsave>(shared_from_this());
    platform::engine().timers.performWithDelay(ms, [weak, ms, step](const Value&) {
        auto self = weak.lock();
        if (self && !step()) self->poll(ms, step);
    });
}

void addonCloudsave::signIn(const Callback& callback) {
    auto l = lib();
    if (!l) {
        Log::debug("cloud save: no cloud service on this build");
        // Answered through a timer, so that the callback runs after signIn has returned, just as
        // it does on the polled path.
        platform::engine().timers.performWithDelay(1, [callback](const Value&) {
            if (callback) callback(fail(kErrorSigninFailed));
        });
        return;
    }
    // The library learns whose service it signs in to first (again with each sign-in: the
    // library may have been replaced since).
    if (!platform.empty()) l->cloudsaveSetPlatform(platform);
    // The step is copied into each new timer, so the count lives behind a shared pointer; a plain
    // captured number would start again with each copy.
    auto polls = std::make_shared<int>(0);
    poll(200, [l, callback, polls]() {
        // The request is repeated on every round, and the status read right after it decides
        // whether to go on.
        l->cloudsaveSignIn();
        const int s = l->cloudsaveGetStatus();
        // Still signed out right after asking: the library starts no sign-in (no cloud service).
        if (s < 0 || s == L::kStatusSignedOut || ++*polls > kSignInPolls) {
            // A negative status is itself the error code. Being signed out or running out of
            // rounds has no code of its own, so kErrorSigninFailed is given.
            if (callback) callback(fail(s < 0 ? s : kErrorSigninFailed));
            return true;
        }
        if (s == L::kStatusSignedIn) {
            if (callback) callback(tbl());
            return true;
        }
        return false;
    });
}

// Builds savename.zip in the documents folder from a working folder called savename, which is
// emptied first and removed at the end whether or not the packing worked. The name may hold no
// slash, as it names a folder and a file directly under documents. On false, why (if given) holds
// the reason.
bool addonCloudsave::pack(const std::string& savename, std::string* why) {
    auto app = game::context();
    if (!app || !app->manager || !platform::isSafeRelativeName(savename) || savename.find('/') != std::string::npos) {
        if (why) *why = "no game to pack";
        return false;
    }
    app->manager->saveAll(true);
    const std::string folder = docs(savename);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    app->manager->saveLocalSession(tbl({{"filename", savename + "/session.dat"}, {"nocrypt", true}}));
    // The session is saved as "session.dat" but looked for as "session.dattmp". Without this wait
    // the existence test could run before the write has finished.
    qvl1100::qvSessionManager::waitForWrites();
    std::vector<std::string> files{folder + "/session.dattmp"};
    bool ok = platform::fileExists(files[0]);
    std::vector<platform::DirEntry> entries;
    platform::listDir(docs(), entries);
    for (const auto& e : entries) {
        // Cuts off whatever follows the extension: in "egg12ab.pzdtmp" the find gives 7 and
        // substr(0, 11) leaves "egg12ab.pzd", so a file and its "tmp" twin lead to the same model.
        const size_t at = e.name.find(".pzd");
        std::string kind, id;
        if (at == std::string::npos || !modelFile(e.name.substr(0, at + 4), kind, id)) continue;
        const std::string model = e.name.substr(0, at + 4), out = savename + "/" + model;
        if (platform::fileExists(docs(out + "tmp"))) continue;  // the file and its shadow: once
        // Read with the game's keys, written without any: install expects plain records in the
        // archive. One model that cannot be read fails the whole pack, so no upload goes out with
        // a part of the game left out.
        auto reader = writerFor(model, kind, false);
        Value record = reader ? reader->load() : Value();
        auto writer = writerFor(out, kind, true);
        if (!record.isTable() || !writer || !writer->save(record)) {
            if (why) *why = "the model file " + model + " cannot be read";
            ok = false;
            break;
        }
        files.push_back(docs(out + "tmp"));
    }
    // The model writes must be finished as well before the archive reads their files.
    qvl1100::qvSessionManager::waitForWrites();
    if (ok) {
        auto r = platform::archive::compress(docs(savename + ".zip"), files);
        if (r.isError) {
            Log::error("ZIP ERROR: {}", r.error);
            if (why) *why = r.error;
            ok = false;
        }
    }
    fs::remove_all(folder, ec);
    return ok;
}

// Starts a transfer and watches it once a second. Exactly one of two ends follows while this
// object lives: callback with the negative status as error code, or done, which must answer the
// caller itself. The library must not be null; both callers check that first.
void addonCloudsave::transfer(bool upload, const Value& record, const Callback& callback, std::function<void()> done) {
    auto l = lib();
    auto started = std::make_shared<bool>(false);
    poll(1000, [l, upload, record, started, callback, done]() {
        // A start the library turns down is tried again on the next round, without a limit. The
        // status is first read one round after an accepted start, so done runs two seconds after
        // the call at the earliest.
        if (!*started) {
            *started = upload ? l->cloudsaveUploadData(record) : l->cloudsaveDownloadData(record);
            return false;
        }
        const int s = l->cloudsaveGetStatus();
        if (s < 0) {
            if (callback) callback(fail(s));
            return true;
        }
        if (s == (upload ? L::kStatusUploading : L::kStatusDownloading)) return false;
        done();
        return true;
    });
}

// Answers with the empty table both after a finished upload and when the last one is too recent,
// so a caller cannot tell the two apart.
void addonCloudsave::uploadSaves(const std::string& savename, const Callback& callback, const std::string& savedesc) {
    auto l = lib();
    auto app = game::context();
    if (!l || !app || !app->manager) {
        if (callback) callback(fail(kErrorUnknown));
        return;
    }
    const double now = platform::engine().clock.wallSeconds();
    const double every = data::models::tuning("CLOUDSAVE_UPLOAD_FREQUENCY", 3600);
    // With the fallback of 3600 and a last upload at 10000, a call at 12000 compares 10000 >= 8400
    // and is skipped; a call at 13601 compares 10000 >= 10001 and goes on. A game that was never
    // uploaded counts from 0.
    if (app->manager->getLSItem("lastcloudsave", 0).toNumber(0) >= now - every) {
        if (callback) callback(tbl());
        return;
    }
    std::string why;
    if (!pack(savename, &why)) {
        Log::error("cloud save: nothing uploaded: {}", why);
        if (callback) callback(fail(kErrorUnknown));
        return;
    }
    const std::string desc = describe(savedesc);
    const Value record = tbl({{"filename", docs(savename + ".zip")}, {"savedesc", desc}, {"savename", savename}});
    transfer(true, record, callback, [callback, savename] {
        platform::removeFile(docs(savename + ".zip"));
        // The time is noted after the transfer has ended, so a failed upload does not hold back
        // the next attempt.
        if (auto a = game::context(); a && a->manager)
            a->manager->setLSItem("lastcloudsave", platform::engine().clock.wallSeconds());
        if (callback) callback(tbl());
    });
}

// Works in three stages: check the listing, rebuild each record in a staging folder, then swap. A
// false result puts its reason into why, if given.
bool addonCloudsave::install(const std::string& zipPath, const std::string& savename, std::string* why) {
    auto say = [why](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    auto listing = platform::archive::list(zipPath);
    if (listing.isError) return say("UNZIP ERROR: " + listing.error);
    bool session = false;
    // The names are checked before anything is extracted, and a single foreign entry refuses the
    // whole archive.
    for (const auto& e : listing.entries) {
        if (!isSaveEntry(e.name)) return say("the archive holds \"" + e.name + "\", which is no saved file");
        session = session || e.name == "session.dattmp";
    }
    if (!session) return say("the archive holds no session");
    const std::string staging = savename + ".restore";
    std::error_code ec;
    fs::remove_all(docs(staging), ec);
    auto out = platform::archive::extract(zipPath, docs(staging));
    if (out.isError) {
        fs::remove_all(docs(staging), ec);
        return say("UNZIP ERROR: " + out.error);
    }
    // Each entry read as plain JSON and written again, encrypted, beside it.
    std::vector<std::string> finals;
    for (const auto& e : listing.entries) {
        // Drops the "tmp" ending: "egg12ab.pzdtmp" becomes "egg12ab.pzd", which names the writer's
        // file and its keys. For the session, modelFile is not asked and kind stays "session".
        const std::string final = e.name.substr(0, e.name.size() - 3);
        std::string kind = "session", id;
        if (final != "session.dat") modelFile(final, kind, id);
        std::string text;
        Value record;
        // A record is a map (a list decodes to a table too).
        if (!platform::readFile(docs(staging + "/" + e.name), text) || !platform::jsonDecode(text, record) ||
            !record.isTable() || record.length() > 0) {
            fs::remove_all(docs(staging), ec);
            return say("the archive's " + e.name + " is no record");
        }
        // The encrypted file is later expected under this very name, final + "tmp". With the plain
        // one gone first, the rename below cannot pick up an unencrypted record by mistake.
        platform::removeFile(docs(staging + "/" + e.name));
        auto writer = writerFor(staging + "/" + final, kind, false);
        if (!writer || !writer->save(record)) {
            fs::remove_all(docs(staging), ec);
            return say("the restored " + final + " cannot be written");
        }
        finals.push_back(final);
    }
    // All encrypted records must be on disk before the renames. Up to here only the staging folder
    // has changed, so each failure above leaves the present game's files as they were.
    qvl1100::qvSessionManager::waitForWrites();
    // The swap: the game's session and model files go, the restored ones take their place.
    std::vector<platform::DirEntry> entries;
    platform::listDir(docs(), entries);
    for (const auto& e : entries) {
        std::string kind, id;
        const bool sessionFile = e.name == "session.dat" || e.name == "session.dattmp";
        const size_t at = e.name.find(".pzd");
        // Here the whole name must match: "egg12ab.pzd" and "egg12ab.pzdtmp" go, "egg12ab.pzdold"
        // stays. Models that the restored save does not hold are removed too, so the two games do
        // not mix.
        const bool model = at != std::string::npos && modelFile(e.name.substr(0, at + 4), kind, id) &&
                           (e.name.size() == at + 4 || e.name.compare(at + 4, std::string::npos, "tmp") == 0);
        if (e.kind == platform::EntryKind::File && (sessionFile || model)) platform::removeFile(docs(e.name));
    }
    for (const auto& f : finals) {
        // The files move under their "tmp" names, the form in which the writer left them and in
        // which pack found the session.
        if (!platform::renameFile(docs(staging + "/" + f + "tmp"), docs(f + "tmp"))) {
            fs::remove_all(docs(staging), ec);
            return say("the restored " + f + " cannot be put in place");
        }
    }
    fs::remove_all(docs(staging), ec);
    return true;
}

// Success is reported from the user callback of the session load, not when the download ends, so a
// caller that hears of it finds the restored user in place.
void addonCloudsave::downloadSaves(const std::string& savename, const Callback& callback) {
    auto l = lib();
    auto app = game::context();
    if (!l || !app || !app->manager || !platform::isSafeRelativeName(savename) ||
        savename.find('/') != std::string::npos) {
        if (callback) callback(fail(kErrorUnknown));
        return;
    }
    app->manager->saveAll(true);
    const std::string zip = platform::pathFor(savename + ".zip", platform::Folder::Temporary);
    // A zip left from an earlier download would otherwise be there to be taken for the new one.
    platform::removeFile(zip);
    const Value record = tbl({{"filename", zip}, {"savename", savename}});
    std::weak_ptr<addonCloudsave> weak = std::static_pointer_cast<addonCloudsave>(shared_from_this());
    transfer(false, record, callback, [callback, zip, savename, weak] {
        // The transfer can take long, so the object and the game are looked up again instead of
        // being held from the start.
        auto self = weak.lock();
        auto a = game::context();
        std::string why;
        if (!self || !a || !a->manager || !self->install(zip, savename, &why)) {
            Log::error("cloud save: the save {} was not restored: {}", savename, why);
            platform::removeFile(zip);
            if (callback) callback(fail(kErrorUnknown));
            return;
        }
        platform::removeFile(zip);
        // The restored game is read again in place of the one in memory.
        const Value content = a->manager->getLSItem("egg_contentupdate.md5");
        // The badge listeners come off before the game in memory is let go, and go back on in the
        // user callback once there is a current user.
        if (a->achievements) a->achievements->removeBadgeListeners();
        a->manager->d = nullptr;
        data::eggmanager::SessionCallbacks cbs;
        cbs.usercallback = [content, callback] {
            auto b = game::context();
            if (!b || !b->manager) return;
            b->session.set("user", Value(b->manager->currentuser));
            if (!content.isNil()) b->manager->setLSItem("egg_contentupdate.md5", content);
            // A restored game that was away long enough earns its come-back award here too.
            b->checkForComeBackAward();
            b->manager->checkForHauntingWindow();
            if (b->achievements && b->manager->currentuser) b->achievements->addBadgeListeners();
            if (callback) callback(tbl());
        };
        cbs.storecallback = [] {
            if (auto b = game::context(); b && b->manager) b->session.set("store", Value(b->manager->currentstore));
        };
        a->manager->loadLocalSession(cbs);
    });
}

// Takes the first text available: the given one, the player's name, the device name unless it is
// "unknown", the device model, and last the local date as day/month/year, such as "07/03/25".
std::string addonCloudsave::describe(const std::string& given) {
    if (!given.empty()) return given;
    auto user = data::models::sessionUser();
    const Value name = user && user->data.isTable() ? user->data["nestara"]["userName"] : Value();
    if (name.isString() && !name.str().empty()) return name.str();
    if (const std::string device = platform::deviceName(); !device.empty() && device != "unknown") return device;
    if (const std::string model = platform::deviceModel(); !model.empty()) return model;
    const std::time_t now = static_cast<std::time_t>(platform::engine().clock.wallSeconds());
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[16];
    std::strftime(date, sizeof date, "%d/%m/%y", &tm);
    return date;
}

// 7 gives "savegame_007". The cap at 999 keeps the number at three digits, and so the name in the
// form that isSaveName accepts.
std::string addonCloudsave::saveName(size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "savegame_%03zu", std::min<size_t>(number, 999));
    return name;
}

bool addonCloudsave::isSaveName(const std::string& name) {
    // 9 characters of prefix and 3 digits make 12; "savegame_7" fails by its length.
    if (name.size() != 12 || name.compare(0, 9, "savegame_") != 0) return false;
    for (size_t i = 9; i < 12; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Having no library counts as signed out and answers success, where signIn and getSaveList report
// an error. The callback may be null, as finishOn passes it.
void addonCloudsave::signOut(const Callback& callback) {
    auto l = lib();
    if (!l) {
        platform::engine().timers.performWithDelay(1, [callback](const Value&) {
            if (callback) callback(tbl());
        });
        return;
    }
    auto polls = std::make_shared<int>(0);
    poll(200, [l, callback, polls]() {
        l->cloudsaveSignOut();
        const int s = l->cloudsaveGetStatus();
        // Running out of rounds is tested before success, so a sign-out first seen in the round
        // past the limit is still reported as kErrorUnknown.
        if (s < 0 || ++*polls > kSignInPolls) {
            if (callback) callback(fail(s < 0 ? s : kErrorUnknown));
            return true;
        }
        if (s == L::kStatusSignedOut) {
            if (callback) callback(tbl());
            return true;
        }
        return false;
    });
}

// Asks for the list on each round until it is a table, for up to ten times as many rounds as a
// sign-in gets. It starts no sign-in itself. The answer holds "saves", a list that may be empty,
// or an errorCode.
void addonCloudsave::getSaveList(const Callback& callback) {
    auto l = lib();
    if (!l) {
        platform::engine().timers.performWithDelay(1, [callback](const Value&) {
            if (callback) callback(fail(kErrorSigninFailed));
        });
        return;
    }
    auto polls = std::make_shared<int>(0);
    poll(200, [l, callback, polls]() {
        // The list is looked at before the status, so one that has arrived is used whatever the
        // status says.
        const Value list = l->cloudsaveGetSaveList(tbl());
        if (list.isTable()) {
            // The service's list is outside input: its names become file names.
            Value saves = platform::arr();
            // Entries count from 1. The limit applies to the saves kept, so entries left out do
            // not use it up.
            for (size_t i = 1; i <= list.length() && saves.length() < kMaxSaves; ++i) {
                const Value e = list[static_cast<int>(i)];
                if (!e.isTable() || !e["name"].isString() || !isSaveName(e["name"].str())) {
                    Log::warn("cloud save: a save of the list is no save of ours; left out");
                    continue;
                }
                std::string desc = e["description"].toString("");
                if (desc.size() > 64) desc.resize(64);
                // A missing, negative or non-finite time becomes 0, which offer sorts last;
                // 1700000000.9 becomes 1700000000. The comparison in offer needs real numbers,
                // since a NaN would break its ordering.
                const double modified = e["modified"].toNumber(0);
                saves.table()->append(tbl({{"name", e["name"]},
                                           {"description", desc},
                                           {"modified", std::isfinite(modified) && modified > 0 ? std::floor(modified) : 0}}));
            }
            if (callback) callback(tbl({{"saves", saves}}));
            return true;
        }
        const int s = l->cloudsaveGetStatus();
        if (s < 0 || ++*polls > 10 * kSignInPolls) {
            if (callback) callback(fail(s < 0 ? s : kErrorUnknown));
            return true;
        }
        return false;
    });
}

// A chooser set on this object replaces the dialog. Either way the answer is the button's key and
// the position of the chosen save, counted from 1.
void addonCloudsave::choose(const Value& saves, Choice answer) {
    if (chooser) {
        chooser(saves, std::move(answer));
        return;
    }
    addons::addonDialog::openDialog(
        Value("dialogDeviceSelect"),
        tbl({{"saves", saves},
             {"callback", platform::fn([answer](const platform::Args& a) -> Value {
                  // (id, key, dialog, target)
                  auto d = a.size() > 2 ? a[2].as<SaveChoice>() : nullptr;
                  const std::string button = a.size() > 1 ? a[1].toString("") : "";
                  // A dialog that is no SaveChoice gives 0, which offer takes as "no existing
                  // save".
                  if (answer) answer(button, d ? d->chosenSave() : 0);
                  return {};
              })}}));
}

// "apple" leads to "CLOUDSAVE_ERROR_IOS_TITLE" and its "_BODY"; any platform other than "amazon"
// and "apple", an empty one included, uses the GOOGLEPLAY texts.
void addonCloudsave::errorPopup() {
    const char* which = platform == "amazon" ? "AMAZON" : platform == "apple" ? "IOS" : "GOOGLEPLAY";
    util::frontPopups::Message m;
    m.title = std::string("CLOUDSAVE_ERROR_") + which + "_TITLE";
    m.body = std::string("CLOUDSAVE_ERROR_") + which + "_BODY";
    util::frontPopups::open(m);
}

namespace {

// Does nothing without a game manager; getLS then gives nil. Late callbacks can thus use both
// without a check of their own.
void setLS(const char* key, const Value& v) {
    if (auto a = game::context(); a && a->manager) a->manager->setLSItem(key, v);
}

Value getLS(const char* key) {
    auto a = game::context();
    return a && a->manager ? a->manager->getLSItem(key) : Value();
}

void hideLoad() {
    if (auto a = game::context()) a->hideLoad();
}

void showLoad() {
    if (auto a = game::context()) a->showLoad();
}

// Every end of the switch and the prompt: the event, then the caller.
std::function<void(bool)> finisher(const std::function<void(bool)>& callback) {
    return [callback](bool result) {
        platform::runtime().dispatchEvent(tbl({{"name", "evtCloudSaveComplete"}, {"result", result}}));
        if (callback) callback(result);
    };
}

}  // namespace

// The common end of the prompt and the switch. prompt tells which of the two is ending, and
// changes what the result means: for the switch, true says that cloud saving is on; for the
// prompt, that a save was restored.
void addonCloudsave::finishOn(const Value& answer, bool prompt, bool silent, const std::function<void(bool)>& finish,
                              bool restored) {
    // A silent sync (the one at load) showed no loading screen: hiding one here would end another
    // scene's load early and drop the callback that scene waits for.
    if (!silent) hideLoad();
    // Must come before the error check, because a cancelled sign-in sets the same item to true
    // again below.
    if (!prompt) setLS("disablesignin", false);
    const Value code = answer["errorCode"];
    if (code.isNumber()) {
        if (code.toNumber() == kErrorUserCanceled) {
            // Cancelling is the player's choice, so it shows no error popup and is remembered.
            setLS("disablesignin", true);
        } else if (prompt || !silent) {
            errorPopup();
        }
        // A switch that failed signs out again, so the library does not stay signed in while the
        // caller is told false. This sign-out is not waited for.
        if (!prompt) signOut(nullptr);
        finish(false);
        return;
    }
    if (auto a = game::context(); a && a->achievements) a->achievements->unlockPlatformAchievements();
    finish(prompt ? restored : true);
}

void addonCloudsave::offer(const Value& list, bool prompt, const std::function<void(bool)>& finish, bool silent) {
    if (!silent) hideLoad();
    std::vector<Value> sorted;
    for (size_t i = 1; i <= list.length(); ++i) sorted.push_back(list[static_cast<int>(i)]);
    // Newest first; saves with equal times keep the order of the service's list.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Value& a, const Value& b) { return a["modified"].toNumber(0) > b["modified"].toNumber(0); });
    Value saves = platform::arr();
    for (const auto& e : sorted) saves.table()->append(e);
    std::weak_ptr<addonCloudsave> weak = std::static_pointer_cast<addonCloudsave>(shared_from_this());
    // The sorted list is both shown and captured, because the index that comes back is a position
    // in it, not in the list passed in.
    choose(saves, [weak, saves, prompt, finish, silent](const std::string& button, int index) {
        auto self = weak.lock();
        if (!self) return;
        // Declining the prompt turns off later sign-ins; declining from the switch leaves that
        // item alone.
        if (button != "ok") {
            if (prompt) setLS("disablesignin", true);
            finish(false);
            return;
        }
        showLoad();
        // With two saves listed, 1 and 2 pick one of them, while 0 or 3 means none of them.
        if (index <= 0 || index > static_cast<int>(saves.length())) {
            // This device's game becomes a new save beside the others, bound before the upload.
            const std::string name = saveName(saves.length() + 1);
            setLS("cloudsave", name);
            self->uploadSaves(name, [weak, prompt, silent, finish](const Value& r) {
                if (auto s = weak.lock()) s->finishOn(r, prompt, silent, finish);
            });
            return;
        }
        const std::string name = saves[index]["name"].str();
        self->downloadSaves(name, [weak, name, prompt, silent, finish](const Value& r) {
            auto s = weak.lock();
            if (!s) return;
            const bool ok = r["errorCode"].isNil();
            if (ok) {
                // Bound after the restore has succeeded, so a failed download leaves the earlier
                // binding as it is.
                setLS("cloudsave", name);
                if (!prompt) {
                    // The delay lets finishOn and the caller's callback run before the view
                    // changes. After a prompt no view is opened here; the caller learns of the
                    // restore from the result true.
                    platform::engine().timers.performWithDelay(1, [weak](const Value&) {
                        auto a = game::context();
                        auto c = weak.lock();
                        if (!a || !c) return;
                        c->loadingTitle = true;
                        a->gotoView("views.vTitle");
                    });
                }
            }
            s->finishOn(r, prompt, silent, finish, ok);
        });
    });
}

// A device already bound to a save is not asked. A failed or empty list ends with false and
// without an error popup, as finishOn is not involved.
void addonCloudsave::promptIfExistingSaves(const std::function<void(bool)>& callback) {
    auto finish = finisher(callback);
    if (getLS("cloudsave").isString()) {
        finish(false);
        return;
    }
    std::weak_ptr<addonCloudsave> weak = std::static_pointer_cast<addonCloudsave>(shared_from_this());
    getSaveList([weak, finish](const Value& r) {
        auto self = weak.lock();
        if (!self || !r["saves"].isTable() || r["saves"].length() == 0) {
            finish(false);
            return;
        }
        self->offer(r["saves"], true, finish, false);
    });
}

// Switching on has three ways: a bound device signs in and uploads, an account without saves gets
// its first one, and otherwise the player chooses.
void addonCloudsave::toggleSettings(bool on, const std::function<void(bool)>& callback, bool silent) {
    auto finish = finisher(callback);
    std::weak_ptr<addonCloudsave> weak = std::static_pointer_cast<addonCloudsave>(shared_from_this());
    if (!on) {
        // The answer is ignored: even if the library does not confirm the sign-out, later sign-ins
        // are turned off.
        signOut([finish](const Value&) {
            hideLoad();
            setLS("disablesignin", true);
            finish(false);
        });
        return;
    }
    const Value bound = getLS("cloudsave");
    // The stored name becomes a file name again, so it must still have the form of a save name;
    // anything else is treated as unbound.
    if (bound.isString() && isSaveName(bound.str())) {
        signIn([weak, bound, silent, finish](const Value& r) {
            auto self = weak.lock();
            if (!self) return;
            // The switch answers on the sign-in alone. An upload that fails or is skipped as too
            // recent does not change the result.
            if (r["errorCode"].isNil()) self->uploadSaves(bound.str(), nullptr);  // not waited for
            self->finishOn(r, false, silent, finish);
        });
        return;
    }
    getSaveList([weak, silent, finish](const Value& r) {
        auto self = weak.lock();
        if (!self) return;
        if (!r["saves"].isTable()) {
            self->finishOn(r, false, silent, finish);
            return;
        }
        if (r["saves"].length() == 0) {
            // The account's first save: the device is bound to it once it is up.
            const std::string name = saveName(1);
            self->uploadSaves(name, [weak, name, silent, finish](const Value& u) {
                auto s = weak.lock();
                if (!s) return;
                // A failed first upload leaves the device unbound, so the next switch-on asks for
                // the list again.
                if (u["errorCode"].isNil()) setLS("cloudsave", name);
                s->finishOn(u, false, silent, finish);
            });
            return;
        }
        self->offer(r["saves"], false, finish, silent);
    });
}

}  // namespace addons
