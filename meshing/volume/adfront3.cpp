#include "meshing/volume/adfront3.h"

#include <algorithm>
#include <limits>

#include "foundation/messages/messages.h"
#include "foundation/search/search_tree.h"

namespace kelmor {
namespace {

// Below this many faces a scan of them all is as fast as the grid.
constexpr int minFacesForGrid = 500;
// The tables are rebuilt whenever this fraction of the faces has been selected.
constexpr int rebuildsPerFront = 10;

std::span<const int> FirstThree(const SurfaceElement& face) { return face.Points().first(3); }

/// The triangle's share of the enclosed volume, by the divergence theorem for the field (x, 0, 0).
double VolumeBehind(const Point3d& a, const Point3d& b, const Point3d& c) {
  return Cross(b - a, c - a).x * (a.x + b.x + c.x) / 6;
}

/// Whether the ray from p in a fixed direction meets the triangle. The direction is one that
/// neither the faces nor the edges of a regular body are likely to have.
bool RayMeets(const Point3d& p, const TriangleCorners& triangle) {
  constexpr Vec3d backwards(-0.123871, -0.15432, 0.43989);
  const Vec3d e1 = triangle[1] - triangle[0];
  const Vec3d e2 = triangle[2] - triangle[0];
  const Vec3d v = p - triangle[0];
  const double det = Determinant(e1, e2, backwards);
  if (det == 0) return false;
  const double s = Determinant(v, e2, backwards) / det;
  if (s < 0 || s > 1) return false;
  const double t = Determinant(e1, v, backwards) / det;
  return t >= 0 && s + t <= 1 && Determinant(e1, e2, v) / det > 0;
}

double Dist2ToBox(const Point3d& p, const Box3d& box) {
  Point3d nearest = p;
  nearest.SetToMax(box.PMin());
  nearest.SetToMin(box.PMax());
  return Dist2(p, nearest);
}

/// Widens the box by a fraction of its extent along each axis.
Box3d Widened(const Box3d& box, double fraction) {
  const Point3d pmax = box.PMax() + fraction * (box.PMax() - box.PMin());
  return {box.PMin() - fraction * (pmax - box.PMin()), pmax};
}

}  // namespace

Adfront3::Adfront3() = default;
Adfront3::~Adfront3() = default;

int Adfront3::AddPoint(const Point3d& p, int globalNr) {
  const Front3dPoint record{.p = p, .globalNr = globalNr};
  if (freePoints.empty()) return frontPoints.Append(record);
  const int pointNr = freePoints.back();
  freePoints.pop_back();
  frontPoints[pointNr] = record;
  if (connectedPairs.InRange(pointNr)) {
    for (const int partner : std::exchange(connectedPairs[pointNr], {})) {
      std::erase(connectedPairs[partner], pointNr);
    }
  }
  return pointNr;
}

int Adfront3::AddFace(const SurfaceElement& face) {
  nFrontFaces++;
  if (face.np == 4) nFrontQuads++;
  enclosedVolume += VolumeContribution(face);

  const auto [a, b, c] = Triangle(face);
  Front3dFace record{.face = face, .box = Box3d(a), .centroid = Center(a, b, c)};
  int minFrontNr = std::numeric_limits<int>::max();
  for (const int pointNr : face.Points()) {
    const Front3dPoint& point = frontPoints[pointNr];
    record.box.AddPoint(point.p);
    minFrontNr = std::min(minFrontNr, point.frontNr);
    if (point.cluster != 0) record.cluster = point.cluster;
  }
  for (const int pointNr : face.Points()) {
    Front3dPoint& point = frontPoints[pointNr];
    point.nFaces++;
    point.cluster = record.cluster;
    point.frontNr = std::min(point.frontNr, minFrontNr + 1);
  }

  const int faceNr = frontFaces.Append(record);
  if (useHash && search.IsCreated()) search.AddElem(record.box, faceNr);
  return faceNr;
}

void Adfront3::DeleteFace(int faceNr) {
  SurfaceElement& face = frontFaces[faceNr].face;
  nFrontFaces--;
  if (face.np == 4) nFrontQuads--;
  enclosedVolume -= VolumeContribution(face);
  for (const int pointNr : face.Points()) {
    if (--frontPoints[pointNr].nFaces == 0) freePoints.push_back(pointNr);
  }
  face.Delete();
}

void Adfront3::AddConnectedPair(const IndexPair& pair) {
  *debugOut << "addconnectedpair " << pair << '\n';
  if (!frontPoints.InRange(pair.i1) || !frontPoints.InRange(pair.i2)) return;
  connectedPairs.SetSize(frontPoints.Size());
  connectedPairs[pair.i1].push_back(pair.i2);
  connectedPairs[pair.i2].push_back(pair.i1);
}

void Adfront3::SetStartFront() {
  for (const Front3dFace& record : frontFaces) {
    if (!record.IsValid()) continue;
    for (const int pointNr : FirstThree(record.face)) frontPoints[pointNr].frontNr = 0;
  }
}

TriangleCorners Adfront3::Triangle(const SurfaceElement& face) const {
  return {GetPoint(face.PNum(1)), GetPoint(face.PNum(2)), GetPoint(face.PNum(3))};
}

double Adfront3::VolumeContribution(const SurfaceElement& face) const {
  const auto [a, b, c] = Triangle(face);
  if (face.np != 4) return VolumeBehind(a, b, c);
  return VolumeBehind(a, b, c) + VolumeBehind(a, c, GetPoint(face.PNum(4)));
}

// ---- Choosing the base face ----

int Adfront3::SelectionValue(const Front3dFace& record) const {
  int value = record.faceClass;
  for (const int pointNr : FirstThree(record.face)) value += frontPoints[pointNr].frontNr;
  return value;
}

int Adfront3::SelectBaseElement() {
  if (rebuildCounter <= 0) {
    RebuildTables();
    rebuildCounter = nFrontFaces / rebuildsPerFront + 1;
    lastBase = 0;
  }
  rebuildCounter--;

  // Going on from the last base face while there are others as good makes the front sweep.
  for (const int faceNr : IndexRange(lastBase + 1, frontFaces.Size())) {
    const Front3dFace& record = frontFaces[faceNr];
    if (!record.IsValid() || SelectionValue(record) > minValue) continue;
    minValue = SelectionValue(record);
    lastBase = faceNr;
    return faceNr;
  }

  int best = 0;
  minValue = std::numeric_limits<int>::max();
  lastBase = 0;
  for (const int faceNr : frontFaces.Indices()) {
    const Front3dFace& record = frontFaces[faceNr];
    if (!record.IsValid() || SelectionValue(record) > minValue) continue;
    minValue = SelectionValue(record);
    best = faceNr;
  }
  return best;
}

void Adfront3::RebuildTables() {
  frontFaces.DeleteIf([](const Front3dFace& record) { return !record.IsValid(); });
  FindClusters();
  RefillSearch();
}

void Adfront3::RefillSearch() {
  if (nFrontFaces < minFacesForGrid) useHash = false;
  if (useHash) search.Create(*this);
}

/// While the clusters are being found, `cluster` is the parent in a union-find forest.
int Adfront3::FindRoot(int pointNr) {
  while (frontPoints[pointNr].cluster != pointNr) {
    int& parent = frontPoints[pointNr].cluster;
    parent = frontPoints[parent].cluster;
    pointNr = parent;
  }
  return pointNr;
}

void Adfront3::FindClusters() {
  for (const Front3dFace& record : frontFaces) {
    for (const int pointNr : record.face.Points()) {
      frontPoints[pointNr].cluster = pointNr;
      frontPoints[pointNr].clusterVolume = 0;
    }
  }
  for (const Front3dFace& record : frontFaces) {
    int root = FindRoot(record.face.PNum(1));
    for (const int pointNr : record.face.Points().subspan(1)) {
      int other = FindRoot(pointNr);
      SortTwo(root, other);
      frontPoints[other].cluster = root;
    }
  }
  for (Front3dFace& record : frontFaces) {
    record.cluster = FindRoot(record.face.PNum(1));
    frontPoints[record.cluster].clusterVolume += VolumeContribution(record.face);
  }

  // A component of negative volume is a void inside another, and the two must see each other.
  const bool hasVoid = std::any_of(frontFaces.begin(), frontFaces.end(), [&](const auto& record) {
    return frontPoints[record.cluster].clusterVolume < 0;
  });
  for (Front3dFace& record : frontFaces) {
    if (hasVoid) record.cluster = 1;
    for (const int pointNr : record.face.Points()) frontPoints[pointNr].cluster = record.cluster;
  }
}

// ---- Cutting out patches ----

/// Visits the valid faces whose boxes meet the box, and perhaps some others.
template <class Visit>
void Adfront3::ForEachFaceInBox(const Box3d& box, Visit visit) {
  if (useHash && !search.IsCreated()) RefillSearch();
  if (useHash) {
    search.ForEachLocal(box, visit);
  } else {
    for (const int faceNr : frontFaces.Indices()) visit(faceNr);
  }
}

/// Fills `candidates` with the valid faces whose boxes meet the box.
void Adfront3::FindFacesInBox(const Box3d& box) {
  candidates.clear();
  ForEachFaceInBox(box, [&](int faceNr) {
    if (frontFaces[faceNr].IsValid() && frontFaces[faceNr].box.Intersects(box)) {
      candidates.push_back(faceNr);
    }
  });
}

void Adfront3::StartPatch(FrontPatch& patch) {
  patch.points.Clear();
  patch.frontPointNr.Clear();
  patch.faces.Clear();
  patch.pairs.clear();
  if (std::ssize(localNrOf) <= frontPoints.Size()) localNrOf.resize(frontPoints.size() + 1, 0);
}

/// Appends the face to `faces`, in local point numbers; not to `frontFaceNr`.
void Adfront3::AppendToPatch(int faceNr, FrontPatch& patch) {
  patch.faces.Append(frontFaces[faceNr].face);
  for (int& pointNr : patch.faces.Last().Points()) {
    int& localNr = localNrOf[pointNr];
    if (localNr == 0) {
      localNr = patch.points.Append(frontPoints[pointNr].p);
      patch.frontPointNr.Append(pointNr);
    }
    pointNr = localNr;
  }
}

void Adfront3::FinishPatch(FrontPatch& patch) {
  for (const int localNr : patch.frontPointNr.Indices()) {
    if (!connectedPairs.InRange(patch.frontPointNr[localNr])) continue;
    for (const int partner : connectedPairs[patch.frontPointNr[localNr]]) {
      const int partnerNr = localNrOf[partner];
      if (partnerNr > localNr) patch.pairs.emplace_back(localNr, partnerNr);
    }
  }
  for (const int pointNr : patch.frontPointNr) localNrOf[pointNr] = 0;
}

/// Completes a patch of which only `frontFaceNr` is given.
void Adfront3::CutOut(FrontPatch& patch) {
  StartPatch(patch);
  for (const int faceNr : patch.frontFaceNr) AppendToPatch(faceNr, patch);
  FinishPatch(patch);
}

int Adfront3::GetLocals(int base, float xh, float rNear, FrontPatch& locals) {
  const Front3dFace& baseFace = frontFaces[base];
  const Point3d& p0 = GetPoint(baseFace.face.PNum(1));
  Box3d cube(p0);
  cube.Increase(xh);

  // Reach is judged by a face's box, not by its centroid: the centroid of a large face can be far
  // away while the face passes close by. The near faces are cut out as they are found, in the
  // order of the search, as each costs a look at its record.
  const double reach2 = double(xh) * xh;
  const double near2 = float(double(rNear) * rNear);
  StartPatch(locals);
  locals.frontFaceNr.Assign(1, base);
  AppendToPatch(base, locals);
  farFaces.clear();
  ForEachFaceInBox(cube, [&](int faceNr) {
    const Front3dFace& record = frontFaces[faceNr];
    if (!record.IsValid() || !record.box.Intersects(cube)) return;
    if (faceNr == base || record.cluster != baseFace.cluster) return;
    if (Dist2(record.centroid, p0) <= near2) {
      locals.frontFaceNr.Append(faceNr);
      AppendToPatch(faceNr, locals);
    } else if (Dist2ToBox(p0, record.box) <= reach2) {
      farFaces.push_back(faceNr);
    }
  });
  locals.nNear = locals.frontFaceNr.Size();
  for (const int faceNr : farFaces) {
    locals.frontFaceNr.Append(faceNr);
    AppendToPatch(faceNr, locals);
  }
  FinishPatch(locals);
  return baseFace.faceClass;
}

bool Adfront3::GetGroup(int faceNr, int maxFaces, FrontPatch& group) {
  // A face joins when its second point is marked, and that point is then looked at: each point
  // once, at the faces whose boxes hold it, which are those that have it as a corner.
  if (std::ssize(isMarked) <= frontPoints.Size()) isMarked.resize(frontPoints.size() + 1, 0);
  if (std::ssize(isInGroup) <= frontFaces.Size()) isInGroup.resize(frontFaces.size() + 1, 0);
  Array<int>& marked = group.frontPointNr;
  marked.Clear();
  group.frontFaceNr.Assign(1, faceNr);
  isInGroup[faceNr] = 1;
  for (const int pointNr : FirstThree(GetFace(faceNr))) {
    marked.Append(pointNr);
    isMarked[pointNr] = 1;
  }
  bool fits = true;
  for (int next = 1; next <= marked.Size() && fits; next++) {
    const Point3d& p = GetPoint(marked[next]);
    ForEachFaceInBox(Box3d(p), [&](int candidate) {
      const Front3dFace& record = frontFaces[candidate];
      if (!fits || isInGroup[candidate] != 0 || !record.IsValid() || !record.box.Contains(p)) {
        return;
      }
      const std::span<const int> points = FirstThree(record.face);
      if (std::count_if(points.begin(), points.end(), [&](int i) { return isMarked[i] != 0; }) <
          2) {
        return;
      }
      isInGroup[candidate] = 1;
      if (group.frontFaceNr.Append(candidate) > maxFaces) fits = false;
      for (const int pointNr : points) {
        if (std::exchange(isMarked[pointNr], 1) == 0) marked.Append(pointNr);
      }
    });
  }
  for (const int pointNr : marked) isMarked[pointNr] = 0;
  for (const int member : group.frontFaceNr) isInGroup[member] = 0;
  if (!fits) return false;

  std::sort(group.frontFaceNr.begin(), group.frontFaceNr.end());
  group.nNear = group.frontFaceNr.Size();
  CutOut(group);
  return true;
}

bool Adfront3::EnclosesOtherFaces(const FrontPatch& group) {
  Box3d box = Box3d::Empty();
  for (const Point3d& p : group.points) box.AddPoint(p);
  FindFacesInBox(box);

  // Faces of a front do not cross, so the centroid speaks for the whole face.
  return std::any_of(candidates.begin(), candidates.end(), [&](int faceNr) {
    if (group.frontFaceNr.Contains(faceNr)) return false;
    int crossings = 0;
    for (const int member : group.frontFaceNr) {
      crossings += RayMeets(frontFaces[faceNr].centroid, Triangle(GetFace(member)));
    }
    return crossings % 2 == 1;
  });
}

// ---- Inside and outside ----

bool Adfront3::Inside(const Point3d& p) const {
  int crossings = 0;
  for (const Front3dFace& record : frontFaces) {
    crossings += record.IsValid() && RayMeets(p, Triangle(record.face));
  }
  return crossings % 2 == 1;
}

void Adfront3::CreateTrees() {
  Box3d bounds = frontPoints.Empty() ? Box3d() : Box3d::Empty();
  for (const Front3dPoint& point : frontPoints) bounds.AddPoint(point.p);
  faceTree = std::make_unique<BoxSearchTree>(Widened(bounds, 0.5));
  for (const int faceNr : frontFaces.Indices()) {
    if (IsValidFace(faceNr)) faceTree->Insert(Widened(frontFaces[faceNr].box, 0.01), faceNr);
  }
}

bool Adfront3::SameSide(const Point3d& p1, const Point3d& p2) const {
  assert(faceTree);
  Array<int> faceList;
  faceTree->GetIntersecting(Box3d(p1, p2), faceList);
  return SameSide(p1, p2, faceList);
}

bool Adfront3::SameSide(const Point3d& p1, const Point3d& p2, std::span<const int> faceList) const {
  int crossings = 0;
  for (const int faceNr : faceList) {
    crossings += IsValidFace(faceNr) && IntersectTriangleLine(Triangle(GetFace(faceNr)), p1, p2);
  }
  return crossings % 2 == 0;
}

}  // namespace kelmor
