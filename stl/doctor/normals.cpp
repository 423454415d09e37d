#include "stl/doctor/normals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "foundation/geometry/small_solvers.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "stl/doctor/edge_editing.h"
#include "stl/stl_parameters.h"
#include "stl/topology/flat_triangles.h"

namespace kelmor {
namespace {

// The two shorter sides of a triangle cannot both be less than half of the longest.
constexpr double longSideShare = 1 / 2.1;
// Of a system scaled to trace 1; a little above what rounding makes of a determinant of 0.
constexpr double singularDeterminant = 1e-14;

/// The normal equations for a vector x that is to agree with several targets, each in only some of
/// its components.
class NormalFit {
public:
  /// Asks that x and `target` have the same component along `side`.
  void AgreeAlong(const Vec3d& side, const Vec3d& target, double weight) {
    for (int i = 0; i < 3; ++i) columns[i] += weight * side.X(i + 1) * side;
    rhs += weight * (side * target) * side;
  }

  /// Asks that they agree in the two components across `side`.
  void AgreeAcross(const Vec3d& side, const Vec3d& target, double weight) {
    const double scale = weight * side.Length2();
    for (int i = 0; i < 3; ++i) columns[i].X(i + 1) += scale;
    rhs += scale * target;
    AgreeAlong(side, target, -weight);
  }

  /// None when the wishes leave the direction of x open.
  std::optional<Vec3d> Solve() const {
    const double trace = columns[0].x + columns[1].y + columns[2].z;
    if (trace <= 0) return std::nullopt;
    const std::array scaled = {columns[0] / trace, columns[1] / trace, columns[2] / trace};
    if (std::abs(Determinant(scaled[0], scaled[1], scaled[2])) < singularDeterminant) {
      return std::nullopt;
    }
    const std::optional<Vec3d> x = SolveLinearSystem(scaled[0], scaled[1], scaled[2], rhs / trace);
    return x && IsFinite(*x) && x->Length2() > 0 ? x : std::nullopt;
  }

private:
  std::array<Vec3d, 3> columns;
  Vec3d rhs;
};

/// The neighbour that runs along the side the opposite way, or 0.
int ProperNeighbour(const STLTopology& surface, int trig, const STLSide& side) {
  for (const int neighbour : surface.neighbourtrigs[trig]) {
    if (surface.triangles[neighbour].HasDirectedEdge(side.to, side.from)) return neighbour;
  }
  return 0;
}

std::optional<Vec3d> SmoothedNormal(const STLGeometry& geometry, int trig, double weight) {
  const STLTriangle& triangle = geometry.triangles[trig];
  const Vec3d upright = triangle.UnscaledNormal(geometry.points).Normalized();
  NormalFit fit;
  for (const STLSide& side : triangle.Sides()) {
    const Vec3d direction = geometry.points[side.to] - geometry.points[side.from];
    fit.AgreeAlong(direction, upright, 1 - weight);
    const int neighbour = ProperNeighbour(geometry, trig, side);
    if (neighbour == 0) {
      *errorOut << "WARNING: stlgeom::Smoothnormals, nbt = 0\n";
    } else if (!geometry.edges.Contains(side)) {
      fit.AgreeAcross(direction, geometry.triangles[neighbour].normal, weight);
    }
  }
  return fit.Solve();
}

/// The unmarked neighbour across the longest of the long sides, or 0.
int SoundNeighbour(const STLGeometry& geometry, int trig) {
  const STLTriangle& triangle = geometry.triangles[trig];
  int choice = 0;
  double longest = longSideShare * triangle.LongestSide(geometry.points);
  for (const int neighbour : geometry.neighbourtrigs[trig]) {
    const STLSide side = triangle.SideTowards(geometry.triangles[neighbour]);
    const double length = Dist(geometry.points[side.from], geometry.points[side.to]);
    if (geometry.doctor.IsMarkedTrig(neighbour) || length < longest) continue;
    choice = neighbour;
    longest = length;
  }
  return choice;
}

}  // namespace

void STLDoctorCalcNormals(STLGeometry& geometry) {
  for (STLTriangle& triangle : geometry.triangles) {
    triangle.AssignNormal(triangle.UnscaledNormal(geometry.points));
  }
  if (geometry.status == STLStatus::Good) LendNormalsToSlivers(geometry);
  PrintMessage(5, "Normals calculated from geometry!!!");
  geometry.edgedata.edgeanglesoutdated = true;
}

void Smoothnormals(STLGeometry& geometry) {
  STLDoctorBuildEdges(geometry);
  const StatusScope status("Smooth Normals");
  for (const int trig : geometry.triangles.Indices()) {
    SetStatusPercent(100.0 * trig / geometry.triangles.Size());
    if (const auto normal = SmoothedNormal(geometry, trig, stlDoctorSettings.smoothnormalsweight)) {
      geometry.triangles[trig].AssignNormal(*normal);
    }
  }
  geometry.edgedata.edgeanglesoutdated = true;
}

void MarkNonSmoothNormals(STLGeometry& geometry) {
  PrintFunctionStart("Mark Non-Smooth Normals");
  const int count = geometry.doctor.MarkTrigsWhere([&](int trig) {
    const std::span<const int> neighbours = geometry.neighbourtrigs[trig];
    return std::any_of(neighbours.begin(), neighbours.end(), [&](int neighbour) {
      return geometry.NormalAngle(trig, neighbour) > Radians(stlOptions.yangle) &&
             !geometry.edges.Separate(trig, neighbour);
    });
  });
  PrintMessage(5, "marked ", count, " non-smooth trig-normals");
}

int MarkDirtyTrigs(STLGeometry& geometry) {
  PrintFunctionStart("mark dirty trigs");
  const int count = geometry.doctor.MarkTrigsWhere([&](int trig) {
    const STLTriangle& triangle = geometry.triangles[trig];
    const std::span<const int> neighbours = geometry.neighbourtrigs[trig];
    const auto disagrees = [&](int neighbour) {
      return geometry.NormalAngle(trig, neighbour) > 0.5 * Radians(stlOptions.yangle);
    };
    return std::any_of(neighbours.begin(), neighbours.end(), disagrees) &&
           triangle.HeightOnLongestSide(geometry.points) <
               stlDoctorSettings.dirtytrigfact * triangle.LongestSide(geometry.points);
  });
  PrintMessage(1, "marked ", count, " dirty trigs");
  return count;
}

void SmoothDirtyTrigs(STLGeometry& geometry) {
  PrintFunctionStart("smooth dirty trigs");
  MarkDirtyTrigs(geometry);
  // A mended triangle is sound, so normals travel through a band of dirty ones.
  for (bool mended = true; mended;) {
    mended = false;
    for (const int trig : geometry.triangles.Indices()) {
      const int lender = geometry.doctor.IsMarkedTrig(trig) ? SoundNeighbour(geometry, trig) : 0;
      if (lender == 0) continue;
      geometry.triangles[trig].AssignNormal(geometry.triangles[lender].normal);
      geometry.doctor.SetMarkedTrig(trig, 0);
      mended = true;
    }
  }
  geometry.edgedata.edgeanglesoutdated = true;
  const int remaining = MarkDirtyTrigs(geometry);
  PrintMessage(5, "NO marked dirty trigs=", remaining);
}

}  // namespace kelmor
