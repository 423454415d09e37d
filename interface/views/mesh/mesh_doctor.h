#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// Removes unwanted segments by hand: the user selects a side of a surface element, and the
/// segments within some steps of it are marked for deletion.
class MeshDoctor {
public:
  /// The distance of a point that no chain of segments joins to the selected side.
  static constexpr int unreachable = 10000;

  /// Selects the element and, call after call, its next side. With a number out of range the side
  /// stays as it was.
  void SelectElement(const Mesh& mesh, int element);
  int SelectedElement() const { return selectedElement; }
  /// The end of the selected side; 0 at first. It may have ceased to exist.
  int SelectedPoint() const { return selectedPoint; }

  void SetMarkDistance(int distance) { markDistance = distance; }

  /// For each point, 1 more than the number of segments between it and the selected side. All are
  /// `unreachable` unless that side is a segment itself.
  Array<int> ComputeDistances(const Mesh& mesh) const;
  /// The segments whose ends both lie within the mark distance.
  BitArray MarkedSegments(const Mesh& mesh) const;
  /// Deletes those, and compresses the mesh.
  void DeleteMarkedSegments(Mesh& mesh) const;

private:
  bool IsMarked(const Segment& segment, const Array<int>& distances) const;

  int selectedElement = 0;
  int cornerCounter = 1;
  int selectedPoint = 0;
  int otherPoint = 0;
  int markDistance = 1;
};

}  // namespace kelmor
