#pragma once

#include <vector>

#include "foundation/text/text_reader.h"
#include "mesh/mesh.h"

namespace kelmor {

/// The largest domain or identification number in a file. Operations loop up to these numbers.
inline constexpr int largestLabel = 1'000'000;

/// What a reader has found so far. Nothing reaches the mesh before the whole file has been read and
/// its point numbers have been checked, which is not possible earlier: the points may come last.
class MeshDraft {
public:
  explicit MeshDraft(TextReader& reader) : in(reader) {}

  // Each reads from the file, and returns false after a file error.

  /// A count, and so many times `readEntry()`.
  template <typename ReadEntry>
  [[nodiscard]] bool ReadList(ReadEntry readEntry) {
    int count = 0;
    if (!in.ReadCount(count)) return false;
    for (int i = 0; i < count; ++i) {
      if (!readEntry()) return false;
    }
    return true;
  }
  /// Three coordinates.
  [[nodiscard]] bool ReadPoint();
  /// `least` 0 lets a file say "no point".
  [[nodiscard]] bool ReadPointNumber(int& number, int least = 1);
  /// The point numbers of an element; a node count that no kind of element has is an error.
  [[nodiscard]] bool ReadSurfaceElement(int np, int face);
  [[nodiscard]] bool ReadVolumeElement(int np, int material);

  /// Checks the point numbers, and then adds everything to the mesh, whose face descriptors it
  /// replaces.
  [[nodiscard]] bool MoveInto(Mesh& mesh);

  Array<Point3d> points;
  Array<Segment> segments;
  Array<SurfaceElement> surfaceElements;
  Array<Element> volumeElements;
  Array<FaceDescriptor> faceDescriptors;
  std::vector<IdentificationTable::Entry> identifications;

private:
  TextReader& in;
  int largestPointNumber = 0;
};

}  // namespace kelmor
