/*
 * Decides whether one complete mapping of a rule onto the patch is valid and better than the best
 * so far, and saves what the rule would do. The steps hand data on, so their order is fixed: the
 * placed points feed the orientation, badness, length and free-zone tests, the point test leaves
 * the box bits that the last face test reads, and faces found to cancel are noted in `faceMap` for
 * the result. An accepted mapping lowers `minTetErr` for those that follow.
 */
#include <algorithm>
#include <cmath>

#include "meshing/rules/rule_test_mode.h"
#include "meshing/volume/rule_application3d.h"

namespace kelmor {
namespace {

// Six times the volume, in the plain frame, below which a tetrahedron is refused or counts as flat.
constexpr double minOrientation = 1e-7;
constexpr double minDeterminant = 1e-8;
constexpr double minPyramidHeight = 1e-8;
constexpr double flatTetBadness = 1e10;
constexpr double flatPyramidBadness = 1e8;

// Six times the signed volume, positive when p1, p2, p3 run clockwise as seen from p4: (0,0,0),
// (1,0,0), (0,1,0), (0,0,-1) gives 1.
double TetDeterminant(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4) {
  return -Determinant(p2 - p1, p3 - p1, p4 - p1);
}

// A point on the box's surface is beyond no side and gives 0. One past maxx and below minz gives 2
// + 16 = 18.
std::uint8_t SidesBeyond(const Box3d& box, const Point3d& p) {
  return (p.x < box.minx) | (p.x > box.maxx) << 1 | (p.y < box.miny) << 2 | (p.y > box.maxy) << 3 |
         (p.z < box.minz) << 4 | (p.z > box.maxz) << 5;
}

}  // namespace

double CalcElBadness(const Array<Point3d>& points, const Element& element) {
  if (element.np == 5) {
    // Only the apex counts: the base is taken to lie in the plane z = 0 with the apex below it.
    // Height 1 gives the best value, 2; height 0.5 gives 2.5.
    const double height = -points[element.PNum(5)].z;
    return height < minPyramidHeight ? flatPyramidBadness : 1 / height + height;
  }
  if (element.np != 4) return 0;

  const Point3d& p1 = points[element.PNum(1)];
  const Point3d& p2 = points[element.PNum(2)];
  const Point3d& p3 = points[element.PNum(3)];
  const Point3d& p4 = points[element.PNum(4)];
  const double det = TetDeterminant(p1, p2, p3, p4);
  if (det < minDeterminant) return flatTetBadness;
  // The edge sum and the cube root scale alike, so only the shape matters. With edges of length 1,
  // det is 0.707 and the result 6 / 0.891 / 12 = 0.56.
  const double edges =
      Dist(p1, p2) + Dist(p1, p3) + Dist(p1, p4) + Dist(p2, p3) + Dist(p2, p4) + Dist(p3, p4);
  return edges / std::cbrt(det) / 12;
}

// The tests run from the cheapest to the dearest, and most mappings never reach the free zone.
void RuleApplication3d::Evaluate() {
  if (!HasEdgesAndPairs()) return;
  if (tracing) {
    TraceLine(tracing, "Mapping found!!: Rule ", rule->name);
    for (const int localPoint : pointMap) *debugOut << localPoint << ' ';
    TraceLine(tracing, "");
  }
  records[ruleNr].mapCount++;

  PlacePoints();
  if (!IsWellOriented()) return;
  // Stays 0 for a rule that makes only prisms. Once accepted, such a mapping cannot be beaten,
  // because the comparison with `minTetErr` is strict.
  float tetErr = 0;
  for (const Element& element : rule->elements) {
    tetErr = std::max(tetErr, float(CalcElBadness(placedPoints, element)));
  }
  TraceLine(tracing, "teterr = ", tetErr, "minteterr = ", minTetErr);
  if (!(tetErr < minTetErr) || !ShortensFront() || !FreeZoneIsEmpty()) return;

  TraceLine(tracing, "Rule ok\nuse rule");
  if (tracing) records[ruleNr].problemText = "Rule ok";
  // Acceptance is bounded by `tolClass` times `ruleTolerance`, so a mapping may be saved but not
  // counted: class 2 with tolerance 3 accepts a badness of 4, which is not below 2.
  if (float(trial->tolClass) > tetErr) records[ruleNr].canCount++;
  found = ruleNr;
  minTetErr = tetErr;
  SaveResult();
}

bool RuleApplication3d::HasEdgesAndPairs() const {
  // `MapPoints` uses at most one edge to choose a point, and points mapped by faces were not
  // checked for edges, so all of them are checked here.
  for (const IndexPair& edge : rule->edges) {
    if (!IsNearEdge(pointMap[edge.i2], pointMap[edge.i1])) return false;
  }
  for (const Element& element : rule->elements) {
    const auto isPair = [&](int i, int j) {
      return IsPair(pointMap[element.PNum(i)], pointMap[element.PNum(j)]);
    };
    if (element.np == 6 && !(isPair(1, 4) && isPair(2, 5) && isPair(3, 6))) return false;
    if (element.np == 5 && !(isPair(2, 3) && isPair(1, 4))) {
      TraceLine(tracing, "map pyramid, rule = ", rule->name, "\nno pair");
      return false;
    }
  }
  return true;
}

// Starts each new point at its reference position and adds a linear form of the displacements of
// the mapped points. If two points move by 0.2 and 0.4 in x and both coefficients are 0.5, the new
// x moves by 0.3.
void RuleApplication3d::PlacePoints() {
  const int refCount = rule->refPointCount;
  placedPoints.SetSize(rule->points.Size());
  for (const int i : IndexRange(1, refCount)) placedPoints[i] = trial->points[pointMap[i]];

  const DenseMatrix& forms = rule->newPointMatrix;
  for (const int i : IndexRange(refCount + 1, rule->points.Size())) {
    placedPoints[i] = rule->points[i];
    for (const int j : IndexRange(1, refCount)) {
      const Vec3d shift = placedPoints[j] - rule->points[j];
      const auto form = [&](int row) {
        return Vec3d(forms(row, 3 * j - 2), forms(row, 3 * j - 1), forms(row, 3 * j)) * shift;
      };
      // With 4 reference points, new point 6 has rows 4 to 6, and reference point 2 has columns 4
      // to 6.
      const int zRow = 3 * (i - refCount);
      placedPoints[i] += Vec3d(form(zRow - 2), form(zRow - 1), form(zRow));
    }
  }
}

bool RuleApplication3d::IsWellOriented() {
  const Array<Point3d>& p = placedPoints;
  for (const IndexQuad& tet : rule->orientations) {
    // The negated comparison also refuses a determinant that is not a number.
    if (!(TetDeterminant(p[tet.i1], p[tet.i2], p[tet.i3], p[tet.i4]) >= minOrientation)) {
      return Refuse("Orientation wrong");
    }
  }
  return true;
}

/// A rule that puts as many faces back as it takes could go on for ever. With the flag "l" it
/// must at least not lengthen their edges.
bool RuleApplication3d::ShortensFront() {
  if (!rule->HasFlag('l')) return true;
  // An edge shared by two faces of the same sum counts twice, once for each.
  const auto perimeter = [&](int faceNr) {
    const SurfaceElement& face = rule->faces[faceNr];
    double length = 0;
    for (int j = 1; j <= 3; j++) {
      length += Dist(placedPoints[face.PNum(j)], placedPoints[face.PNumMod(j + 1)]);
    }
    return length;
  };
  double oldLength = 0;
  double newLength = 0;
  for (const int face : rule->deletedFaces) oldLength += perimeter(face);
  for (const int face : IndexRange(rule->refFaceCount + 1, rule->faces.Size())) {
    newLength += perimeter(face);
  }
  return oldLength >= newLength || Refuse("oldlen < newlen");
}

bool RuleApplication3d::FreeZoneIsEmpty() {
  // The tolerance is cut to a whole number: class 2 with 1.7 places the zone for class 3. The
  // placement lives in the rule and lasts until its next one, so `SaveResult` copies the zone.
  rule->PlaceFreeZone(placedPoints, trial->tolClass + int(trial->ruleTolerance));
  if (!rule->FreeZoneIsConvex()) return Refuse("Freezone not convex");
  if (tracing) {
    TraceLine(tracing, "Freezone: ");
    for (const Point3d& p : rule->placedFreezone) TraceLine(tracing, p);
  }
  for (const int i : IndexRange(rule->refPointCount + 1, rule->points.Size())) {
    if (!rule->PointInFreeZone(placedPoints[i])) {
      return Refuse("Newpoint ", placedPoints[i], " outside convex hull");
    }
  }
  // An earlier mapping may have left matches for the new faces. The entries of the reference faces
  // must stay, as the search needs them for unmapping.
  std::fill(faceMap.begin() + rule->refFaceCount, faceMap.end(), 0);
  return NoNeighbourInFreeZone() && NoPointInFreeZone() && NoOtherFaceInFreeZone();
}

/// The near faces at the mapped points are few, and are what usually stands in the way.
bool RuleApplication3d::NoNeighbourInFreeZone() {
  // A new number outdates the marks in `lastZoneOf` without clearing them. A face at several
  // mapped points is tested once, and `NoOtherFaceInFreeZone` skips it.
  zoneCount++;
  for (const int refPoint : IndexRange(1, rule->refPointCount)) {
    for (const int localFace : NearFacesAt(pointMap[refPoint])) {
      if (faceUsed[localFace] || std::exchange(lastZoneOf[localFace], zoneCount) == zoneCount)
        continue;
      if (!FaceIsNoObstacle(localFace)) return false;
    }
  }
  return true;
}

bool RuleApplication3d::NoOtherFaceInFreeZone() {
  for (const int localFace : patch->faces.Indices()) {
    const SurfaceElement& face = patch->faces[localFace];
    // Corners with a common bit are all beyond one side, so the face misses the box: 2, 18 and 2
    // leave 2. Bits 1, 2 and 4 leave 0, and the face is tested. For a triangle the last term
    // repeats corner 3.
    const bool missesBox = beyondBox[face.PNum(1)] & beyondBox[face.PNum(2)] &
                           beyondBox[face.PNum(3)] & beyondBox[face.PNum(face.np)];
    if (missesBox || faceUsed[localFace] || lastZoneOf[localFace] == zoneCount) continue;
    if (!FaceIsNoObstacle(localFace)) return false;
  }
  return true;
}

/// Also fills `beyondBox`.
bool RuleApplication3d::NoPointInFreeZone() {
  beyondBox.SetSize(trial->points.Size());
  for (const int localPoint : trial->points.Indices()) {
    const Point3d& p = trial->points[localPoint];
    beyondBox[localPoint] = SidesBeyond(rule->freezoneBox, p);
    // Mapped points belong to the rule and are exempt; the box bits spare distant points the
    // costlier zone test.
    if (beyondBox[localPoint] == 0 && refPointOf[localPoint] == 0 && rule->PointInFreeZone(p)) {
      return Refuse("Point ", localPoint, " in Freezone");
    }
  }
  return true;
}

bool RuleApplication3d::FaceIsNoObstacle(int localFace) {
  const SurfaceElement& face = patch->faces[localFace];
  const Array<Point3d>& p = trial->points;
  const int a = face.PNum(1);
  const int b = face.PNum(2);
  const int c = face.PNum(3);
  if (face.np == 4) {
    const int d = face.PNum(4);
    return !rule->QuadInFreeZone({p[a], p[b], p[c], p[d]},
                                 {refPointOf[a], refPointOf[b], refPointOf[c], refPointOf[d]}) ||
           Refuse("Quad in freezone: ", a, " - ", b, " - ", c, " - ", d);
  }
  return !rule->TriangleInFreeZone({p[a], p[b], p[c]},
                                   {refPointOf[a], refPointOf[b], refPointOf[c]}) ||
         ClosesWithNewFace(localFace) || Refuse("Triangle in freezone: ", a, " - ", b, " - ", c);
}

/// Whether the triangle is a new triangle of the rule seen from the other side. The two then
/// cancel.
bool RuleApplication3d::ClosesWithNewFace(int localFace) {
  const SurfaceElement& face = patch->faces[localFace];
  for (const int n : IndexRange(rule->refFaceCount + 1, rule->faces.Size())) {
    const SurfaceElement& newFace = rule->faces[n];
    for (int shift = 1; newFace.np == 3 && shift <= 3; shift++) {
      // The corners are compared in the order 1, 3, 2, from each start: a new face on local points
      // 7, 9, 4 matches 7-4-9, 4-9-7 and 9-7-4. A new point has 0 in `pointMap` and matches
      // nothing.
      if (face.PNumMod(shift) == pointMap[newFace.PNum(1)] &&
          face.PNumMod(shift + 1) == pointMap[newFace.PNum(3)] &&
          face.PNumMod(shift + 2) == pointMap[newFace.PNum(2)]) {
        faceMap[n] = localFace;
        return true;
      }
    }
  }
  return false;
}

void RuleApplication3d::SaveResult() {
  const int refCount = rule->refPointCount;
  const auto inLocalNumbers = [&](auto record) {
    for (int& point : record.Points()) {
      // With 20 local and 5 reference points, rule point 7 becomes 22. The record is a copy, so
      // the rule keeps its own numbers.
      point = point <= refCount ? pointMap[point] : trial->points.Size() + point - refCount;
    }
    return record;
  };

  result.newPoints.Clear();
  for (const int i : rule->points.Indices()) {
    if (i > refCount) {
      result.newPoints.Append(placedPoints[i]);
    } else if (ruleTestMode) {
      TraceLine(tracing, "P", i, ": Ref: ", rule->points[i], "  is: ", placedPoints[i]);
    }
  }

  result.deletedFaces.Clear();
  result.newFaces.Clear();
  // The local numbers must be taken now, since the search resets `faceMap` as it backtracks.
  for (const int face : rule->deletedFaces) result.deletedFaces.Append(faceMap[face]);
  for (const int face : IndexRange(rule->refFaceCount + 1, rule->faces.Size())) {
    // A new face that cancels with a local one is not added; the local face is deleted instead, so
    // the front keeps neither.
    if (faceMap[face] != 0) {
      result.deletedFaces.Append(faceMap[face]);
    } else {
      result.newFaces.Append(inLocalNumbers(rule->faces[face]));
    }
  }

  result.freezone = rule->placedFreezone;
  result.elements.Clear();
  for (const Element& element : rule->elements) result.elements.Append(inLocalNumbers(element));
}

}  // namespace kelmor
