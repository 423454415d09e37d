/*
 * Prints a segment as its end points with their geometry info, for instance "3(gi=1) - 8(gi=2)",
 * without a newline.
 */
#include "mesh/segment.h"

#include <ostream>

namespace kelmor {

void PrintSegment(std::ostream& out, const Segment& segment) {
  out << segment.p1 << "(gi=" << segment.geominfo1 << ") - " << segment.p2
      << "(gi=" << segment.geominfo2 << ")";
}

std::ostream& operator<<(std::ostream& out, const Segment& segment) {
  PrintSegment(out, segment);
  return out;
}

}  // namespace kelmor
