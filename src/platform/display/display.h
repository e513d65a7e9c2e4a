#pragma once
// The display module: the stage, the constructors of display objects, the replaceable constructors
// and loaders (hooks), folders of files, and the display's clock.
//
// A constructor given no parent puts the new object on the stage, in front of everything.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/defaults.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/object.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"

namespace platform::display {

// ---- Stage and lifetime ----
StagePtr stage();
// A fresh display for tests and restarts: new stage, default hooks and settings, no focus, no
// touches in flight, no playing sprites, warnings forgotten.
void reset();

// ---- Files ----
// Path of a file in a folder ("resource" or "", "documents", "caches", "temporary"); empty (and a
// log) for an unknown folder or a name that leaves its folder.
std::string resolvePath(const std::string& file, const std::string& baseDir = "resource");

// ---- Replaceable constructors and loaders ----
struct ImageRequest {
    std::string file;
    std::string baseDir = "resource";
    ImageSheetPtr sheet;  // a frame of a sheet instead of a file
    int frame = 0;        // 1-based
    bool sized = false;   // width and height given (newImageRect)
    double width = 0, height = 0;
};

// From a file name or an image sheet object, where the game passes either.
ImageRequest imageRequest(const Value& fileOrSheet, int frame = 0, const std::string& baseDir = "resource");

struct Hooks {
    std::function<GroupPtr()> newGroup;
    std::function<ContainerPtr(double width, double height)> newContainer;
    std::function<ImageObjectPtr(const ImageRequest&)> newImage;
    std::function<ImageSheetPtr(const std::string& file, const std::string& baseDir, const Value& options)> newImageSheet;
    std::function<MaskPtr(const std::string& file, const std::string& baseDir)> newMask;
    // Sounds and streams are made by the audio layer; the display only routes the calls so the game
    // can wrap them like the others.
    std::function<Value(const std::string& file, const std::string& baseDir)> loadSound;
    std::function<Value(const std::string& file, const std::string& baseDir)> loadStream;
};
// The hooks in force; replace a member to wrap it (keep a copy of the old one to call through).
Hooks& hooks();
// The built-in versions, always reachable.
const Hooks& defaultHooks();
// The audio layer registers its loaders here; the default sound and stream hooks call them.
void setDefaultAudioLoaders(std::function<Value(const std::string&, const std::string&)> sound,
                            std::function<Value(const std::string&, const std::string&)> stream);

// ---- Constructors (null parent = the stage) ----
GroupPtr newGroup(const GroupPtr& parent = nullptr);
ContainerPtr newContainer(const GroupPtr& parent, double width, double height);
inline ContainerPtr newContainer(double width, double height) { return newContainer(nullptr, width, height); }

// At natural size.
ImageObjectPtr newImage(const GroupPtr& parent, const std::string& file, const std::string& baseDir = "resource");
ImageObjectPtr newImage(const GroupPtr& parent, const ImageSheetPtr& sheet, int frame);
// At a given size; the "@2x" picture is chosen at a content scale of 1.6 or more.
ImageObjectPtr newImageRect(const GroupPtr& parent, const std::string& file, double width, double height,
                            const std::string& baseDir = "resource");
ImageObjectPtr newImageRect(const GroupPtr& parent, const ImageSheetPtr& sheet, int frame, double width, double height);
// Any request (what the others build), through the hook.
ImageObjectPtr newImage(const GroupPtr& parent, const ImageRequest& request);

ImageSheetPtr newImageSheet(const std::string& file, const Value& options, const std::string& baseDir = "resource");
SpriteObjectPtr newSprite(const GroupPtr& parent, const ImageSheetPtr& sheet, const Value& sequenceData);

TextObjectPtr newText(const GroupPtr& parent, const TextOptions& options);
TextObjectPtr newText(const GroupPtr& parent, const std::string& text, double x, double y,
                      const std::string& font = "native.systemFont", double fontSize = 16);
EmbossedTextPtr newEmbossedText(const GroupPtr& parent, const TextOptions& options);

RectObjectPtr newRect(const GroupPtr& parent, double x, double y, double width, double height);
RoundedRectObjectPtr newRoundedRect(const GroupPtr& parent, double x, double y, double width, double height,
                                    double cornerRadius);
CircleObjectPtr newCircle(const GroupPtr& parent, double x, double y, double radius);
LineObjectPtr newLine(const GroupPtr& parent, double x1, double y1, double x2, double y2);
// vertices: x1, y1, x2, y2, ... (at least three points); the polygon is centred on (x, y).
PolygonObjectPtr newPolygon(const GroupPtr& parent, double x, double y, const std::vector<double>& vertices);

MaskPtr newMask(const std::string& file, const std::string& baseDir = "resource");

// What the graphics processor can do, as the renderer found it (all yes before a renderer starts).
struct GpuCaps {
    bool highPrecisionFragment = true;
};
GpuCaps& gpuCaps();
Value loadSound(const std::string& file, const std::string& baseDir = "resource");
Value loadStream(const std::string& file, const std::string& baseDir = "resource");

// ---- Pictures ----
// The file to read for a picture shown at content size: "name@2x.ext" when the content scale
// calls for it and that file exists, else the file itself. Sets *scale to the picture's pixels per
// content unit (2 or 1). Empty when the path is refused.
std::string choosePicture(const std::string& file, const std::string& baseDir, double* scale = nullptr);
// Pixel size of a picture (cached per path and modification time); false when unreadable.
bool pictureSize(const std::string& path, int& width, int& height);
// Told the path of each picture file the first time its size is read (a sheet, an image or a mask
// naming it), so a renderer can read the file ahead of its first draw. One listener; none by default.
void setPictureNamedListener(std::function<void(const std::string& path)> listener);
// Size of the stand-in drawn for a missing picture with no size given.
constexpr double kStandInSize = 64;

// ---- Clock ----
// The display's time in ms (sprite timing). By default the engine's platform clock; tests may set
// their own.
std::function<double()>& clock();
double now();
// Advances the playing sprites to nowMs (called once a frame).
void update(double nowMs);
// Registers update as the engine's "display" poller (again after an engine reset).
void attachToEngine();

}  // namespace platform::display
