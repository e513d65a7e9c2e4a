/*
 * Builds a wheel of side-by-side text columns that can be dragged, flicked or tapped, and reports
 * the row each one settles on. A column's offset is its main state: selectedRow derives the row
 * from it, and setOffset is the one place that changes it, moving the strip and recolouring rows
 * together. Touches reach touchColumn, which drags through setOffset and on release picks a row
 * for snapTo. snapTo runs a transition that feeds back through the column's tweenSet, and
 * reportIfChanged calls onValueSelected once the column has come to rest.
 */
#include "platform/widgets/pickerwheel.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/display/touch.h"

namespace platform::widgets {

namespace {
// Length of the glide that brings a row into the band after a release, a tap or an animated
// selectValue.
constexpr double kSnapMs = 250;
constexpr double kMomentumMs = 150;  // how far ahead the release speed carries the column
// The release speed is measured over this last stretch of the drag, so earlier movement doesn't
// count.
constexpr double kSampleMs = 100;
}  // namespace

// State of one column, and the object its snap transition animates. The picker owns its columns
// through columns_, so owner is weak to avoid a cycle.
struct PickerWheel::Column : public Tweenable {
    std::weak_ptr<PickerWheel> owner;
    size_t index = 0;
    ContainerPtr window;
    GroupPtr strip;
    std::vector<TextObjectPtr> rows;
    double width = 0;
    double offset = 0;  // strip position: 0 puts row 1 in the band, -(n - 1) * rowHeight row n
    int shown = 0;      // row drawn in the selected colour
    int reported = 0;   // row last reported to onValueSelected
    // dragged turns true once the finger has passed the tap distance and stays true until the next
    // "began"; on release it tells a drag from a tap.
    bool held = false, dragged = false;
    int64_t touchId = 0;
    // Finger position in the window's own coordinates and strip offset, both taken at "began";
    // each move is worked out from these rather than from the previous move.
    double grabY = 0, grabOffset = 0;
    struct Sample { double t, offset; };
    std::deque<Sample> samples;
    // Set while a transition is moving the column. It must be cleared when that ends or is
    // cancelled, because isSpinning reads it.
    TransitionHandle snap;

    bool tweenGet(std::string_view prop, double& out) const override {
        if (prop != "offset") return false;
        out = offset;
        return true;
    }
    bool tweenSet(std::string_view prop, double value) override {
        if (prop != "offset") return false;
        // Goes through the picker rather than writing offset, so the strip and the selected colour
        // follow each step of the animation.
        if (auto p = owner.lock()) p->setOffset(*this, value);
        return true;
    }
};

PickerWheelPtr PickerWheel::create(const Value& options) {
    auto p = PickerWheelPtr(new PickerWheel());
    // init fails when columns is missing, not a table or empty; the caller then gets a null
    // pointer.
    if (!p->init(options)) return nullptr;
    return p;
}

bool PickerWheel::init(const Value& options) {
    Widget::init(options);
    Value cols = options["columns"];
    if (!cols.isTable() || cols.length() == 0) {
        log(LOG_ERROR, "widget.newPickerWheel: columns must be a non-empty list");
        return false;
    }
    auto me = std::static_pointer_cast<Group>(self());
    auto sheet = optSheet(options);
    rowHeight_ = std::max(1.0, optNumber(options, "rowHeight", 40));
    std::string font = optString(options, "font", "native.systemFont");
    double fontSize = optNumber(options, "fontSize", 22);
    fontColor_ = optColor(options, "fontColor", fontColor_);
    fontColorSelected_ = optColor(options, "fontColorSelected", fontColorSelected_);
    Color columnColor = optColor(options, "columnColor", Color{1, 1, 1, 1});
    onValueSelected_ = options["onValueSelected"];

    int bgFrame = optFrame(options, "backgroundFrame"), overlayFrame = optFrame(options, "overlayFrame");
    int sepFrame = optFrame(options, "separatorFrame");
    // Returns whether the sheet has the frame, and fills in only the sizes the options left at 0
    // or below, so a given width can go with the frame's own height.
    auto frameSize = [&](int frame, double& w, double& h) {
        const ImageSheet::Frame* f = sheet && frame > 0 ? sheet->frame(frame) : nullptr;
        if (!f) return false;
        if (w <= 0) w = f->cellWidth();
        if (h <= 0) h = f->cellHeight();
        return true;
    };
    double bgW = optNumber(options, "backgroundFrameWidth", 0), bgH = optNumber(options, "backgroundFrameHeight", 0);
    double ovW = optNumber(options, "overlayFrameWidth", 0), ovH = optNumber(options, "overlayFrameHeight", 0);
    double sepW = optNumber(options, "separatorFrameWidth", 0), sepH = optNumber(options, "separatorFrameHeight", 0);
    bool hasBg = frameSize(bgFrame, bgW, bgH);
    bool hasOverlay = frameSize(overlayFrame, ovW, ovH);
    bool hasSep = frameSize(sepFrame, sepW, sepH);

    height_ = optNumber(options, "height", hasBg ? bgH : (hasOverlay ? ovH : rowHeight_ * 5));
    // Catches an explicit height of 0 or less too; five rows show the selected one with two on
    // either side.
    if (height_ <= 0) height_ = rowHeight_ * 5;

    size_t n = cols.length();
    double sepWidth = hasSep ? sepW : 2;
    double columnsWidth = 0;
    std::vector<double> widths;
    for (size_t i = 1; i <= n; ++i) {
        Value c = cols[static_cast<int>(i)];
        double w = optNumber(c, "width", 0);
        if (w <= 0) {
            // As wide as its widest label, with room either side.
            Value labels = c["labels"];
            for (size_t r = 1; r <= labels.length(); ++r)
                w = std::max(w, text::measureWidth(labels[static_cast<int>(r)].toString(), font, fontSize));
            w += 24;
        }
        widths.push_back(w);
        columnsWidth += w;
    }
    // n is at least 1 here, as an empty list was refused above, so n - 1 can't wrap round. Widths
    // of 100 and 60 with a separator of 2 make 162.
    columnsWidth += sepWidth * static_cast<double>(n - 1);
    double totalW = std::max({columnsWidth, hasBg ? bgW : 0.0, hasOverlay ? ovW : 0.0});

    // Back to front: background, columns, separators, band or overlay.
    if (hasBg) {
        makeImage(me, sheet, bgFrame, "", "", bgW, bgH);
    } else {
        auto bg = display::newRoundedRect(me, 0, 0, totalW + 12, height_ + 12, 10);
        bg->setAnchor(0.5, 0.5);
        bg->setFillColor(0.55, 0.56, 0.6, 1);
        bg->setStrokeColor(0.3, 0.3, 0.35, 1);
        bg->setStrokeWidth(2);
    }

    // Left edge of the next column, with the whole row centred on 0. For widths 100 and 60 and a
    // separator of 2 it starts at -81, which centres the first column at -31, the separator at 20
    // and the second column at 51.
    double left = -columnsWidth / 2;
    for (size_t i = 0; i < n; ++i) {
        Value c = cols[static_cast<int>(i + 1)];
        auto col = std::make_shared<Column>();
        col->owner = std::static_pointer_cast<PickerWheel>(self());
        col->index = i;
        col->width = widths[i];
        col->window = display::newContainer(me, col->width, height_);
        col->window->setAnchor(0.5, 0.5);
        col->window->setPosition(left + col->width / 2, 0);
        auto back = display::newRect(col->window, 0, 0, col->width, height_);
        back->setAnchor(0.5, 0.5);
        back->setFillColor(columnColor);
        back->setHitTestable(true);  // a transparent column still takes touches
        if (columnColor.a <= 0) back->setVisible(false);
        col->strip = display::newGroup(col->window);
        col->strip->setAnchorChildren(false);
        std::string align = optString(c, "align", "center");
        double pad = optNumber(c, "labelPadding", 10);
        Value labels = c["labels"];
        for (size_t r = 1; r <= labels.length(); ++r) {
            TextOptions to;
            to.text = labels[static_cast<int>(r)].toString();
            to.font = font;
            to.fontSize = fontSize;
            auto t = display::newText(col->strip, to);
            t->setAnchorY(0.5);
            // Row 1 lies at the strip's origin and the others below it, so moving the strip to -(r
            // - 1) * rowHeight_ brings row r to the middle.
            double y = static_cast<double>(r - 1) * rowHeight_;
            if (align == "left") {
                t->setAnchorX(0);
                t->setPosition(-col->width / 2 + pad, y);
            } else if (align == "right") {
                t->setAnchorX(1);
                t->setPosition(col->width / 2 - pad, y);
            } else {
                t->setAnchorX(0.5);
                t->setPosition(0, y);
            }
            t->setFillColor(fontColor_);
            col->rows.push_back(t);
        }
        // The window keeps this listener and the picker keeps the window, so the capture is weak;
        // the column is found again by its index.
        std::weak_ptr<PickerWheel> weak = std::static_pointer_cast<PickerWheel>(self());
        col->window->addEventListener("touch", [weak, i](const Value& e) -> Value {
            auto p = weak.lock();
            return p ? p->touchColumn(i, e) : Value();
        });
        // Has to come before setOffset, which asks selectedRow for the row to colour. That looks
        // the column up in columns_, and would find no rows if it weren't there yet.
        columns_.push_back(col);
        int start = static_cast<int>(optNumber(c, "startIndex", 1));
        int count = static_cast<int>(col->rows.size());
        // An empty column gets 0, which stands for no row; clamp needs a lower bound no greater
        // than the upper one. With 5 rows a startIndex of 9 becomes 5.
        start = count == 0 ? 0 : std::clamp(start, 1, count);
        setOffset(*col, start > 0 ? -(start - 1) * rowHeight_ : 0);
        // Marks the starting row as already reported, so onValueSelected stays silent until
        // another row is settled on.
        col->reported = start;
        left += col->width;
        if (i + 1 < n) {
            double sx = left + sepWidth / 2;
            if (hasSep) {
                auto s = makeImage(me, sheet, sepFrame, "", "", sepW, sepH);
                s->setPosition(sx, 0);
            } else {
                auto s = display::newRect(me, sx, 0, sepWidth, height_);
                s->setAnchor(0.5, 0.5);
                s->setFillColor(0.3, 0.3, 0.35, 1);
            }
            left += sepWidth;
        }
    }

    if (hasOverlay) {
        makeImage(me, sheet, overlayFrame, "", "", ovW, ovH);
    } else {
        // The band the selected row sits in, and shading towards the edges.
        auto band = display::newRect(me, 0, 0, columnsWidth, rowHeight_);
        band->setAnchor(0.5, 0.5);
        band->setFillColor(0.35, 0.55, 0.95, 0.18);
        band->setStrokeColor(0.35, 0.45, 0.7, 0.8);
        band->setStrokeWidth(1.5);
        // Height 200 with rows of 40 leaves 80 above and below the band, centred at -60 and 60. A
        // picker lower than one row gets 0 rather than a negative height.
        double shadeH = std::max(0.0, (height_ - rowHeight_) / 2);
        for (int side : {-1, 1}) {
            auto shade = display::newRect(me, 0, side * (rowHeight_ / 2 + shadeH / 2), columnsWidth, shadeH);
            shade->setAnchor(0.5, 0.5);
            Gradient g;
            // The dark end of the gradient lies at the outer edge on both sides, and the shading
            // fades out towards the band.
            g.color1 = side < 0 ? Color{0.2, 0.2, 0.25, 0.35} : Color{0.2, 0.2, 0.25, 0};
            g.color2 = side < 0 ? Color{0.2, 0.2, 0.25, 0} : Color{0.2, 0.2, 0.25, 0.35};
            g.direction = "down";
            shade->setFillGradient(g);
        }
    }
    placeWidget(*this, options, totalW, height_);
    adopt(options);
    return true;
}

int PickerWheel::numRows(int column) const {
    if (column < 1 || column > numColumns()) return 0;
    return static_cast<int>(columns_[column - 1]->rows.size());
}

// Works out the nearest row from the offset, also in the middle of a drag or snap. With rows of
// 40, an offset of -95 gives 2.375, rounded to 2, so row 3. The clamp covers the overshoot past
// either end, and 0 means an empty or unknown column.
int PickerWheel::selectedRow(int column) const {
    int n = numRows(column);
    if (n == 0) return 0;
    double off = columns_[column - 1]->offset;
    return std::clamp(static_cast<int>(std::lround(-off / rowHeight_)) + 1, 1, n);
}

std::string PickerWheel::selectedLabel(int column) const {
    int r = selectedRow(column);
    return r > 0 ? columns_[column - 1]->rows[r - 1]->text() : std::string();
}

Value PickerWheel::getValues() const {
    Value out = arr();
    for (int c = 1; c <= numColumns(); ++c) {
        int r = selectedRow(c);
        // A column without rows still adds an empty table, so entry c of the result belongs to
        // column c.
        out.table()->append(r > 0 ? tbl({{"value", selectedLabel(c)}, {"index", r}}) : tbl());
    }
    return out;
}

const std::vector<TextObjectPtr>& PickerWheel::labels(int column) const {
    // The method returns a reference, so the empty answer needs a vector that outlives the call.
    static const std::vector<TextObjectPtr> none;
    return column >= 1 && column <= numColumns() ? columns_[column - 1]->rows : none;
}

ContainerPtr PickerWheel::columnWindow(int column) const {
    return column >= 1 && column <= numColumns() ? columns_[column - 1]->window : nullptr;
}

bool PickerWheel::isSpinning(int column) const {
    if (column < 1 || column > numColumns()) return false;
    const Column& c = *columns_[column - 1];
    return c.held || static_cast<bool>(c.snap);
}

void PickerWheel::setOffset(Column& c, double offset) {
    c.offset = offset;
    c.strip->setPosition(0, offset);
    int sel = selectedRow(static_cast<int>(c.index) + 1);
    // Recolours just the row that leaves the band and the one that enters it, so the many small
    // steps of a drag or snap cost little.
    if (sel != c.shown) {
        if (c.shown > 0 && c.shown <= static_cast<int>(c.rows.size())) c.rows[c.shown - 1]->setFillColor(fontColor_);
        if (sel > 0) c.rows[sel - 1]->setFillColor(fontColorSelected_);
        c.shown = sel;
    }
}

void PickerWheel::reportIfChanged(Column& c) {
    int col = static_cast<int>(c.index) + 1;
    int r = selectedRow(col);
    if (r == c.reported) return;
    // Stored before the callback, so a handler that leads back here with the same row doesn't
    // cause a second report.
    c.reported = r;
    callOption(onValueSelected_, tbl({{"name", "pickerWheel"}, {"target", Value(self())}, {"column", col},
                                      {"row", r}, {"value", selectedLabel(col)}}));
}

// Moves a column to a row and reports it on arrival, replacing a snap already under way. The row
// may lie out of range, as it can after a tap beyond the last label, and is clamped.
void PickerWheel::snapTo(Column& c, int row, double timeMs) {
    if (c.snap) {
        auto s = c.snap;
        // The field is emptied before the cancel, so anything that runs during it finds the column
        // without a snap.
        c.snap.reset();
        engine().transitions.cancel(s);
    }
    int n = static_cast<int>(c.rows.size());
    if (n == 0) return;
    row = std::clamp(row, 1, n);
    double target = -(row - 1) * rowHeight_;
    // With no time to spend or no distance to cover there is no transition to wait for, so the row
    // is reported at once. The negated test also sends a NaN time this way.
    if (!(timeMs > 0) || std::fabs(target - c.offset) < 1e-9) {
        setOffset(c, target);
        reportIfChanged(c);
        return;
    }
    TransitionOptions o;
    o.time = timeMs;
    o.easing = "outQuad";
    std::weak_ptr<PickerWheel> weak = std::static_pointer_cast<PickerWheel>(self());
    size_t idx = c.index;
    o.onComplete = [weak, idx](const TweenablePtr&) {
        auto p = weak.lock();
        if (!p || idx >= p->columns_.size()) return;
        Column& col = *p->columns_[idx];
        // Cleared before the report, because the handler may call selectValue and start a new snap
        // on this column; clearing afterwards would lose that one's handle.
        col.snap.reset();
        p->reportIfChanged(col);
    };
    TweenablePtr target_ptr = columns_[c.index];
    c.snap = engine().transitions.to(target_ptr, {{"offset", target}}, o);
}

bool PickerWheel::selectValue(int column, int row, bool animated) {
    int n = numRows(column);
    // Refuses a row out of range instead of clamping it as snapTo would. An unknown column has 0
    // rows, so this also guards the index below.
    if (n == 0 || row < 1 || row > n) return false;
    Column& c = *columns_[column - 1];
    if (animated) {
        snapTo(c, row, kSnapMs);
    } else {
        snapTo(c, row, 0);
    }
    return true;
}

Value PickerWheel::touchColumn(size_t index, const Value& e) {
    if (index >= columns_.size() || !enabled_ || isRemoved()) return false;
    // Settling can call onValueSelected, whose handler may let go of the picker; this reference
    // keeps it and its columns alive until the method returns.
    auto keep = self();
    Column& c = *columns_[index];
    std::string phase = e["phase"].str();
    int64_t id = e["id"].toInt(1);
    double t = e["time"].toNumber(engine().clock.platformMs());
    Point lp = c.window->contentToLocal(e["x"].toNumber(), e["y"].toNumber());
    if (phase == "began") {
        // A second finger is taken but ignored, and the first one goes on steering the column.
        if (c.held) return true;
        // A touch stops a gliding column where it is, which may be between two rows. Nothing is
        // reported now; the snap after the release does that.
        if (c.snap) {
            auto s = c.snap;
            c.snap.reset();
            engine().transitions.cancel(s);
        }
        c.held = true;
        c.dragged = false;
        c.touchId = id;
        c.grabY = lp.y;
        c.grabOffset = c.offset;
        c.samples = {{t, c.offset}};
        takeTouch(c.window, id);
        return true;
    }
    if (!c.held || id != c.touchId) return false;
    int n = static_cast<int>(c.rows.size());
    // Offsets of the last and the first row. Five rows of 40 give -160 and 0, and an empty column
    // gives 0 for both, so lo never exceeds hi.
    double lo = -(std::max(n, 1) - 1) * rowHeight_, hi = 0;
    if (phase == "moved") {
        double dy = lp.y - c.grabY;
        if (std::fabs(e["y"].toNumber() - e["yStart"].toNumber()) > display::input().tapDistance) c.dragged = true;
        // Until the tap distance is passed the column stays still; then it catches up with the
        // whole movement, as dy counts from grabY.
        if (!c.dragged) return true;
        double off = c.grabOffset + dy;
        // Past the first or last row the column follows at a third of the finger.
        if (off > hi) off = hi + (off - hi) / 3;
        if (off < lo) off = lo + (off - lo) / 3;
        setOffset(c, off);
        c.samples.push_back({t, off});
        while (c.samples.size() > 2 && c.samples.front().t < t - kSampleMs) c.samples.pop_front();
        return true;
    }
    c.held = false;
    releaseTouch(*c.window, id);
    if (phase != "ended") {
        // A touch that is cancelled settles on the nearest row and ignores the speed it had.
        snapTo(c, selectedRow(static_cast<int>(index) + 1), kSnapMs);
        return true;
    }
    if (!c.dragged) {
        // A tap: the row under the finger comes into the band.
        int row = selectedRow(static_cast<int>(index) + 1) + static_cast<int>(std::lround(lp.y / rowHeight_));
        // lp.y counts from the middle of the window: with rows of 40 a tap at 75 gives 1.875, so
        // two rows further down, and one at -15 keeps the current row.
        snapTo(c, row, kSnapMs);
        return true;
    }
    double v = 0;
    // Starts at the newest sample, so if the finger rested longer than kSampleMs before lifting,
    // no sample qualifies, dt is 0 and the column just snaps to the nearest row.
    const auto* first = &c.samples.back();
    for (const auto& s : c.samples)
        if (s.t >= t - kSampleMs) {
            first = &s;
            break;
        }
    double dt = c.samples.back().t - first->t;
    if (dt > 0) v = (c.samples.back().offset - first->offset) / dt;
    // From -80 at -0.5 per ms the column is carried to -155, which with rows of 40 rounds to row
    // 5. The clamp keeps a hard flick from aiming past the ends.
    double projected = std::clamp(c.offset + v * kMomentumMs, lo, hi);
    snapTo(c, static_cast<int>(std::lround(-projected / rowHeight_)) + 1, kSnapMs);
    return true;
}

}  // namespace platform::widgets
