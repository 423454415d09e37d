/*
 * Files the valid faces of a front by bounding box in a uniform grid, so that the faces near a
 * place can be looked up by cell. The grid is sized from the boxes' common bounds and mean
 * extents, and once it exists, Create only empties and refills it. A list and a bit set of the
 * occupied cells must stay in step with the cells' contents.
 */
#include "meshing/volume/geom_search3d.h"

#include <algorithm>

#include "foundation/messages/messages.h"
#include "meshing/volume/adfront3.h"

namespace kelmor {
namespace {

constexpr double meanExtentsPerCell = 4;
// Keeps the highest points of the front off the grid's upper boundary.
constexpr double upperMargin = 1e-4;
// A few small cavities far apart would otherwise ask for a grid of any size.
constexpr double maxCellsPerFace = 16;

}  // namespace

void GeomSearch3d::Create(const Adfront3& front) {
  if (!IsCreated()) SizeGrid(front);
  // Must run before the list is emptied, since only listed cells are cleared. Their vectors keep
  // their memory for the refill.
  for (const int cell : occupiedCells) cells[cell].clear();
  occupiedCells.clear();
  std::fill(occupiedBits.begin(), occupiedBits.end(), 0);
  for (const int faceNr : IndexRange(1, front.FaceRecordCount())) {
    if (front.IsValidFace(faceNr)) AddElem(front.GetFaceBoundingBox(faceNr), faceNr);
  }
}

void GeomSearch3d::SizeGrid(const Adfront3& front) {
  Box3d bounds = Box3d::Empty();
  Vec3d extentSum;
  for (const int faceNr : IndexRange(1, front.FaceRecordCount())) {
    if (!front.IsValidFace(faceNr)) continue;
    const Box3d& box = front.GetFaceBoundingBox(faceNr);
    bounds.AddPoint(box.PMin());
    bounds.AddPoint(box.PMax());
    extentSum += box.PMax() - box.PMin();
  }
  const Vec3d extent = (1 + upperMargin) * (bounds.PMax() - bounds.PMin());

  const double maxCells = maxCellsPerFace * front.FaceCount();
  for (int axis = 0; axis < 3; axis++) {
    const double meanExtent = extentSum.X(axis + 1) / front.FaceCount();
    // With an extent of 100 and a mean face extent of 2.5, this gives about 100 / 10 + 1 = 11
    // cells.
    const double wanted = extent.X(axis + 1) / (meanExtentsPerCell * meanExtent) + 1;
    cellCount[axis] = meanExtent > 0 && wanted >= 1 ? int(std::min(wanted, maxCells)) : 1;
  }
  // For 100 faces the cap is 1600 cells: 20 x 20 x 20 shrinks to 15 x 15 x 15 and then to 11 x 11
  // x 11.
  while (double(cellCount[0]) * cellCount[1] * cellCount[2] > maxCells) {
    for (int& count : cellCount) count = std::max(1, count * 3 / 4);
  }
  PrintMessage(5, "hashsizes = ", cellCount[0], ", ", cellCount[1], ", ", cellCount[2]);

  for (int axis = 0; axis < 3; axis++) {
    minExt[axis] = bounds.PMin().X(axis + 1);
    cellSize[axis] = extent.X(axis + 1) / cellCount[axis];
  }
  cells.resize(std::size_t(cellCount[0]) * cellCount[1] * cellCount[2]);
  wordsPerColumn = (cellCount[2] + 63) / 64;
  occupiedBits.resize(std::size_t(cellCount[0]) * cellCount[1] * wordsPerColumn);
}

// Points beyond the grid go to its border cells, so a front that has outgrown the first bounds can
// still be filed.
std::array<int, 3> GeomSearch3d::CellOf(const Point3d& p) const {
  std::array<int, 3> cell{};
  for (int axis = 0; axis < 3; axis++) {
    const double position = (p.X(axis + 1) - minExt[axis]) / cellSize[axis];
    // Also false for the 0 / 0 of a front without extent along this axis.
    if (position > 0) cell[axis] = int(std::min<double>(position, cellCount[axis] - 1));
  }
  return cell;
}

void GeomSearch3d::AddElem(const Box3d& faceBox, int faceNr) {
  const std::array<int, 3> first = CellOf(faceBox.PMin());
  const std::array<int, 3> last = CellOf(faceBox.PMax());
  for (int i = first[0]; i <= last[0]; i++) {
    for (int j = first[1]; j <= last[1]; j++) {
      const int column = i * cellCount[1] + j;
      for (int k = first[2]; k <= last[2]; k++) {
        std::vector<int>& cell = cells[std::size_t(column) * cellCount[2] + k];
        // Only a cell's first face registers it, so no cell is listed twice.
        if (cell.empty()) {
          occupiedCells.push_back(column * cellCount[2] + k);
          occupiedBits[std::size_t(column) * wordsPerColumn + k / 64] |= std::uint64_t(1)
                                                                         << (k % 64);
        }
        // The low three bits mark the box's first cell along each axis: face 5, first in x and z
        // only, is stored as 40 + 1 + 4 = 45.
        cell.push_back(8 * faceNr | int(i == first[0]) | int(j == first[1]) << 1 |
                       int(k == first[2]) << 2);
      }
    }
  }
}

}  // namespace kelmor
