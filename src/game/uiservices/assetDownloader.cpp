/*
 * Brings the installed content up to the version the server names. A run starts in begin, asks for
 * the content version, then walks the list entry by entry: a .lst entry is fetched and merged into
 * the list, and any other entry is a zip that is fetched into the caches folder and, when asked,
 * extracted into the documents folder. One run is active at a time, steps are chained by short
 * timers, and the delayed steps check that their run still counts before they work. Digests of
 * installed packages are saved as items ending in ".md5", which is how a later list knows what to
 * leave out.
 */
#include "game/uiservices/assetDownloader.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/online/addonNestara.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/nestara.h"
#include "game/online/requests.h"
#include "game/uiservices/packageDownloader.h"
#include "platform/archive/archive.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/crypto/crypto.h"
#include "platform/value/json.h"
#include "game/config.h"

namespace util {

using platform::tbl;
using platform::Value;
namespace nr = data::nestara;

namespace {

std::string env(const char* name) {
    // getenv gives null for an unset variable, and building a std::string from null is undefined,
    // so unset reads as empty.
    const char* v = std::getenv(name);
    return v ? v : "";
}

ContentSettings& settingsSlot() {
    // The environment is read once, at the first use; after that only setContentSettings changes
    // these values.
    static ContentSettings s{env("HW_CONTENT_ADDRESS"), env("HW_CONTENT_STAGING_ADDRESS"), env("HW_CONTENT_KEY_PAIR_ID")};
    return s;
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Digests become part of file names and addresses, so the form is strict: exactly 32 characters,
// lower case only. A digest written with capitals is refused.
bool isHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The content folders a package may write to.
bool isContentEntry(const std::string& name) {
    if (!platform::archive::isSafeEntryName(name) || name.find('\\') != std::string::npos) return false;
    // The slash belongs to the prefix: "art/a.png" passes, "artwork/a.png" does not.
    for (const char* top : {"art/", "data/", "sound/"})
        if (startsWith(name, top)) return true;
    return false;
}

// A list file is small; anything longer is not one.
constexpr size_t kMaxListBytes = size_t(1) << 20;
// Sizes a list may name (a package above 1 GiB is a damaged line).
constexpr double kMaxPackageBytes = 1073741824.0;

data::eggmanager* manager() {
    auto app = game::context();
    return app && app->manager ? app->manager.get() : nullptr;
}

// With no manager this answers nil, which the callers read as "not installed".
Value lsItem(const std::string& key) {
    auto* m = manager();
    return m ? m->getLSItem(key) : Value();
}

// The installed version and digests are what the next start asks the host with: each reaches the
// file in this frame's write, with the install it records, never with a later save.
void setLsItem(const std::string& key, const Value& v) {
    if (auto* m = manager()) {
        m->setLSItem(key, v);
        m->requestSessionWrite();
    }
}

}  // namespace

const ContentSettings& contentSettings() { return settingsSlot(); }
void setContentSettings(const ContentSettings& settings) { settingsSlot() = settings; }

bool isUsableContentAddress(const std::string& a) {
    if (a.empty() || a.back() != '/') return false;
    if (startsWith(a, "https://")) return a.size() > 9;
    return startsWith(a, "http://127.0.0.1/") || startsWith(a, "http://127.0.0.1:");
}

void requestContentVersion(NetAssetDownloader::ResultFn done) {
    online::socialActionGetContentVersion([done](const Value& r) { done(r); });
}

bool NetAssetDownloader::Entry::isList() const {
    // A plain entry still has its whole line in `text`; a split one has its file name in `name`.
    const std::string& n = plain ? text : name;
    return n.size() >= 4 && n.compare(n.size() - 4, 4, ".lst") == 0;
}

// The object has to be owned by a shared_ptr: timers and requests reach it through weak_from_this,
// which would be empty otherwise, and no step would ever run.
std::shared_ptr<NetAssetDownloader> NetAssetDownloader::create(const std::vector<std::string>& lists, Options options) {
    std::shared_ptr<NetAssetDownloader> d(new NetAssetDownloader(std::move(options)));
    for (const auto& l : lists) {
        Entry e;
        e.text = l;
        d->list_.push_back(e);
    }
    if (!d->opt_.contentVersion) d->opt_.contentVersion = requestContentVersion;
    if (!d->opt_.writeClock)
        d->opt_.writeClock = [] {
            using namespace std::chrono;
            // A steady clock, because writeTick uses only the difference between two readings and
            // a change of the wall time must not distort it.
            return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
        };
    d->publish();
    return d;
}

NetAssetDownloader::~NetAssetDownloader() {
    if (request_) platform::net::http().cancel(request_);
    for (auto& t : timers_) platform::engine().timers.cancel(t);
}

// ---- Addresses ----

std::string NetAssetDownloader::accessPolicy(const std::string& resource, long long expiry) {
    // The policy text is signed byte for byte. CloudFront rebuilds the same text from the address
    // and the expiry, so an added blank or a changed key order makes the signature fail.
    return "{\"Statement\":[{\"Resource\":" + platform::jsonEncode(Value(resource)) +
           ",\"Condition\":{\"DateLessThan\":{\"AWS:EpochTime\":" + std::to_string(expiry) + "}}}]}";
}

std::string NetAssetDownloader::signedAddress(const std::string& name, const std::string& md5,
                                              const std::string& ext) const {
    // The address is good for one day (86400 seconds) from the device's wall clock. With name "a",
    // digest "d" and ext "zip" it is the content address followed by "a_d.zip".
    const long long expiry = static_cast<long long>(platform::engine().clock.wallSeconds()) + 86400;
    std::string url = opt_.address + name;
    if (!md5.empty()) url += "_" + md5;
    if (!ext.empty()) url += "." + ext;
    if (!opt_.keyPairId.empty()) {
        std::string sig;
        if (opt_.signPolicy)
            if (auto s = opt_.signPolicy(accessPolicy(url, expiry))) sig = *s;
        for (char& c : sig) {
            if (c == '+') c = '-';
            else if (c == '=') c = '_';
            else if (c == '/') c = '~';
        }
        return url + "?Expires=" + std::to_string(expiry) + "&Signature=" + sig + "&Key-Pair-Id=" + opt_.keyPairId;
    }
    if (opt_.development) url += "?a=" + std::to_string(expiry);
    return url;
}

// ---- The list ----

std::optional<NetAssetDownloader::Line> NetAssetDownloader::parseLine(const std::string& line) {
    // A line is digest, name and size. It is cut at the first and the last blank, so "D egg_art
    // 2048" gives D, egg_art and 2048; a line with fewer than two blanks is refused.
    const size_t first = line.find(' '), last = line.rfind(' ');
    if (first == std::string::npos || last == first) return std::nullopt;
    Line l;
    l.md5 = line.substr(0, first);
    l.name = line.substr(first + 1, last - first - 1);
    const std::string bytes = line.substr(last + 1);
    if (!isHex32(l.md5) || !PackageDownloader::isPlainFileName(l.name) || bytes.empty() || bytes.size() > 12)
        return std::nullopt;
    for (char c : bytes)
        if (c < '0' || c > '9') return std::nullopt;
    // Only digits are left by now, so atof cannot meet a sign or an exponent. The limit itself is
    // allowed: 1073741824 passes and 1073741825 does not.
    l.bytes = std::atof(bytes.c_str());
    if (l.bytes > kMaxPackageBytes) return std::nullopt;
    return l;
}

// Brings list_ in step with a fetched list: packages not installed are added or updated, installed
// ones are dropped. bytesAvailable follows the changes. A new package of 2048 bytes adds 2048; if
// a later list gives it 3000, the difference of 952 is added and the total is 3000.
void NetAssetDownloader::mergeList(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t stop = text.find_first_of("\r\n", at);
        if (stop == std::string::npos) stop = text.size();
        const std::string raw = text.substr(at, stop - at);
        // Stepping over one character is enough for "\r\n" endings too: the "\n" then yields an
        // empty piece, which is skipped.
        at = stop + 1;
        if (raw.empty()) continue;
        auto line = parseLine(raw);
        if (!line) {
            Log::warn("*** DOWNLOADER *** : skipped a list line that does not parse");
            continue;
        }
        const Value local = lsItem(line->name + ".md5");
        // A saved digest that differs from the listed one means an older package, which counts as
        // not installed and is fetched again.
        const bool installed = local.isString() && local.str() == line->md5;
        auto it = list_.begin();
        for (; it != list_.end(); ++it)
            if ((it->plain ? it->text : it->name) == line->name) break;
        if (!installed) {
            if (it == list_.end()) {
                Entry e;
                e.plain = false;
                e.name = line->name;
                e.md5 = line->md5;
                e.hasMd5 = e.hasBytes = true;
                e.bytes = line->bytes;
                list_.push_back(e);
                bytesAvailable += line->bytes;
            } else if (!it->plain) {
                bytesAvailable += line->bytes - it->bytes;
                it->md5 = line->md5;
                it->hasMd5 = it->hasBytes = true;
                it->bytes = line->bytes;
            }
        } else if (it != list_.end() &&
                   (it->plain || (it->md5 == line->md5 && it->hasBytes && it->bytes == line->bytes))) {
            // Plain entries never added to the total, so nothing is taken off for them.
            bytesAvailable -= it->plain ? 0 : it->bytes;
            list_.erase(it);
        }
    }
    if (bytesAvailable < 0) bytesAvailable = 0;
    publish();
}

// Splits a plain entry the first time it is needed: "D egg_art" becomes digest D and name egg_art,
// and text without a blank is all name. List entries stay plain and are fetched again on each run.
void NetAssetDownloader::settle(Entry& e) {
    if (!e.plain || e.isList()) return;
    e.plain = false;
    const size_t blank = e.text.find(' ');
    if (blank == std::string::npos) {
        e.name = e.text;
    } else {
        e.md5 = e.text.substr(0, blank);
        e.hasMd5 = true;
        e.name = e.text.substr(blank + 1);
    }
}

std::string NetAssetDownloader::cachePath(const Entry& e) const {
    // An empty path means the entry cannot be stored, and callers must test for it. The digest is
    // part of the file name, so a new version of a package is never taken for the old one's zip.
    if (!PackageDownloader::isPlainFileName(e.name) || (e.hasMd5 && !isHex32(e.md5))) return "";
    return platform::pathFor(e.name + "_" + e.md5 + ".zip", platform::Folder::Caches);
}

bool NetAssetDownloader::cached(const Entry& e) const {
    if (e.plain || e.isList() || !e.hasBytes) return false;
    const std::string path = cachePath(e);
    platform::DirEntry st;
    // The size on disk must equal the listed one, so a write that was cut short leaves a shorter
    // file that does not count and is fetched again. An entry with no listed size never counts as
    // cached.
    return !path.empty() && platform::statPath(path, st) && st.kind == platform::EntryKind::File &&
           static_cast<double>(st.size) == e.bytes;
}

Value NetAssetDownloader::record(const Entry& e, size_t id) const {
    if (e.plain) return Value(e.text);
    Value r = tbl({{"name", e.name}, {"id", static_cast<double>(id)}});
    if (e.hasMd5) r.set("md5", e.md5);
    if (e.hasBytes) r.set("bytes", e.bytes);
    return r;
}

void NetAssetDownloader::publish() {
    Value p = platform::arr();
    // A new array is built each time, so one handed out earlier keeps its contents. Ids start at
    // 1, as run->id does. Call this after changing list_, or `packages` goes stale.
    for (size_t i = 0; i < list_.size(); ++i) p.set(static_cast<double>(i + 1), record(list_[i], i + 1));
    packages = p;
}

// List files are not counted, so an object made with lists alone answers 0 until a merge adds
// packages.
int NetAssetDownloader::numUpdatesAvailable() const {
    int n = 0;
    for (const auto& e : list_)
        if (!e.isList()) ++n;
    return n;
}

int NetAssetDownloader::numUpdatesReady() const {
    int n = 0;
    for (const auto& e : list_)
        if (cached(e)) ++n;
    return n;
}

// ---- Runs ----

void NetAssetDownloader::later(std::function<void()> fn) {
    // The step runs only if the object is still alive, and the locked pointer keeps it alive while
    // the step runs. That is what lets steps capture `this` directly.
    std::weak_ptr<NetAssetDownloader> weak = weak_from_this();
    auto h = platform::engine().timers.performWithDelay(1, [weak, fn = std::move(fn)](const Value&) {
        if (auto d = weak.lock()) fn();
    });
    // Spent timers are dropped at each call, otherwise timers_ would grow with every report and
    // step.
    std::erase_if(timers_, [](const platform::TimerHandle& t) { return !t || t->finished() || t->cancelled(); });
    timers_.push_back(h);
}

// Builds the report at once but delivers it from a timer. The package record is taken from run->id
// at this moment, so callers must report before they move the id on. A negative result also ends
// the run, and by the time the callback hears of it a new run can be started.
void NetAssetDownloader::answer(const RunPtr& run, int result, bool unzip, Value extra) {
    const size_t id = run->id;
    Value r = tbl({{"result", result}, {"bytesTransferred", run->bytesTransferred}});
    if (id >= 1 && id <= list_.size()) r.set("package", record(list_[id - 1], id));
    if (unzip) r.set("unzip", true);
    if (extra.isTable()) extra.table()->forEach([&r](const Value& k, const Value& v) { r.set(k, v); });
    if (result != kAssetResultProgress) request_ = 0;
    if (result < 0) end(run);
    Report cb = run->callback;
    later([cb, r] {
        if (cb) cb(r);
    });
}

void NetAssetDownloader::end(const RunPtr& run) {
    // A run that was replaced or cancelled must not clear the state of the one that followed it.
    if (run_ == run) {
        run_ = nullptr;
        active_ = false;
    }
}

void NetAssetDownloader::cancel() {
    if (!run_) return;
    auto run = run_;
    // cancel lets go of run_ here, so this flag is what tells a waiting onVersion or unzipWalk to
    // report the cancellation.
    run->cancelled = true;
    active_ = false;
    run_ = nullptr;
    // Noted before request_ is cleared, because the choice to answer at once depends on it.
    const bool inFlight = request_ != 0;
    if (inFlight) platform::net::http().cancel(request_);
    request_ = 0;
    if (!run->path.empty()) platform::removeFile(run->path);
    // A request or a write under way answers at once; a run waiting on a timer or the content
    // version answers at its next step.
    if (inFlight || !run->path.empty()) {
        run->path.clear();
        answer(run, kAssetResultUserCancelled);
    }
}

void NetAssetDownloader::checkForUpdates(Report answer) { begin(true, false, std::move(answer)); }
void NetAssetDownloader::downloadPackages(Report report) { begin(false, false, std::move(report)); }
void NetAssetDownloader::downloadAndUnzip(Report report) { begin(false, true, std::move(report)); }

void NetAssetDownloader::begin(bool check, bool unzip, Report report) {
    // A call made during a run is ignored, and its report is not called.
    if (active_) return;
    auto run = std::make_shared<Run>();
    run->check = check;
    run->unzip = unzip;
    run->onlyListFiles = check;
    run->callback = std::move(report);
    // The run is in place before the version is asked for, so an answer that comes inside the call
    // already finds it current.
    run_ = run;
    active_ = true;
    if (!check)
        if (auto app = game::context()) app->AT("downloadstart");
    std::weak_ptr<NetAssetDownloader> weak = weak_from_this();
    opt_.contentVersion([weak, run](const Value& record) {
        if (auto d = weak.lock()) d->onVersion(run, record);
    });
}

void NetAssetDownloader::onVersion(const RunPtr& run, const Value& record) {
    // Tested before the run_ comparison: cancel has already cleared run_, and the other order
    // would drop the run without a report.
    if (run->cancelled) {
        run->id = 0;
        Report cb = run->callback;
        later([cb] {
            if (cb) cb(tbl({{"result", kAssetResultUserCancelled}}));
        });
        return;
    }
    if (run_ != run) return;
    // An answer without a result code counts as unreachable.
    const int code = static_cast<int>(record["resultcode"].toNumber(nr::kResultUnavailableUnreachable));
    const Value cv = record["resultdata"]["CONTENT"];
    const Value local = lsItem("egg_contentupdate.md5");
    // Reports from before the first entry is reached, so without a package record. A failure or a
    // finished check also ends the run.
    auto direct = [this, run](Value r) {
        if (r["result"].toNumber(0) < 0 || run->check) end(run);
        Report cb = run->callback;
        later([cb, r] {
            if (cb) cb(r);
        });
    };
    // During maintenance a check passes as up to date if some version is installed. Without one it
    // goes on to the failure at the end.
    if (run->check && code == nr::kResultUnavailableMaintenance && !local.isNil()) {
        direct(tbl({{"result", kAssetResultSuccess}, {"updatesAvailable", 0}, {"updatesReady", 0}}));
        return;
    }
    const bool usable = code == nr::kResultSuccess || code == nr::kResultIncompatibleVersion;
    // Only a check stops at equal versions; a download run still walks the list.
    if (run->check && cv.isString() && local.isString() && cv.str() == local.str() && usable) {
        direct(tbl({{"result", kAssetResultSuccess}, {"updatesAvailable", 0}, {"updatesReady", 0}}));
        return;
    }
    if ((usable || code == nr::kResultContentUpdateRequired) && cv.isString() && isHex32(cv.str())) {
        // The version becomes part of the list file's address, which is why it had to have the
        // form of a digest.
        run->version = cv.str();
        run->id = 1;
        walk(run);
        return;
    }
    direct(tbl({{"result", code == nr::kResultMismatchedDeviceTime ? kAssetMismatchedDeviceTime : kAssetResultUnreachable}}));
}

void NetAssetDownloader::walk(const RunPtr& run) {
    if (run_ != run) return;
    // With an empty list the run ends here without a report.
    if (run->id > list_.size()) {
        end(run);
        return;
    }
    Entry& e = list_[run->id - 1];
    run->bytesTransferred = 0;
    if (e.isList()) {
        fetchList(run, e);
        return;
    }
    // Split before publishing, so that `packages` shows this entry as a record and not as bare
    // text.
    settle(e);
    publish();
    if (run->cancelled) {
        answer(run, kAssetResultUserCancelled);
        return;
    }
    // A check fetches lists but no packages; it only counts what is there and what is already
    // cached.
    if (run->onlyListFiles) {
        ++run->available;
        if (cached(e)) ++run->ready;
        next(run);
        return;
    }
    if (cached(e)) {
        next(run);
        return;
    }
    fetchZip(run, e);
}

// A success for the current entry, then on to the next (installing the one just fetched first).
void NetAssetDownloader::next(const RunPtr& run) {
    // A list has been merged by the time its entry gets here, so the size includes its packages:
    // one list that brought three makes the size 4, and entry 1 is not the last.
    const bool last = run->id >= list_.size();
    if (run->check) {
        if (last) {
            end(run);
            // The only success report of a check, sent after the last entry with both counts.
            answer(run, kAssetResultSuccess, false, tbl({{"updatesAvailable", run->available}, {"updatesReady", run->ready}}));
            return;
        }
    } else {
        // Other runs report every entry; with unzip a package gets a second report, marked
        // `unzip`, once it is installed.
        answer(run, kAssetResultSuccess);
        Entry& e = list_[run->id - 1];
        if (run->unzip && !e.isList()) {
            const int r = install(e);
            if (r != kAssetResultSuccess) {
                answer(run, r, true);
                return;
            }
            publish();
            answer(run, kAssetResultSuccess, true);
            if (run_ != run) return;
            if (last) finishInstall();
        }
        if (last) {
            end(run);
            return;
        }
    }
    ++run->id;
    std::weak_ptr<NetAssetDownloader> weak = weak_from_this();
    // Going through a timer keeps the stack flat: a hundred cached entries would otherwise nest
    // walk and next a hundred deep.
    later([weak, run] {
        if (auto d = weak.lock()) d->walk(run);
    });
}

void NetAssetDownloader::fetchList(const RunPtr& run, Entry& e) {
    std::string base = e.text;
    // Drops ".lst" because the version goes in front of the extension: "egg_assets.lst" is asked
    // for as "egg_assets_", the version and ".lst".
    base.resize(base.size() - 4);
    platform::net::HttpRequest req;
    req.url = signedAddress(base, run->version, "lst");
    req.progress = true;
    req.timeoutSeconds = opt_.timeoutSeconds;
    req.maxResponseBytes = kMaxListBytes;
    req.followRedirects = false;
    std::weak_ptr<NetAssetDownloader> weak = weak_from_this();
    // The callback holds the run and not the entry, since mergeList adds and removes entries and a
    // reference could be left dangling.
    request_ = platform::net::http().request(req, [weak, run](platform::net::HttpEvent& ev) {
        auto d = weak.lock();
        if (!d || !d->current(run)) return;
        run->bytesTransferred = static_cast<double>(ev.bytesTransferred);
        if (ev.phase == platform::net::HttpPhase::Progress) {
            if (!run->check) d->answer(run, kAssetResultProgress);
            return;
        }
        // The request is over, so a later cancel must not act on its handle.
        d->request_ = 0;
        if (ev.isError || ev.status != 200) {
            Log::warn("*** DOWNLOADER *** : the package list did not come ({} {})", ev.status, ev.errorText);
            d->answer(run, kAssetResultUnreachable);
            return;
        }
        d->mergeList(ev.body);
        // finishInstall saves this as the installed version, so it is set only after the list has
        // been merged.
        d->listedVersion_ = run->version;
        d->next(run);
    });
    // A zero handle means the request never started; no event will follow, so the failure is
    // reported here.
    if (!request_) answer(run, kAssetResultUnreachable);
}

void NetAssetDownloader::fetchZip(const RunPtr& run, Entry& e) {
    const std::string path = cachePath(e);
    if (path.empty()) {
        answer(run, kAssetResultFileNotFound);
        return;
    }
    platform::net::HttpRequest req;
    req.url = signedAddress(e.name, e.md5, "zip");
    req.progress = true;
    req.timeoutSeconds = opt_.timeoutSeconds;
    req.followRedirects = false;
    // A body past its listed size is not the listed package.
    if (e.hasBytes) req.maxResponseBytes = static_cast<size_t>(e.bytes);
    // The digest is copied for the callback, as the entry may have changed or gone when the body
    // arrives.
    const std::string md5 = e.hasMd5 ? e.md5 : "";
    std::weak_ptr<NetAssetDownloader> weak = weak_from_this();
    request_ = platform::net::http().request(req, [weak, run, path, md5](platform::net::HttpEvent& ev) {
        auto d = weak.lock();
        if (!d || !d->current(run)) return;
        run->bytesTransferred = static_cast<double>(ev.bytesTransferred);
        if (ev.phase == platform::net::HttpPhase::Progress) {
            d->answer(run, kAssetResultProgress);
            return;
        }
        d->request_ = 0;
        if (ev.isError) {
            Log::warn("*** DOWNLOADER *** : a package did not come whole ({})", ev.errorText);
            d->answer(run, kAssetResultUnreachable);
            return;
        }
        if (ev.status == 404) {
            d->answer(run, kAssetResultFileNotFound);
            return;
        }
        if (ev.status != 200) {
            d->answer(run, kAssetResultUnreachable);
            return;
        }
        // Compared while the body is still in memory, so a body that fails is not written to the
        // cache.
        if (!md5.empty() && platform::crypto::md5Hex(ev.body) != md5) {
            d->answer(run, kAssetResultCorruptFile);
            return;
        }
        std::string why;
        // Creates the file empty, or empties an old one. writeTick only appends, and the remains
        // of an earlier write would otherwise stay in front of the new bytes.
        if (!platform::writeFile(path, "", &why)) {
            Log::error("Unable to open file for writing because: {}", why);
            d->answer(run, kAssetResultDriveFull);
            return;
        }
        run->body = std::move(ev.body);
        // A path that is set marks a write under way: cancel removes the file at that path and
        // reports at once.
        run->path = path;
        run->written = 0;
        d->writeTick(run);
    });
    if (!request_) answer(run, kAssetResultUnreachable);
}

// Writes the body over several timer ticks so that a large package does not hold up a frame. With
// slices of 100 bytes, a body of 250 is written as 100, 100 and 50, in one tick if the time budget
// allows and in up to three if not.
void NetAssetDownloader::writeTick(const RunPtr& run) {
    if (!current(run)) return;
    const double start = opt_.writeClock();
    int slices = 0;
    while (run->written < run->body.size()) {
        const size_t n = std::min(opt_.sliceBytes, run->body.size() - run->written);
        std::string why;
        if (!platform::appendFile(run->path, std::string_view(run->body).substr(run->written, n), &why)) {
            Log::error("Unable to open file for writing because: {}", why);
            platform::removeFile(run->path);
            run->path.clear();
            answer(run, kAssetResultDriveFull);
            return;
        }
        run->written += n;
        ++slices;
        // Tested after the write, so every tick writes at least one slice even when the budget is
        // tiny.
        if (opt_.writeClock() - start >= opt_.writeBudgetMs) break;
    }
    slicesPerTick.push_back(slices);
    if (run->written < run->body.size()) {
        std::weak_ptr<NetAssetDownloader> weak = weak_from_this();
        later([weak, run] {
            if (auto d = weak.lock()) d->writeTick(run);
        });
        return;
    }
    run->body.clear();
    // The file is complete; with the path cleared, a later cancel no longer deletes it.
    run->path.clear();
    next(run);
}

// ---- Installing ----

int NetAssetDownloader::install(const Entry& e) {
    const std::string zip = cachePath(e);
    platform::archive::ArchiveResult listing = platform::archive::list(zip);
    int result = kAssetResultSuccess;
    if (listing.isError) {
        Log::error("*** DOWNLOADER *** : {} cannot be read: {}", e.name, listing.error);
        result = kAssetResultUncompressFailed;
    } else {
        // All names are checked before anything is extracted, so one refused entry leaves the
        // documents folder as it was.
        for (const auto& entry : listing.entries)
            if (!isContentEntry(entry.name)) {
                Log::error("*** DOWNLOADER *** : {} refused: it holds \"{}\", outside the content folders", e.name,
                           entry.name);
                result = kAssetResultUncompressFailed;
                break;
            }
    }
    if (result == kAssetResultSuccess) {
        auto out = platform::archive::extract(zip, platform::folderPath(platform::Folder::Documents));
        if (out.isError) {
            Log::error("*** DOWNLOADER *** : {} could not be installed: {}", e.name, out.error);
            result = kAssetResultUncompressFailed;
        }
    }
    // The zip goes whether or not the install worked, so a package that failed is fetched anew and
    // not tried again from the cache.
    platform::removeFile(zip);
    // Saved only after extraction succeeded. If the game stops before this, the package still
    // counts as not installed.
    if (result == kAssetResultSuccess) setLsItem(e.name + ".md5", e.md5);
    return result;
}

// Installs what earlier runs left in the cache without asking the network. Like begin, it does
// nothing while a run is active.
void NetAssetDownloader::unzipPackages(Report report) {
    if (active_) return;
    auto run = std::make_shared<Run>();
    run->unzipOnly = true;
    run->callback = std::move(report);
    run_ = run;
    active_ = true;
    std::weak_ptr<NetAssetDownloader> weak = weak_from_this();
    later([weak, run] {
        if (auto d = weak.lock()) d->unzipWalk(run);
    });
}

// Every listed package is installed: the content is now the version the list was fetched for, so
// the next start asks with it (and a server that enforces the version no longer answers -10).
void NetAssetDownloader::finishInstall() {
    // If this object has not merged a list, there is no version to record and the saved one stays.
    if (isHex32(listedVersion_)) {
        setLsItem("egg_contentupdate.md5", listedVersion_);
        if (auto app = game::context(); app && app->nestara) app->nestara->socialActionSetContentVersion(Value(listedVersion_));
        Log::info("*** DOWNLOADER *** : content version {} installed", listedVersion_);
    }
    if (auto app = game::context()) {
        app->AT("downloadfinish");
        if (app->achievements) app->achievements->refreshBadgeData();
    }
}

void NetAssetDownloader::unzipWalk(const RunPtr& run) {
    // Comes before the run_ test for the same reason as in onVersion: a cancelled run is no longer
    // the current one but still owes its report.
    if (run->cancelled) {
        answer(run, kAssetResultUserCancelled, true);
        return;
    }
    if (run_ != run) return;
    // Each call handles one entry: the body returns or breaks on its first pass. The condition
    // catches an id past the end of the list.
    while (run->id <= list_.size()) {
        Entry& e = list_[run->id - 1];
        settle(e);
        const bool last = run->id == list_.size();
        auto finishAll = [this, run] {
            finishInstall();
            end(run);
        };
        if (e.isList()) {
            answer(run, kAssetResultSuccess, true);
            if (last) finishAll();
        } else if (cached(e)) {
            const int r = install(e);
            if (r != kAssetResultSuccess) {
                answer(run, r, true);
                return;
            }
            answer(run, kAssetResultSuccess, true);
            if (last) finishAll();
        } else {
            const Value local = lsItem(e.name + ".md5");
            // With no zip in the cache, the package must be installed already with this very
            // digest; otherwise the run stops as file not found.
            if (!(e.hasMd5 && local.isString() && local.str() == e.md5)) {
                answer(run, kAssetResultFileNotFound, true);
                return;
            }
            // Already installed: its success still closes the run for the screens.
            if (last) {
                answer(run, kAssetResultSuccess, true);
                finishAll();
            }
        }
        ++run->id;
        // finishAll has already ended the run by now; the end below finds that run_ has changed
        // and does nothing.
        if (last) break;
        std::weak_ptr<NetAssetDownloader> weak = weak_from_this();
        later([weak, run] {
            if (auto d = weak.lock()) d->unzipWalk(run);
        });
        return;
    }
    end(run);
}

void NetAssetDownloader::clearCache() {
    const std::string docs = platform::folderPath(platform::Folder::Documents);
    bool soundGone = false;
    for (const char* folder : {"art", "data", "sound"}) {
        const std::filesystem::path p = std::filesystem::path(docs) / folder;
        std::error_code ec;
        // This overload reports through `ec` and does not throw. A folder that does not exist is
        // no error, so it counts as removed.
        std::filesystem::remove_all(p, ec);
        if (ec) Log::error("*** DOWNLOADER *** : cannot remove {}: {}", p.string(), ec.message());
        else if (std::string(folder) == "sound") soundGone = true;
    }
    // If the sound folder could not be removed, the saved digests stay as they are.
    if (!soundGone) return;
    for (const char* key : {"egg_assets.md5", "egg_assets_ios.md5", "egg_assets_android.md5", "egg_assets_linux.md5"})
        setLsItem(key, Value());
    for (const auto& e : list_)
        if (!e.plain) setLsItem(e.name + ".md5", Value());
    // Goes back to the game's configured content version, which the next check compares with the
    // server's.
    setLsItem("egg_contentupdate.md5", game::config::contentVersion());
}

}  // namespace util
