/*
 * Adds to, shrinks and queries the arrays of a mesh, which refer to each other by numbers that
 * start at 1, with 0 for "none". The Add functions append under the lock and make sure that each
 * point named has a type. Compress and SetNP take points away, and both leave it to KeepPoints to
 * move the remaining ones and to renumber parents, open segments and identifications. The rest
 * answers questions about faces, extent, vertices and identified points.
 */
#include "mesh/mesh.h"

#include <numeric>
#include <span>
#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {
namespace {

// `numbers` must not be empty, as there would be no largest element to dereference.
int Largest(std::span<const int> numbers) {
  return *std::max_element(numbers.begin(), numbers.end());
}

/// Fills each gap with the last record.
template <typename Record>
void RemoveDeleted(Array<Record>& records) {
  // The index stays put after a deletion, because the record moved in may be deleted as well. The
  // order is not kept: A, x, B, C with x deleted becomes A, C, B, so numbers of elements held
  // elsewhere go stale.
  for (int i = 1; i <= records.Size();) {
    if (records[i].IsDeleted()) {
      records.DeleteElement(i);
    } else {
      ++i;
    }
  }
}

/// Calls `visit` with a reference to each point number that keeps its point in the mesh.
template <typename Visitor>
void ForEachPointUse(Mesh& mesh, Visitor visit) {
  // Open segments are left out: they do not keep a point alive, and KeepPoints renumbers or drops
  // them.
  const auto visitAll = [&](auto& elements) {
    for (auto& element : elements) {
      for (int& point : element.Points()) visit(point);
    }
  };
  visitAll(mesh.volumeElements);
  visitAll(mesh.surfaceElements);
  visitAll(mesh.openElements);
  for (Segment& segment : mesh.segments) {
    visit(segment.p1);
    visit(segment.p2);
    if (segment.middle != 0) visit(segment.middle);
  }
  for (int& point : mesh.lockedPoints) visit(point);
}

}  // namespace

void Mesh::GrowPointTypes(int count) {
  while (pointTypes.Size() < count) pointTypes.Append(PointType::Inner);
}

int Mesh::AddPoint(const Point3d& p) {
  const SyncLock lock(mutex);
  RenewTimeStamp();
  // Marks the vertex count as unknown until UpdateNumVertices is run; Compress does not work it
  // out in that state.
  vertexCount = -1;
  // The types may already reach further, since an element can be added before its points. The
  // point then keeps the type that element gave it.
  GrowPointTypes(points.Size() + 1);
  return points.Append(p);
}

int Mesh::AddSegment(const Segment& segment) {
  const SyncLock lock(mutex);
  RenewTimeStamp();
  GrowPointTypes(std::max(segment.p1, segment.p2));
  // Needs the growth above, so that both ends have an entry.
  for (const int end : {segment.p1, segment.p2}) Constrain(end, PointType::Edge);
  return segments.Append(segment);
}

int Mesh::AddSurfaceElement(const SurfaceElement& element) {
  const SyncLock lock(mutex);
  RenewTimeStamp();
  GrowPointTypes(Largest(element.Points()));
  for (const int point : element.Points()) Constrain(point, PointType::Surface);
  return surfaceElements.Append(element);
}

int Mesh::AddVolumeElement(const Element& element) {
  const SyncLock lock(mutex);
  RenewTimeStamp();
  GrowPointTypes(Largest(element.Points()));
  const int number = volumeElements.Append(element);
  // Cleared on the stored record, since the element passed in may carry the flag from an earlier
  // test.
  volumeElements[number].flags.legalityTested = false;
  return number;
}

int Mesh::AddFaceDescriptor(const FaceDescriptor& face) {
  const SyncLock lock(mutex);
  return faceDescriptors.Append(face);
}

int Mesh::AddLockedPoint(int point) {
  const SyncLock lock(mutex);
  return lockedPoints.Append(point);
}

// Starts over with a new mesh, but the dimension, the global size, the size tree, the bisection
// count and the major time stamp are carried across.
void Mesh::Clear() {
  const SyncLock lock(mutex);
  Mesh empty;
  empty.dimension = dimension;
  empty.globalH = globalH;
  empty.meshSizeTree = std::move(meshSizeTree);
  empty.bisectionCount = bisectionCount;
  empty.majorTimeStamp = majorTimeStamp;
  *this = std::move(empty);
}

void Mesh::DeleteVolumeElements() {
  const SyncLock lock(mutex);
  volumeElements.Clear();
  // Also removes the points that only volume elements used.
  Compress();
}

void Mesh::Compress() {
  const SyncLock lock(mutex);
  // Deleted records must go first, or their points would still count as used.
  RemoveDeleted(volumeElements);
  RemoveDeleted(surfaceElements);
  RemoveDeleted(segments);

  Array<int> newNumbers(points.Size());
  // Marks the used points, and the loop below turns the marks into numbers. If 1, 3 and 5 of five
  // points are used, 1 0 1 0 1 becomes 1 0 2 0 3, so the remaining points keep their order.
  ForEachPointUse(*this, [&](int point) { newNumbers[point] = 1; });
  int usedCount = 0;
  for (int& number : newNumbers) {
    if (number != 0) number = ++usedCount;
  }
  if (usedCount < points.Size()) {
    ForEachPointUse(*this, [&](int& point) { point = newNumbers[point]; });
    KeepPoints(newNumbers);
  }

  if (vertexCount >= 0) UpdateNumVertices();
  // Needed even if no point went, because surface elements may have changed places.
  BuildSurfaceTables();
  RenewTimeStamp();
}

// `newNumbers` holds 0 for a point to drop, and otherwise must count up from 1 in the old order. A
// number beyond its end counts as dropped.
void Mesh::KeepPoints(const Array<int>& newNumbers) {
  const auto renumbered = [&](int p) { return newNumbers.InRange(p) ? newNumbers[p] : 0; };

  int pointCount = 0;
  int pairCount = 0;
  for (const int old : points.Indices()) {
    if (renumbered(old) == 0) continue;
    // Works in place because a point never moves to a higher number, so what is overwritten has
    // been read already.
    points[++pointCount] = points[old];
    if (!parentPairs.InRange(old)) continue;
    const IndexPair parents(renumbered(parentPairs[old].i1), renumbered(parentPairs[old].i2));
    // A pair that has lost one parent is of no use and is emptied as a whole; the entry itself
    // stays, to keep pairs in step with points.
    parentPairs[++pairCount] = parents.Contains(0) ? IndexPair() : parents;
  }
  points.SetSize(pointCount);
  parentPairs.SetSize(pairCount);

  for (Segment& segment : openSegments) {
    segment.p1 = renumbered(segment.p1);
    segment.p2 = renumbered(segment.p2);
  }
  openSegments.DeleteIf([](const Segment& segment) { return segment.p1 == 0 || segment.p2 == 0; });
  identificationTable.Renumber(newNumbers);
}

// When points are cut off, volume elements, surface elements and the ends of segments are not
// looked at, so none of them may use a point above `count`.
void Mesh::SetNP(int count) {
  const SyncLock lock(mutex);
  if (count < points.Size()) {
    const auto isLost = [count](int point) { return point > count; };
    lockedPoints.DeleteIf(isLost);
    openElements.DeleteIf(
        [&](const SurfaceElement& face) { return isLost(Largest(face.Points())); });
    for (Segment& segment : segments) {
      if (isLost(segment.middle)) segment.middle = 0;
    }
    // The first `count` points keep their numbers. With a count of 3, point 4 lies outside this
    // array and is therefore dropped.
    Array<int> sameNumbers(count);
    std::iota(sameNumbers.begin(), sameNumbers.end(), 1);
    KeepPoints(sameNumbers);
  }
  // Growth makes the count unknown. Otherwise it is only capped, 10 becoming 8 for a count of 8,
  // and an unknown -1 stays as it is.
  vertexCount = count > points.Size() ? -1 : std::min(vertexCount, count);
  points.SetSize(count);
  parentPairs.SetSize(count);
}

void Mesh::FixPoints(const BitArray& fixed) {
  if (fixed.Size() != points.Size()) {
    *errorOut << "Mesh::FixPoints: sizes don´t fit\n";
    return;
  }
  GrowPointTypes(points.Size());
  for (const int point : points.Indices()) {
    // Points not set in `fixed` keep their type, so this call never frees a point.
    if (fixed.Test(point)) pointTypes[point] = PointType::Fixed;
  }
}

int Mesh::GetNDomains() const {
  int count = 0;
  for (const FaceDescriptor& face : faceDescriptors) {
    // This is the highest domain number in use, not how many differ: domains 1 and 4 give 4.
    count = std::max({count, face.domin, face.domout});
  }
  return count;
}

bool Mesh::HasOpenQuads() const {
  return std::any_of(openElements.begin(), openElements.end(),
                     [](const SurfaceElement& face) { return face.np == 4; });
}

bool Mesh::PureTrigMesh(int face) const {
  // Face 0 asks about the setting for new meshes, not about existing elements.
  if (face == 0) return !meshingParameters.quad;
  return std::none_of(surfaceElements.begin(), surfaceElements.end(),
                      [face](const SurfaceElement& element) {
                        return element.index == face && element.np != 3 && !element.IsDeleted();
                      });
}

Box3d Mesh::GetBox(int selector) const {
  Box3d box = Box3d::Empty();
  if (selector == allPoints) {
    for (const Point3d& p : points) box.AddPoint(p);
  } else if (!points.Empty()) {
    for (const SurfaceElement& element : surfaceElements) {
      if (element.IsDeleted() || (selector != allFaces && element.index != selector)) continue;
      for (const int point : element.Points().first(3)) box.AddPoint(points[point]);
    }
  }
  // With nothing to enclose, callers such as EnsureSizeTree get a default box and not the empty
  // one that the search began with.
  return box.IsEmpty() ? Box3d() : box;
}

void Mesh::UpdateNumVertices() {
  vertexCount = 0;
  const auto count = [this](const auto& elements) {
    for (const auto& element : elements) {
      // The count is the highest corner number: corners 1, 2 and 7 give 7. Nodes that are not
      // corners do not raise it.
      if (!element.IsDeleted()) vertexCount = std::max(vertexCount, Largest(element.Corners()));
    }
  };
  count(volumeElements);
  count(surfaceElements);
}

void Mesh::AddIdentification(int p1, int p2, int nr) {
  identificationTable.Set(p1, p2, nr);
  maxIdentification = std::max(maxIdentification, nr);
  RenewTimeStamp();
}

int Mesh::GetIdentificationSym(int p1, int p2) const {
  const int nr = GetIdentification(p1, p2);
  return nr != 0 ? nr : GetIdentification(p2, p1);
}

Array<int> Mesh::GetIdentificationMap(int nr) const {
  Array<int> partners(points.Size());
  for (const IdentificationTable::Entry& entry : identificationTable.Entries()) {
    // Goes one way only: the pair 3, 8 sets the partner of 3 to 8 and leaves that of 8 at 0,
    // unless the reverse is entered too.
    if (entry.nr == nr && partners.InRange(entry.p1)) partners[entry.p1] = entry.p2;
  }
  return partners;
}

Array<IndexPair> Mesh::GetIdentificationPairs(int nr) const {
  Array<IndexPair> pairs;
  for (const IdentificationTable::Entry& entry : identificationTable.Entries()) {
    if (nr == 0 || entry.nr == nr) pairs.Append({entry.p1, entry.p2});
  }
  return pairs;
}

}  // namespace kelmor
