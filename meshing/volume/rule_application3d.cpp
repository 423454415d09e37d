#include "meshing/volume/rule_application3d.h"

#include <algorithm>
#include <numeric>

#include "meshing/rules/rule_test_mode.h"

namespace kelmor {
namespace {

// The nearness of a point that only far faces have. No rule reaches it.
constexpr int outOfReach = 214748364;
// A face that has failed this often is worth a trace of every rule.
constexpr int lastUntracedClass = 8;

/// The corner of a local face that corner j of a reference face is mapped to.
int RotatedCorner(const SurfaceElement& face, int rotation, int j) {
  const int position = rotation + j - 1;
  return face.pnum[position < face.np ? position : position - face.np];
}

}  // namespace

RuleApplication3d::RuleApplication3d(RuleSet3d ruleSet)
    : rules(std::move(ruleSet.rules)), records(rules.Size()), tolfak(ruleSet.tolfak) {
  for (const MeshingRule3d& each : rules) {
    for (const int nearness : each.pnearness) {
      if (nearness != MeshingRule3d::anyNearness)
        largestNearness = std::max(largestNearness, nearness);
    }
  }
}

// ---- The patch ----

void RuleApplication3d::SetPatch(const FrontPatch& locals) {
  patch = &locals;
  refPointOf.Assign(patch->points.Size(), 0);
  faceUsed.Assign(patch->faces.Size(), 0);
  zoneCount = 0;
  lastZoneOf.Assign(patch->faces.Size(), 0);
  ListFacesAtPoints();
  ComputeNearness();
}

void RuleApplication3d::ListFacesAtPoints() {
  // Counted one place up, so that the sums give the first place of each point and the faces go
  // in in ascending order. The second pass reads the corners from a compact list of their own,
  // not from the faces, and fills from a copy of the first places: both cost less than the
  // faces and a cursor that is the result as well.
  firstFaceAt.assign(patch->points.size() + 2, 0);
  corners.clear();
  for (const int face : IndexRange(1, patch->nNear)) {
    for (const int point : patch->faces[face].Points()) {
      firstFaceAt[point + 1]++;
      corners.push_back(point);
    }
  }
  std::partial_sum(firstFaceAt.begin(), firstFaceAt.end(), firstFaceAt.begin());
  nextFaceAt.assign(firstFaceAt.begin(), firstFaceAt.end());
  facesAtPoints.resize(firstFaceAt.back());
  const int* corner = corners.data();
  for (const int face : IndexRange(1, patch->nNear)) {
    for (int n = patch->faces[face].np; n > 0; n--) facesAtPoints[nextFaceAt[*corner++]++] = face;
  }
}

void RuleApplication3d::ComputeNearness() {
  // Near faces need not hang together. Unless a rule could reach across to them, the two sides of
  // a hollow body would never meet.
  localPNearness.SetSize(patch->points.Size());
  for (const int point : localPNearness.Indices()) {
    localPNearness[point] = NearFacesAt(point).empty() ? outOfReach : MeshingRule3d::anyNearness;
  }

  // Breadth first from the base face, as far as a rule tells one nearness from another.
  pointsByNearness.clear();
  const auto reach = [&](int point, int nearness) {
    if (localPNearness[point] <= nearness) return;
    localPNearness[point] = nearness;
    pointsByNearness.push_back(point);
  };
  for (const int point : patch->faces[1].Points()) reach(point, 0);
  for (std::size_t next = 0; next < pointsByNearness.size(); next++) {
    const int point = pointsByNearness[next];
    const int nearness = localPNearness[point] + 1;
    if (nearness > largestNearness) break;
    for (const int face : NearFacesAt(point)) {
      for (const int neighbour : patch->faces[face].Points()) reach(neighbour, nearness);
    }
    for (const IndexPair& pair : patch->pairs) {
      if (pair.Contains(point)) reach(pair.i1 + pair.i2 - point, nearness);
    }
  }

  localFNearness.Assign(patch->nNear, 0);
  for (const int face : localFNearness.Indices()) {
    for (const int point : patch->faces[face].Points()) {
      localFNearness[face] += localPNearness[point];
    }
  }
}

std::span<const int> RuleApplication3d::NearFacesAt(int point) const {
  return {facesAtPoints.begin() + firstFaceAt[point],
          facesAtPoints.begin() + firstFaceAt[point + 1]};
}

bool RuleApplication3d::IsNearEdge(int a, int b) const {
  for (const int faceNr : NearFacesAt(a)) {
    const SurfaceElement& face = patch->faces[faceNr];
    int previous = face.PNum(face.np);
    for (const int point : face.Points()) {
      if ((point == a && previous == b) || (point == b && previous == a)) return true;
      previous = point;
    }
  }
  return false;
}

void RuleApplication3d::NearEdgeNeighbours(int point, std::vector<int>& neighbours) const {
  neighbours.clear();
  for (const int faceNr : NearFacesAt(point)) {
    const SurfaceElement& face = patch->faces[faceNr];
    int previous = face.PNum(face.np);
    for (const int next : face.Points()) {
      if (next == point) neighbours.push_back(previous);
      if (previous == point) neighbours.push_back(next);
      previous = next;
    }
  }
  std::sort(neighbours.begin(), neighbours.end());
  neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
}

bool RuleApplication3d::IsPair(int a, int b) const {
  const std::vector<IndexPair>& pairs = patch->pairs;
  return std::find(pairs.begin(), pairs.end(), IndexPair(a, b).Sorted()) != pairs.end();
}

// ---- The search for mappings ----

int RuleApplication3d::ApplyRules(const RuleTrial3d& ruleTrial) {
  trial = &ruleTrial;
  callCount++;
  if (ruleTestMode) *debugOut << "cnt = " << callCount << " class = " << trial->tolClass << '\n';
  maxErr = float(trial->tolClass * tolfak * trial->tolClass);
  minTetErr = float(trial->tolClass * trial->ruleTolerance);
  found = 0;
  for (const int nr : rules.Indices()) TryRule(nr);
  return found;
}

void RuleApplication3d::TryRule(int nr) {
  ruleNr = nr;
  rule = &rules[nr];
  std::string& problemText = records[nr].problemText;
  problemText.clear();
  if (rule->faces[1].np != patch->faces[1].np) return;
  const bool isDue = rule->quality <= trial->tolClass;
  if (ruleTestMode) problemText = isDue ? "no mapping found" : "Quality not ok";
  if (!isDue) return;

  tracing = ruleTestMode || rule->HasFlag('t') || trial->tolClass > lastUntracedClass;
  TraceLine(tracing, "Rule ", nr, " = ", rule->name);
  pointMap.Assign(rule->points.Size(), 0);
  pointUsed.Assign(rule->points.Size(), 0);
  faceMap.Assign(rule->faces.Size(), 0);
  neighbourCandidates.resize(rule->points.size() + 1);
  MapFace(1, 1, trial->rotation);
  MapFaces(2);
  UnmapFace(1);
  TraceLine(tracing, "end rule");
}

/// Tries every image of this reference face and of those after it, in ascending order.
void RuleApplication3d::MapFaces(int refFace) {
  if (refFace > rule->refFaceCount) {
    TraceLine(tracing, "Faces Ok");
    MapPoints(1);
    return;
  }
  for (const int point : rule->faces[refFace].Points()) {
    if (pointMap[point] == 0) continue;
    for (const int localFace : NearFacesAt(pointMap[point])) TryFace(refFace, localFace);
    return;
  }
  for (const int localFace : IndexRange(1, patch->nNear)) TryFace(refFace, localFace);
}

void RuleApplication3d::TryFace(int refFace, int localFace) {
  const int np = rule->faces[refFace].np;
  if (faceUsed[localFace] || localFNearness[localFace] > rule->faceNearness[refFace] ||
      patch->faces[localFace].np != np) {
    return;
  }
  for (const int rotation : IndexRange(1, np)) {
    if (!FaceFits(refFace, localFace, rotation)) continue;
    MapFace(refFace, localFace, rotation);
    MapFaces(refFace + 1);
    UnmapFace(refFace);
  }
}

bool RuleApplication3d::FaceFits(int refFace, int localFace, int rotation) const {
  const SurfaceElement& face = rule->faces[refFace];
  for (const int j : IndexRange(1, face.np)) {
    const int refPoint = face.PNum(j);
    const int localPoint = RotatedCorner(patch->faces[localFace], rotation, j);
    const int image = pointMap[refPoint];
    if (image != 0 ? image != localPoint : !PointFits(refPoint, localPoint)) return false;
  }
  return true;
}

bool RuleApplication3d::PointFits(int refPoint, int localPoint) const {
  return refPointOf[localPoint] == 0 &&
         rule->PointDistance(refPoint, trial->points[localPoint]) <= maxErr;
}

void RuleApplication3d::MapFace(int refFace, int localFace, int rotation) {
  const SurfaceElement& face = rule->faces[refFace];
  faceMap[refFace] = localFace;
  faceUsed[localFace] = 1;
  for (const int j : IndexRange(1, face.np)) {
    const int refPoint = face.PNum(j);
    pointMap[refPoint] = RotatedCorner(patch->faces[localFace], rotation, j);
    refPointOf[pointMap[refPoint]] = refPoint;
    pointUsed[refPoint]++;
  }
}

void RuleApplication3d::UnmapFace(int refFace) {
  faceUsed[std::exchange(faceMap[refFace], 0)] = 0;
  for (const int refPoint : rule->faces[refFace].Points()) {
    if (--pointUsed[refPoint] == 0) refPointOf[std::exchange(pointMap[refPoint], 0)] = 0;
  }
}

/// Tries every image of the reference points, from this one on, that no face has mapped.
void RuleApplication3d::MapPoints(int refPoint) {
  while (refPoint <= rule->refPointCount && pointMap[refPoint] != 0) refPoint++;
  if (refPoint > rule->refPointCount) {
    Evaluate();
    return;
  }
  const auto tryPoint = [&](int localPoint) {
    if (localPNearness[localPoint] > rule->pnearness[refPoint] || !trial->allowPoint[localPoint] ||
        !PointFits(refPoint, localPoint)) {
      return;
    }
    pointMap[refPoint] = localPoint;
    refPointOf[localPoint] = refPoint;
    MapPoints(refPoint + 1);
    refPointOf[localPoint] = 0;
    pointMap[refPoint] = 0;
  };

  // A point that must have an edge to a point already mapped can only be one of its neighbours.
  // Every other point would be refused with the complete mapping, so the neighbours, in the same
  // ascending order, give the same result without a look at the whole patch.
  for (const IndexPair& edge : rule->edges) {
    const int other = edge.i1 == refPoint ? edge.i2 : edge.i2 == refPoint ? edge.i1 : 0;
    if (other == 0 || pointMap[other] == 0) continue;
    std::vector<int>& candidates = neighbourCandidates[refPoint];
    NearEdgeNeighbours(pointMap[other], candidates);
    for (const int localPoint : candidates) tryPoint(localPoint);
    return;
  }
  for (const int localPoint : patch->points.Indices()) tryPoint(localPoint);
}

}  // namespace kelmor
