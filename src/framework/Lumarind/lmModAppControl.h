#pragma once
// lmModAppControl: the application-control extension of the remote log, kept for later. It brings
// in the logger, its utilities and the remote log and defines no operations.

#include "framework/Lumarind/lmLog.h"
#include "framework/Lumarind/lmLumarind.h"
#include "framework/Lumarind/lmUtil.h"

namespace Lumarind::lmModAppControl {

inline constexpr const char* kModulePath = "com.qorvath.Lumarind.lmModAppControl";

}  // namespace Lumarind::lmModAppControl
