#pragma once

namespace kelmor {

/// While set, the 2D and 3D meshers trace every rule they try to the debug file. The 2D rule
/// application copies it from `debugParameters.debugoutput`.
inline bool ruleTestMode = false;

}  // namespace kelmor
