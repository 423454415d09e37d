/*
 * Adds a layer of zero thickness along one boundary of a surface mesh, whose number is read from
 * the console. The boundary's points are doubled, the surface elements move over to the copies,
 * and quadrilaterals on face 2 link these to the segments, which keep the original points. The
 * mesh stays untouched until the boundary number has been read.
 */
#include "refinement/boundary_layer.h"

#include <optional>
#include <string>

#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "foundation/text/numbers.h"
#include "refinement/element_kinds.h"

namespace kelmor {
namespace {

constexpr int layerFace = 2;

std::optional<int> AskForBoundary(std::istream& console) {
  OutputMessage("Insert virt. b.l.\nBoundary Nr:");
  std::string answer;
  // An earlier end of input or failed read would otherwise make this one fail at once.
  console.clear();
  console >> answer;
  return ParseInt(answer);
}

/// For each point its copy, or itself. The ends that the boundary shares with others stay single.
Array<int> DoubleBoundaryPoints(Mesh& mesh, int boundary) {
  BitArray doubled(mesh.points.Size());
  for (const Segment& segment : mesh.segments) {
    *messageOut << "snr = " << segment.edgenr << '\n';
    if (segment.edgenr != boundary) continue;
    for (const int end : {segment.p1, segment.p2}) doubled.Set(end);
  }
  // Runs after all the setting, so an end shared with another boundary stays single whatever the
  // order of the segments.
  for (const Segment& segment : mesh.segments) {
    if (segment.edgenr == boundary) continue;
    for (const int end : {segment.p1, segment.p2}) doubled.Clear(end);
  }

  Array<int> copies;
  for (const int point : mesh.points.Indices()) {
    copies.Append(doubled.Test(point) ? mesh.AddPoint(Point3d(mesh.points[point])) : point);
  }
  return copies;
}

}  // namespace

bool InsertVirtualBoundaryLayer(Mesh& mesh, std::istream& console) {
  if (!CanHandle("the boundary layer", mesh, {ElementType::Triangle, ElementType::Quadrilateral})) {
    return false;
  }
  const std::optional<int> boundary = AskForBoundary(console);
  if (!boundary) {
    PrintError("the console gave no boundary number; the mesh is unchanged");
    return false;
  }

  const SyncLock lock(mesh.mutex);
  DropDeletedRecords(mesh);
  const int oldElements = mesh.surfaceElements.Size();
  *messageOut << "Old NP: " << mesh.points.Size() << "\nTrigs: " << oldElements << '\n';

  const Array<int> copies = DoubleBoundaryPoints(mesh, *boundary);
  // Must come before the quadrilaterals are added, since those need the original points on their
  // segment side.
  for (SurfaceElement& element : mesh.surfaceElements) {
    for (int& point : element.Points()) point = copies[point];
  }
  for (const Segment& segment : mesh.segments) {
    if (segment.edgenr != *boundary) continue;
    // Stands inside the loop, so that a boundary without segments adds no face descriptor.
    while (mesh.faceDescriptors.Size() < layerFace) {
      mesh.AddFaceDescriptor({mesh.faceDescriptors.Size() + 1, 0, 0, 0});
    }
    SurfaceElement quad(segment.p1, segment.p2, copies[segment.p1], copies[segment.p2]);
    quad.index = layerFace;
    mesh.AddSurfaceElement(quad);
  }
  *messageOut << "New NP: " << mesh.points.Size()
              << "\nQuads: " << mesh.surfaceElements.Size() - oldElements << std::endl;
  return true;
}

}  // namespace kelmor
