#pragma once

#include <array>
#include <limits>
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
  void GetLocals(const Box3d& box, std::vector<int>& faceNrs);

private:
  void SizeGrid(const Adfront3& front);
  std::array<int, 3> CellOf(const Point3d& p) const;
  template <class Visit>
  void ForEachCell(const Box3d& box, Visit visit) const;

  std::array<double, 3> minExt{};
  std::array<double, 3> cellSize{};
  std::array<int, 3> cellCount{};
  std::vector<std::vector<int>> cells;
  /// The cells that are not empty, so that a refill costs what the front has, not what it had.
  std::vector<int> occupiedCells;
  /// Per column of cells along z, numbered i * ny + j: the range of its cells that may hold faces.
  struct OccupiedRange {
    int first = std::numeric_limits<int>::max();
    int last = -1;
  };
  std::vector<OccupiedRange> columns;

  /// Per face number: the last query that reported it.
  std::vector<int> lastQuery;
  int queryNr = 0;
};

}  // namespace kelmor
