#pragma once

#include <optional>

#include "stl/stl_geometry.h"

// The triangle and corner that `stlDoctorSettings` selects, and what lies around them. The settings
// may name a triangle that does not exist; whatever needs it then does nothing.

namespace kelmor {

/// The side of the selected triangle that starts at the selected point.
std::optional<STLSide> SelectedSide(const STLTopology& surface);

/// Per triangle, 1 when at most `depth` steps from neighbour to neighbour lead to it from a seed.
Array<int> MarkWithinSteps(const STLTopology& surface, Array<int> seeds, int depth);
/// The triangles within `depth` steps of `trig`, in ascending order.
Array<int> GetVicinity(const STLTopology& surface, int trig, int depth);
/// While the vicinity is shown, makes it the surroundings of `trig`, `vicinity` steps deep.
void CalcVicinity(STLGeometry& geometry, int trig);

// These print what they know of the selected triangle.

void ReportSelection(const STLGeometry& geometry);
void STLDoctorShowChartNum(const STLGeometry& geometry);
void STLDoctorShowCoords(const STLTopology& surface);
void STLDoctorNeighbourAngles(const STLTopology& surface);

}  // namespace kelmor
