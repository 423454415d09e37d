/*
 * Builds the entry for a solid or one of its surfaces, and saves and restores how it is drawn.
 */
#include "geometry/csg/model/top_level_entry.h"

#include <ostream>

#include "foundation/text/numbers.h"
#include "foundation/text/text_reader.h"
#include "geometry/csg/model/solid.h"

namespace kelmor {

// Reads `solid` and `surface` to find `maxh`, so both must stay declared before it.
TopLevelEntry::TopLevelEntry(const Solid& entrySolid, const Surface* entrySurface)
    : solid(&entrySolid), surface(entrySurface), maxh(surface ? surface->maxh : solid->maxh) {}

void TopLevelEntry::WriteProperties(std::ostream& out) const {
  for (const double component : {red, green, blue}) out << FormatExact(component) << ' ';
  out << (transparent ? 1 : 0) << ' ' << (visible ? 1 : 0) << ' ';
}

// Expects the order of `WriteProperties`, transparency before visibility; any number but 0
// switches on.
bool TopLevelEntry::ReadProperties(TextReader& reader) {
  int isTransparent = 0;
  int isVisible = 0;
  if (!reader.Read(red, green, blue, isTransparent, isVisible)) return false;
  transparent = isTransparent != 0;
  visible = isVisible != 0;
  return true;
}

}  // namespace kelmor
