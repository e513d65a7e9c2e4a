#pragma once
// The OpenGL ES 2 renderer: draws a DrawList into a window's framebuffer or an offscreen render
// target, keeps the textures (images loaded once and shared, glyph atlases, targets), batches
// consecutive items that share texture, shader and blend state, compiles fill effects on first
// use, and reads pixels back for captures. Needs a current GLES 2 context (HeadlessContext or a
// window's); GL stays inside the .cpp files. See docs/render.md.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/image_io.h"
#include "platform/text/text.h"

namespace platform::render {

struct ImageInfo {
    TextureId texture = 0;
    double width = 0, height = 0;  // content units: a "@2x" file counts half its pixels
    int pixelWidth = 0, pixelHeight = 0;
    double fileScale = 1;  // 2 when the "@2x" file was chosen
    bool missing = false;  // the file is missing or unreadable: a stand-in is drawn
    std::string file;      // the file read ("" for a stand-in)
};

using TargetId = uint32_t;  // 0 = the context's own framebuffer (a window)

// Where and how one frame is drawn. Content units map onto the viewport: by default the whole
// content (contentWidth x contentHeight from contentX, contentY) is fitted into the target,
// centred, with black bars (letterbox).
struct Frame {
    TargetId target = 0;
    int width = 0, height = 0;  // pixels of the target (for target 0: the drawable size)
    double contentX = 0, contentY = 0;
    double contentWidth = 960, contentHeight = 640;
    bool letterbox = true;  // false: stretch the content over the whole target
    bool clear = true;
    Color clearColor{0, 0, 0, 1};
};

struct Viewport {
    double x = 0, y = 0, width = 0, height = 0;  // target pixels, top-left origin
    double scaleX = 1, scaleY = 1;               // pixels per content unit
};
Viewport viewportOf(const Frame& f);

struct FrameStats {
    int items = 0;      // items drawn (degenerate ones and those wholly covered are skipped)
    int covered = 0;    // items left out, wholly under an opaque picture
    int drawCalls = 0;  // glDrawElements calls
    int vertices = 0;
};

// One text object for appendText: its layout box's top-left is local (0, 0), mapped by transform.
struct TextDraw {
    std::string text;
    std::string font = "native.systemFont";
    double size = 16;
    double boxWidth = 0, boxHeight = 0;
    text::Align align = text::Align::Left;
    Affine transform;
    Color color;
    double pixelScale = 0;  // device pixels per content unit; 0 = the renderer's content scale
    DrawItem style;         // blend, effect, clip and masks given to every glyph (geometry ignored)
};

class Renderer {
public:
    // nullptr (and the reason) without a current, working GLES 2 context.
    static std::unique_ptr<Renderer> create(std::string* error = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Images. Relative paths are inside the resource folder (never above it); at a content scale
    // of 1.6 or more "name@2x.ext" is taken when it exists. A missing file gives a stand-in of
    // wantWidth x wantHeight content units (100 x 100 when 0) and one log line per path. The
    // stand-in shows the label, or the file's short name without one (a sheet's frames give
    // "sheet #frame", so the frames of a missing sheet stay told apart).
    void setResourceDir(const std::string& dir);
    void setContentScale(double pixelsPerContentUnit);
    double contentScale() const;
    ImageInfo loadImage(const std::string& path, double wantWidth = 0, double wantHeight = 0,
                        const std::string& label = "");

    // Textures from pixels (straight alpha); smooth = linear filtering.
    TextureId createTexture(const Pixels& pixels, bool smooth = true);
    bool updateTexture(TextureId id, const Pixels& pixels);
    void releaseTexture(TextureId id);  // also forgets any image cached on it
    bool textureSize(TextureId id, int& width, int& height) const;
    size_t textureBytes() const;  // GPU memory of every live texture, atlases and targets included
    size_t textureCount() const;

    // Offscreen targets of any size; their texture can be drawn like any other.
    TargetId createTarget(int width, int height);
    TextureId targetTexture(TargetId id) const;
    void destroyTarget(TargetId id);

    // Draws the list into the frame's target.
    void render(const DrawList& list, const Frame& frame);
    const FrameStats& stats() const;
    // By item of the list last drawn: 1 where the item lay wholly under an opaque picture drawn
    // later (not drawn); all 0 without the shortcuts.
    const std::vector<uint8_t>& coveredItems() const;
    // The same for a list not drawn (yet): what drawing it into frame would leave out.
    const std::vector<uint8_t>& findCovered(const DrawList& list, const Frame& frame);
    void setBatching(bool on);  // off: one draw call per item (for measuring)
    // Off: every item is drawn, each through the general shader, even those wholly under an
    // opaque picture (to compare the pictures the shortcuts give).
    void setShortcuts(bool on);
    // Changes whenever a texture's pixels change while its id stays (updates, drawing into a
    // target): a list drawn again with the same ids then shows something new.
    unsigned contentVersion() const;
    // The contentVersion at which texture id's pixels last changed under its id (0: never, or no
    // such texture), and how (*how: "updated", "drawn into", "glyphs added").
    unsigned pixelsChangedAt(TextureId id, const char** how = nullptr) const;

    // Appends one item per glyph (all from the glyph atlases, so they batch); returns the layout.
    text::Layout appendText(DrawList& list, const TextDraw& t);

    // Pixels of the target, straight alpha, top row first; x, y, w, h in target pixels (clamped).
    Pixels readPixels(const Frame& frame, int x, int y, int w, int h);
    // The frame's content viewport.
    Pixels capture(const Frame& frame);

    bool highPrecisionFragment() const;  // high-precision floats in fragment shaders
    std::string rendererName() const;
    // Compiles an effect now; false and the compiler's log when it fails (it then draws without).
    bool compileEffect(const std::string& name, std::string* log = nullptr);

    struct Impl;

private:
    Renderer();
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::render
