#pragma once
// Images (from a file or a frame of an image sheet) and image sheets.

#include <memory>
#include <string>
#include <vector>

#include "platform/display/object.h"

namespace platform {

class ImageSheet;
class ImageObject;
using ImageSheetPtr = std::shared_ptr<ImageSheet>;
using ImageObjectPtr = std::shared_ptr<ImageObject>;

// Frames cut from one picture. Frame rectangles are in the sheet's content units: with
// sheetContentWidth/Height given, a picture of twice that size serves the same rectangles.
class ImageSheet : public Object {
public:
    struct Frame {
        double x = 0, y = 0, width = 0, height = 0;
        // A trimmed frame is the part (x, y, width, height) of a full cell of sourceWidth x
        // sourceHeight, placed at (sourceX, sourceY) inside it.
        bool trimmed = false;
        double sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
        double cellWidth() const { return trimmed ? sourceWidth : width; }
        double cellHeight() const { return trimmed ? sourceHeight : height; }
    };

    // options: {frames = {{x, y, width, height [, sourceX, sourceY, sourceWidth, sourceHeight]}, ...},
    // sheetContentWidth, sheetContentHeight} or a grid {width, height, numFrames, sheetContentWidth,
    // sheetContentHeight}. Null (and a log naming the fault) for bad options. The picture itself may
    // be missing: the sheet is still made (its frames draw as stand-ins).
    static ImageSheetPtr create(const std::string& file, const std::string& baseDir, const Value& options,
                                std::string* error = nullptr);
    const char* typeName() const override { return "imageSheet"; }

    std::string file, path, baseDir;
    bool missing = false;
    double pictureWidth = 0, pictureHeight = 0;            // pixels of the file read
    double sheetContentWidth = 0, sheetContentHeight = 0;  // content units of the whole picture
    TextureSettings texture;
    std::vector<Frame> frames;

    int numFrames() const { return static_cast<int>(frames.size()); }
    // 1-based; null out of range.
    const Frame* frame(int index) const;
};

class ImageObject : public DisplayObject {
public:
    // A picture at the given size (its natural size in content units, or the stand-in size).
    static ImageObjectPtr create(std::shared_ptr<const ImagePaint> picture, double width, double height);
    DisplayType type() const override { return DisplayType::Image; }
    bool supportsPathOffsets() const override { return true; }

    const ImagePaint& picture() const { return *picture_; }
    const std::string& file() const { return picture_->file; }
    bool isMissing() const { return picture_->missing; }
    const ImageSheetPtr& sheet() const { return picture_->sheet; }
    int frameIndex() const { return picture_->frame; }
    // The part of the box the picture covers: the whole box, or for a trimmed frame the trimmed
    // rectangle inside the full cell, scaled with the box.
    Bounds drawnBox() const override;

protected:
    ImageObject(std::shared_ptr<const ImagePaint> picture, double width, double height);
    std::shared_ptr<const ImagePaint> picture_;
};

// The box a frame of a sheet covers inside an object whose full box is `box`.
Bounds frameDrawnBox(const ImageSheet::Frame& f, const Bounds& box);

}  // namespace platform
