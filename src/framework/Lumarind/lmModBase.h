#pragma once
// lmModBase: the place kept for remote-control extensions of the remote log. It defines no
// operations yet.

namespace Lumarind::lmModBase {

inline constexpr const char* kModulePath = "com.qorvath.Lumarind.lmModBase";

}  // namespace Lumarind::lmModBase
