/*
 * Checks sharing by way of files: the message and the image are written to a folder below the
 * user's pictures folder, and a listener hears the outcome. A test builds an options table and
 * calls share, which returns its verdict at once; the listener's answer arrives when
 * engine().stepFrame() runs, so each test steps a frame before it looks at the answers. The
 * environment is pointed at a scratch home, which keeps the real pictures folder out of it. Engine
 * and display are global and are reset before and after each test.
 */
#include "platform/native/share.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "native_fixtures.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"

using namespace platform;
namespace fs = std::filesystem;

using native_fixtures::TempDir;


namespace {

// Sets or clears an environment variable for the life of the object.
struct EnvGuard {
    std::string name, saved;
    // Tells a variable that was unset from one that was set but empty, so the destructor can bring
    // back either state.
    bool had;
    EnvGuard(const char* n, const char* value) : name(n), had(std::getenv(n) != nullptr) {
        // Copied now, because the pointer from getenv may no longer hold once the variable is
        // changed.
        if (had) saved = std::getenv(n);
        // A null value removes the variable, which is not the same as setting it to an empty
        // string.
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~EnvGuard() {
        if (had) setenv(name.c_str(), saved.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        display::reset();
        engine().clock.setWallSeconds(1706711100);  // a fixed moment for the file names
    }
    void TearDown() override {
        display::reset();
        engine().reset();
    }
    Value listener() {
        return fn([this](const Args& a) -> Value {
            answers.push_back(a[0]);
            return Value();
        });
    }
    // Puts the bytes into the folder that the options call "temporary", where share looks for the
    // image.
    std::string picture(const std::string& name, const std::string& bytes) {
        std::string p = pathFor(name, Folder::Temporary);
        native_fixtures::writeFile(p, bytes);
        return p;
    }
    // The error_code keeps a missing folder from throwing: it gives an empty list, which the
    // failure tests rely on. Sorting is needed because a directory is read in no fixed order.
    static std::vector<std::string> listing(const fs::path& dir) {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The order of these members matters. home must exist before HOME is set from it, and as
    // destruction runs backwards, the environment is restored before the folder is removed. Both
    // XDG variables are cleared so that the machine's own settings cannot choose the folder.
    TempDir home;
    EnvGuard h{"HOME", home.str().c_str()};
    EnvGuard x{"XDG_PICTURES_DIR", nullptr};
    EnvGuard c{"XDG_CONFIG_HOME", nullptr};
    std::vector<Value> answers;
};

TEST_F(ShareTest, MessageAndImageGoToPicturesAndTheListenerHearsSent) {
    // The length of 28 takes in the NUL in the middle and the literal's closing NUL (8 + 12 + 1 +
    // 6 + 1). A copy that treated the image as a C string would come out short and fail the
    // comparison below.
    std::string bytes("\x89PNG\r\n\x1a\n-fake-image-\0-bytes", 28);
    picture("screenshot.jpg", bytes);
    EXPECT_TRUE(native::share(tbl({{"message", "Play Hatchwell with me! Code: ABC12"},
                                   {"image", tbl({{"filename", "screenshot.jpg"}, {"baseDir", "temporary"}})},
                                   {"url", "https://example.com/hatchwell"},
                                   {"listener", listener()}})));
    EXPECT_TRUE(answers.empty()) << "answered on a later frame, as a share sheet would";
    engine().stepFrame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["action"].str(), "sent");
    fs::path dir = home.path / "Pictures" / "hatchwell";
    // Worked out in local time, as the file names are, so the test holds in whatever time zone it
    // runs.
    std::string stamp = [] {
        time_t t = 1706711100;
        struct tm tmv {};
        localtime_r(&t, &tmv);
        char buf[32];
        strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tmv);
        return std::string(buf);
    }();
    // The image sorts first because '-' comes before '.' right after the stamp.
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"share-" + stamp + "-screenshot.jpg", "share-" + stamp + ".txt"}));
    EXPECT_EQ(native_fixtures::readFile((dir / ("share-" + stamp + ".txt")).string()),
              "Play Hatchwell with me! Code: ABC12\nhttps://example.com/hatchwell\n");
    EXPECT_EQ(native_fixtures::readFile((dir / ("share-" + stamp + "-screenshot.jpg")).string()), bytes);
    EXPECT_EQ(answers[0]["files"].length(), 2u);

    // The same second again: a name of its own, nothing overwritten.
    native::share(tbl({{"message", "again"}, {"listener", listener()}}));
    engine().stepFrame();
    EXPECT_EQ(listing(dir).size(), 3u);
    // The number goes before the extension, so the file type is kept.
    EXPECT_EQ(native_fixtures::readFile((dir / ("share-" + stamp + "-2.txt")).string()), "again\n");
}

// A null message or image leaves that key out of the options altogether.
struct FailCase {
    const char* name;
    const char* image;
    const char* baseDir;
    const char* message;
};

class ShareFailures : public ShareTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ShareFailures, AnswerFailedAndWriteNothing) {
    const auto& c = GetParam();
    Value opts = tbl({{"listener", listener()}});
    if (c.message) opts.set("message", c.message);
    // The image is wrapped in a list here, while the test above passes a single table.
    if (c.image) opts.set("image", arr({tbl({{"filename", c.image}, {"baseDir", c.baseDir}})}));
    // A failed share is told twice: false at once, and "failed" with a reason to the listener on
    // the next frame.
    EXPECT_FALSE(native::share(opts));
    engine().stepFrame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["action"].str(), "failed");
    EXPECT_FALSE(answers[0]["reason"].str().empty());
    // Three of the cases carry a valid message, and even that must not be written when the image
    // cannot be used.
    EXPECT_TRUE(listing(home.path / "Pictures" / "hatchwell").empty());
}

// The case names become part of the test names, so they keep to letters, digits and underscores,
// as the test framework demands.
INSTANTIATE_TEST_SUITE_P(Cases, ShareFailures,
                         ::testing::Values(FailCase{"missing_image", "nowhere.png", "temporary", "hi"},
                                           FailCase{"image_outside_its_folder", "../../../etc/passwd", "temporary", "hi"},
                                           FailCase{"unknown_folder", "a.png", "elsewhere", "hi"},
                                           FailCase{"nothing", nullptr, nullptr, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareTest, PicturesFolderFromXdg) {
    EXPECT_EQ(native::picturesFolder(), home.str() + "/Pictures");
    fs::create_directories(home.path / ".config");
    // $HOME inside the file is replaced by the home folder, which gives <home>/Bilder.
    native_fixtures::writeFile(home / ".config/user-dirs.dirs", "# made by xdg-user-dirs\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(native::picturesFolder(), home.str() + "/Bilder");
    {
        // The environment variable wins over the file, which still names Bilder at this point.
        EnvGuard direct("XDG_PICTURES_DIR", (home.str() + "/Photos").c_str());
        EXPECT_EQ(native::picturesFolder(), home.str() + "/Photos");
    }
    native_fixtures::writeFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"relative/pics\"\n");
    EXPECT_EQ(native::picturesFolder(), home.str() + "/Pictures") << "a relative folder is ignored";
}

TEST_F(ShareTest, NoHomeFails) {
    // Unsets HOME on top of the fixture's own guard. It ends first, so the scratch home returns
    // before the real one does.
    EnvGuard noHome("HOME", nullptr);
    EXPECT_FALSE(native::share(tbl({{"message", "hi"}, {"listener", listener()}})));
    engine().stepFrame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["action"].str(), "failed");
}

TEST_F(ShareTest, OtherPopupsDoNotExistHere) {
    // The unsupported popup leaves its listener uncalled: the single answer counted below belongs
    // to "social", which works as a share.
    EXPECT_FALSE(native::showPopup("mail", tbl({{"listener", listener()}})));
    EXPECT_TRUE(native::showPopup("social", tbl({{"message", "hi"}, {"listener", listener()}})));
    engine().stepFrame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["action"].str(), "sent");
}

}  // namespace
