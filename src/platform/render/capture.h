#pragma once
// Captures: the screen or a display object drawn into pixels, into a new display object, or into
// a file; and the renderer they draw with.
//
// The renderer is the desktop window's when the desktop runner has attached it; otherwise a
// headless one (EGL, surfaceless Mesa) is made on first use, so headless runs and tests capture
// the same way. Everything here runs on the frame thread.
//
// Resolution: the screen is captured at screen resolution (its pixels, content area and margins).
// An object is captured at screen resolution by default, or at one pixel per content unit
// (fullResolution false), with a transparent background; only its part on the screen unless
// includeOffscreen.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/geometry.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/render/image_io.h"
#include "platform/render/renderer.h"
#include "platform/render/scene.h"

namespace platform::render {

class Graphics {
public:
    // The renderer in use; null (and the reason) when no GLES 2 context can be had. Its context is
    // current on return.
    Renderer* renderer(std::string* error = nullptr);
    SceneDrawer* scene(std::string* error = nullptr);
    // The window runner's renderer, with the way to make its context current. Detach before the
    // renderer goes.
    void attach(Renderer* renderer, std::function<bool()> makeCurrent);
    void detach();
    bool attached() const;

    struct State;
};
Graphics& graphics();

struct CaptureOptions {
    bool includeOffscreen = false;  // an object's parts outside the screen too
    bool fullResolution = true;     // screen pixels per content unit; false: one pixel per unit
    Color background{0, 0, 0, 0};   // transparent
};

// The screen as the player sees it, at screen resolution.
bool captureScreenPixels(Pixels& out, std::string* error = nullptr);
// An object and its children (drawn even when hidden); *area gets the content rectangle covered.
bool captureObjectPixels(const DisplayObject& object, const CaptureOptions& options, Pixels& out,
                         Bounds* area = nullptr, std::string* error = nullptr);
// A rectangle of the screen in content units (clipped to the screen).
bool captureBoundsPixels(const Bounds& area, Pixels& out, std::string* error = nullptr);

// New image objects showing a capture, placed over what was captured, in parent (the stage when
// null), in front. With saveToPhotoLibrary a copy goes to the photo library too. Null on failure
// (logged).
ImageObjectPtr captureScreen(bool saveToPhotoLibrary = false, const GroupPtr& parent = nullptr);
ImageObjectPtr capture(const DisplayObjectPtr& object, const CaptureOptions& options = {},
                       bool saveToPhotoLibrary = false, const GroupPtr& parent = nullptr);
ImageObjectPtr captureBounds(const Bounds& area, bool saveToPhotoLibrary = false, const GroupPtr& parent = nullptr);
// An image object of any pixels (pixels per content unit = scale).
ImageObjectPtr imageFromPixels(Pixels pixels, double scale, const GroupPtr& parent = nullptr);

// Files. ".jpg" and ".jpeg" are written as JPEG (quality 90, no transparency), anything else PNG.
bool writeImage(const Pixels& pixels, const std::string& path, std::string* error = nullptr);
// An object into filename inside baseDir ("documents", "caches" or "temporary"); names that leave
// their folder are refused. Transparent PNG, all of the object (parts off the screen included)
// when options ask for it.
bool save(const DisplayObject& object, const std::string& filename, const std::string& baseDir = "documents",
          const CaptureOptions& options = {}, std::string* error = nullptr);
// "screenshot.jpg" in the temporary folder: the screen at screen resolution. Its path in *path.
bool saveScreenshot(std::string* path = nullptr, std::string* error = nullptr);
// The content area (960 x 640 at one pixel a unit, whatever the window size) into a file anywhere
// (the command line's --screenshot and the scripts' step).
bool writeScreenshot(const std::string& path, std::string* error = nullptr);

// The photo library: on the desktop, "hatchwell" inside the user's Pictures folder
// ($XDG_PICTURES_DIR, the user-dirs.dirs entry, or ~/Pictures). Made on demand.
std::string photoLibraryFolder();
// A copy as a new PNG there ("hatchwell-YYYYMMDD-HHMMSS.png", numbered when taken); its path in *path.
bool saveToPhotoLibrary(const Pixels& pixels, std::string* path = nullptr, std::string* error = nullptr);

}  // namespace platform::render
