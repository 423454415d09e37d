/*
 * Computes the summed badness of a star of tetrahedra and its gradient for a given apex. SetFaces
 * does the work that does not depend on the apex: it numbers the distinct corner points as spokes
 * and stores a plane and perimeter for each triangle, two to a record. Evaluate then finds the
 * volumes and, only if all are positive, lets SumBadness use them. Its results stay cached until
 * another apex is asked about or SetFaces is called again.
 */
#include "meshing/optimize/tet_star.h"

#include "mesh/tet_badness.h"

namespace kelmor {

/// Whether a point is new cannot be predicted, so each is stored and only a new one is counted.
void TetStar::NumberSpokes(std::span<const IndexTriple> triangles) {
  spokeOfPoint.SetSize(points.Size());
  // The extra slot takes the filler written after the loop when all corners are distinct: one
  // triangle gives 3 points and a filler in the fourth slot.
  spokePoints.resize(3 * triangles.size() + 1);
  int count = 0;
  for (const IndexTriple& triangle : triangles) {
    for (const int point : {triangle.i1, triangle.i2, triangle.i3}) {
      int& spoke = spokeOfPoint[point];
      // For triangles 7, 8, 9 and 7, 9, 5 the spokes are 7, 8, 9, 5. The repeated 7 and 9 are
      // written to the fourth slot too, but 5 overwrites them.
      const int isNew = spoke == 0 ? 1 : 0;
      spokePoints[count] = point;
      count += isNew;
      spoke += isNew * count;
    }
  }
  // An odd number is made up by a spoke that no face uses.
  spokePoints[count] = triangles[0].i1;
  // Keeps the filler for an odd count, 3 becoming 4, and cuts it off for an even one.
  spokePoints.resize(count + count % 2);
}

void TetStar::SetFaces(std::span<const IndexTriple> triangles) {
  hasValue = false;
  faces.resize((triangles.size() + 1) / 2);
  spokeEnds.clear();
  // Without faces, any finite apex is valid and has the value 0.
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
    // Of five triangles, the third record holds the last one twice, the second time with weight 0.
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
    // The normal is twice the triangle's area long, so its product with apex - a is six times the
    // volume. For a right triangle with unit legs and an apex at height 1 that is 1, for a volume
    // of 1/6.
    pair.volumeAtOrigin = -(pair.normal * a);
    pair.weight = Double2{1, isFull ? 1.0 : 0.0};
  }

  for (std::size_t i = 0; i < spokePoints.size(); i += 2) {
    spokeEnds.push_back(positions(spokePoints[i], spokePoints[i + 1]));
  }
  // Clearing just the entries in use leaves the table all zero for the next call, without a pass
  // over the whole mesh.
  for (const int point : spokePoints) spokeOfPoint[point] = 0;
  spokeLengths.resize(spokePoints.size());
  badnessPerLength.resize(spokePoints.size());
}

bool TetStar::FindVolumes(const Vec3dPair& apex) {
  // Only the sign of the minimum matters, so it may start at any positive number.
  Double2 least = {1, 1};
  for (FacePair& pair : faces) {
    pair.sixVolumes = pair.normal * apex + pair.volumeAtOrigin;
    least = least < pair.sixVolumes ? least : pair.sixVolumes;
  }
  return least[0] > 0 && least[1] > 0;
}

/// With l the sum of its edges and V its volume, a tetrahedron's error is e = l³ / (c V) and its
/// badness e^p. The gradient of that is p e^p (3 grad l / l − grad V / V), where grad l is the sum
/// of the directions of three spokes.
template <bool squared>
void TetStar::SumBadness(const Vec3dPair& apex) {
  double* const lengths = spokeLengths.data();
  double* const slopes = badnessPerLength.data();
  for (std::size_t i = 0; i < spokeEnds.size(); ++i) {
    const Double2 length = (apex - spokeEnds[i]).Length();
    for (const int k : {0, 1}) {
      lengths[2 * i + k] = length[k];
      slopes[2 * i + k] = 0;
    }
  }

  Double2 sum{};
  Vec3dPair gradientSum;
  for (const FacePair& pair : faces) {
    const auto [a, b, c] = pair.spokes;
    const Double2 length = pair.perimeter + Double2{lengths[a[0]], lengths[a[1]]} +
                           Double2{lengths[b[0]], lengths[b[1]]} +
                           Double2{lengths[c[0]], lengths[c[1]]};
    const Double2 perVolume = 1 / pair.sixVolumes;
    // The stored volume is six times V, hence the factor 6; the c of the formula is
    // regularTetRatio.
    const Double2 errorPerLength = (6 / regularTetRatio) * length * length * perVolume;
    const Double2 error = errorPerLength * length;
    // This is e^(p-1), which is e itself when p is 2. The weight enters here, so a doubled face
    // adds nothing to the sum, the slopes or the gradient.
    const Double2 badnessPerError = pair.weight * (squared ? error : Pow(error, tetErrorPower - 1));
    const Double2 badness = badnessPerError * error;
    sum += badness;
    gradientSum.Add(-badness * perVolume, pair.normal);
    const Double2 slope = badnessPerError * errorPerLength;
    // Added one by one because both faces of a pair may share a spoke, and both contributions must
    // count.
    for (const int k : {0, 1}) {
      slopes[a[k]] += slope[k];
      slopes[b[k]] += slope[k];
      slopes[c[k]] += slope[k];
    }
  }

  for (std::size_t i = 0; i < spokeEnds.size(); ++i) {
    const Double2 slope = {slopes[2 * i], slopes[2 * i + 1]};
    const Double2 length = {lengths[2 * i], lengths[2 * i + 1]};
    // The slope is the sum of badness / l over the tetrahedra at this spoke, so its direction is
    // needed just once. A filler spoke has slope 0.
    gradientSum.Add(3 * slope / length, apex - spokeEnds[i]);
  }
  value = Sum(sum);
  // The factor p, common to all terms of the gradient, is applied once here.
  gradient = tetErrorPower * Sum(gradientSum);
}

void TetStar::Evaluate(const Point3d& apex) {
  lastApex = apex;
  hasValue = true;
  const Vec3dPair tip(apex - origin, apex - origin);
  // The volumes must be found before SumBadness, which divides by them.
  valid = IsFinite(apex) && FindVolumes(tip);
  if (!valid) {
    value = degenerateTetBadness;
    gradient = {};
  } else if (tetErrorPower == 2) {
    SumBadness<true>(tip);
  } else {
    SumBadness<false>(tip);
  }
}

}  // namespace kelmor
