// The loaders that prefer downloaded files, with real pictures in a documents folder of the test's
// own and the shipped resources behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "game/util/downloadedFiles.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/display/display.h"
#include "platform/display/image.h"

namespace {

namespace disp = platform::display;
namespace dl = util::downloadedFiles;

const char* kShipped = "art/global_assets/icon/icon_coin.png";
const char* kOther = "art/global_assets/icon/icon_charm.png";

struct DownloadedFiles : ::testing::Test {
    std::string docs;
    void SetUp() override {
        char templ[] = "/tmp/hw-dlfiles-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        docs = templ;
        platform::setDataDir(docs);
        disp::reset();
        dl::install();
    }
    void TearDown() override {
        dl::uninstall();
        disp::reset();
        platform::resetFolders();
        std::filesystem::remove_all(docs);
    }
    // Puts a shipped file's bytes into the documents folder under another resource's name.
    void download(const std::string& name, const std::string& bytes) {
        const std::string path = platform::pathFor(name, platform::Folder::Documents);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(platform::writeFile(path, bytes));
    }
    static std::string shipped(const char* name) {
        std::string bytes;
        EXPECT_TRUE(platform::readFile(platform::pathFor(name, platform::Folder::Resources), bytes));
        return bytes;
    }
    static std::string inDocuments(const std::string& path) {
        return path.find(platform::folderPath(platform::Folder::Documents)) == 0 ? "documents" : "resources";
    }
};

TEST_F(DownloadedFiles, AnImageFromTheResourcesPrefersTheDownloadedCopy) {
    download(kShipped, shipped(kOther));
    struct Case {
        const char* what;
        const char* baseDir;
        const char* from;
    };
    const Case cases[] = {
        {"no folder named", "", "documents"},
        {"the resources", "resource", "documents"},
        {"the caches folder", "caches", "resources"},  // another folder is the caller's own choice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto img = disp::newImage(nullptr, kShipped, c.baseDir);
        ASSERT_TRUE(img);
        if (std::string(c.baseDir) == "caches") {
            EXPECT_TRUE(img->isMissing()) << "nothing of that name in the caches folder";
            continue;
        }
        EXPECT_FALSE(img->isMissing());
        EXPECT_EQ(inDocuments(img->picture().path), c.from);
    }
    auto sized = disp::newImageRect(nullptr, kShipped, 50, 50);
    ASSERT_TRUE(sized);
    EXPECT_EQ(inDocuments(sized->picture().path), "documents");
}

TEST_F(DownloadedFiles, ADownloadedFileThatDoesNotLoadFallsBackToTheShippedOne) {
    download(kShipped, "not a picture");
    auto img = disp::newImage(nullptr, kShipped);
    ASSERT_TRUE(img);
    EXPECT_FALSE(img->isMissing());
    EXPECT_EQ(inDocuments(img->picture().path), "resources");
    // A picture missing everywhere is the stand-in, not a stop, and one warning however often
    // it is asked for.
    std::vector<std::string> lines;
    auto sink = platform::setLogSink([&lines](int, const std::string& m) { lines.push_back(m); });
    for (int i = 0; i < 3; ++i) {
        auto none = disp::newImage(nullptr, "art/no/such/picture.png");
        ASSERT_TRUE(none);
        EXPECT_TRUE(none->isMissing());
    }
    platform::setLogSink(sink);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("art/no/such/picture.png") != std::string::npos; }),
              1);
    // A missing sound is nothing, and no error.
    EXPECT_TRUE(disp::loadSound("sound/no_such_sound.ogg").isNil());
}

}  // namespace
