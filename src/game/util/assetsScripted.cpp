/*
 * Plays a check, download or install as a list of closures, one per 1 ms timer tick, each changing
 * the package flags and returning the event to report. The public operations build the steps and
 * hand them to run; next then executes one step and schedules itself until the steps end, a result
 * is negative or the operation is cancelled. The operations share the package flags, listed and
 * changed, and refreshRecords rebuilds the public records from the list.
 */
#include "game/util/assetsScripted.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"

namespace util {

using platform::tbl;
using platform::Value;

namespace {
bool isListFile(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".lst") == 0; }
}  // namespace

std::shared_ptr<ScriptedAssetDownloader> ScriptedAssetDownloader::create(const std::vector<std::pair<std::string, double>>& packages,
                                                                         bool changed) {
    // next calls shared_from_this, so a shared_ptr has to own the object before an operation
    // starts.
    auto d = std::make_shared<ScriptedAssetDownloader>();
    d->list.push_back(Package{"asset_packages_android.lst", 2048});
    for (const auto& [name, bytes] : packages) d->list.push_back(Package{name, bytes});
    d->changed = changed;
    d->refreshRecords();
    return d;
}

Value ScriptedAssetDownloader::packageRecord(size_t i) const {
    return tbl({{"id", static_cast<double>(i + 1)}, {"name", list[i].name}, {"md5", "md5-" + list[i].name}, {"bytes", list[i].bytes}});
}

void ScriptedAssetDownloader::refreshRecords() {
    Value records = platform::arr({});
    if (!listed) {
        packages = records;
        bytesAvailable = 0;
        return;
    }
    double left = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        records.table()->append(packageRecord(i));
        // The list file's 2048 bytes count too: with one new package of 3000 bytes the sum is
        // 5048, and each finished download takes its share off.
        if (!list[i].downloaded && !list[i].installed) left += list[i].bytes;
    }
    packages = records;
    bytesAvailable = left;
}

int ScriptedAssetDownloader::numUpdatesAvailable() const {
    if (!changed || !listed) return 0;
    int n = 0;
    for (const auto& p : list)
        if (!isListFile(p.name) && !p.installed) ++n;
    return n;
}

int ScriptedAssetDownloader::numUpdatesReady() const {
    if (!listed) return 0;
    int n = 0;
    for (const auto& p : list)
        if (!isListFile(p.name) && p.downloaded && !p.installed) ++n;
    return n;
}

bool ScriptedAssetDownloader::takeFault(const std::string& op, int package, int& result) {
    // A fault that does not match stays armed and leaves result untouched; a match clears it, so a
    // retry goes through. The list file is package 1, the first content package 2.
    if (!fault || fault->operation != op || fault->package != package) return false;
    result = fault->result;
    fault.reset();
    return true;
}

void ScriptedAssetDownloader::run(std::vector<Step> steps, Report report) {
    if (active_) {
        Log::debug("assets: an operation runs; the call is ignored");
        return;
    }
    ++started;
    auto op = std::make_shared<Op>();
    op->steps = std::move(steps);
    op->report = std::move(report);
    op_ = op;
    active_ = true;
    next(op);
}

void ScriptedAssetDownloader::next(const std::shared_ptr<Op>& op) {
    // A pending timer must not keep the downloader alive. The steps hold a bare this, which stays
    // valid because self is locked while they run.
    std::weak_ptr<ScriptedAssetDownloader> weak = shared_from_this();
    platform::engine().timers.performWithDelay(1, [weak, op](const Value&) {
        auto self = weak.lock();
        if (!self) return;
        auto finish = [&] {
            // After cancel a new operation may already have replaced op_, and the old one's last
            // tick must not clear it.
            if (self->op_ == op) {
                self->op_ = nullptr;
                self->active_ = false;
            }
        };
        if (op->cancelled) {
            finish();
            if (op->report) op->report(tbl({{"result", kAssetResultUserCancelled}}));
            return;
        }
        if (op->at >= op->steps.size()) {
            finish();
            return;
        }
        Value event = op->steps[op->at++]();
        const bool last = op->at >= op->steps.size() || (!event.isNil() && event["result"].toNumber(0) < 0);
        // The operation is closed before its last event goes out, so the callback can start the
        // next one at once; the records are refreshed first so that it reads current figures.
        if (last) finish();
        self->refreshRecords();
        if (!event.isNil() && op->report) op->report(event);
        if (!last) self->next(op);
    });
}

std::vector<ScriptedAssetDownloader::Step> ScriptedAssetDownloader::transferSteps(bool unzip) {
    std::vector<Step> steps;
    // Shared by the steps of one operation. A negative result ends the chain in next, but after a
    // scripted fault with a result of 0 or more the remaining steps still run, and this flag makes
    // them do and send nothing.
    auto stopped = std::make_shared<bool>(false);
    for (size_t i = 0; i < list.size(); ++i) {
        const int place = static_cast<int>(i + 1);
        if (list[i].downloaded || list[i].installed) {
            steps.push_back([this, i, stopped]() -> Value {
                if (*stopped) return {};
                return tbl({{"result", kAssetResultSuccess}, {"package", packageRecord(i)}, {"bytesTransferred", list[i].bytes}});
            });
            continue;
        }
        for (int k = 1; k <= progressSteps; ++k)
            steps.push_back([this, i, k, place, stopped]() -> Value {
                if (*stopped) return {};
                int result = 0;
                if (k == 1 && takeFault("download", place, result)) {
                    *stopped = true;
                    return tbl({{"result", result}, {"package", packageRecord(i)}});
                }
                // With 2 progress steps a 3000-byte package reports 1000, then 2000; the full size
                // comes with the success event.
                return tbl({{"result", kAssetResultProgress},
                            {"package", packageRecord(i)},
                            {"bytesTransferred", list[i].bytes * k / (progressSteps + 1)}});
            });
        steps.push_back([this, i, stopped]() -> Value {
            if (*stopped) return {};
            list[i].downloaded = true;
            return tbl({{"result", kAssetResultSuccess}, {"package", packageRecord(i)}, {"bytesTransferred", list[i].bytes}});
        });
        if (unzip && !isListFile(list[i].name))
            steps.push_back([this, i, place, stopped]() -> Value {
                if (*stopped) return {};
                int result = 0;
                if (takeFault("unzip", place, result)) {
                    *stopped = true;
                    return tbl({{"result", result}, {"package", packageRecord(i)}, {"unzip", true}});
                }
                list[i].installed = true;
                return tbl({{"result", kAssetResultSuccess}, {"package", packageRecord(i)}, {"unzip", true}});
            });
    }
    return steps;
}

void ScriptedAssetDownloader::downloadPackages(Report report) {
    // run would ignore the call as well, but only after listed and the records had been changed.
    if (active_) return;
    listed = true;
    refreshRecords();
    run(transferSteps(false), std::move(report));
}

void ScriptedAssetDownloader::downloadAndUnzip(Report report) {
    if (active_) return;
    listed = true;
    refreshRecords();
    run(transferSteps(true), std::move(report));
}

void ScriptedAssetDownloader::checkForUpdates(Report answer) {
    run({[this]() -> Value {
            int result = 0;
            // A failed check returns before listed is set, so a list not known yet stays unknown.
            if (takeFault("check", 0, result)) return tbl({{"result", result}});
            listed = true;
            refreshRecords();
            if (!changed) return tbl({{"result", kAssetResultSuccess}, {"updatesAvailable", 0}});
            return tbl({{"result", kAssetResultSuccess}, {"updatesAvailable", numUpdatesAvailable()}, {"updatesReady", numUpdatesReady()}});
        }},
        std::move(answer));
}

void ScriptedAssetDownloader::unzipPackages(Report report) {
    std::vector<Step> steps;
    auto stopped = std::make_shared<bool>(false);
    for (size_t i = 0; i < list.size(); ++i) {
        const bool listFile = isListFile(list[i].name);
        if (!listFile && (list[i].installed || !list[i].downloaded)) continue;
        const int place = static_cast<int>(i + 1);
        const bool lastOne = i + 1 == list.size();
        steps.push_back([this, i, place, listFile, lastOne, stopped]() -> Value {
            if (*stopped) return {};
            int result = 0;
            if (takeFault("unzip", place, result)) {
                *stopped = true;
                return tbl({{"result", result}, {"package", packageRecord(i)}});
            }
            // Has to precede the count below: with two downloaded packages the first install
            // leaves 1 ready, the second 0, and that clears changed.
            if (!listFile) list[i].installed = true;
            if (lastOne || numUpdatesReady() == 0) {
                changed = false;
                installedVersion = "installed";
            }
            return tbl({{"result", kAssetResultSuccess}, {"package", packageRecord(i)}});
        });
    }
    run(std::move(steps), std::move(report));
}

void ScriptedAssetDownloader::clearCache() {
    // Packages downloaded but not installed lose their flag, so their bytes return to
    // bytesAvailable.
    for (auto& p : list) p.downloaded = p.installed && p.downloaded;
    refreshRecords();
}

void ScriptedAssetDownloader::cancel() {
    if (!active_ || !op_) return;
    // op_ stays set until the pending tick sees the flag and answers; a call made before that tick
    // can already start a new operation.
    op_->cancelled = true;
    active_ = false;
}

}  // namespace util
