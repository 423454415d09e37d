#include "meshing/optimize/tet_star.h"

#include <cmath>

#include "mesh/tet_badness.h"

namespace kelmor {

int TetStar::SpokeTo(int point) {
  int& spoke = spokeOfPoint[point];
  if (spoke == 0) {
    spokes.push_back({points[point]});
    spoke = static_cast<int>(spokes.size());
  }
  return spoke - 1;
}

void TetStar::SetFaces(std::span<const IndexTriple> triangles) {
  hasLast = false;
  spokes.clear();
  faces.clear();
  if (triangles.empty()) return;

  spokeOfPoint.SetSize(points.Size());
  origin = points[triangles[0].i1];
  for (const IndexTriple& triangle : triangles) {
    const Point3d& a = points[triangle.i1];
    const Point3d& b = points[triangle.i2];
    const Point3d& c = points[triangle.i3];
    const Vec3d volumeGradient = (1.0 / 6) * Cross(b - a, c - a);
    faces.push_back({{SpokeTo(triangle.i1), SpokeTo(triangle.i2), SpokeTo(triangle.i3)},
                     Dist(a, b) + Dist(b, c) + Dist(c, a),
                     volumeGradient,
                     volumeGradient * (origin - a)});
  }
  for (const IndexTriple& triangle : triangles) {
    spokeOfPoint[triangle.i1] = spokeOfPoint[triangle.i2] = spokeOfPoint[triangle.i3] = 0;
  }
}

template <bool squared>
TetStar::Badness TetStar::Evaluate(const Point3d& apex) {
  for (Spoke& spoke : spokes) {
    spoke.length = Dist(apex, spoke.end);
    spoke.badnessPerLength = 0;
  }

  const double power = squared ? 2 : tetErrorPower;
  const Vec3d offset = apex - origin;
  Badness sum;
  for (const Face& face : faces) {
    Spoke& a = spokes[face.spokes[0]];
    Spoke& b = spokes[face.spokes[1]];
    Spoke& c = spokes[face.spokes[2]];
    const double length = face.perimeter + a.length + b.length + c.length;
    const double volume = face.volumeGradient * offset + face.volumeAtOrigin;
    if (IsDegenerateTet(length, volume)) {
      sum.value += degenerateTetBadness;
      sum.valid = false;
      continue;
    }
    const double perVolume = 1 / volume;
    const double errorPerLength = (1 / regularTetRatio) * length * length * perVolume;
    const double error = errorPerLength * length;
    const double badnessPerError = squared ? error : std::pow(error, power - 1);
    const double badness = badnessPerError * error;
    sum.value += badness;
    sum.gradient.Add(-badness * perVolume, face.volumeGradient);
    const double perLength = 3 * badnessPerError * errorPerLength;
    a.badnessPerLength += perLength;
    b.badnessPerLength += perLength;
    c.badnessPerLength += perLength;
  }

  for (const Spoke& spoke : spokes) {
    if (spoke.length > 0) sum.gradient.Add(spoke.badnessPerLength / spoke.length, apex - spoke.end);
  }
  sum.gradient *= power;
  return sum;
}

const TetStar::Badness& TetStar::At(const Point3d& apex) {
  if (!hasLast || apex != lastApex) {
    last = tetErrorPower == 2 ? Evaluate<true>(apex) : Evaluate<false>(apex);
    lastApex = apex;
    hasLast = true;
  }
  return last;
}

}  // namespace kelmor
