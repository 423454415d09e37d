/*
 * Turns the selection held in `stlDoctorSettings` into a side, a neighbourhood or printed lines.
 * The selected numbers are checked against the surface before they index anything, and a number
 * that names no triangle ends the call quietly. The neighbourhoods come from one breadth-first
 * search, MarkWithinSteps, whose marks GetVicinity turns into a list and CalcVicinity stores in
 * the doctor's state.
 */
#include "stl/doctor/selection.h"

#include <utility>

#include "foundation/messages/messages.h"
#include "stl/stl_parameters.h"

namespace kelmor {

std::optional<STLSide> SelectedSide(const STLTopology& surface) {
  const int trig = stlDoctorSettings.selecttrig;
  const int corner = stlDoctorSettings.nodeofseltrig;
  // Corners count from 1 to 3, and the number has to be in that range before Corner() uses it.
  if (!surface.IsTrig(trig) || corner < 1 || corner > 3) return std::nullopt;
  const STLTriangle& triangle = surface.triangles[trig];
  return triangle.SideFrom(triangle.Corner(corner));
}

// Round by round, the frontier holds the triangles first reached in the round before. Depth 0
// marks the seeds alone, depth 1 their neighbours too. The seeds index `marks` directly, so they
// must be existing triangle numbers.
Array<int> MarkWithinSteps(const STLTopology& surface, Array<int> seeds, int depth) {
  Array<int> marks(surface.triangles.Size());
  for (const int seed : seeds) marks[seed] = 1;
  Array<int> frontier = std::move(seeds);
  for (int step = 0; step < depth && !frontier.Empty(); ++step) {
    // The exchange hands the old frontier to the loop and leaves an empty one, so that appending
    // below does not disturb the iteration.
    for (const int trig : std::exchange(frontier, {})) {
      for (const int neighbour : surface.neighbourtrigs[trig]) {
        // Marking and testing in one go keeps a triangle that two frontier triangles share from
        // being queued twice.
        if (std::exchange(marks[neighbour], 1) == 0) frontier.Append(neighbour);
      }
    }
  }
  return marks;
}

Array<int> GetVicinity(const STLTopology& surface, int trig, int depth) {
  Array<int> vicinity;
  if (!surface.IsTrig(trig)) return vicinity;
  const Array<int> marks = MarkWithinSteps(surface, {trig}, depth);
  for (const int other : marks.Indices()) {
    if (marks[other] != 0) vicinity.Append(other);
  }
  return vicinity;
}

void CalcVicinity(STLGeometry& geometry, int trig) {
  // Returning here leaves the former marks in place.
  if (!geometry.IsTrig(trig) || !stlDoctorSettings.showvicinity) return;
  geometry.doctor.vicinitymarks = MarkWithinSteps(geometry, {trig}, stlDoctorSettings.vicinity);
}

void ReportSelection(const STLGeometry& geometry) {
  const std::optional<STLSide> side = SelectedSide(geometry);
  if (!side) return;
  const int trig = stlDoctorSettings.selecttrig;
  PrintMessage(1, "touch triangle ", trig, ", local node ", stlDoctorSettings.nodeofseltrig,
               " (=", side->from, ")");
  if (geometry.atlas.HasAtlas()) {
    PrintMessage(1, "           chartnum=", geometry.atlas.GetChartNr(trig));
  }
}

void STLDoctorShowChartNum(const STLGeometry& geometry) {
  const int trig = stlDoctorSettings.selecttrig;
  if (!geometry.IsTrig(trig) || !geometry.atlas.HasAtlas()) return;
  PrintMessage(1, "selected trig ", trig, " has chartnumber ", geometry.atlas.GetChartNr(trig));
}

void STLDoctorShowCoords(const STLTopology& surface) {
  const int trig = stlDoctorSettings.selecttrig;
  if (!surface.IsTrig(trig)) return;
  PrintMessage(1, "coordinates of selected trig ", trig, ":");
  for (int corner = 1; corner <= 3; ++corner) {
    const int point = surface.triangles[trig].Corner(corner);
    PrintMessage(1, "   p", corner, " = ", point, " = ", surface.points[point]);
  }
}

void STLDoctorNeighbourAngles(const STLTopology& surface) {
  const int trig = stlDoctorSettings.selecttrig;
  if (!surface.IsTrig(trig)) return;
  PrintMessage(1, "Angle to triangle ", trig, ":");
  for (const int neighbour : surface.neighbourtrigs[trig]) {
    // The first angle is between the stored normals, the second follows from the corners; where
    // they differ, a stored normal does not match its triangle.
    PrintMessage(1, "   triangle ", neighbour,
                 ": angle = ", Degrees(surface.NormalAngle(trig, neighbour)),
                 "°, calculated = ", Degrees(surface.GeomNormalAngle(trig, neighbour)), "°");
  }
}

}  // namespace kelmor
