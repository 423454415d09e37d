#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/geometry/box3d.h"

namespace kelmor {

class Adfront3;

/// A uniform grid over the faces of a 3D front; each cell lists the faces whose boxes reach into
/// it. The grid is sized once, for the front as it first stands, and only refilled afterwards.
class GeomSearch3d {
public:
  /// Sizes the grid on the first call, and fills it with the valid faces of the front, of which
  /// there must be at least one.
  void Create(const Adfront3& front);

  bool IsCreated() const { return !cells.empty(); }

  /// Enters a face. What lies beyond the grid counts to its outermost cells.
  void AddElem(const Box3d& faceBox, int faceNr);

  /// Appends the faces of the cells that `box` reaches, each once. Deleted faces are among them
  /// until the next `Create`.
  void GetLocals(const Box3d& box, std::vector<int>& faceNrs) {
    ForEachLocal(box, [&](int faceNr) { faceNrs.push_back(faceNr); });
  }
  /// Calls `visit` for the same faces in the same order, so that a caller that filters them need
  /// not store them first.
  template <class Visit>
  void ForEachLocal(const Box3d& box, Visit visit);

private:
  void SizeGrid(const Adfront3& front);
  std::array<int, 3> CellOf(const Point3d& p) const;

  std::array<double, 3> minExt{};
  std::array<double, 3> cellSize{};
  std::array<int, 3> cellCount{};
  /// Per cell: 8 times the number of each face, plus a bit for each axis along which the face
  /// starts in this cell (x 1, y 2, z 4). A query reports a face where the face first meets it.
  std::vector<std::vector<int>> cells;
  /// The cells that are not empty, so that a refill costs what the front has, not what it had.
  std::vector<int> occupiedCells;
  /// Per column of cells along z, numbered i * ny + j: `wordsPerColumn` words with a bit for each
  /// cell that is not empty. A query about a large face would otherwise spend its time on empty
  /// cells, as the faces at the ends of a body fill few cells of each column.
  int wordsPerColumn = 0;
  std::vector<std::uint64_t> occupiedBits;
};

template <class Visit>
void GeomSearch3d::ForEachLocal(const Box3d& box, Visit visit) {
  // The cells that the box reaches and that are not empty, in the order of their numbers. A face
  // first meets the box in the cell where it starts along each axis along which it starts within
  // the box, and at the box's first cell along the others; it is reported there, and so in the
  // order in which a walk through the cells that skips the faces already seen would find it.
  const std::array<int, 3> first = CellOf(box.PMin());
  const std::array<int, 3> last = CellOf(box.PMax());
  for (int i = first[0]; i <= last[0]; i++) {
    for (int j = first[1]; j <= last[1]; j++) {
      const int column = i * cellCount[1] + j;
      const int startsInColumn = int(i != first[0]) | int(j != first[1]) << 1;
      const std::uint64_t* words = &occupiedBits[std::size_t(column) * wordsPerColumn];
      for (int word = first[2] / 64; word <= last[2] / 64; word++) {
        std::uint64_t bits = words[word];
        if (word == first[2] / 64) bits &= ~std::uint64_t(0) << (first[2] % 64);
        if (word == last[2] / 64) bits &= ~std::uint64_t(0) >> (63 - last[2] % 64);
        for (; bits != 0; bits &= bits - 1) {
          const int k = 64 * word + std::countr_zero(bits);
          const int starts = startsInColumn | int(k != first[2]) << 2;
          for (const int entry : cells[std::size_t(column) * cellCount[2] + k]) {
            if ((entry & starts) == starts) visit(entry / 8);
          }
        }
      }
    }
  }
}

}  // namespace kelmor
