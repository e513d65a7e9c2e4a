// The content downloader against a content host on 127.0.0.1: the list and the zips come over real
// HTTP, the zips land in the caches folder and install into the documents folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include "game/dialogs/app_fixture.h"
#include "game/dialogs/zip_bytes.h"
#include "game/config.h"
#include "game/uiservices/assetDownloader.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/app/services.h"
#include "platform/crypto/crypto.h"
#include "platform/net/loopback_http.h"

namespace {

using util::NetAssetDownloader;
using A = util::AssetDownloader;
using testzip::makeZip;
using platform::tbl;
using platform::Value;

// The content version the test server names. It becomes part of the list's address and is also the
// value the local settings hold after a complete install.
const std::string kVersion = "0123456789abcdef0123456789abcdef";
// Built from kVersion, which therefore has to stand above it: constants in one file are
// initialised from top to bottom.
const std::string kListPath = "/asset_packages_linux_" + kVersion + ".lst";

// A package as the host offers it. Digest, list line and address are all worked out from the zip's
// bytes, so they agree by themselves; a test that wants a damaged package serves other bytes under
// the address of the good one.
struct Pack {
    std::string name, zip;
    std::string md5() const { return platform::crypto::md5Hex(zip); }
    // A list line is the digest, the name and the size in bytes, separated by single blanks.
    std::string line() const { return md5() + " " + name + " " + std::to_string(zip.size()); }
    std::string path() const { return "/" + name + "_" + md5() + ".zip"; }
};

// The first entry is a bare folder, a name ending in a slash with no data, so unpacking has to
// cope with folder entries as well as files.
const Pack kArt{"egg_art", makeZip({{"art/", ""}, {"art/pic.png", "PNGDATA"}})};
const Pack kData{"egg_data", makeZip({{"data/table.json", "{\"a\":1}"}})};

// The tests step the engine while the host answers on threads of its own, so routes and hits are
// touched under m, and the two flags are atomic. serve() and serveList() fill the routes, make()
// builds a downloader aimed at the host, and run() drives one operation to its end.
struct NetDownloaderTest : testdialogs::AppFixture {
    nettest::LoopbackHttp host;
    std::mutex m;
    std::map<std::string, std::function<void(httplib::Response&)>> routes;
    std::map<std::string, int> hits;
    std::atomic<bool> holding{false}, stopping{false};
    std::shared_ptr<NetAssetDownloader> d;
    // The default answer is a success with kVersion. It is read when the downloader asks, so a
    // test can change it without passing options of its own.
    Value versionAnswer = tbl({{"resultcode", 0}, {"resultdata", tbl({{"CONTENT", kVersion}})}});

    bool startsInCare() const override { return false; }
    void SetUp() override {
        AppFixture::SetUp();
        platform::ServicesOptions services;
        services.silentAudio = true;
        platform::installServices(services);
        host.server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // The route is copied under the lock and called after it is released, so a slow answer
            // does not block serve() or hitsOf() on the test's side.
            std::function<void(httplib::Response&)> fn;
            {
                std::lock_guard<std::mutex> l(m);
                // Requests are counted before the route is looked up, so addresses that end in a
                // 404 count too.
                ++hits[req.path];
                if (auto it = routes.find(req.path); it != routes.end()) fn = it->second;
            }
            if (fn) fn(res);
            else res.status = 404;
        });
        // The host is started before make(), which asks it for its address.
        ASSERT_TRUE(host.start());
        make();
    }
    void TearDown() override {
        // The order matters: a body that is being held back waits for this flag, so it is raised
        // before the downloader is dropped and the host is stopped.
        stopping = true;
        d = nullptr;
        host.stop();
        AppFixture::TearDown();
    }
    // Every call replaces the downloader by a new one with empty records, while the local settings
    // and the files on disk stay. That is how the tests play the next start of the game.
    void make(NetAssetDownloader::Options o = {}) {
        o.address = host.url("/");
        // A test may bring its own version source; otherwise the prepared answer is given at once,
        // within the call.
        if (!o.contentVersion)
            o.contentVersion = [this](NetAssetDownloader::ResultFn done) { done(versionAnswer); };
        d = NetAssetDownloader::create({"asset_packages_linux.lst"}, o);
    }
    void serve(const std::string& path, std::string body, int status = 200) {
        std::lock_guard<std::mutex> l(m);
        // The body is copied into the route, and a route already there for the path is replaced.
        routes[path] = [body, status](httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/octet-stream");
        };
    }
    void serveList(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        serve(kListPath, text);
    }
    int hitsOf(const std::string& path) {
        std::lock_guard<std::mutex> l(m);
        // Looking up a path that was not requested adds it with zero, so the answer is 0 and not
        // an error.
        return hits[path];
    }
    // Runs one operation to its end: every report in order.
    std::vector<Value> run(const std::function<void(A::Report)>& op) {
        // This run takes an operation and hides the base fixture's timed run inside this fixture.
        // Reports go into a local vector by reference, so the operation has to be over before the
        // function returns.
        std::vector<Value> got;
        op([&got](const Value& r) { got.push_back(r); });
        bool ok = nettest::stepUntil([] { platform::engine().stepFrame(); }, [&] {
            // Being idle is not enough: a last report other than progress must have come as well.
            // A call that the downloader dropped would therefore fail here and not pass as an
            // empty result.
            return !d->isActive() && !got.empty() && got.back()["result"].toNumber(1) != A::kAssetResultProgress;
        });
        EXPECT_TRUE(ok) << "the operation never ended";
        // A few more frames give a surplus report the chance to appear in the result.
        platform::engine().stepFrames(3);
        return got;
    }
    static std::string doc(const std::string& rel) { return platform::pathFor(rel, platform::Folder::Documents); }
    static std::string cached(const Pack& p) {
        // The cached file has the same name as in the address, digest included, so another build
        // of the package gets another file.
        return platform::pathFor(p.name + "_" + p.md5() + ".zip", platform::Folder::Caches);
    }
    // 99 stands for no report at all, or for one without a numeric result.
    static int last(const std::vector<Value>& got) { return got.empty() ? 99 : static_cast<int>(got.back()["result"].toNumber(99)); }
};

// The faults of a download with install, each against the same two-package list.
TEST_F(NetDownloaderTest, DownloadAndInstallAnswersEachFaultAndKeepsTheGame) {
    std::string session;
    ASSERT_TRUE(platform::readFile(doc("session.dat"), session) || true);
    // The arrange step gets the fixture as an argument, so the table can be written down once and
    // the routes set up anew in each round.
    struct Case {
        const char* what;
        std::function<void(NetDownloaderTest&)> arrange;
        int result;
        bool artInstalled;
    };
    // The harmless picture comes first and the forbidden file second. As the case expects no
    // picture either, a refused package must not leave its good entries behind.
    const Pack evil{"egg_art", makeZip({{"art/pic.png", "PNGDATA"}, {"session.dat", "stolen"}})};
    // This name begins with an allowed folder but leads back out of it to session.dat, so looking
    // at the start of the name is not enough.
    const Pack climbing{"egg_art", makeZip({{"art/../session.dat", "stolen"}})};
    // A missing list and a missing zip are both a 404 from the host, yet they give different
    // results: the list counts as unreachable, the zip as not found.
    const Case cases[] = {
        {"both packages install", [](NetDownloaderTest& t) {
             t.serveList({kArt.line(), kData.line()});
             t.serve(kArt.path(), kArt.zip);
             t.serve(kData.path(), kData.zip);
         }, A::kAssetResultSuccess, true},
        {"a list that is missing", [](NetDownloaderTest&) {}, A::kAssetResultUnreachable, false},
        {"a zip that is missing", [](NetDownloaderTest& t) { t.serveList({kArt.line()}); }, A::kAssetResultFileNotFound, false},
        {"a zip with another digest", [](NetDownloaderTest& t) {
             t.serveList({kArt.line()});
             t.serve(kArt.path(), kArt.zip + "x");
         }, A::kAssetResultUnreachable, false},  // longer than listed: cut at the listed size
        {"a zip spoilt in place", [](NetDownloaderTest& t) {
             t.serveList({kArt.line()});
             std::string spoilt = kArt.zip;
             // One bit changes and the length stays, so the size agrees with the list and the
             // digest alone can tell the difference.
             spoilt[spoilt.size() / 2] ^= 1;
             t.serve(kArt.path(), spoilt);
         }, A::kAssetResultCorruptFile, false},
        {"a body cut off", [](NetDownloaderTest& t) {
             t.serveList({kArt.line()});
             // The route is entered by hand because serve() can only send complete bodies.
             std::lock_guard<std::mutex> l(t.m);
             t.routes[kArt.path()] = [](httplib::Response& res) {
                 // The full length is announced, the first call sends half of it, and the next one
                 // returns false, which makes the server give up the answer.
                 res.set_content_provider(kArt.zip.size(), "application/zip",
                                          [](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset > 0) return false;
                                              sink.write(kArt.zip.data(), kArt.zip.size() / 2);
                                              return true;
                                          });
             };
         }, A::kAssetResultUnreachable, false},
        {"a package writing outside the content folders", [evil](NetDownloaderTest& t) {
             // The list carries this package's own digest and size, so the download itself
             // succeeds and the refusal comes at unpacking.
             t.serveList({evil.line()});
             t.serve(evil.path(), evil.zip);
         }, A::kAssetResultUncompressFailed, false},
        {"a package climbing out of its folder", [climbing](NetDownloaderTest& t) {
             t.serveList({climbing.line()});
             t.serve(climbing.path(), climbing.zip);
         }, A::kAssetResultUncompressFailed, false},
        {"damaged list lines are skipped", [](NetDownloaderTest& t) {
             // The bad lines are, in order, one without fields, one with a digest that is too
             // short, one with a name leading upwards and one with a size that is no number. The
             // good line stands last, so reading must go on past the others.
             t.serveList({"nonsense", "ABCDEF egg_x 10", kArt.md5() + " ../up 5", kArt.md5() + " egg_y 12x", kArt.line()});
             t.serve(kArt.path(), kArt.zip);
         }, A::kAssetResultSuccess, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> l(m);
            routes.clear();
        }
        // Installed files and digest records are both cleared, or a package installed in an
        // earlier round would count as up to date and not be fetched.
        std::filesystem::remove_all(doc("art"));
        std::filesystem::remove_all(doc("data"));
        app->manager->setLSItem("egg_art.md5", Value());
        app->manager->setLSItem("egg_data.md5", Value());
        c.arrange(*this);
        make();
        auto got = run([this](A::Report r) { d->downloadAndUnzip(r); });
        EXPECT_EQ(last(got), c.result);
        EXPECT_EQ(platform::fileExists(doc("art/pic.png")), c.artInstalled);
        // Nothing of a failed package stays in the caches folder, and the saved game is untouched.
        if (c.result != A::kAssetResultSuccess) {
            EXPECT_FALSE(platform::fileExists(cached(kArt)));
            // A record left by a failed install would make the next check believe that the package
            // is there.
            EXPECT_FALSE(app->manager->getLSItem("egg_art.md5").isString());
        } else {
            EXPECT_EQ(app->manager->getLSItem("egg_art.md5"), Value(kArt.md5()));
        }
        std::string now;
        // The result of reading is ignored: if there is no saved game the text stays empty, which
        // also differs from "stolen".
        platform::readFile(doc("session.dat"), now);
        EXPECT_NE(now, "stolen");
        EXPECT_FALSE(d->isActive());
    }
}

TEST_F(NetDownloaderTest, ACachedZipIsInstalledWithoutFetchingItAgain) {
    serveList({kArt.line()});
    // The host has no route for the zip, so an attempt to fetch it would end in a 404 and fail the
    // run.
    ASSERT_TRUE(platform::writeFile(cached(kArt), kArt.zip));
    auto got = run([this](A::Report r) { d->downloadAndUnzip(r); });
    EXPECT_EQ(last(got), A::kAssetResultSuccess);
    EXPECT_EQ(hitsOf(kArt.path()), 0);
    EXPECT_TRUE(platform::fileExists(doc("art/pic.png")));
    EXPECT_FALSE(platform::fileExists(cached(kArt))) << "an installed zip is deleted";
}

TEST_F(NetDownloaderTest, CheckThenDownloadKeepsOneRecordPerPackage) {
    serveList({kArt.line(), kData.line()});
    serve(kArt.path(), kArt.zip);
    serve(kData.path(), kData.zip);
    auto check = run([this](A::Report r) { d->checkForUpdates(r); });
    ASSERT_EQ(check.size(), 1u) << "the check answers once";
    EXPECT_EQ(check[0]["updatesAvailable"].toNumber(), 2);
    EXPECT_EQ(check[0]["updatesReady"].toNumber(), 0);
    EXPECT_EQ(hitsOf(kArt.path()), 0) << "the check fetches list files only";
    // The two zips alone make up the pending bytes; the list file is not part of the sum.
    const double pending = double(kArt.zip.size() + kData.zip.size());
    EXPECT_EQ(d->bytesAvailable, pending);
    auto got = run([this](A::Report r) { d->downloadPackages(r); });
    EXPECT_EQ(last(got), A::kAssetResultSuccess);
    // One list and two packages. The check and the download both went through the same list, and
    // the second pass must not add the packages again.
    EXPECT_EQ(d->packages.length(), 3u);
    // Unlike the scripted downloader's figure, this one stays at the full sum after the download.
    EXPECT_EQ(d->bytesAvailable, pending);
    EXPECT_EQ(d->numUpdatesReady(), 2);
    // The download without install leaves the zips for unzipPackages.
    auto unzip = run([this](A::Report r) { d->unzipPackages(r); });
    EXPECT_EQ(last(unzip), A::kAssetResultSuccess);
    EXPECT_TRUE(platform::fileExists(doc("data/table.json")));
    // With both installed, the next list leaves only the list file.
    make();
    // The new downloader knows the installed packages from the local settings alone. It drops them
    // from its records, which leaves the list file as the single entry.
    auto again = run([this](A::Report r) { d->checkForUpdates(r); });
    EXPECT_EQ(again.back()["updatesAvailable"].toNumber(-1), 0);
    EXPECT_EQ(d->numUpdatesAvailable(), 0);
    EXPECT_EQ(d->packages.length(), 1u);
}

// A complete install is the server's content version from then on: kept in the local settings,
// handed to the online library, and the next start's check needs no new list. An install that
// stops half way keeps the version it had.
TEST_F(NetDownloaderTest, ACompleteInstallKeepsTheServersContentVersion) {
    const std::string build = game::config::contentVersion();
    // If the two versions were equal, keeping the old one and taking the new one could not be told
    // apart.
    ASSERT_NE(build, kVersion);
    const auto before = app->matLibrary;
    // A plain library object stands in so that the version handed over can be read back from it.
    app->matLibrary = std::make_shared<util::matLibrary>();
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "both packages" : "the second package missing");
        {
            std::lock_guard<std::mutex> l(m);
            routes.clear();
            hits.clear();
        }
        // Both rounds begin with the build's own version and no package records, so the second
        // does not profit from what the first one installed.
        app->manager->setLSItem("egg_contentupdate.md5", build);
        app->manager->setLSItem("egg_art.md5", Value());
        app->manager->setLSItem("egg_data.md5", Value());
        serveList({kArt.line(), kData.line()});
        serve(kArt.path(), kArt.zip);
        // Without this route the second package answers 404 after the first has been served, which
        // is the install that stops half way.
        if (complete) serve(kData.path(), kData.zip);
        make();
        auto got = run([this](A::Report r) { d->downloadAndUnzip(r); });
        EXPECT_EQ(last(got), complete ? A::kAssetResultSuccess : A::kAssetResultFileNotFound);
        EXPECT_EQ(app->manager->getLSItem("egg_contentupdate.md5"), Value(complete ? kVersion : build));
        if (!complete) continue;
        EXPECT_EQ(app->matLibrary->contentVersion["CONTENT"], Value(kVersion));
        // The next start: the server names the version already installed.
        make();
        auto again = run([this](A::Report r) { d->checkForUpdates(r); });
        EXPECT_EQ(again.back()["updatesAvailable"].toNumber(-1), 0);
        // The one hit belongs to the install. The counts were cleared at the start of the round,
        // so a list fetched by the second check would make it 2.
        EXPECT_EQ(hitsOf(kListPath), 1) << "the list is not fetched again";
    }
    app->matLibrary = before;
}

TEST_F(NetDownloaderTest, CancelStopsTheTransferAndALaterDownloadStartsAnew) {
    serveList({kArt.line()});
    {
        std::lock_guard<std::mutex> l(m);
        routes[kArt.path()] = [this](httplib::Response& res) {
            res.set_content_provider(kArt.zip.size(), "application/zip", [this](size_t offset, size_t, httplib::DataSink& sink) {
                // The first call sends 4 bytes so that the transfer is under way; the second, at
                // offset 4, is the one that waits.
                if (offset == 0) {
                    sink.write(kArt.zip.data(), 4);
                    return true;
                }
                // Tells the test's thread that the server is now in the middle of the body.
                holding = true;
                // real time: the server holds its answer
                while (!stopping && holding) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                sink.write(kArt.zip.data() + offset, kArt.zip.size() - offset);
                return true;
            });
        };
    }
    std::vector<Value> got;
    d->downloadPackages([&got](const Value& r) { got.push_back(r); });
    // The engine has to be stepped for the download to get on, so the test steps it until the
    // server reports that it is holding.
    ASSERT_TRUE(nettest::stepUntil([] { platform::engine().stepFrame(); }, [this] { return holding.load(); }));
    int ignored = 0;
    d->downloadPackages([&ignored](const Value&) { ++ignored; });
    d->cancel();
    EXPECT_FALSE(d->isActive());
    // The server is still holding during these frames, so the cancel answer must come without
    // waiting for the transfer to end.
    platform::engine().stepFrames(5);
    holding = false;
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(last(got), A::kAssetResultUserCancelled);
    EXPECT_EQ(ignored, 0) << "a call during a run gets no answer";
    EXPECT_FALSE(platform::fileExists(cached(kArt)));
    // A plain route replaces the holding one. The package was not left in the cache, so the second
    // download must fetch the whole zip.
    serve(kArt.path(), kArt.zip);
    auto again = run([this](A::Report r) { d->downloadPackages(r); });
    EXPECT_EQ(last(again), A::kAssetResultSuccess);
    EXPECT_TRUE(platform::fileExists(cached(kArt)));
}

TEST_F(NetDownloaderTest, TheBodyIsWrittenInSlicesWithinTheTickBudget) {
    // The zip is 40120 bytes: 40000 of data and 120 of headers and names.
    const Pack big{"egg_big", makeZip({{"art/big.bin", std::string(40000, 'b')}})};
    serveList({big.line()});
    serve(big.path(), big.zip);
    NetAssetDownloader::Options o;
    double now = 0;
    o.writeClock = [&now] { return now += 3; };  // each reading 3 ms later: two slices fit a tick
    make(o);
    auto got = run([this](A::Report r) { d->downloadPackages(r); });
    ASSERT_EQ(last(got), A::kAssetResultSuccess);
    // Rounded up to whole slices of 16384 bytes, 40120 bytes give 3. With two to a tick the
    // expected list is one 2 followed by a 1 for the rest.
    const size_t slices = (big.zip.size() + 16383) / 16384;
    std::vector<int> expected(slices / 2, 2);
    if (slices % 2) expected.push_back(1);
    EXPECT_EQ(d->slicesPerTick, expected);
    std::string written;
    ASSERT_TRUE(platform::readFile(cached(big), written));
    // Comparing the whole file shows that the slices were written in order, without a gap or a
    // repeat.
    EXPECT_EQ(written, big.zip);
}

TEST_F(NetDownloaderTest, TheContentVersionAnswerDecidesTheRun) {
    struct Case {
        const char* what;
        int code;
        bool check;
        int result;
    };
    // The same code, -1, ends differently for a check and for a download: the check lets the game
    // go on with what it has, while the download cannot deliver. The routes are empty here, so
    // that success does not come from a fetched list.
    const Case cases[] = {
        {"a wrong device clock", -13, false, A::kAssetMismatchedDeviceTime},
        {"no library", -4, false, A::kAssetResultUnreachable},
        {"maintenance with content installed (check)", -1, true, A::kAssetResultSuccess},
        {"maintenance (download)", -1, false, A::kAssetResultUnreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer carries a code but no version, and it is set before the operation asks for
        // it.
        versionAnswer = tbl({{"resultcode", c.code}});
        make();
        auto got = run([this, &c](A::Report r) {
            if (c.check) d->checkForUpdates(r);
            else d->downloadPackages(r);
        });
        EXPECT_EQ(last(got), c.result);
        EXPECT_FALSE(d->isActive()) << "a failed request ends the run, so the next call is heard";
    }
}

TEST_F(NetDownloaderTest, AddressesAreSignedOnlyOnASigningHost) {
    NetAssetDownloader::Options o;
    // Naming a key pair is what turns signing on; the plain options further down have none and
    // give a bare address.
    o.keyPairId = "APKAEXAMPLE123456789";
    std::string seen;
    o.signPolicy = [&seen](const std::string& policy) -> std::optional<std::string> {
        seen = policy;
        // The three characters that have a meaning of their own in an address are all in this
        // sample. They are exchanged one for one: + becomes -, / becomes ~ and = becomes _, so the
        // address shows ab-c~d__.
        return std::string("ab+c/d==");
    };
    make(o);
    const std::string url = d->signedAddress("egg_art", kArt.md5(), "zip");
    const std::string resource = host.url("/") + "egg_art_" + kArt.md5() + ".zip";
    // rfind with position 0 looks at the start alone, so this checks that the address begins with
    // the given text.
    ASSERT_EQ(url.rfind(resource + "?Expires=", 0), 0u) << url;
    EXPECT_NE(url.find("&Signature=ab-c~d__&Key-Pair-Id=APKAEXAMPLE123456789"), std::string::npos) << url;
    // "?Expires=" is 9 characters long, so the time starts 9 after the resource and runs up to the
    // first ampersand.
    const std::string expiry = url.substr(resource.size() + 9, url.find('&') - resource.size() - 9);
    // The signed text must name the address without its query and the same expiry time as the
    // query does.
    EXPECT_EQ(seen, "{\"Statement\":[{\"Resource\":\"" + resource + "\",\"Condition\":{\"DateLessThan\":{\"AWS:EpochTime\":" +
                        expiry + "}}}]}");
    o.signPolicy = nullptr;  // a library without the signer: the signature is empty
    make(o);
    EXPECT_NE(d->signedAddress("x", "", "lst").find("&Signature=&Key-Pair-Id="), std::string::npos);
    NetAssetDownloader::Options plain;
    make(plain);
    // With an empty digest the underscore is left out too, giving x.lst and not x_.lst.
    EXPECT_EQ(d->signedAddress("x", "", "lst"), host.url("/x.lst"));
    plain.development = true;
    make(plain);
    // The value after a= is left open; the test just asks that the query is there on a development
    // build.
    EXPECT_EQ(d->signedAddress("x", "", "lst").rfind(host.url("/x.lst?a="), 0), 0u);
}

TEST_F(NetDownloaderTest, ClearCacheRemovesTheContentAndResetsItsRecords) {
    ASSERT_TRUE(platform::makeDir(doc("art/sub")));
    ASSERT_TRUE(platform::writeFile(doc("art/sub/x.png"), "x"));
    // A file beside the content folders, to show that clearing does not empty the whole documents
    // folder.
    ASSERT_TRUE(platform::writeFile(doc("keep.txt"), "k"));
    app->manager->setLSItem("egg_assets.md5", kVersion);
    app->manager->setLSItem("egg_contentupdate.md5", kVersion);
    d->clearCache();
    EXPECT_FALSE(platform::fileExists(doc("art")));
    EXPECT_TRUE(platform::fileExists(doc("keep.txt")));
    EXPECT_TRUE(app->manager->getLSItem("egg_assets.md5").isNil());
    // The two records are reset differently: the list's digest is removed, while the content
    // version goes back to the one the build came with.
    EXPECT_EQ(app->manager->getLSItem("egg_contentupdate.md5"), Value(game::config::contentVersion()));
    // With none of the folders there it still resets the records.
    app->manager->setLSItem("egg_assets.md5", kVersion);
    d->clearCache();
    EXPECT_TRUE(app->manager->getLSItem("egg_assets.md5").isNil());
}

TEST(ContentAddress, OnlyHttpsOrLoopbackHostsAreUsable) {
    struct Case {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {"https://cdn.example/", true},     {"http://127.0.0.1:8080/c/", true}, {"http://cdn.example/", false},
        {"https://cdn.example", false},     {"ftp://127.0.0.1/", false},        {"", false},
        {"http://127.0.0.10/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(util::isUsableContentAddress(c.address), c.usable) << c.address;
}

}  // namespace

namespace {

// APP.assets exists only where the settings name a usable content host.
struct ContentHostSetting : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    // Static, so that it can be filled before SetUp runs and is still there when the game is
    // started again.
    static inline util::ContentSettings setting;
    void SetUp() override {
        // The settings come before the base set-up because the game decides during its start
        // whether to create a downloader; they are cleared after it has ended.
        util::setContentSettings(setting);
        AppFixture::SetUp();
    }
    void TearDown() override {
        AppFixture::TearDown();
        util::setContentSettings({});
    }
};

TEST_F(ContentHostSetting, TheDownloaderStandsOnlyWithAUsableHost) {
    struct Case {
        const char* address;
        bool present;
    };
    const Case cases[] = {{"", false}, {"http://cdn.example/", false}, {"http://127.0.0.1:9/", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The test restarts the game itself. The framework has already run SetUp once, so each
        // round first ends the running game, then changes the setting and starts again; the
        // framework's own TearDown ends the last one.
        TearDown();
        setting = {c.address, c.address, ""};
        SetUp();
        ASSERT_EQ(static_cast<bool>(app->assets), c.present);
        if (c.present) {
            EXPECT_TRUE(std::dynamic_pointer_cast<util::NetAssetDownloader>(app->assets));
            // The records count from 1, and the list file is the first of them before an operation
            // has run.
            EXPECT_EQ(app->assets->packages[1], Value("asset_packages_linux.lst"));
        }
    }
}

}  // namespace
