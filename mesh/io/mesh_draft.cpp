/*
 * Gathers points and elements in arrays of its own and hands them to a mesh in one go.
 * ReadPointNumber checks the lower bound of a number and notes the largest one seen; the upper
 * bound waits for MoveInto, when the number of points is known.
 */
#include "mesh/io/mesh_draft.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/messages/sync_lock.h"

namespace kelmor {

bool MeshDraft::ReadPoint() {
  Point3d p;
  if (!in.Read(p.x, p.y, p.z)) return false;
  points.Append(p);
  return true;
}

bool MeshDraft::ReadPointNumber(int& number, int least) {
  if (!in.ReadInRange(number, least, std::numeric_limits<int>::max(), "point number")) return false;
  largestPointNumber = std::max(largestPointNumber, number);
  return true;
}

bool MeshDraft::ReadSurfaceElement(int np, int face) {
  if (np != 3 && np != 4 && np != 6) return in.Fail("no surface element has ", np, " nodes");
  SurfaceElement element(np);
  element.index = face;
  for (int& point : element.Points()) {
    if (!ReadPointNumber(point)) return false;
  }
  surfaceElements.Append(element);
  return true;
}

bool MeshDraft::ReadVolumeElement(int np, int material) {
  if (np != 4 && np != 5 && np != 6 && np != 8 && np != 10) {
    return in.Fail("no volume element has ", np, " nodes");
  }
  Element element(np);
  element.index = material;
  for (int& point : element.Points()) {
    if (!ReadPointNumber(point)) return false;
  }
  volumeElements.Append(element);
  return true;
}

bool MeshDraft::MoveInto(Mesh& mesh) {
  // Numbers are not shifted, so they count from the mesh's own first point: with 5 points in the
  // mesh and 8 in the draft, 13 is the highest that passes.
  const int pointCount = mesh.points.Size() + points.Size();
  if (largestPointNumber > pointCount) {
    return in.Fail("point ", largestPointNumber, " is used, but the points end at ", pointCount);
  }

  // AddPoint and the other Add functions lock this mutex again, so the locks must nest within a
  // thread.
  const SyncLock lock(mesh.mutex);
  // Surface elements name their face by its place in this array, so it is taken over whole and in
  // order.
  mesh.faceDescriptors = std::move(faceDescriptors);
  mesh.volumeElements.Reserve(mesh.volumeElements.Size() + volumeElements.Size());
  for (const Point3d& p : points) mesh.AddPoint(p);
  for (const Segment& segment : segments) mesh.AddSegment(segment);
  for (const SurfaceElement& element : surfaceElements) mesh.AddSurfaceElement(element);
  for (const Element& element : volumeElements) mesh.AddVolumeElement(element);
  for (const auto [p1, p2, nr] : identifications) mesh.AddIdentification(p1, p2, nr);
  mesh.RenewTimeStamp();
  mesh.majorTimeStamp = mesh.timeStamp;
  return true;
}

}  // namespace kelmor
