// A content package fetched from a plain static host on 127.0.0.1, as a returning player meets it:
// tools/scripts/content_download.json accepts the title's update offer, watches the download
// screen, and looks at the neighbourhood and the shelf with the package's picture and texts.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "game/dialogs/zip_bytes.h"
#include "game/run/care_save.h"
#include "game/run/content_host.h"
#include "game/run/hatchwell_process.h"
#include "platform/crypto/crypto.h"
#include "platform/net/loopback_http.h"
#include "platform/render/image_io.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

using hwcontent::stubContentVersion;

// The share of the box's pixels that are the mushroom cap's red.
double redShare(const platform::render::Pixels& shot, int x0, int y0, int x1, int y1) {
    size_t red = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const uint8_t* p = shot.at(x, y);
            if (p[0] > 180 && p[1] < 110 && p[2] < 110) ++red;
        }
    return all ? static_cast<double>(red) / all : 0;
}

class HatchwellContent : public hwrun::HatchwellProcess {};

TEST_F(HatchwellContent, TheTitlesOfferFetchesInstallsAndShowsAPackage) {
    // The package draws the house as winter shows it: the run plays in winter whatever the month.
    startClockAt("2027-01-15T12:00:00");
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    const std::string version = stubContentVersion();
    ASSERT_FALSE(version.empty());

    // The package: the neighbourhood's mushroom house drawn as the enchanted one, and two shelf
    // labels laid over the English texts.
    std::string picture;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/art/neighborhood/houses/enchanted/house_winter.png", picture));
    const std::string zip = testzip::makeZip(
        {{"art/neighborhood/houses/mushroom/house_winter.png", picture},
         {"data/l10n/en.json",
          R"j({"version": 1, "data": {"data": {"SHELF_LABEL_MEMORIES": "Downloaded!", "SHELF_LABEL_SETTINGS": "Settings (new)"}}})j"}});
    const std::string md5 = platform::crypto::md5Hex(zip);
    const std::string list = md5 + " egg_assets " + std::to_string(zip.size()) + "\n";

    nettest::LoopbackHttp host;
    std::mutex m;
    std::map<std::string, int> fetched;
    auto serve = [&](const std::string& at, const std::string& body, const char* type) {
        host.server.Get(at, [&, body, type](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m);
            ++fetched[req.path];
            res.set_content(body, type);
        });
    };
    serve("/asset_packages_linux_" + version + ".lst", list, "text/plain");
    serve("/egg_assets_" + md5 + ".zip", zip, "application/zip");
    ASSERT_TRUE(host.start());

    std::string text;
    ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/tools/scripts/content_download.json", text));
    ASSERT_TRUE(platform::writeFile(path("content.json"), text));
    setenv("HW_CONTENT_STAGING_ADDRESS", host.url("/").c_str(), 1);
    setenv("HW_ENV", "dev", 1);
    setenv("HW_RANDOM_SEED", "61", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("content.json")});
    unsetenv("HW_RANDOM_SEED");
    unsetenv("HW_ENV");
    unsetenv("HW_CONTENT_STAGING_ADDRESS");
    host.stop();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(count(r.err, "runtime error"), 0u) << r.err;

    EXPECT_EQ(fetched["/egg_assets_" + md5 + ".zip"], 1) << "the package is fetched once";
    EXPECT_GE(fetched["/asset_packages_linux_" + version + ".lst"], 1);
    EXPECT_EQ(count(r.err, "downloads: content installed"), 1u) << r.err;
    // Installed into the documents folder, the fetched zip gone from the caches.
    std::string installed;
    ASSERT_TRUE(platform::readFile(path("data/art/neighborhood/houses/mushroom/house_winter.png"), installed));
    EXPECT_EQ(installed, picture);
    EXPECT_FALSE(std::filesystem::exists(path("data/caches/egg_assets_" + md5 + ".zip")));

    // The screens: the offer naming the package's size as the bars round it (kilobytes rounded
    // up, never "1 MB" for a few kilobytes), the download, and after it the downloaded picture
    // and texts.
    const std::string size = std::to_string((zip.size() + 1023) / 1024) + " KB";
    EXPECT_TRUE(hwrun::showsText(readTree("content_offer.json"),
                                 "Hatchwell needs to download some new things (" + size + ") to keep going."))
        << size;
    for (const char* shot : {"content_offer.png", "content_downloading.png", "content_installed_title.png"})
        EXPECT_TRUE(std::filesystem::exists(path(shot))) << shot;
    platform::render::Pixels nhood;
    std::string why;
    ASSERT_EQ(platform::render::readPngFile(path("content_installed_nhood.png"), nhood, &why), 1) << why;
    // Where the mushroom's red cap stands, the downloaded castle shows (its walls, not red).
    EXPECT_LT(redShare(nhood, 380, 190, 580, 280), 0.05);
    const Value shelf = readTree("content_installed_shelf.json");
    EXPECT_TRUE(hwrun::showsText(shelf, "Downloaded!"));
    EXPECT_TRUE(hwrun::showsText(shelf, "Settings (new)"));
}

// The game closes while the host has not answered yet (the offer accepted, the list asked for):
// the downloader lets go of its request while the network service still stands.
TEST_F(HatchwellContent, ClosingWhileTheListIsOutEndsCleanly) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    nettest::LoopbackHttp host;
    std::mutex m;
    std::condition_variable cv;
    bool asked = false, released = false;
    host.server.Get(R"(/.*\.lst)", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(m);
        asked = true;
        cv.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        res.set_content("", "text/plain");
    });
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(platform::writeFile(path("close.json"), R"([{"advance-clock": 7200}, {"wait": 7000},
        {"touch": [480, 505], "phase": "began"}, {"touch": [480, 505], "phase": "ended"}, {"wait": 5000},
        {"touch": [570, 505], "phase": "began"}, {"touch": [570, 505], "phase": "ended"}, {"wait": 1000}])"));
    setenv("HW_CONTENT_STAGING_ADDRESS", host.url("/").c_str(), 1);
    setenv("HW_ENV", "dev", 1);
    // The host holds its answer on purpose: the held frames need not wait their ten seconds for it.
    setenv("HW_NETWORK_SETTLE_MS", "200", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("close.json")});
    unsetenv("HW_NETWORK_SETTLE_MS");
    unsetenv("HW_ENV");
    unsetenv("HW_CONTENT_STAGING_ADDRESS");
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_TRUE(asked) << "the title did not ask for the list";
        released = true;
    }
    cv.notify_all();
    host.stop();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(count(r.err, "runtime error"), 0u) << r.err;
}

}  // namespace
