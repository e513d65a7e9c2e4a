#pragma once
// The content downloader over the network: the package list of the platform ("<list>_<content
// version>.lst"), then each listed zip ("<name>_<md5>.zip") that differs from the installed one,
// checked by its MD5 digest, kept in the caches folder and installed into the documents folder,
// where the loaders and the data tables find it before the built-in file.
//
// Packages come from a content host nobody authenticates beyond the digest the list names, so a
// package is installed only when every entry lies under "art/", "data/" or "sound/" with a safe
// name; anything else refuses the whole package (nothing written). Bodies longer than their listed
// size end the request; list lines that do not parse are skipped.
//
// Every answer reaches the caller through a 1 ms timer, never from inside the call.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/util/assets.h"
#include "platform/core/timer.h"
#include "platform/net/http.h"

namespace util {

// Where the packages are: from the environment (HW_CONTENT_ADDRESS for live builds,
// HW_CONTENT_STAGING_ADDRESS for staging and development, HW_CONTENT_KEY_PAIR_ID when the host is
// a signing content network), never from the code or the shipped files.
struct ContentSettings {
    std::string liveAddress;
    std::string stagingAddress;
    std::string keyPairId;
};
const ContentSettings& contentSettings();
void setContentSettings(const ContentSettings& settings);  // tests, tools
// An address the downloader may use: https://…/ or http://127.0.0.1[:port]/… (tests), ending "/".
bool isUsableContentAddress(const std::string& address);

class NetAssetDownloader : public AssetDownloader, public std::enable_shared_from_this<NetAssetDownloader> {
public:
    using ResultFn = std::function<void(const platform::Value& record)>;
    struct Options {
        std::string address;      // the content host, ending in "/"
        std::string keyPairId;    // set: the host is a signing content network
        bool development = false;  // unsigned addresses carry "?a=<expiry>"
        // The content version request: answers an online result record (resultdata.CONTENT).
        std::function<void(ResultFn)> contentVersion;
        // The native library's policy signer (Base64), or nothing when the library has none.
        std::function<std::optional<std::string>(const std::string& policy)> signPolicy;
        // Milliseconds, for the write budget of a tick; the steady clock unless set.
        std::function<double()> writeClock;
        double writeBudgetMs = 5;
        size_t sliceBytes = 16384;
        double timeoutSeconds = 60;
    };

    static std::shared_ptr<NetAssetDownloader> create(const std::vector<std::string>& lists, Options options);
    ~NetAssetDownloader() override;

    void checkForUpdates(Report answer) override;
    void downloadPackages(Report report) override;
    void downloadAndUnzip(Report report) override;
    void unzipPackages(Report report) override;
    void cancel() override;
    void clearCache() override;
    bool isActive() const override { return active_; }
    int numUpdatesAvailable() const override;
    int numUpdatesReady() const override;

    // The address of a file on the host ("lst" or "zip"), signed when the host signs.
    std::string signedAddress(const std::string& name, const std::string& md5, const std::string& ext) const;
    // The access policy signed for one address, one line, no blanks.
    static std::string accessPolicy(const std::string& resource, long long expiry);

    // One parsed line of a list file; nullopt for a line that does not parse.
    struct Line {
        std::string md5, name;
        double bytes = 0;
    };
    static std::optional<Line> parseLine(const std::string& line);

    // What the write steps did (slices per tick), for the tests of the frame budget.
    std::vector<int> slicesPerTick;

private:
    struct Entry {
        bool plain = true;  // not yet a record (a list's own entry, or a string of the caller)
        std::string text;   // the plain string
        std::string name, md5;
        bool hasMd5 = false, hasBytes = false;
        double bytes = 0;
        bool isList() const;
    };
    struct Run {
        size_t id = 1;
        std::string version;
        bool check = false, unzip = false, onlyListFiles = false, unzipOnly = false;
        Report callback;
        bool cancelled = false;
        int available = 0, ready = 0;
        // The write of a fetched body.
        std::string body, path;
        size_t written = 0;
        double bytesTransferred = 0;
    };
    using RunPtr = std::shared_ptr<Run>;

    explicit NetAssetDownloader(Options options) : opt_(std::move(options)) {}
    void begin(bool check, bool unzip, Report report);
    void onVersion(const RunPtr& run, const platform::Value& record);
    void walk(const RunPtr& run);
    void next(const RunPtr& run);
    void fetchList(const RunPtr& run, Entry& e);
    void fetchZip(const RunPtr& run, Entry& e);
    void writeTick(const RunPtr& run);
    void unzipWalk(const RunPtr& run);
    // After the last package of the list is installed: the content version, the analytics, the badges.
    void finishInstall();
    // Installs the entry's cached zip; the result code.
    int install(const Entry& e);
    void mergeList(const std::string& text);
    void settle(Entry& e);
    bool cached(const Entry& e) const;
    std::string cachePath(const Entry& e) const;
    platform::Value record(const Entry& e, size_t id) const;
    void publish();
    // Answers one result 1 ms later; a failure ends the run.
    void answer(const RunPtr& run, int result, bool unzip = false, platform::Value extra = {});
    void later(std::function<void()> fn);
    void end(const RunPtr& run);
    bool current(const RunPtr& run) const { return run_ == run && !run->cancelled; }

    Options opt_;
    std::vector<Entry> list_;
    RunPtr run_;
    // The content version the package list was last fetched for.
    std::string listedVersion_;
    bool active_ = false;
    platform::net::RequestId request_ = 0;
    std::vector<platform::TimerHandle> timers_;
};

// Answers a content version from the online world (APP's library, or "not initialised").
void requestContentVersion(NetAssetDownloader::ResultFn done);

}  // namespace util
