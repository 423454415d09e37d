#include "interface/commands/draw_area_callbacks.h"

namespace kelmor {

DrawAreaCallbacks ViewCallbacks() {
  return {[] {}, [] { return true; }, [](int, int) {}, [] { return true; }};
}

}  // namespace kelmor
