/*
 * Clears room for a second surface inside a volume mesh and copies that surface in. Enlarged boxes
 * around its elements decide which volume elements go; a flood from the mesh's own surface then
 * finds those that were cut off. The order of the steps matters: the hole is read from the open
 * faces before the new surface exists, and the copied point numbers rest on the point count at
 * that moment.
 */
#include "refinement/cut_off.h"

#include <algorithm>

#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "foundation/search/search_tree.h"
#include "refinement/element_kinds.h"

namespace kelmor {
namespace {

constexpr int elementsPerMark = 10000;

void DeleteElementsNear(const Mesh& other, Mesh& mesh) {
  Array<Box3d> boxes;
  BoxSearchTree tree(other.GetBox());
  for (const SurfaceElement& element : other.surfaceElements) {
    if (element.IsDeleted()) continue;
    Box3d box = element.GetBox(other.points);
    // The margin is the mesh size at the first corner, so elements that merely come close go too.
    // Boxes are compared, not the shapes in them.
    box.Increase(other.GetH(other.points[element.PNum(1)]));
    tree.Insert(box, boxes.Append(box));
  }

  for (const int i : mesh.volumeElements.Indices()) {
    if (i % elementsPerMark == 0) OutputMessage("+");
    const Box3d box = mesh.volumeElements[i].GetBox(mesh.points);
    const auto meets = [&](int k) { return boxes[k].Intersects(box); };
    if (tree.AnyIntersecting(box.PMin(), box.PMax(), meets)) mesh.volumeElements[i].Delete();
  }
  OutputMessage("\n");
}

/// Deletes the volume elements that no chain of elements joins to the surface.
void DeleteSeparatedElements(Mesh& mesh) {
  BitArray reached(mesh.points.Size());
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const int point : element.Points()) reached.Set(point);
  }
  const auto reachedNodes = [&](const Element& element) {
    const auto points = element.Points();
    return std::count_if(points.begin(), points.end(), [&](int p) { return reached.Test(p); });
  };

  for (bool spreading = true; spreading;) {
    spreading = false;
    for (const Element& element : mesh.volumeElements) {
      if (element.IsDeleted()) continue;
      const auto count = reachedNodes(element);
      // An element with all nodes reached has nothing to pass on, and one with none is not reached
      // yet; a pass that finds just these two kinds ends the flood.
      if (count == 0 || count == element.np) continue;
      for (const int point : element.Points()) reached.Set(point);
      spreading = true;
    }
    OutputMessage(".");
  }
  OutputMessage("\n");

  for (Element& element : mesh.volumeElements) {
    if (reachedNodes(element) == 0) element.Delete();
  }
}

void LockAllButTheHole(Mesh& mesh) {
  mesh.FindOpenElements();
  BitArray atHole(mesh.points.Size());
  for (const SurfaceElement& face : mesh.openElements) {
    for (const int point : face.Points()) atHole.Set(point);
  }
  for (const int point : mesh.points.Indices()) {
    if (!atHole.Test(point)) mesh.AddLockedPoint(point);
  }
}

void InsertSurface(const Mesh& other, Mesh& mesh) {
  const int offset = mesh.points.Size();
  for (const Point3d& p : other.points) mesh.AddLockedPoint(mesh.AddPoint(p));

  const int face = mesh.AddFaceDescriptor({0, 0, 1, 0});
  for (SurfaceElement element : other.surfaceElements) {
    if (element.IsDeleted()) continue;
    // Point 3 of a surface set into a mesh of 500 points becomes 503; the loop element is a copy,
    // so `other` keeps its own numbers.
    for (int& point : element.Points()) point += offset;
    element.index = face;
    mesh.AddSurfaceElement(element);
  }
}

}  // namespace

void CutOffAndCombine(Mesh& mesh, const Mesh& other) {
  PrintMessage(1, "other mesh has ", other.points.Size(), " points, ", other.surfaceElements.Size(),
               " surface elements.");
  const SyncLock lock(mesh.mutex);
  // Needed first, because DeleteSeparatedElements starts from the mesh's surface elements without
  // asking whether they are deleted.
  DropDeletedRecords(mesh);

  DeleteElementsNear(other, mesh);
  DeleteSeparatedElements(mesh);
  mesh.Compress();
  LockAllButTheHole(mesh);
  InsertSurface(other, mesh);
  mesh.BuildSurfaceTables();
  mesh.CalcLocalH();
}

}  // namespace kelmor
