#pragma once

#include "interface/platform/draw_area.h"

namespace kelmor {

/// The callbacks that make the drawing area show the current view.
DrawAreaCallbacks ViewCallbacks();

}  // namespace kelmor
