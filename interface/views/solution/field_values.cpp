/*
 * Looks up the values of a field at corners of elements, and interpolates them inside volume
 * elements. The type of the field decides whether an entry belongs to a point, an element or one
 * corner of an element; all of these count from 1. `GetValue` multiplies the weights of
 * `WeightsAt` by the results of `VolumeCornerValue`, so both must number the corners alike.
 */
#include "interface/views/solution/field_values.h"

#include <algorithm>
#include <array>

#include "foundation/text/numbers.h"

namespace kelmor {
namespace {

using CornerWeights = std::array<double, SolutionData::volumeSlots>;

/// Nearer to its apex than this, a pyramid's cross-section is too small to divide by.
constexpr double apexHeight = 0.99999;

// The weights of the types handled here add up to 1, and places beyond the last corner stay 0. In
// a tetrahedron the local point (0.2, 0.3, 0.1) gives 0.4, 0.2, 0.3 and 0.1.
CornerWeights WeightsAt(ElementType type, const Point3d& local) {
  const auto [x, y, z] = local;
  switch (type) {
    case ElementType::Tet:
    case ElementType::Tet10:
      return {1 - x - y - z, x, y, z};
    case ElementType::Pyramid: {
      if (z > apexHeight) return {0, 0, 0, 0, 1};
      const double side = 1 - z;
      // At height z the cross-section has the side 1 - z, and the division stretches it to the
      // unit square: at z = 0.5, x = 0.25 becomes u = 0.5.
      const double u = x / side;
      const double v = y / side;
      return {side * (1 - u) * (1 - v), side * u * (1 - v), side * u * v, side * (1 - u) * v, z};
    }
    case ElementType::Prism:
      return {(1 - x - y) * (1 - z), x * (1 - z), y * (1 - z), (1 - x - y) * z, x * z, y * z};
    default:
      return {};
  }
}

}  // namespace

ScalarFunction ScalarFunction::Parse(std::string_view text) {
  // The last character that is not a digit separates, whatever it is, so "a.b.3" gives the field
  // "a.b" and component 3.
  const std::size_t separator = text.find_last_not_of("0123456789");
  if (separator == std::string_view::npos || separator + 1 == text.size()) return {};
  return {std::string(text.substr(0, separator)), LeadingInt(text.substr(separator + 1)).value};
}

ValueRange GetMinMax(const SolutionData& field, int component) {
  if (field.size == 0) return {};
  // Starts from the first entry and not from 0, which would widen the range of a field that is
  // positive throughout.
  ValueRange range = {field.Value(1, component), field.Value(1, component)};
  for (int entry = 2; entry <= field.size; ++entry) {
    const double value = field.Value(entry, component);
    range = {std::min(range.min, value), std::max(range.max, value)};
  }
  return range;
}

double LongestVector(const SolutionData& field) {
  double longest = 0;
  for (int entry = 1; entry <= field.size; ++entry) {
    longest = std::max(longest, field.Vector(entry).Length());
  }
  return longest;
}

bool HasSurfaceValues(const SolutionData& field) {
  return field.type != SolutionType::Element && field.type != SolutionType::NonContinuous;
}

// Nodal fields have values in both places, and a field of another type in just one of them.
bool HasVolumeValues(const SolutionData& field) {
  return field.type == SolutionType::Nodal || !HasSurfaceValues(field);
}

double SurfaceCornerValue(const SolutionData& field, const Mesh& mesh, int element, int corner,
                          int component) {
  switch (field.type) {
    case SolutionType::Nodal:
      return field.Value(mesh.surfaceElements[element].PNum(corner), component);
    case SolutionType::SurfaceElement:
      return field.Value(element, component);
    case SolutionType::SurfaceNonContinuous:
      // Every element owns `surfaceSlots` entries in a row, however many corners it has: corner 2
      // of element 3 is entry 2 * `surfaceSlots` + 2.
      return field.Value(SolutionData::surfaceSlots * (element - 1) + corner, component);
    default:
      return 0;
  }
}

double VolumeCornerValue(const SolutionData& field, const Mesh& mesh, int element, int corner,
                         int component) {
  switch (field.type) {
    case SolutionType::Nodal:
      return field.Value(mesh.volumeElements[element].PNum(corner), component);
    case SolutionType::Element:
      return field.Value(element, component);
    case SolutionType::NonContinuous:
      return field.Value(SolutionData::volumeSlots * (element - 1) + corner, component);
    default:
      return 0;
  }
}

double GetValue(const SolutionData& field, const Mesh& mesh, const PointLocation& place,
                int component) {
  // One value holds for the whole element, so no weights are needed.
  if (field.type == SolutionType::Element) return field.Value(place.element, component);
  const Element& element = mesh.volumeElements[place.element];
  const CornerWeights weights = WeightsAt(element.type, place.local);
  double value = 0;
  // The smaller count keeps the index within the weights for elements with more corners than
  // slots.
  for (int corner = 1; corner <= std::min<int>(element.NumCorners(), weights.size()); ++corner) {
    value += weights[corner - 1] * VolumeCornerValue(field, mesh, place.element, corner, component);
  }
  return value;
}

}  // namespace kelmor
