// The asset download dialog over real HTTP and zip: a server on 127.0.0.1 answers each case; the
// package lands in the caches folder, its files beside it, and the dialog says what happened.
#include "game/dialogs/app_fixture.h"
#include "game/dialogs/zip_bytes.h"

#include <chrono>
#include <thread>

#include "game/comps/dialogs/dialogAssetDownloader.h"
#include "game/uiservices/packageDownloader.h"
#include "platform/app/services.h"
#include "platform/net/socket.h"
#include "support/real_time.h"

using namespace testdialogs;
using comps::dialogAssetDownloader;
using testzip::makeZip;

namespace {

// Runs the download dialog against a local TCP server and real files, then checks its text, its OK
// button and what is left on disk. serve starts a server with a fixed raw reply and points the
// downloader's content host at it, so it has to run before open. settle then keeps frames and
// transfer going until OK shows, and cuts the connections if cutOff is set. All cases work in one
// caches folder, whose path cache gives when called without a name, so the table test empties it
// before each case.
std::string cache(const std::string& name = "") { return platform::pathFor(name, platform::Folder::Caches); }

struct AssetDownloadTest : AppFixture {
    std::shared_ptr<platform::net::TcpServer> server;
    // Holds each accepted socket, so that settle can close it later and an unanswered request
    // stays connected until the next serve or TearDown.
    std::vector<std::shared_ptr<platform::net::TcpSocket>> peers;
    // Counts connections since the last serve, which shows whether the dialog went to the network
    // at all.
    int accepted = 0;
    bool cutOff = false;

    void SetUp() override {
        AppFixture::SetUp();
        platform::ServicesOptions services;
        services.silentAudio = true;
        platform::installServices(services);
        std::filesystem::remove_all(cache());
        platform::makeDir(cache());
    }
    void TearDown() override {
        // The host and the time-out are static members, so a value set by one test would carry
        // over into the next.
        util::PackageDownloader::setContentHost("");
        util::PackageDownloader::defaultTimeoutSeconds = 60;
        // The server's callback writes to this fixture, so the sockets and the server go before
        // the base is torn down.
        peers.clear();
        server = nullptr;
        AppFixture::TearDown();
    }
    // A server that answers every request with reply ("" = never answers).
    void serve(const std::string& reply) {
        peers.clear();
        accepted = 0;
        // The reply goes out as soon as a connection is accepted, without reading the request.
        // That is enough because each case has one fixed answer.
        server = platform::net::TcpServer::create({}, [this, reply](platform::net::TcpServer&,
                                                                    std::shared_ptr<platform::net::TcpSocket> s) {
            ++accepted;
            if (!reply.empty()) s->send(reply);
            peers.push_back(s);
        });
        ASSERT_TRUE(server->listen());
        // The port is asked for only after listen() has succeeded, since the test names none
        // itself.
        util::PackageDownloader::setContentHost("http://127.0.0.1:" + std::to_string(server->port()) + "/content/");
    }
    // Content-Length is the true body size, for example 14 for "just some text", so a transfer
    // counts as whole. The cut-off case writes its own header, which promises 5000 bytes and
    // delivers 40.
    static std::string ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    std::shared_ptr<dialogAssetDownloader> open(const std::string& package) {
        auto o = addons::addonDialog::openDialog(Value("dialogAssetDownloader"), tbl({{"packageName", package}}));
        return std::dynamic_pointer_cast<dialogAssetDownloader>(o.dialog);
    }
    // Runs frames (at the transfer's pace while it is out) until the dialog settles (a generous
    // bound of real time).
    void settle(const std::shared_ptr<dialogAssetDownloader>& d) {
        testsupport::waitFor([&] { return d->okShown(); }, [&] {
            // In the cut-off case a socket is closed only once nothing is left to send. The client
            // thus gets the headers and the first 40 bytes before the connection ends, and not
            // merely a failed connection.
            testsupport::runPaced(34);
            if (cutOff)
                for (auto& p : peers)
                    if (p->pendingSendBytes() == 0) p->close();
        });
    }
};

// The archive has a folder entry, two files and a .DS_Store. The "already there" case puts only
// the two files on disk and expects no extraction, so a missing .DS_Store must not count as a
// missing file.
const std::string kGood = makeZip({{"pack/", ""}, {"pack/a.txt", "alpha"}, {"pack/b.txt", "beta"}, {".DS_Store", "x"}});

}  // namespace

TEST_F(AssetDownloadTest, DownloadsListsAndExtractsAsTheCaseNeeds) {
    struct Case {
        const char* name;
        std::string reply;         // the server's answer ("" never answers)
        bool packageThere;         // the package is in the caches folder at the start
        bool filesThere;           // and its files too
        bool cut = false;          // the body is cut off
        const char* firstBody;     // the text at opening
        const char* finalBody;
        // fetched means that at least one connection was made, extracted mirrors the dialog's own
        // flag, and filesAfter means that both a.txt and b.txt exist at the end.
        bool fetched, extracted, filesAfter;
    } cases[] = {
        {"a good archive", ok(kGood), false, false, false, "ASSET_DOWNLOADER_DLG_DOWNLOADING_BODY",
         "ASSET_DOWNLOADER_DLG_FILES_READY_BODY", true, true, true},
        {"already there", ok(kGood), true, true, false, "ASSET_DOWNLOADER_DLG_EXTRACTING_BODY",
         "ASSET_DOWNLOADER_DLG_FILES_READY_BODY", false, false, true},
        {"a file missing", ok(kGood), true, false, false, "ASSET_DOWNLOADER_DLG_EXTRACTING_BODY",
         "ASSET_DOWNLOADER_DLG_FILES_READY_BODY", false, true, true},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found", false, false, false,
         "ASSET_DOWNLOADER_DLG_DOWNLOADING_BODY", "ASSET_DOWNLOADER_DLG_DOWNLOAD_FAILED_BODY", true, false, false},
        {"a cut-off body", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + kGood.substr(0, 40), false, false, true,
         "ASSET_DOWNLOADER_DLG_DOWNLOADING_BODY", "ASSET_DOWNLOADER_DLG_DOWNLOAD_FAILED_BODY", true, false, false},
        {"not a zip", ok("just some text"), false, false, false, "ASSET_DOWNLOADER_DLG_DOWNLOADING_BODY",
         "ASSET_DOWNLOADER_DLG_EXTRACT_FAILED_BODY", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(cache());
        platform::makeDir(cache());
        if (c.packageThere) {
            ASSERT_TRUE(platform::writeFile(cache("pack.zip"), kGood));
        }
        if (c.filesThere) {
            platform::makeDir(cache("pack"));
            ASSERT_TRUE(platform::writeFile(cache("pack/a.txt"), "alpha"));
            ASSERT_TRUE(platform::writeFile(cache("pack/b.txt"), "beta"));
        } else if (c.packageThere) {
            // Only a.txt is written, so b.txt is the missing file: the package needs no download,
            // but it has to be extracted.
            platform::makeDir(cache("pack"));
            ASSERT_TRUE(platform::writeFile(cache("pack/a.txt"), "alpha"));
        }
        // Started even where no download is expected, so that a count of 0 shows the dialog's
        // choice and not an unreachable server.
        serve(c.reply);
        cutOff = c.cut;
        auto d = open("pack.zip");
        ASSERT_TRUE(d);
        // Checked before any frame runs: the first text is chosen at opening, by whether the
        // package is already in the folder.
        EXPECT_EQ(d->bodyKey, c.firstBody);
        EXPECT_FALSE(d->okShown());
        settle(d);
        EXPECT_EQ(d->bodyKey, c.finalBody);
        EXPECT_TRUE(d->okShown());  // after a failure too, so the player can leave
        EXPECT_EQ(accepted > 0, c.fetched);
        EXPECT_EQ(d->extracted, c.extracted);
        EXPECT_EQ(platform::fileExists(cache("pack/a.txt")) && platform::fileExists(cache("pack/b.txt")), c.filesAfter);
        EXPECT_FALSE(platform::fileExists(cache("pack.zip.part")));
        // A package found in the folder is taken as downloaded, as the "already there" case shows,
        // so a failed transfer must leave none behind. The "not a zip" case did download and is
        // not held to this.
        if (std::string(c.finalBody) == "ASSET_DOWNLOADER_DLG_DOWNLOAD_FAILED_BODY") {
            EXPECT_FALSE(platform::fileExists(cache("pack.zip")));
        }
        tapOn(*d->buttons[0]);
        run(300);
        EXPECT_TRUE(d->destroyed());
    }
}

TEST_F(AssetDownloadTest, NoAnswerFailsAfterTheTimeOut) {
    util::PackageDownloader::defaultTimeoutSeconds = 1;
    // The server accepts the connection but sends nothing, so only the time-out can end the
    // transfer.
    serve("");
    auto d = open("slow.zip");
    ASSERT_TRUE(d);
    // real time: the transfer's time-out is the network's, so the wait is real
    auto start = std::chrono::steady_clock::now();
    settle(d);
    // A failure that came at once, such as a refused connection, would show the same text. The
    // lower bound tells the two apart, with 100 ms of slack below the 1 s limit.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));  // real time: as above
    EXPECT_EQ(d->bodyKey, "ASSET_DOWNLOADER_DLG_DOWNLOAD_FAILED_BODY");
    EXPECT_TRUE(d->okShown());
    // One connection in all: the time-out is not followed by another try.
    EXPECT_EQ(accepted, 1);
}

TEST_F(AssetDownloadTest, UnsafeNamesNeverReachOutsideTheCachesFolder) {
    // The folder above the caches folder, where "../" in an entry or package name would lead.
    const std::string outside = std::filesystem::path(cache()).parent_path().string();
    struct Case {
        const char* name;
        std::string package, archive;
    } cases[] = {
        {"a parent entry", "evil1.zip", makeZip({{"ok.txt", "fine"}, {"../evil1.txt", "bad"}})},
        {"an absolute entry", "evil2.zip", makeZip({{"/tmp/hw-evil2.txt", "bad"}})},
        {"a parent package name", "../evil3.zip", kGood},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(ok(c.archive));
        auto d = open(c.package);
        ASSERT_TRUE(d);
        settle(d);
        EXPECT_TRUE(d->okShown());
        // Which failure text appears is left open. In evil1.zip the good entry ok.txt does not
        // make up for the other one: the package as a whole must not be reported ready.
        EXPECT_NE(d->bodyKey, "ASSET_DOWNLOADER_DLG_FILES_READY_BODY");
        EXPECT_FALSE(platform::fileExists(outside + "/evil1.txt"));
        EXPECT_FALSE(platform::fileExists("/tmp/hw-evil2.txt"));
        EXPECT_FALSE(platform::fileExists(outside + "/evil3.zip"));
        // A bad package name is refused before any connection is made, whereas bad entry names can
        // be seen only once the archive has arrived.
        if (c.package == "../evil3.zip") {
            EXPECT_EQ(accepted, 0);
        }
        addons::addonDialog::closeDialog(Value(d->id));
    }
}

TEST_F(AssetDownloadTest, ReadyShowsOnlyOnceTheFilesAreConfirmed) {
    serve(ok(kGood));
    auto d = open("pack.zip");
    ASSERT_TRUE(d);
    // The download has landed; the listing and extraction still have to confirm the files.
    ASSERT_TRUE(platform::writeFile(cache("pack.zip"), kGood));
    // Drops the real transfer, so that the success reported by hand on the next line is the one
    // the dialog acts on.
    d->downloader = nullptr;
    d->downloadEvent(util::kAssetResultSuccess);
    EXPECT_EQ(d->bodyKey, "ASSET_DOWNLOADER_DLG_EXTRACTING_BODY");
    EXPECT_FALSE(d->okShown());
    // Gives the listing and extraction their frames; until then the text must not say ready.
    run(200);
    EXPECT_EQ(d->bodyKey, "ASSET_DOWNLOADER_DLG_FILES_READY_BODY");
    EXPECT_TRUE(d->okShown());
    // Without a name nothing is fetched and the back key still leaves.
    auto none = open("");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->downloader);
    backKey();
    run(100);
    EXPECT_TRUE(none->destroyed());
}
