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
  for (const int cell : occupiedCells) cells[cell].clear();
  occupiedCells.clear();
  std::fill(columns.begin(), columns.end(), OccupiedRange());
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
    const double wanted = extent.X(axis + 1) / (meanExtentsPerCell * meanExtent) + 1;
    cellCount[axis] = meanExtent > 0 && wanted >= 1 ? int(std::min(wanted, maxCells)) : 1;
  }
  while (double(cellCount[0]) * cellCount[1] * cellCount[2] > maxCells) {
    for (int& count : cellCount) count = std::max(1, count * 3 / 4);
  }
  PrintMessage(5, "hashsizes = ", cellCount[0], ", ", cellCount[1], ", ", cellCount[2]);

  for (int axis = 0; axis < 3; axis++) {
    minExt[axis] = bounds.PMin().X(axis + 1);
    cellSize[axis] = extent.X(axis + 1) / cellCount[axis];
  }
  cells.resize(std::size_t(cellCount[0]) * cellCount[1] * cellCount[2]);
  columns.resize(std::size_t(cellCount[0]) * cellCount[1]);
}

std::array<int, 3> GeomSearch3d::CellOf(const Point3d& p) const {
  std::array<int, 3> cell{};
  for (int axis = 0; axis < 3; axis++) {
    const double position = (p.X(axis + 1) - minExt[axis]) / cellSize[axis];
    // Also false for the 0 / 0 of a front without extent along this axis.
    if (position > 0) cell[axis] = int(std::min<double>(position, cellCount[axis] - 1));
  }
  return cell;
}

template <class Visit>
void GeomSearch3d::ForEachCell(const Box3d& box, Visit visit) const {
  const std::array<int, 3> first = CellOf(box.PMin());
  const std::array<int, 3> last = CellOf(box.PMax());
  for (int i = first[0]; i <= last[0]; i++) {
    for (int j = first[1]; j <= last[1]; j++) {
      for (int k = first[2]; k <= last[2]; k++) visit((i * cellCount[1] + j) * cellCount[2] + k);
    }
  }
}

void GeomSearch3d::AddElem(const Box3d& faceBox, int faceNr) {
  if (faceNr >= std::ssize(lastQuery)) lastQuery.resize(2 * std::size_t(faceNr));
  ForEachCell(faceBox, [&](int cell) {
    if (cells[cell].empty()) occupiedCells.push_back(cell);
    cells[cell].push_back(faceNr);
  });
  const std::array<int, 3> first = CellOf(faceBox.PMin());
  const std::array<int, 3> last = CellOf(faceBox.PMax());
  for (int i = first[0]; i <= last[0]; i++) {
    for (int j = first[1]; j <= last[1]; j++) {
      OccupiedRange& range = columns[std::size_t(i) * cellCount[1] + j];
      range.first = std::min(range.first, first[2]);
      range.last = std::max(range.last, last[2]);
    }
  }
}

void GeomSearch3d::GetLocals(const Box3d& box, std::vector<int>& faceNrs) {
  queryNr++;
  // The cells in the order of `ForEachCell`, less the runs of empty ones at the ends of each
  // column: a query about a large face would otherwise spend its time on empty cells.
  const std::array<int, 3> first = CellOf(box.PMin());
  const std::array<int, 3> last = CellOf(box.PMax());
  for (int i = first[0]; i <= last[0]; i++) {
    for (int j = first[1]; j <= last[1]; j++) {
      const OccupiedRange& range = columns[std::size_t(i) * cellCount[1] + j];
      const int column = (i * cellCount[1] + j) * cellCount[2];
      for (int k = std::max(first[2], range.first); k <= std::min(last[2], range.last); k++) {
        for (const int faceNr : cells[column + k]) {
          if (lastQuery[faceNr] == queryNr) continue;
          lastQuery[faceNr] = queryNr;
          faceNrs.push_back(faceNr);
        }
      }
    }
  }
}

}  // namespace kelmor
