#include "mesh/mesh_size_tree.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>

#include "foundation/messages/job_status.h"

namespace kelmor {
namespace {

// The low margin differs from axis to axis, so that the centre planes of the cells miss the
// symmetry planes of the geometry.
constexpr double lowMarginPerAxis = 0.0879;
constexpr double highMargin = 0.1;

// A size that exceeds a restriction by no more than this factor is left as it is.
constexpr double sizeSlack = 1.2;
// On a symmetric surface the sizes spread from different restrictions meet that bound exactly, and
// rounding alone would then decide whether a restriction goes on spreading, so that copies of one
// shape at a hair's difference in scale got unlike trees. A size that far within the bound passes.
constexpr double tiedShare = 1e-9;

/// Whether a cell of size `targetH` is fine enough for the restriction to `h`.
bool IsFineEnough(double targetH, double h) { return targetH <= sizeSlack * (1 + tiedShare) * h; }

// Below this, the edge of a cell would be rounded to nothing.
constexpr double smallestSize = 4.0 * std::numeric_limits<float>::min();

MeshSizeCell MakeCell(const Point3d& centre, double halfSize) {
  MeshSizeCell cell;
  cell.centre = {static_cast<float>(centre.x), static_cast<float>(centre.y),
                 static_cast<float>(centre.z)};
  cell.halfSize = static_cast<float>(halfSize);
  cell.targetH = cell.EdgeLength();
  return cell;
}

MeshSizeCell MakeRoot(const Point3d& pmin, const Point3d& pmax) {
  Point3d low;
  double edge = 0;
  for (int axis = 1; axis <= 3; ++axis) {
    const double extent = pmax.X(axis) - pmin.X(axis);
    low.X(axis) = pmin.X(axis) - lowMarginPerAxis * axis * extent;
    edge = std::max(edge, pmax.X(axis) + highMargin * extent - low.X(axis));
  }
  const double reach = Vec3d(low).Length() + edge;
  if (edge >= std::numeric_limits<float>::min() && reach < std::numeric_limits<float>::max()) {
    return MakeCell(low + 0.5 * Vec3d(edge, edge, edge), 0.5 * edge);
  }
  // A box that floats cannot span restricts nothing.
  MeshSizeCell nowhere;
  nowhere.targetH = MeshSizeTree::unlimitedH;
  return nowhere;
}

Box3d BoxOf(const MeshSizeCell& cell) {
  Box3d box(cell.Centre());
  box.Increase(cell.halfSize);
  return box;
}

/// Visits the cells that meet the box, from `first` downwards.
template <typename Cells, typename Visitor>
void ForEachCellIn(Cells& cells, int first, const Box3d& box, Visitor& visit) {
  auto& cell = cells[first];
  if (!BoxOf(cell).Intersects(box)) return;
  visit(cell);

  // Rules out most octants without fetching their cells. The margin covers the cells' rounding.
  const double margin = 0.01 * cell.halfSize;
  const Vec3d margins(margin, margin, margin);
  const int lowest = cell.Octant(box.PMin() - margins);
  const int highest = cell.Octant(box.PMax() + margins);
  for (int octant = lowest; octant <= highest; ++octant) {
    const bool inReach = (octant & lowest) == lowest && (octant | highest) == highest;
    if (inReach && cell.children[octant] != 0)
      ForEachCellIn(cells, cell.children[octant], box, visit);
  }
}

Box3d Between(const Point3d& pmin, const Point3d& pmax) {
  return {pmin.x, pmax.x, pmin.y, pmax.y, pmin.z, pmax.z};
}

/// Carries "inside" from each cell's centre to those of its children. The line between them stays
/// in the cell, so only the faces that meet the cell can cross it.
class CellClassifier {
public:
  CellClassifier(std::vector<MeshSizeCell>& treeCells, const Array<Box3d>& boxes,
                 const MeshSizeTree::SameSideTest& test)
      : cells(treeCells), faceBoxes(boxes), sameSide(test), faces(boxes.Size()) {
    std::iota(faces.begin(), faces.end(), 1);
  }

  void Run() {
    MeshSizeCell& root = cells.front();
    root.isInside = !OnSameSide(root.Centre(), BoxOf(root).PMax(), faces);
    root.isInner = false;
    ClassifyChildren(root, faces);
  }

private:
  bool OnSameSide(const Point3d& p1, const Point3d& p2, std::span<const int> near) {
    const Box3d path(p1, p2);
    crossable.clear();
    for (const int face : near) {
      if (faceBoxes[face].Intersects(path)) crossable.push_back(face);
    }
    return crossable.empty() || sameSide(p1, p2, crossable);
  }

  void ClassifyChildren(const MeshSizeCell& parent, std::span<int> near) {
    for (const int child : parent.children) {
      if (child == 0) continue;
      MeshSizeCell& cell = cells[child];
      if (parent.isMarked) {
        cell.isInside = parent.isInside == OnSameSide(cell.Centre(), parent.Centre(), near);
        cell.isInner = cell.isInside && !cell.isMarked;
      } else {
        cell.isInside = parent.isInside;
        cell.isInner = parent.isInner;
      }
      ClassifyChildren(cell, NarrowTo(cell, near));
    }
  }

  /// Moves the faces that the cell's children need to the front of `near`, and returns them.
  std::span<int> NarrowTo(const MeshSizeCell& cell, std::span<int> near) const {
    if (!cell.isMarked || cell.children == std::array<int, 8>{}) return {};
    const Box3d box = BoxOf(cell);
    return {near.begin(), std::partition(near.begin(), near.end(), [&](int face) {
              return faceBoxes[face].Intersects(box);
            })};
  }

  std::vector<MeshSizeCell>& cells;
  const Array<Box3d>& faceBoxes;
  const MeshSizeTree::SameSideTest& sameSide;
  std::vector<int> faces;
  std::vector<int> crossable;
};

}  // namespace

// Under a negative grading the restrictions would tighten as they spread, and never end.
MeshSizeTree::MeshSizeTree(const Point3d& pmin, const Point3d& pmax, double gradingFactor)
    : cells{MakeRoot(pmin, pmax)}, grading(gradingFactor > 0 ? gradingFactor : 0) {}

void MeshSizeTree::ClearTree() {
  cells.resize(1);
  cells.front().children = {};
}

/// The points go down side by side, since each step of one descent has to wait for the one before.
auto MeshSizeTree::FindCells(const std::array<Point3d, batchSize>& points) const
    -> std::array<int, batchSize> {
  std::array<int, batchSize> reached{};
  for (int anyChild = 1; anyChild != 0;) {
    anyChild = 0;
    for (std::size_t k = 0; k < batchSize; ++k) {
      const MeshSizeCell& cell = cells[reached[k]];
      const int child = cell.children[cell.Octant(points[k])];
      reached[k] = std::max(reached[k], child);  // a child is younger than its parent
      anyChild |= child;
    }
  }
  return reached;
}

void MeshSizeTree::GetH(std::span<const Point3d> points, std::span<double> sizes) const {
  for (std::size_t first = 0; first < points.size(); first += batchSize) {
    const std::size_t count = std::min(batchSize, points.size() - first);
    std::array<Point3d, batchSize> batch;
    for (std::size_t k = 0; k < batchSize; ++k) batch[k] = points[first + std::min(k, count - 1)];
    const std::array found = FindCells(batch);
    for (std::size_t k = 0; k < count; ++k) sizes[first + k] = cells[found[k]].targetH;
  }
}

int MeshSizeTree::AddChild(int parent, int octant) {
  const double half = 0.5 * cells[parent].halfSize;
  const Vec3d offset(octant & 1 ? half : -half, octant & 2 ? half : -half,
                     octant & 4 ? half : -half);
  const int child = static_cast<int>(cells.size());
  cells.push_back(MakeCell(cells[parent].Centre() + offset, half));
  cells[parent].children[octant] = child;
  return child;
}

void MeshSizeTree::SetH(const Point3d& p, double h) {
  if (!IsUsableSize(h)) return;
  // Depth first, but not by recursion: under a small grading the chain passes through every cell.
  Apply({p, std::max(h, smallestSize), 0});
  while (!pending.empty()) {
    // No safe point, since the caller holds the mesh lock. In the window's thread the flag may be
    // left from an earlier job.
    if (multithread.terminate != 0 && OnWorkerThread()) return pending.clear();
    const Restriction next = pending.back();
    pending.pop_back();
    Apply(next);
  }
}

void MeshSizeTree::Apply(const Restriction& restriction) {
  const auto& [p, h, start] = restriction;
  if (!BoxOf(cells.front()).Contains(p)) return;
  int cell = FindCell(p, start);
  if (IsFineEnough(cells[cell].targetH, h)) return;

  while (h < cells[cell].EdgeLength()) cell = AddChild(cell, cells[cell].Octant(p));
  cells[cell].targetH = h;

  const double step = cells[cell].EdgeLength();
  SpreadAround(p, step, h + grading * step);
}

/// Puts the six points a step away from p on the work list. Sizes only fall, so those that are fine
/// enough now, which is most, can be left out.
void MeshSizeTree::SpreadAround(const Point3d& p, double step, double h) {
  const Vec3d x(step, 0, 0);
  const Vec3d y(0, step, 0);
  const Vec3d z(0, 0, step);
  const std::array around = {p - z, p + z, p - y, p + y, p - x, p + x};
  const std::array reached = FindCells(around);
  for (std::size_t k = 0; k < around.size(); ++k) {
    if (!IsFineEnough(cells[reached[k]].targetH, h)) pending.push_back({around[k], h, reached[k]});
  }
}

double MeshSizeTree::GetMinH(const Point3d& pmin, const Point3d& pmax) const {
  double smallest = unlimitedH;
  auto measure = [&](const MeshSizeCell& cell) {
    if (cell.halfSize > 0) smallest = std::min(smallest, cell.EdgeLength());
  };
  ForEachCellIn(cells, 0, Between(pmin, pmax), measure);
  return smallest;
}

void MeshSizeTree::ClearFlags() {
  for (MeshSizeCell& cell : cells) cell.isMarked = cell.isInner = false;
}

void MeshSizeTree::MarkCellsInBox(const Point3d& pmin, const Point3d& pmax) {
  auto mark = [](MeshSizeCell& cell) { cell.isMarked = true; };
  ForEachCellIn(cells, 0, Between(pmin, pmax), mark);
}

void MeshSizeTree::FindInnerCells(const Array<Box3d>& faceBoxes, const SameSideTest& sameSide) {
  CellClassifier(cells, faceBoxes, sameSide).Run();
}

void MeshSizeTree::GetInnerCellCentres(Array<Point3d>& out) const {
  for (const MeshSizeCell& cell : cells) {
    if (cell.isInner) out.Append(cell.Centre());
  }
}

}  // namespace kelmor
