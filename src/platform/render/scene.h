#pragma once
// The scene drawer: walks the display tree into the renderer's draw list, once a frame.
//
// Each object kind becomes draw items in content units: images and sheet frames (trimmed frames
// at their place in the cell), sprites, text (embossed text with its highlight and shadow),
// rectangles, rounded rectangles, circles, lines and polygons, with their fill (colour, gradient,
// image) and stroke. Per-corner offsets move the corners of rectangles and images. Alpha is
// multiplied down the tree; invisible and fully transparent objects are skipped with their
// children. Containers clip their children: an upright container by a scissor rectangle, a
// turned or skewed one by a mask of its own box. Bitmap masks (up to three nested) follow their
// object's transform and their own x, y, scale and rotation, centred on the object's origin.
// Blend modes and fill effects (with their parameters) go onto every item of the object.
//
// Pictures that come from captures rather than files are registered here (registerPicture) and
// drawn from their pixels. See docs/render.md.

#include <memory>
#include <string>

#include "platform/display/paint.h"
#include "platform/render/renderer.h"

namespace platform {
class DisplayObject;
}

namespace platform::render {

class SceneDrawer {
public:
    explicit SceneDrawer(Renderer& renderer);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Appends root and its descendants in drawing order (back to front), in content units. The
    // root's ancestors play no part (their alpha, clipping and masks are not applied). A hidden
    // root is drawn only with drawHiddenRoot (capturing a group the player does not see).
    void append(const DisplayObject& root, DrawList& list, bool drawHiddenRoot = false);

    // Draws root alone into the frame (the stage onto the screen, a group into a capture target).
    void draw(const DisplayObject& root, const Frame& frame, bool drawHiddenRoot = false);

    // The screen's frame: draws root only when its picture differs from the one this call drew
    // last (an object, a texture's pixels, the frame or its colour changed); true when it drew.
    // A screen where nothing moves then costs the walk alone. force draws whatever (the window's
    // picture was damaged).
    bool drawScreen(const DisplayObject& root, const Frame& frame, bool force = false);
    // Why drawScreen last drew: the object whose picture changed first in drawing order and how
    // ("vMailbox/list/row2/subject: moved 0.5, colour 0.02"; "...: its picture drawn into"), or
    // the first frame, a changed frame, a forced draw.
    const std::string& drawReason() const;

    // Items of the last draw, and objects drawn (for tests and statistics).
    const DrawList& lastList() const;
    int lastObjectCount() const;

    Renderer& renderer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The frame that shows the screen as the content scaling places it (display::content()): the
// content area and its margins, each content unit at the scale factor, cleared with the display's
// background colour. width and height are the target's pixels; when they are not the screen's
// own size the screen is fitted in, with black bars.
Frame screenFrame(TargetId target, int width, int height);

// What the window's frames cost, for the developer build's debug bar: processor time of a frame
// (its step and its draw, the software renderer's threads included) and how many frames drew.
struct FrameCost {
    int frames = 0;           // frames measured (none without a window)
    double cpuMs = 0;         // processor time a frame, averaged over about the last 30
    double drawnShare = 0;    // share of those frames that drew (a still screen draws none)
    int items = 0, covered = 0;  // the last frame drawn: items drawn, items left out under opaque ones
    void add(double ms, bool drawn, int drawnItems, int coveredItems);
};
FrameCost& frameCost();

// Pictures made at run time from pixels (captures). The picture is what a display image holds;
// it is drawn from these pixels as long as someone holds it. name shows in tree dumps.
std::shared_ptr<const ImagePaint> registerPicture(Pixels pixels, const std::string& name = "capture");
// The pixels of a registered picture; null for pictures from files.
std::shared_ptr<const Pixels> registeredPicture(const ImagePaint* picture);
// How many registered pictures are still held.
size_t registeredPictureCount();

// A picture file was written (a save the game may show next): drawers read it afresh instead of
// drawing the texture they kept.
void pictureFileChanged(const std::string& path);

}  // namespace platform::render
