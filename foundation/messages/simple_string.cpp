/*
 * Formats numbers and points as message parts; a point goes through `Join`, so its coordinates use
 * the double constructor.
 */
#include "foundation/messages/simple_string.h"

#include "foundation/geometry/vec3d.h"
#include "foundation/text/numbers.h"

namespace kelmor {

SimpleString::SimpleString(double number) : text(FormatGeneral(number)) {}

SimpleString::SimpleString(const Point3d& point)
    : text(Join("[", point.x, ", ", point.y, ", ", point.z, "]")) {}

}  // namespace kelmor
