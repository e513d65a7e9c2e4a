#pragma once
// The shine rule of an egg record (modelEgg::isShiny): a shared egg's creature shines, unless the
// egg lost its shine. Also read on a hatched egg's stored record, which has no model.

#include "platform/value/value.h"

namespace data::models {

bool isShinyRecord(const platform::Value& record);

}  // namespace data::models
