// The screen's draw that keeps the picture while nothing changes: each change that must wake it
// draws again at once, and the screen then shows what a fresh drawing of the stage shows.

#include <cmath>
#include <functional>
#include <string>

#include "platform/display/defaults.h"
#include "platform/display/textobject.h"
#include "scene_fixture.h"

using namespace rt;

namespace {

struct Stage {
    platform::RectObjectPtr back, box, other;
    platform::ImageObjectPtr picture;
    platform::TextObjectPtr label;
    platform::GroupPtr group;
    platform::RectObjectPtr wiped;
    platform::FillEffectPtr wipe;
    std::string picturePath;
};

struct Wake {
    const char* name;
    std::function<void(Stage&, Renderer&, SceneDrawer&)> change;
};

const Wake kWakes[] = {
    {"moved", [](Stage& s, Renderer&, SceneDrawer&) { s.box->setX(s.box->x() + 7); }},
    {"scaled", [](Stage& s, Renderer&, SceneDrawer&) { s.box->setScale(1.5, 1.2); }},
    {"turned", [](Stage& s, Renderer&, SceneDrawer&) { s.picture->setRotation(15); }},
    {"faded", [](Stage& s, Renderer&, SceneDrawer&) { s.box->setAlpha(0.4); }},
    {"hidden", [](Stage& s, Renderer&, SceneDrawer&) { s.other->setVisible(false); }},
    {"shown again", [](Stage& s, Renderer&, SceneDrawer&) { s.other->setVisible(true); }},
    {"recoloured", [](Stage& s, Renderer&, SceneDrawer&) { s.box->setFillColor(0.1, 0.8, 0.3); }},
    {"a group's tint", [](Stage& s, Renderer&, SceneDrawer&) { s.group->setFillColor(1, 0.5, 0.5); }},
    {"new text", [](Stage& s, Renderer&, SceneDrawer&) { s.label->setText("Changed words"); }},
    {"object added", [](Stage& s, Renderer&, SceneDrawer&) { d::newRect(s.group, 600, 400, 80, 60)->setFillColor(1, 1, 0); }},
    {"object removed", [](Stage& s, Renderer&, SceneDrawer&) { s.other->removeSelf(); }},
    {"blend mode", [](Stage& s, Renderer&, SceneDrawer&) { s.picture->setBlendMode("add"); }},
    {"an effect's progress",
     [](Stage& s, Renderer&, SceneDrawer&) { platform::setRevealWipeProgress(*s.wipe, 0.8); }},
    {"the background colour",
     [](Stage&, Renderer&, SceneDrawer&) { d::setDefault("background", platform::arr({0.2, 0.1, 0.4})); }},
    {"a picture's file written again",
     [](Stage& s, Renderer&, SceneDrawer&) {
         ASSERT_TRUE(writePng(s.picturePath, checker(2, 2, {kGreen, kGreen, kBlue, kBlue})));
         pictureFileChanged(s.picturePath);
     }},
    {"a texture's pixels under the same id",
     [](Stage&, Renderer& r, SceneDrawer& drawer) {
         TextureId shown = 0;  // the picture's: the one textured item 120 units wide
         for (const DrawItem& it : drawer.lastList())
             if (it.texture && !it.isMesh() && std::abs(std::hypot(it.quad[1].x - it.quad[0].x, it.quad[1].y - it.quad[0].y) - 120) < 0.5f) shown = it.texture;
         ASSERT_NE(shown, 0u) << "the picture's texture";
         r.updateTexture(shown, checker(1, 1, {kBlack}));
     }},
    {"brought to the front", [](Stage& s, Renderer&, SceneDrawer&) { s.back->toFront(); }},
};

}  // namespace

class StillScreenTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        const d::Content& c = d::content();
        w = static_cast<int>(c.screenPixelWidth());
        h = static_cast<int>(c.screenPixelHeight());
        target = renderer->createTarget(w, h);
        ASSERT_NE(target, 0u);
    }
    void TearDown() override {
        renderer->destroyTarget(target);
        SceneTest::TearDown();
    }
    // One frame of the screen: drawn or not, and what it shows then.
    bool frame(Pixels* shows = nullptr, bool force = false) {
        const Frame f = screenFrame(target, w, h);
        const bool drew = scene->drawScreen(*d::stage(), f, force);
        if (shows) *shows = renderer->capture(f);
        return drew;
    }
    Stage build() {
        Stage s;
        s.picturePath = platform::pathFor(picture("pic.png", checker(2, 2, {kRed, kGreen, kBlue, kWhite})),
                                          platform::Folder::Documents);
        s.back = d::newRect(nullptr, 200, 150, 300, 250);
        s.back->setFillColor(0.9, 0.6, 0.2);
        s.group = d::newGroup();
        s.box = d::newRect(s.group, 100, 100, 120, 90);
        s.box->setFillColor(0.2, 0.4, 0.9);
        s.other = d::newRect(s.group, 420, 330, 100, 100);
        s.other->setFillColor(0.7, 0.1, 0.6);
        s.wiped = d::newRect(s.group, 650, 100, 200, 150);
        s.wipe = platform::makeRevealWipe(1, 0, 0.3);
        s.wiped->setFillEffect(s.wipe);
        s.picture = d::newImageRect(s.group, "pic.png", 120, 120, "documents");
        s.picture->setPosition(360, 160);
        platform::TextOptions o;
        o.text = "Still words";
        o.x = 300;
        o.y = 500;
        o.fontSize = 30;
        s.label = d::newText(s.group, o);
        return s;
    }
    int w = 0, h = 0;
    TargetId target = 0;
};

TEST_F(StillScreenTest, NothingChangedKeepsThePicture) {
    build();
    Pixels first, later;
    EXPECT_TRUE(frame(&first));
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame(&later));
    EXPECT_TRUE(first.rgba == later.rgba) << "the screen still shows the stage";
    EXPECT_TRUE(frame(nullptr, true)) << "forced (the window's picture damaged)";
    EXPECT_TRUE(shot().rgba == later.rgba) << "a screenshot sees the current picture";
}

TEST_F(StillScreenTest, EveryChangeWakesTheScreenAtOnce) {
    Stage s = build();
    for (const Wake& wake : kWakes) {
        SCOPED_TRACE(wake.name);
        frame();
        Pixels before;
        ASSERT_FALSE(frame(&before)) << "settled before the change";
        wake.change(s, *renderer, *scene);
        if (HasFatalFailure()) return;
        Pixels after;
        EXPECT_TRUE(frame(&after));
        EXPECT_TRUE(after.rgba != before.rgba) << "the change shows";
        EXPECT_TRUE(after.rgba == shot().rgba) << "the screen shows what a fresh drawing shows";
    }
}

TEST_F(StillScreenTest, AnotherFrameSizeDrawsAgain) {
    build();
    frame();
    ASSERT_FALSE(frame());
    const TargetId bigger = renderer->createTarget(w * 2, h * 2);
    EXPECT_TRUE(scene->drawScreen(*d::stage(), screenFrame(bigger, w * 2, h * 2)));
    EXPECT_FALSE(scene->drawScreen(*d::stage(), screenFrame(bigger, w * 2, h * 2)));
    EXPECT_TRUE(frame()) << "back to the first size";
    renderer->destroyTarget(bigger);
}

// Objects whose picture cannot change while nothing touches them: after their first frame no
// frame draws. A box of no height (a text box's frame before its words) once put 0/0 into its
// item, and an item holding NaN never equalled itself: the mailbox drew every frame.
TEST_F(StillScreenTest, WhatCannotChangeDrawsOnce) {
    const std::pair<const char*, std::function<void()>> kStill[] = {
        {"a rect of no height", [] { d::newRect(nullptr, 300, 200, 680, 0)->setFillColor(1, 1, 1, 0); }},
        {"a rect of no width", [] { d::newRect(nullptr, 300, 200, 0, 80)->setFillColor(0.3, 0.6, 0.2); }},
        {"an image of no height", [] { d::newImageRect(nullptr, "pic.png", 120, 0, "documents"); }},
        {"a group of both", [] {
             auto g = d::newGroup();
             d::newRect(g, 10, 10, 50, 0);
             d::newRect(g, 100, 100, 40, 40)->setFillColor(0.1, 0.2, 0.9);
         }},
    };
    picture("pic.png", checker(2, 2, {kRed, kGreen, kBlue, kWhite}));
    for (const auto& [name, make] : kStill) {
        SCOPED_TRACE(name);
        d::reset();
        make();
        EXPECT_TRUE(frame());
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(frame()) << "frame " << i << ": " << scene->drawReason();
    }
}

// A frame that draws says why: the object whose picture changed first, and how. A texture the
// screen does not draw can change without a frame.
TEST_F(StillScreenTest, AFrameNamesWhatWokeIt) {
    Stage s = build();
    s.group->name = "world";
    s.box->name = "box";
    s.label->name = "label";
    const std::pair<const char*, std::function<void()>> kCases[] = {
        {"world/box: moved", [&] { s.box->setX(s.box->x() + 7); }},
        {"world/box: colour", [&] { s.box->setAlpha(0.5); }},
        {"world/label: ", [&] { s.label->setText("Other words"); }},
        {"world/image: its picture updated", [&] {
             for (const DrawItem& it : scene->lastList())
                 if (it.texture && !it.isMesh() &&
                     std::abs(std::hypot(it.quad[1].x - it.quad[0].x, it.quad[1].y - it.quad[0].y) - 120) < 0.5f)
                     renderer->updateTexture(it.texture, checker(1, 1, {kBlack}));
         }},
    };
    for (const auto& [why, change] : kCases) {
        SCOPED_TRACE(why);
        frame();
        ASSERT_FALSE(frame()) << scene->drawReason();
        change();
        ASSERT_TRUE(frame());
        EXPECT_EQ(scene->drawReason().rfind(why, 0), 0u) << scene->drawReason();
    }
    frame();
    const TextureId unseen = renderer->createTexture(checker(1, 1, {kRed}));
    renderer->updateTexture(unseen, checker(1, 1, {kBlue}));
    EXPECT_FALSE(frame()) << "a texture off the screen changed: " << scene->drawReason();
    renderer->releaseTexture(unseen);
}

// A picture settling by ever smaller steps: what no one can see draws nothing, and what it moved
// since it was last drawn draws once it shows.
TEST_F(StillScreenTest, AChangeTooSmallToSeeWaitsUntilItShows) {
    Stage s = build();
    frame();
    ASSERT_FALSE(frame());
    const double x0 = s.box->x();
    int drawn = 0;
    for (int i = 1; i <= 10; ++i) {
        s.box->setX(x0 + i * 0.004);  // a quarter of a pixel at most over the ten frames
        if (frame()) ++drawn;
    }
    EXPECT_EQ(drawn, 2) << "at 0.016 and 0.032 units from the picture drawn; " << scene->drawReason();
    s.box->setAlpha(0.9995);
    EXPECT_FALSE(frame()) << "a tint under a quarter of an 8-bit step";
    s.box->setAlpha(0.99);
    EXPECT_TRUE(frame()) << "one that shows";
    Pixels shows;
    frame(&shows);
    EXPECT_TRUE(shows.rgba == shot().rgba) << "the screen shows what a fresh drawing shows";
}

// A scene going on behind an opaque panel (a ball rolling under a popup) changes no pixel: no
// frame draws until the panel goes.
TEST_F(StillScreenTest, MotionUnderAnOpaquePictureDrawsNothing) {
    Stage s = build();
    auto panel = d::newRect(nullptr, 480, 320, 960, 640);
    panel->setFillColor(0.3, 0.3, 0.3);
    frame();
    ASSERT_FALSE(frame());
    for (int i = 1; i <= 5; ++i) {
        s.box->setX(s.box->x() + 5);
        EXPECT_FALSE(frame()) << "frame " << i << ": " << scene->drawReason();
    }
    panel->removeSelf();
    Pixels shows;
    EXPECT_TRUE(frame(&shows));
    EXPECT_TRUE(shows.rgba == shot().rgba) << "the screen shows what a fresh drawing shows";
}
