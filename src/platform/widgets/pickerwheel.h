#pragma once
// PickerWheel: columns of labels that the player spins; the row in the middle band is selected.
//
// options: id, x, y or left, top; columns = {{labels = {...}, width, startIndex (1),
// align ("left" | "center" | "right"), labelPadding}, ...}; font, fontSize (22), fontColor (rows),
// fontColorSelected (the selected row), columnColor (behind the labels; {0, 0, 0, 0} for none),
// rowHeight (40), height (else the background frame's, else five rows); sheet, overlayFrame,
// overlayFrameWidth, overlayFrameHeight, backgroundFrame, backgroundFrameWidth,
// backgroundFrameHeight, separatorFrame, separatorFrameWidth, separatorFrameHeight (without a
// sheet: a drawn frame, band and separators); onValueSelected (function of {column, row,
// value}); parent.
//
// A column follows a vertical drag and, on release, snaps to the row its momentum carries it to;
// a tap on a row snaps that row into the band. The selected row is the one nearest the band at
// any moment, also while the column moves.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/transition.h"
#include "platform/widgets/widget.h"

namespace platform::widgets {

class PickerWheel;
using PickerWheelPtr = std::shared_ptr<PickerWheel>;

class PickerWheel : public Widget {
public:
    static PickerWheelPtr create(const Value& options);

    int numColumns() const { return static_cast<int>(columns_.size()); }
    int numRows(int column) const;
    // 1-based column and row; 0 for a column that does not exist or has no rows.
    int selectedRow(int column) const;
    std::string selectedLabel(int column) const;
    // {{value = label, index = row}, ...} per column.
    Value getValues() const;
    // Puts a row into the band (animated: a short snap); false for a bad column or row.
    bool selectValue(int column, int row, bool animated = false);
    bool isSpinning(int column) const;
    double rowHeight() const { return rowHeight_; }
    // The labels of a column (for a look at their colours and places).
    const std::vector<TextObjectPtr>& labels(int column) const;
    ContainerPtr columnWindow(int column) const;

protected:
    PickerWheel() = default;
    bool init(const Value& options) override;

private:
    struct Column;
    friend struct Column;
    Value touchColumn(size_t index, const Value& event);
    void setOffset(Column& c, double offset);
    void snapTo(Column& c, int row, double timeMs);
    void reportIfChanged(Column& c);

    std::vector<std::shared_ptr<Column>> columns_;
    double rowHeight_ = 40, height_ = 200;
    Color fontColor_{0.45, 0.45, 0.5, 1}, fontColorSelected_{0, 0, 0, 1};
    Value onValueSelected_;
};

}  // namespace platform::widgets
