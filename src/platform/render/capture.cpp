/*
 * Draws the stage or one display object into an offscreen target, reads the pixels back, and turns
 * them into a new image object or an image file. All drawing goes through drawInto, which gets its
 * SceneDrawer from graphics(): the attached window's, or a headless one made at first need. The
 * pixel functions choose area, scale and background; the functions that make image objects or
 * files build on them. The renderer state is one process-wide struct without a lock. Whoever
 * attaches a renderer must detach it while it and its context still exist.
 */
#include "platform/render/capture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/display/content.h"
#include "platform/display/defaults.h"
#include "platform/display/display.h"
#include "platform/render/headless_context.h"

namespace platform::render {

// Two separate sets: the attached renderer, borrowed from its owner, with a scene owned here; and
// the headless context, renderer and scene. The attached set wins while it is present, and the
// headless one stays ready for after a detach.
struct Graphics::State {
    Renderer* attached = nullptr;
    // May be empty; the attached context is then taken to be current already.
    std::function<bool()> makeCurrent;
    std::unique_ptr<SceneDrawer> attachedScene;
    // Made once and never torn down: GL going away while the process exits races Mesa's own exit
    // handlers.
    HeadlessContext* headless = nullptr;
    Renderer* headlessRenderer = nullptr;
    SceneDrawer* headlessScene = nullptr;
    // Set before the first attempt, so a machine without a usable context pays for the failure
    // once, not at every capture.
    bool triedHeadless = false;
    // Kept so that later calls report the same reason without trying again. Empty until an attempt
    // has failed.
    std::string headlessFailure;
};

namespace {

Graphics::State& state() {
    static Graphics::State s;
    return s;
}

// Returns false so that callers can write "return fail(...)". A null error drops the text.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

std::string lower(std::string s) {
    // Through unsigned char, because tolower is undefined for negative values, which bytes above
    // 127 have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isJpegName(const std::string& path) {
    const std::string l = lower(path);
    const auto ends = [&](const char* e) {
        const std::string s(e);
        // The length test comes first: for a name shorter than the ending, the subtraction would
        // wrap round.
        return l.size() >= s.size() && l.compare(l.size() - s.size(), s.size(), s) == 0;
    };
    return ends(".jpg") || ends(".jpeg");
}

// The screen's rectangle in content units.
Bounds screenArea() {
    const display::Content& c = display::content();
    return Bounds::box(c.screenOriginX(), c.screenOriginY(), c.screenOriginX() + c.actualContentWidth(),
                       c.screenOriginY() + c.actualContentHeight());
}

// The part common to both. Rectangles that don't meet give a default Bounds, so callers need not
// handle swapped edges.
Bounds intersect(const Bounds& a, const Bounds& b) {
    Bounds r = Bounds::box(std::max(a.xMin, b.xMin), std::max(a.yMin, b.yMin), std::min(a.xMax, b.xMax),
                           std::min(a.yMax, b.yMax));
    return r.empty() ? Bounds{} : r;
}

// Draws root over area (content units) into pixels at scale pixels per unit.
bool drawInto(const DisplayObject& root, const Bounds& area, double scale, const Color& background, bool drawHidden,
              bool screen, Pixels& out, std::string* error) {
    // With screen set, area, scale and background go unread: size, frame and scale come from the
    // display's content. Otherwise area is drawn at scale over background, without letterbox. The
    // result is in out only when this returns true.
    std::string why;
    SceneDrawer* scene = graphics().scene(&why);
    if (!scene) return fail(error, "no renderer: " + why);
    Renderer& r = scene->renderer();
    const display::Content& c = display::content();
    // The 1e-6 absorbs rounding noise: 100 units at scale 1.1 come to 110.00000000000001, which
    // ceil alone would make 111 pixels. The lower limit of 1 keeps a sliver of an area from asking
    // for a target of no size.
    const int w = screen ? static_cast<int>(std::lround(c.screenPixelWidth()))
                         : std::max(1, static_cast<int>(std::ceil(area.width() * scale - 1e-6)));
    const int h = screen ? static_cast<int>(std::lround(c.screenPixelHeight()))
                         : std::max(1, static_cast<int>(std::ceil(area.height() * scale - 1e-6)));
    const TargetId target = r.createTarget(w, h);
    if (!target) return fail(error, "cannot make a " + std::to_string(w) + " x " + std::to_string(h) + " target");
    Frame f;
    if (screen) {
        f = screenFrame(target, w, h);
    } else {
        f.target = target;
        f.width = w;
        f.height = h;
        f.contentX = area.xMin;
        f.contentY = area.yMin;
        // Taken back from the rounded pixel size, not from area, so a unit stays exactly scale
        // pixels. An area 10.3 wide at scale 2 needs 20.6, so 21 pixels, and the frame then covers
        // 10.5 units.
        f.contentWidth = w / scale;
        f.contentHeight = h / scale;
        f.letterbox = false;
        f.clearColor = background;
    }
    // The renderer may be the window's own, so its scale is put back straight after the draw.
    const double oldScale = r.contentScale();
    r.setContentScale(screen ? c.scaleFactor() : scale);
    scene->draw(root, f, drawHidden);
    r.setContentScale(oldScale);
    out = r.capture(f);
    // After the read back, which needs the target, and before the test for empty, so a failed read
    // gives the target back too.
    r.destroyTarget(target);
    if (out.empty()) return fail(error, "reading the pixels back failed");
    return true;
}

// Over the place it was taken from.
ImageObjectPtr place(ImageObjectPtr img, const Bounds& area) {
    // Adds the anchor's offset so the image's top left corner lands on the area's: with xMin 100,
    // width 40 and anchorX 0.5, x becomes 120. A null image passes through.
    if (img) img->setPosition(area.xMin + img->anchorX() * img->width(), area.yMin + img->anchorY() * img->height());
    return img;
}

// A failed copy is logged and nothing more; the capture it belongs to still succeeds.
void copyToLibrary(const Pixels& p, bool want) {
    if (!want) return;
    std::string path, err;
    if (saveToPhotoLibrary(p, &path, &err)) log(LOG_INFO, "capture saved to the photo library: " + path);
    else log(LOG_ERROR, "capture not saved to the photo library: " + err);
}

std::string home() {
    const char* h = std::getenv("HOME");
    // An unset HOME and an empty one count the same.
    return h && *h ? h : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs.
std::string userDirsPictures() {
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    std::string file = cfg && *cfg ? std::string(cfg) : home().empty() ? std::string() : home() + "/.config";
    if (file.empty()) return {};
    std::ifstream in(file + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        // The key must start the line, so commented-out entries don't match. The first match
        // decides, even if its value is then refused.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With HOME at /home/u, "$HOME/Pictures" becomes /home/u/Pictures. Other variables are not
        // expanded; such a value has no leading slash and is refused below.
        if (v.rfind("$HOME", 0) == 0) v = home() + v.substr(5);
        if (v.empty() || v.front() != '/') return {};
        return v;
    }
    return {};
}

}  // namespace

// ---- Graphics ----

Graphics& graphics() {
    static Graphics g;
    return g;
}

// Looks for the attached renderer first and doesn't fall back to the headless one when the
// window's context can't be made current. The context is made current at each call, since other
// code may have switched it in between.
Renderer* Graphics::renderer(std::string* error) {
    State& s = state();
    if (s.attached) {
        if (s.makeCurrent && !s.makeCurrent()) {
            fail(error, "the window's GL context cannot be made current");
            return nullptr;
        }
        return s.attached;
    }
    if (!s.triedHeadless) {
        s.triedHeadless = true;
        std::string why;
        auto ctx = HeadlessContext::create(&why);
        if (!ctx) {
            s.headlessFailure = "no headless GLES 2 context: " + why;
        } else {
            auto r = Renderer::create(&why);
            if (!r) {
                s.headlessFailure = "no renderer: " + why;
            } else {
                r->setResourceDir(".");
                // Ownership is let go only once both context and renderer exist, so headless being
                // set means that the renderer is there too.
                s.headless = ctx.release();
                s.headlessRenderer = r.release();
                s.headlessScene = new SceneDrawer(*s.headlessRenderer);
            }
        }
        if (!s.headlessFailure.empty()) log(LOG_ERROR, s.headlessFailure);
    }
    if (!s.headless) {
        fail(error, s.headlessFailure);
        return nullptr;
    }
    if (!s.headless->makeCurrent()) {
        fail(error, "the headless GL context cannot be made current");
        return nullptr;
    }
    return s.headlessRenderer;
}

// Goes through renderer() first, so the context is current before the scene is used, then picks
// the scene that belongs to that same renderer.
SceneDrawer* Graphics::scene(std::string* error) {
    Renderer* r = renderer(error);
    if (!r) return nullptr;
    State& s = state();
    if (s.attached) return s.attachedScene.get();
    return s.headlessScene;
}

// Whatever was attached before is detached first, even when renderer is null, so attaching null is
// the same as detaching.
void Graphics::attach(Renderer* renderer, std::function<bool()> makeCurrent) {
    detach();
    State& s = state();
    if (!renderer) return;
    s.attached = renderer;
    s.makeCurrent = std::move(makeCurrent);
    s.attachedScene = std::make_unique<SceneDrawer>(*renderer);
}

void Graphics::detach() {
    State& s = state();
    // Must come before the reset below: GL deletes textures in whichever context is current.
    if (s.attached && s.makeCurrent) s.makeCurrent();
    s.attachedScene.reset();  // gives its textures back while the context is there
    s.attached = nullptr;
    s.makeCurrent = nullptr;
}

bool Graphics::attached() const { return state().attached != nullptr; }

// ---- Pixels ----

bool captureScreenPixels(Pixels& out, std::string* error) {
    return drawInto(*display::stage(), screenArea(), display::content().scaleFactor(), {}, false, true, out, error);
}

// Hidden objects are drawn, unlike in the other captures. *area is set only on success and holds
// the rectangle after clipping, which capture() needs to place its image.
bool captureObjectPixels(const DisplayObject& object, const CaptureOptions& options, Pixels& out, Bounds* area,
                         std::string* error) {
    Bounds b = object.contentBounds();
    if (!options.includeOffscreen) b = intersect(b, screenArea());
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
    if (b.empty() || !(b.width() > 0) || !(b.height() > 0))
        return fail(error, options.includeOffscreen ? "the object has no size" : "the object is not on the screen");
    const double scale = options.fullResolution ? display::content().scaleFactor() : 1.0;
    if (!drawInto(object, b, scale, options.background, true, false, out, error)) return false;
    if (area) *area = b;
    return true;
}

bool captureBoundsPixels(const Bounds& area, Pixels& out, std::string* error) {
    const Bounds b = intersect(area, screenArea());
    if (b.empty() || !(b.width() > 0) || !(b.height() > 0)) return fail(error, "the rectangle is not on the screen");
    // Alpha is fixed at 1, so places where nothing is drawn show the default background, not
    // transparency.
    const platform::Color& bg = display::defaults().background;
    return drawInto(*display::stage(), b, display::content().scaleFactor(),
                    {static_cast<float>(bg.r), static_cast<float>(bg.g), static_cast<float>(bg.b), 1}, false, false, out,
                    error);
}

// ---- Display objects ----

ImageObjectPtr imageFromPixels(Pixels pixels, double scale, const GroupPtr& parent) {
    if (pixels.empty() || !(scale > 0)) return nullptr;
    // Sizes are worked out before the pixels are moved away below. 960 pixels at scale 2 make an
    // image 480 units wide.
    const double w = pixels.width / scale, h = pixels.height / scale;
    auto img = ImageObject::create(registerPicture(std::move(pixels)), w, h);
    if (img) (parent ? parent : display::stage())->insert(img);
    return img;
}

ImageObjectPtr captureScreen(bool saveToLibrary, const GroupPtr& parent) {
    Pixels p;
    std::string err;
    if (!captureScreenPixels(p, &err)) {
        log(LOG_ERROR, "captureScreen: " + err);
        return nullptr;
    }
    // Must come before the pixels are moved into the image object.
    copyToLibrary(p, saveToLibrary);
    const double scale = display::content().scaleFactor();
    return place(imageFromPixels(std::move(p), scale, parent), screenArea());
}

ImageObjectPtr capture(const DisplayObjectPtr& object, const CaptureOptions& options, bool saveToLibrary,
                       const GroupPtr& parent) {
    if (!object) return nullptr;
    Pixels p;
    Bounds area;
    std::string err;
    if (!captureObjectPixels(*object, options, p, &area, &err)) {
        log(LOG_ERROR, "capture: " + err);
        return nullptr;
    }
    copyToLibrary(p, saveToLibrary);
    // Measured from the result, not from the options, because the pixel count was rounded up. This
    // way the image is exactly as wide as the area: 21 pixels over 10.3 units give about 2.04.
    const double scale = p.width / area.width();
    return place(imageFromPixels(std::move(p), scale, parent), area);
}

ImageObjectPtr captureBounds(const Bounds& area, bool saveToLibrary, const GroupPtr& parent) {
    Pixels p;
    std::string err;
    if (!captureBoundsPixels(area, p, &err)) {
        log(LOG_ERROR, "captureBounds: " + err);
        return nullptr;
    }
    copyToLibrary(p, saveToLibrary);
    // The same clipping captureBoundsPixels did, repeated because it doesn't report its rectangle.
    // It has already refused an empty one, so the width divided by is above zero.
    const Bounds b = intersect(area, screenArea());
    const double scale = p.width / b.width();
    return place(imageFromPixels(std::move(p), scale, parent), b);
}

// ---- Files ----

bool writeImage(const Pixels& pixels, const std::string& path, std::string* error) {
    if (pixels.empty()) return fail(error, "nothing to write");
    const bool ok = isJpegName(path) ? writeJpeg(path, pixels, 90) : writePng(path, pixels);
    if (!ok) return fail(error, "cannot write " + path);
    // Announced only after a write that worked.
    pictureFileChanged(path);
    return true;
}

bool save(const DisplayObject& object, const std::string& filename, const std::string& baseDir,
          const CaptureOptions& options, std::string* error) {
    Folder folder;
    if (baseDir.empty() || baseDir == "documents") folder = Folder::Documents;
    else if (baseDir == "caches") folder = Folder::Caches;
    else if (baseDir == "temporary") folder = Folder::Temporary;
    else return fail(error, "cannot save into the folder \"" + baseDir + "\"");
    const std::string path = pathFor(filename, folder);
    // Names are checked before anything is drawn, so a refused one costs no rendering.
    if (filename.empty() || path.empty()) return fail(error, "refused file name \"" + filename + "\"");
    Pixels p;
    if (!captureObjectPixels(object, options, p, nullptr, error)) return false;
    return writeImage(p, path, error);
}

bool saveScreenshot(std::string* path, std::string* error) {
    const std::string file = pathFor("screenshot.jpg", Folder::Temporary);
    if (file.empty()) return fail(error, "no temporary folder");
    Pixels p;
    if (!captureScreenPixels(p, error)) return false;
    if (!writeImage(p, file, error)) return false;
    if (path) *path = file;
    return true;
}

// Takes path as given, without pathFor, and draws through drawInto's area case, not its screen
// case, which would follow the window's pixel size.
bool writeScreenshot(const std::string& path, std::string* error) {
    if (path.empty()) return fail(error, "no file name");
    // The content area at one pixel a unit (960 x 640), whatever the window's size: screenshots of
    // runs compare with each other.
    const display::Content& c = display::content();
    const platform::Color& bg = display::defaults().background;
    Pixels p;
    if (!drawInto(*display::stage(), Bounds::box(0, 0, c.contentWidth(), c.contentHeight()), 1.0,
                  Color{static_cast<float>(bg.r), static_cast<float>(bg.g), static_cast<float>(bg.b), 1}, false, false,
                  p, error))
        return false;
    return writeImage(p, path, error);
}

std::string photoLibraryFolder() {
    std::string base;
    // A relative value is ignored and the search goes on to user-dirs.dirs, then to the home
    // folder.
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x == '/') base = x;
    if (base.empty()) base = userDirsPictures();
    if (base.empty() && !home().empty()) base = home() + "/Pictures";
    if (base.empty()) return {};
    const std::string dir = base + "/hatchwell";
    return makeDir(dir) ? dir : std::string();
}

bool saveToPhotoLibrary(const Pixels& pixels, std::string* path, std::string* error) {
    const std::string dir = photoLibraryFolder();
    if (dir.empty()) return fail(error, "no Pictures folder: " + lastFileError());
    // The game's wall clock: the system's on a device, the virtual one in a headless run or a test.
    const std::string stamp = formatTime("%Y%m%d-%H%M%S", engine().clock.wallSeconds());
    std::string file = dir + "/hatchwell-" + stamp + ".png";
    // The plain name first, then -2, -3 and so on up to -999. The loop can end with -999 taken as
    // well, hence the second test below.
    for (int n = 2; fileExists(file) && n < 1000; ++n) file = dir + "/hatchwell-" + stamp + "-" + std::to_string(n) + ".png";
    if (fileExists(file)) return fail(error, "too many pictures taken this second");
    if (!writeImage(pixels, file, error)) return false;
    if (path) *path = file;
    return true;
}

}  // namespace platform::render
