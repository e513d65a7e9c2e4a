/*
 * Builds image sheets from option tables and gives image objects their paint and drawn area. Sheet
 * creation checks the options, locates the picture and fills the frame list, either from listed
 * rectangles or from a uniform grid; a failed check gives null rather than a half-filled sheet. An
 * image object holds a shared, read-only paint that may name a sheet and a frame number. When its
 * drawn box is asked for, that number is looked up in the sheet and the frame is scaled to the
 * object's current box.
 */
#include "platform/display/image.h"

#include <algorithm>
#include <cmath>

#include "platform/display/display.h"
#include "platform/display/log.h"

namespace platform {

// Index 1 is the first frame, so 0 and negative numbers give null. The pointer leads into the
// frames vector and holds only until that vector changes.
const ImageSheet::Frame* ImageSheet::frame(int index) const {
    if (index < 1 || index > numFrames()) return nullptr;
    return &frames[static_cast<size_t>(index - 1)];
}

namespace {
bool positiveNumber(const Value& v) { return v.isNumber() && v.toNumber() > 0 && std::isfinite(v.toNumber()); }
bool number(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()); }
}  // namespace

ImageSheetPtr ImageSheet::create(const std::string& file, const std::string& baseDir, const Value& options,
                                 std::string* error) {
    // Gives the same reason to the caller and to the log. Returning its null drops the partly
    // filled sheet.
    auto fail = [&](const std::string& why) -> ImageSheetPtr {
        if (error) *error = why;
        display::warn("newImageSheet \"" + file + "\": " + why);
        return nullptr;
    };
    if (!options.isTable()) return fail("options are not a table");
    auto sheet = std::shared_ptr<ImageSheet>(new ImageSheet());
    sheet->file = file;
    sheet->baseDir = baseDir;
    sheet->texture = display::defaults().texture;
    Value scw = options["sheetContentWidth"], sch = options["sheetContentHeight"];
    // One content size without the other counts as neither being given; the sheet then uses the
    // pixel size for both.
    bool contentSized = positiveNumber(scw) && positiveNumber(sch);
    // With the content size given the picture may be a double-resolution one.
    sheet->path = contentSized ? display::choosePicture(file, baseDir) : display::resolvePath(file, baseDir);
    int pw = 0, ph = 0;
    if (!sheet->path.empty() && display::pictureSize(sheet->path, pw, ph)) {
        sheet->pictureWidth = pw;
        sheet->pictureHeight = ph;
    } else {
        // Not a failure. The picture size stays 0, so with no content size given the grid below
        // has no width to divide and becomes a single row.
        sheet->missing = true;
        display::warnOnce("missing:" + file, "image sheet not found: \"" + file + "\"");
    }
    sheet->sheetContentWidth = contentSized ? scw.toNumber() : sheet->pictureWidth;
    sheet->sheetContentHeight = contentSized ? sch.toNumber() : sheet->pictureHeight;

    Value frames = options["frames"];
    if (frames.isTable()) {
        size_t n = frames.length();
        if (n == 0) return fail("empty frame list");
        for (size_t i = 1; i <= n; ++i) {
            Value f = frames[static_cast<int>(i)];
            std::string where = "frame " + std::to_string(i);
            if (!f.isTable()) return fail(where + " is not a table");
            if (!number(f["x"]) || !number(f["y"]) || !positiveNumber(f["width"]) || !positiveNumber(f["height"]))
                return fail(where + " needs x, y, width and height");
            Frame fr;
            fr.x = f["x"].toNumber();
            fr.y = f["y"].toNumber();
            fr.width = f["width"].toNumber();
            fr.height = f["height"].toNumber();
            // A single trim field is enough to make all four required, so a frame is never trimmed
            // with part of its cell unknown.
            bool anyTrim = !f["sourceX"].isNil() || !f["sourceY"].isNil() || !f["sourceWidth"].isNil() ||
                           !f["sourceHeight"].isNil();
            if (anyTrim) {
                if (!number(f["sourceX"]) || !number(f["sourceY"]) || !positiveNumber(f["sourceWidth"]) ||
                    !positiveNumber(f["sourceHeight"]))
                    return fail(where + " needs all of sourceX, sourceY, sourceWidth and sourceHeight");
                fr.trimmed = true;
                fr.sourceX = f["sourceX"].toNumber();
                fr.sourceY = f["sourceY"].toNumber();
                fr.sourceWidth = f["sourceWidth"].toNumber();
                fr.sourceHeight = f["sourceHeight"].toNumber();
            }
            sheet->frames.push_back(fr);
        }
        return sheet;
    }
    // A uniform grid, row by row.
    if (!positiveNumber(options["width"]) || !positiveNumber(options["height"]) || !options["numFrames"].isInteger() ||
        options["numFrames"].toInt() < 1 || options["numFrames"].toInt() > 100000)
        return fail("needs frames, or width, height and numFrames");
    double w = options["width"].toNumber(), h = options["height"].toNumber();
    int64_t count = options["numFrames"].toInt();
    // A negative border counts as 0.
    double border = std::max(0.0, options["border"].toNumber(0));
    int64_t columns = count;
    // The last column needs no border after it, hence the border added to the sheet width. With
    // width 100, w 32 and border 2 this is 102 / 34 = 3 columns, so the fourth frame (i = 3)
    // starts the second row at x 0, y h + 2. At least one column is kept even when a frame is
    // wider than the sheet.
    if (sheet->sheetContentWidth > 0)
        columns = std::max<int64_t>(1, static_cast<int64_t>(std::floor((sheet->sheetContentWidth + border) / (w + border))));
    for (int64_t i = 0; i < count; ++i) {
        Frame fr;
        fr.x = static_cast<double>(i % columns) * (w + border);
        fr.y = static_cast<double>(i / columns) * (h + border);
        fr.width = w;
        fr.height = h;
        sheet->frames.push_back(fr);
    }
    return sheet;
}

// ---- Images ----

ImageObject::ImageObject(std::shared_ptr<const ImagePaint> picture, double width, double height)
    : DisplayObject(width, height), picture_(std::move(picture)) {
    // The parameter has been moved from by now, so the paint takes the member picture_.
    Paint p;
    p.kind = Paint::Kind::Image;
    p.color = Color{1, 1, 1, 1};
    p.image = picture_;
    setFill(p);
}

ImageObjectPtr ImageObject::create(std::shared_ptr<const ImagePaint> picture, double width, double height) {
    // drawnBox and the accessors dereference the picture without a test, so an object must never
    // be made without one.
    if (!picture) return nullptr;
    return detail::makeShared<ImageObject>(std::move(picture), std::max(0.0, width), std::max(0.0, height));
}

Bounds ImageObject::drawnBox() const {
    if (picture_->sheet) {
        if (const auto* f = picture_->sheet->frame(picture_->frame)) return frameDrawnBox(*f, localBox());
    }
    return localBox();
}

// A cell of 100 x 50 shown in a box from (0, 0) to (200, 100) has scale 2 both ways; a 40 x 20
// part placed at (10, 5) then covers (20, 10) to (100, 50). The size test also keeps the divisions
// away from zero.
Bounds frameDrawnBox(const ImageSheet::Frame& f, const Bounds& box) {
    if (!f.trimmed || f.sourceWidth <= 0 || f.sourceHeight <= 0) return box;
    double sx = box.width() / f.sourceWidth, sy = box.height() / f.sourceHeight;
    double x0 = box.xMin + f.sourceX * sx, y0 = box.yMin + f.sourceY * sy;
    return Bounds::box(x0, y0, x0 + f.width * sx, y0 + f.height * sy);
}

}  // namespace platform
