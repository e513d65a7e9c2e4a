// Captures of the screen and of groups: into pixels, into new display objects, into files and the
// photo library.

#include <cstdlib>
#include <fstream>

#include "scene_fixture.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

using Pt = std::pair<int, int>;

bool readBack(const std::string& path, Pixels& out) {
    std::string err;
    const bool ok = readImageFile(path, out, &err);
    if (!ok) ADD_FAILURE() << path << ": " << err;
    return ok;
}

}  // namespace

TEST_F(SceneTest, AGroupCaptureIncludesItsPartsOffTheScreen) {
    auto g = d::newGroup();
    d::newRect(g, -50, 100, 200, 100)->setFillColor(1, 0, 0);  // spans -150..50: mostly off the screen
    d::newRect(g, 300, 100, 100, 100)->setFillColor(0, 1, 0);  // 250..350, a gap between
    CaptureOptions all;
    all.includeOffscreen = true;
    Pixels p;
    platform::Bounds area;
    std::string err;
    ASSERT_TRUE(captureObjectPixels(*g, all, p, &area, &err)) << err;
    EXPECT_EQ(p.width, 500);
    EXPECT_EQ(p.height, 100);
    EXPECT_DOUBLE_EQ(area.xMin, -150);
    EXPECT_TRUE(near(p, 10, 50, kRed)) << "content x -140, off the screen";
    EXPECT_TRUE(near(p, 300, 50, {0, 0, 0, 0})) << "the gap stays transparent";
    EXPECT_TRUE(near(p, 450, 50, kGreen));

    // Only what is on the screen, unless asked.
    ASSERT_TRUE(captureObjectPixels(*g, {}, p, &area, &err)) << err;
    EXPECT_EQ(p.width, 350);
    EXPECT_DOUBLE_EQ(area.xMin, 0);
    EXPECT_TRUE(near(p, 10, 50, kRed));

    // A hidden group is still captured, and the capture does not disturb the screen.
    g->setVisible(false);
    ASSERT_TRUE(captureObjectPixels(*g, all, p, nullptr, &err)) << err;
    EXPECT_TRUE(near(p, 450, 50, kGreen));
    EXPECT_TRUE(near(shot(), 300, 100, kBlack));

    // Nothing on the screen at all is a failure, not an empty picture.
    auto away = d::newRect(nullptr, -500, -500, 10, 10);
    EXPECT_FALSE(captureObjectPixels(*away, {}, p, nullptr, &err));
    EXPECT_FALSE(err.empty());
}

TEST_F(SceneTest, CaptureResolutionFollowsTheScreen) {
    d::content().setScreenSize(1920, 1280);  // two pixels per content unit
    auto r = d::newRect(nullptr, 100, 100, 50, 40);
    r->setFillColor(0, 0, 1);
    Pixels p;
    std::string err;
    ASSERT_TRUE(captureObjectPixels(*r, {}, p, nullptr, &err)) << err;
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 80);
    CaptureOptions content;
    content.fullResolution = false;
    ASSERT_TRUE(captureObjectPixels(*r, content, p, nullptr, &err)) << err;
    EXPECT_EQ(p.width, 50);
    EXPECT_TRUE(near(p, 25, 20, kBlue));
    ASSERT_TRUE(captureScreenPixels(p, &err)) << err;
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1280);
    EXPECT_TRUE(near(p, 200, 200, kBlue));
}

TEST_F(SceneTest, CapturesBecomeImagesOverWhatTheyShow) {
    d::newRect(nullptr, 100, 100, 100, 100)->setFillColor(1, 0, 0);
    d::newCircle(nullptr, 600, 300, 80)->setFillColor(0, 1, 0);
    const Pixels before = shot();
    const size_t held = registeredPictureCount();

    auto img = captureScreen();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(registeredPictureCount(), held + 1);
    EXPECT_DOUBLE_EQ(img->width(), 960);
    EXPECT_DOUBLE_EQ(img->x(), 480);
    // Only the capture left on the stage: the screen looks the same.
    while (d::stage()->numChildren() > 1) d::stage()->child(1)->removeSelf();
    Pixels after = shot();
    for (Pt pt : {Pt{100, 100}, Pt{600, 300}, Pt{300, 500}})
        EXPECT_TRUE(near(after, pt.first, pt.second, {before.at(pt.first, pt.second)[0] / 255.0f,
                                                      before.at(pt.first, pt.second)[1] / 255.0f,
                                                      before.at(pt.first, pt.second)[2] / 255.0f, 1}));
    // A group's capture sits where the group was; it can be moved like any picture.
    auto g = d::newGroup();
    d::newRect(g, 800, 500, 40, 40)->setFillColor(0, 0, 1);
    auto copy = capture(g);
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->x(), 800);
    EXPECT_DOUBLE_EQ(copy->y(), 500);
    g->removeSelf();
    copy->translate(-400, 0);
    after = shot();
    EXPECT_TRUE(near(after, 400, 500, kBlue));

    // The pixels go when the picture is no longer held.
    const size_t textures = renderer->textureCount();
    img->removeSelf();
    img.reset();
    copy->removeSelf();
    copy.reset();
    EXPECT_EQ(registeredPictureCount(), held);
    shot();
    EXPECT_LT(renderer->textureCount(), textures);

    // A rectangle of the screen.
    auto part = captureBounds(platform::Bounds::box(50, 50, 150, 150));
    ASSERT_NE(part, nullptr);
    EXPECT_DOUBLE_EQ(part->width(), 100);
}

TEST_F(SceneTest, APictureSavedAgainIsShownAfresh) {
    auto g = d::newGroup();
    auto swatch = d::newRect(g, 50, 50, 100, 100);
    swatch->setFillColor(1, 0, 0);
    std::string err;
    ASSERT_TRUE(save(*g, "avatar.png", "documents", {}, &err)) << err;
    g->setVisible(false);
    auto shown = d::newImage(nullptr, "avatar.png", "documents");
    ASSERT_NE(shown, nullptr);
    shown->setPosition(500, 300);
    EXPECT_TRUE(near(shot(), 500, 300, kRed));
    swatch->setFillColor(0, 0, 1);
    ASSERT_TRUE(save(*g, "avatar.png", "documents", {}, &err)) << err;
    EXPECT_TRUE(near(shot(), 500, 300, kBlue));

    // An image fill given as a game value names its file in its folder.
    auto r = d::newRect(nullptr, 200, 500, 100, 100);
    ASSERT_TRUE(r->setFill(platform::tbl({{"type", "image"}, {"filename", "avatar.png"}, {"baseDir", "documents"}})));
    EXPECT_TRUE(near(shot(), 200, 500, kBlue));
}

TEST_F(SceneTest, SavingToFilesAndThePhotoLibrary) {
    d::newRect(nullptr, 100, 100, 100, 100)->setFillColor(1, 0, 0);
    auto g = d::newGroup();
    d::newRect(g, 1100, 100, 100, 100)->setFillColor(0, 1, 0);  // entirely off the screen
    CaptureOptions all;
    all.includeOffscreen = true;
    std::string err;
    ASSERT_TRUE(save(*g, "group.png", "documents", all, &err)) << err;
    Pixels p;
    ASSERT_TRUE(readBack(platform::pathFor("group.png", Folder::Documents), p));
    EXPECT_EQ(p.width, 100);
    EXPECT_TRUE(near(p, 50, 50, kGreen));
    EXPECT_FALSE(save(*g, "group.png", "documents", {}, &err)) << "off the screen without includeOffscreen";

    // Names that leave the folder, and folders that are not writable, are refused.
    EXPECT_FALSE(save(*g, "../escape.png", "documents", all, &err));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.png"));
    EXPECT_FALSE(save(*g, "x.png", "resource", all, &err));
    EXPECT_FALSE(err.empty());

    std::string path;
    ASSERT_TRUE(saveScreenshot(&path, &err)) << err;
    EXPECT_EQ(fs::path(path).filename(), "screenshot.jpg");
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(platform::folderPath(Folder::Temporary)));
    ASSERT_TRUE(readBack(path, p));
    EXPECT_EQ(p.width, 960);
    EXPECT_EQ(p.height, 640);
    EXPECT_TRUE(near(p, 100, 100, kRed, 12));

    // The photo library: a new file each time.
    const std::string pics = (dir / "pictures").string();
    setenv("XDG_PICTURES_DIR", pics.c_str(), 1);
    EXPECT_EQ(photoLibraryFolder(), pics + "/hatchwell");
    std::string first, second;
    ASSERT_TRUE(saveToPhotoLibrary(p, &first, &err)) << err;
    ASSERT_TRUE(saveToPhotoLibrary(p, &second, &err)) << err;
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(pics + "/hatchwell"));
    EXPECT_EQ(fs::path(first).extension(), ".png");
    auto shotImage = captureScreen(true);
    ASSERT_NE(shotImage, nullptr);
    int files = 0;
    for (const auto& e : fs::directory_iterator(pics + "/hatchwell")) files += e.is_regular_file();
    EXPECT_EQ(files, 3);
    unsetenv("XDG_PICTURES_DIR");

    // Without it, the user's own folders: user-dirs.dirs, then ~/Pictures.
    const std::string cfg = (dir / "config").string();
    fs::create_directories(cfg);
    {
        std::ofstream(cfg + "/user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    }
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", (dir / "home").string().c_str(), 1);
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    EXPECT_EQ(photoLibraryFolder(), (dir / "home" / "Bilder" / "hatchwell").string());
    unsetenv("XDG_CONFIG_HOME");
    fs::remove(cfg + "/user-dirs.dirs");
    EXPECT_EQ(photoLibraryFolder(), (dir / "home" / "Pictures" / "hatchwell").string());
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}
