#pragma once
// An egg's report card as a popup (template "ReportCardWrapper"): the card, the egg's name on the
// stat book's title frame above it and a close button. Taps on the card never reach the backdrop
// (a touch eater lies under it); a tap outside, the close button or the back key close it.
//
// Arguments: {egg (an egg model, required), and any engine arguments}.

#include "game/widgets/popups/base.h"
#include "platform/value/value.h"

namespace popups::ReportCardWrapper {

constexpr const char* kTemplate = "ReportCardWrapper";

// Null (logged "Must pass the egg in as args.egg") without an egg.
PopupPtr create(const platform::Value& args);

}  // namespace popups::ReportCardWrapper
