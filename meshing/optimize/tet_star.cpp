#include "meshing/optimize/tet_star.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/tet_badness.h"

namespace kelmor {

/// Whether a point is new cannot be predicted, so each is stored and only a new one is counted.
void TetStar::NumberSpokes(std::span<const IndexTriple> triangles) {
  spokeOfPoint.SetSize(points.Size());
  spokePoints.resize(3 * triangles.size() + 1);
  int count = 0;
  for (const IndexTriple& triangle : triangles) {
    for (const int point : {triangle.i1, triangle.i2, triangle.i3}) {
      int& spoke = spokeOfPoint[point];
      const int isNew = spoke == 0 ? 1 : 0;
      spokePoints[count] = point;
      count += isNew;
      spoke += isNew * count;
    }
  }
  // An odd number is made up by a spoke that no face uses.
  spokePoints[count] = triangles[0].i1;
  spokePoints.resize(count + count % 2);
}

void TetStar::SetFaces(std::span<const IndexTriple> triangles) {
  hasValue = false;
  faces.resize((triangles.size() + 1) / 2);
  spokeEnds.clear();
  if (triangles.empty()) return;

  NumberSpokes(triangles);
  origin = points[triangles[0].i1];
  const auto positions = [this](int first, int second) {
    return Vec3dPair(points[first], points[second]) - Vec3dPair(origin, origin);
  };
  const auto spokes = [this](int first, int second) {
    return std::array{spokeOfPoint[first] - 1, spokeOfPoint[second] - 1};
  };
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const bool isFull = 2 * i + 1 < triangles.size();
    const IndexTriple& one = triangles[2 * i];
    const IndexTriple& other = triangles[isFull ? 2 * i + 1 : 2 * i];
    const Vec3dPair a = positions(one.i1, other.i1);
    const Vec3dPair b = positions(one.i2, other.i2);
    const Vec3dPair c = positions(one.i3, other.i3);
    FacePair& pair = faces[i];
    pair.spokes = {spokes(one.i1, other.i1), spokes(one.i2, other.i2), spokes(one.i3, other.i3)};
    pair.perimeter = (b - a).Length() + (c - a).Length() + (c - b).Length();
    pair.normal = Cross(b - a, c - a);
    pair.volumeAtOrigin = -(pair.normal * a);
    pair.weight = Double2{1, isFull ? 1.0 : 0.0};
  }

  for (std::size_t i = 0; i < spokePoints.size(); i += 2) {
    spokeEnds.push_back(positions(spokePoints[i], spokePoints[i + 1]));
  }
  for (const int point : spokePoints) spokeOfPoint[point] = 0;
  spokeLengths.resize(spokePoints.size());
  badnessPerLength.resize(spokePoints.size());
}

/// With l the sum of its edges and V its volume, a tetrahedron's error is e = l³ / (c V) and its
/// badness e^p. The gradient of that is p e^p (3 grad l / l − grad V / V). The factor p is left to
/// the caller, and so is grad l, the sum of the directions of three spokes.
template <bool squared>
void TetStar::AddFaces(const Vec3dPair& apex, Vec3dPair& gradientSum) {
  const double* const lengths = spokeLengths.data();
  double* const slopes = badnessPerLength.data();
  Double2 sum{};
  Double2 degenerateCount{};
  for (const FacePair& pair : faces) {
    Double2 length = pair.perimeter;
    for (const auto& [first, second] : pair.spokes) {
      length += Double2{lengths[first], lengths[second]};
    }
    const Double2 sixVolumes = pair.normal * apex + pair.volumeAtOrigin;
    const auto isSound = sixVolumes > 6 * degenerateTetVolume * (length * length * length);
    degenerateCount += isSound ? Double2{} : pair.weight;

    const Double2 perVolume = isSound ? 1 / sixVolumes : Double2{};
    const Double2 errorPerLength = (6 / regularTetRatio) * length * length * perVolume;
    const Double2 error = errorPerLength * length;
    Double2 badnessPerError = error;
    if constexpr (!squared) {
      for (const int k : {0, 1}) {
        if (isSound[k]) badnessPerError[k] = std::pow(error[k], tetErrorPower - 1);
      }
    }
    badnessPerError *= pair.weight;
    const Double2 badness = badnessPerError * error;
    sum += badness;
    gradientSum.Add(-badness * perVolume, pair.normal);
    const Double2 slope = 3 * badnessPerError * errorPerLength;
    for (const auto& [first, second] : pair.spokes) {
      slopes[first] += slope[0];
      slopes[second] += slope[1];
    }
  }
  valid = Sum(degenerateCount) == 0;
  value = Sum(sum) + degenerateTetBadness * Sum(degenerateCount);
}

void TetStar::Evaluate(const Point3d& apex) {
  const Vec3dPair tip(apex - origin, apex - origin);
  for (std::size_t i = 0; i < spokeEnds.size(); ++i) {
    const Double2 length = (tip - spokeEnds[i]).Length();
    for (const int k : {0, 1}) {
      spokeLengths[2 * i + k] = length[k];
      badnessPerLength[2 * i + k] = 0;
    }
  }

  Vec3dPair sum;
  if (tetErrorPower == 2) {
    AddFaces<true>(tip, sum);
  } else {
    AddFaces<false>(tip, sum);
  }

  // A spoke of no length belongs to flat tetrahedra only; this keeps its 0 / 0 out of the sum.
  constexpr double tiny = std::numeric_limits<double>::min();
  for (std::size_t i = 0; i < spokeEnds.size(); ++i) {
    const Double2 slope = {badnessPerLength[2 * i], badnessPerLength[2 * i + 1]};
    const Double2 length = {spokeLengths[2 * i], spokeLengths[2 * i + 1]};
    sum.Add(slope / (length + tiny), tip - spokeEnds[i]);
  }
  gradient = tetErrorPower * Sum(sum);
  lastApex = apex;
  hasValue = true;
}

}  // namespace kelmor
