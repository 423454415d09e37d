/*
 * Keeps a selected side of a surface element and finds the segments near it by a breadth-first
 * search along the segments. Distances are computed anew from the mesh on each request, so they
 * follow its changes, and only the selection and the mark distance are stored. Deletion uses the
 * same marks that the view shows.
 */
#include "interface/views/mesh/mesh_doctor.h"

#include <algorithm>
#include <vector>

#include "foundation/messages/messages.h"

namespace kelmor {

void MeshDoctor::SelectElement(const Mesh& mesh, int element) {
  selectedElement = element;
  const bool exists = mesh.surfaceElements.InRange(element);
  const int corners = exists ? mesh.surfaceElements[element].NumCorners() : 3;
  // On a triangle, successive calls select the sides 1-2, 2-3 and 3-1. A counter of 4 left by a
  // quadrilateral is cut to 3, so that no fourth node is asked of a triangle.
  const int from = std::min(cornerCounter, corners);
  cornerCounter = from % corners + 1;
  if (!exists) return;

  otherPoint = mesh.surfaceElements[element].PNum(from);
  selectedPoint = mesh.surfaceElements[element].PNum(cornerCounter);
  OutputMessage(Join("selpts = ", selectedPoint, ", ", otherPoint, "\n"));
}

Array<int> MeshDoctor::ComputeDistances(const Mesh& mesh) const {
  Table<int> neighbours(mesh.points.Size());
  for (const Segment& segment : mesh.segments) {
    if (segment.IsDeleted()) continue;
    neighbours.Add(segment.p1, segment.p2);
    neighbours.Add(segment.p2, segment.p1);
  }

  Array<int> distances;
  distances.Assign(mesh.points.Size(), unreachable);
  if (!mesh.points.InRange(selectedPoint)) return distances;
  const auto around = neighbours[selectedPoint];
  // Also shows that otherPoint exists, before it serves as an index.
  if (std::find(around.begin(), around.end(), otherPoint) == around.end()) return distances;

  std::vector<int> queue = {selectedPoint, otherPoint};
  distances[selectedPoint] = distances[otherPoint] = 1;
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const int point = queue[next];
    for (const int neighbour : neighbours[point]) {
      // With the side 5-6 and segments 6-7 and 7-8, points 5 to 8 get 1, 1, 2, 3. Nearer points
      // leave the queue first, so a distance once set is final.
      if (distances[neighbour] <= distances[point] + 1) continue;
      distances[neighbour] = distances[point] + 1;
      queue.push_back(neighbour);
    }
  }
  return distances;
}

// A mark distance of 2 then marks 5-6 and 6-7 but not 7-8.
bool MeshDoctor::IsMarked(const Segment& segment, const Array<int>& distances) const {
  return !segment.IsDeleted() &&
         std::max(distances[segment.p1], distances[segment.p2]) <= markDistance;
}

BitArray MeshDoctor::MarkedSegments(const Mesh& mesh) const {
  const Array<int> distances = ComputeDistances(mesh);
  BitArray marked(mesh.segments.Size());
  for (const int i : mesh.segments.Indices()) {
    if (IsMarked(mesh.segments[i], distances)) marked.Set(i);
  }
  return marked;
}

void MeshDoctor::DeleteMarkedSegments(Mesh& mesh) const {
  // The marks go by segment number, so they are all found before anything is deleted, and Compress
  // comes last.
  const BitArray marked = MarkedSegments(mesh);
  for (const int i : mesh.segments.Indices()) {
    if (marked.Test(i)) mesh.segments[i].Delete();
  }
  mesh.Compress();
}

}  // namespace kelmor
