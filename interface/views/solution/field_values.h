#pragma once

#include <string>
#include <string_view>

#include "interface/views/drawing/color_map.h"
#include "interface/views/solution/solution_data.h"

// The values of a field at places of the mesh that it belongs to.

namespace kelmor {

/// One component of a field, or its magnitude.
struct ScalarFunction {
  /// From the field's name, one separator and the component's number, as in "stress.12". Any other
  /// text names no field.
  static ScalarFunction Parse(std::string_view text);
  bool operator==(const ScalarFunction&) const = default;

  std::string field;
  int component = SolutionData::magnitude;
};

/// Over all entries; 0 to 1 when there are none.
ValueRange GetMinMax(const SolutionData& field, int component);
/// The length of the longest `SolutionData::Vector`.
double LongestVector(const SolutionData& field);

bool HasSurfaceValues(const SolutionData& field);
bool HasVolumeValues(const SolutionData& field);

/// At a corner, counted from 1, of a surface element. 0 unless the field `HasSurfaceValues`.
double SurfaceCornerValue(const SolutionData& field, const Mesh& mesh, int element, int corner,
                          int component);
/// At a corner, counted from 1, of a volume element. 0 unless the field `HasVolumeValues`.
double VolumeCornerValue(const SolutionData& field, const Mesh& mesh, int element, int corner,
                         int component);
/// Inside a volume element, interpolated between its corners.
double GetValue(const SolutionData& field, const Mesh& mesh, const PointLocation& place,
                int component);

}  // namespace kelmor
