#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/geometry/distance.h"
#include "foundation/geometry/intersection.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/search/search_tree.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "meshing/volume/meshing3.h"

namespace kelmor {
namespace {

// The tree is refined where its size exceeds the wanted one by more than this factor.
constexpr double coarseCellFactor = 1.5;

// A domain is narrow when it has more faces than this for each cell that lies away from them.
constexpr int narrowFacesPerCell = 10;
// There, an inner point keeps this share of the mesh size from faces and other points.
constexpr double narrowClearance = 0.4;
// A domain of fewer elements than this is small.
constexpr int maxSmallDomainPoints = 10;

double LongestEdge(const TriangleCorners& p) {
  return std::max({Dist(p[0], p[1]), Dist(p[1], p[2]), Dist(p[2], p[0])});
}

/// The height over the longest edge.
double Width(const TriangleCorners& p) {
  return Cross(p[1] - p[0], p[2] - p[0]).Length() / LongestEdge(p);
}

/// Finds places for inner points among the centres of the size tree's cells.
class CellPicker {
public:
  CellPicker(MeshSizeTree& sizeTree, const Adfront3& closedFront,
             const MeshingParameters& parameters)
      : tree(sizeTree), front(closedFront), relativeDistance(parameters.relfilldist) {
    for (const int face : Faces()) {
      const TriangleCorners corners = Corners(face);
      largestH = std::max(largestH, LongestEdge(corners));
      narrowestFace = std::min(narrowestFace, Width(corners));
    }
    largestH = std::min(largestH, parameters.meshsize);
    if (largestH > 0) wantedPoints = front.EnclosedVolume() / (largestH * largestH * largestH);
  }

  /// Whether the points are fewer than a domain needs: about its volume over the cube of the mesh
  /// size. Only a domain that is a few elements large in every direction is held to that; where a
  /// large one is thin, the front fills each part of it from the faces there.
  bool HasTooFew(const Array<Point3d>& centres) const {
    return wantedPoints < maxSmallDomainPoints && centres.Size() < wantedPoints;
  }

  /// Halves the size at which the tree is refined, and so the clearance of the points, once, and
  /// only where some faces are narrower than that: needles whose long edges made the tree coarse. A
  /// domain that has too few points even then is thin, and its walls are best joined directly.
  bool HalveSize() {
    if (halved || largestH / 2 < narrowestFace) return false;
    halved = true;
    largestH /= 2;
    return true;
  }

  /// Refines the tree until it is nowhere much coarser than the front asks for, and takes the cells
  /// that lie inside and away from the front.
  Array<Point3d> InnerCells() {
    RefineAtFaces();
    Array<Point3d> centres;
    do {
      centres = ClassifyCells();
    } while (RefineInnerCells(centres));
    return centres;
  }

  /// In a domain that is only a few elements across, nearly every cell meets the box of some face.
  /// With so few inner points it would be spanned by needles, so here the true distance decides.
  /// `centres` is what `InnerCells` has found.
  ///
  /// The tree is no finer than the longest edges of the faces ask. Where the short edges are a
  /// third of that, as on a tube of turned layers, the centre of every cell may lie too close to
  /// some face, while parts of the cells are clear. The domain would then have no inner point at
  /// all, and the front would span it with tetrahedra from wall to wall, which leave cavities that
  /// it may fail to close. So when no centre is taken, or the points are too few (`HasTooFew`),
  /// the centres of the octants that lie inside are tried in the cells whose centre was not taken.
  /// In a cavity that the front has left, the tree has been refined to half the size of its faces,
  /// and the clear centres mostly suffice.
  void AddClearCells(const Box3d& box, Array<Point3d>& centres) const {
    BoxSearchTree faces(box);
    for (const int face : Faces()) faces.Insert(front.GetFaceBoundingBox(face), face);
    PointSearchTree taken(box);
    for (const int i : centres.Indices()) taken.Insert(centres[i], i);
    const auto takeIfClear = [&](const Point3d& p) {
      const double clearance = narrowClearance * std::min(tree.GetH(p), largestH);
      const Vec3d reach(clearance, clearance, clearance);
      const auto isFaceClose = [&](int face) {
        const TriangleCorners corners = Corners(face);
        return SqrDistPointTriangle(corners[0], corners[1], corners[2], p) < clearance * clearance;
      };
      const auto isPointClose = [&](int i) { return Dist(centres[i], p) < clearance; };
      if (!faces.AnyIntersecting(p - reach, p + reach, isFaceClose) &&
          !taken.AnyIntersecting(p - reach, p + reach, isPointClose)) {
        taken.Insert(p, centres.Append(p));
        return true;
      }
      return false;
    };
    std::vector<const MeshSizeCell*> passedOver;
    for (const MeshSizeCell& cell : tree.Cells()) {
      if (cell.isInside && !StopRequested() && !takeIfClear(cell.Centre())) {
        passedOver.push_back(&cell);
      }
    }
    if (!centres.Empty() && !HasTooFew(centres)) return;
    Array<int> between;
    for (const MeshSizeCell* cell : passedOver) {
      if (StopRequested()) break;
      const Point3d centre = cell->Centre();
      const double quarter = cell->EdgeLength() / 4;
      for (int octant = 0; octant < 8; octant++) {
        const Point3d p =
            centre + quarter * Vec3d(octant & 1 ? 1 : -1, octant & 2 ? 1 : -1, octant & 4 ? 1 : -1);
        between.SetSize(0);
        faces.GetIntersecting(Box3d(centre, p), between);
        if (front.SameSide(centre, p,
                           std::span<const int>(between.data(), std::size_t(between.Size())))) {
          takeIfClear(p);
        }
      }
    }
  }

private:
  IndexRange Faces() const { return {1, front.FaceCount()}; }

  TriangleCorners Corners(int face) const {
    const auto corner = [&](int k) { return front.GetPoint(front.GetFace(face).PNum(k)); };
    return {corner(1), corner(2), corner(3)};
  }

  Array<Point3d> ClassifyCells() {
    Array<Box3d> faceBoxes;
    tree.ClearFlags();
    for (const int face : Faces()) {
      Box3d box = front.GetFaceBoundingBox(face);
      faceBoxes.Append(box);
      box.Increase(relativeDistance * box.Diameter());
      tree.MarkCellsInBox(box.PMin(), box.PMax());
    }
    tree.FindInnerCells(faceBoxes,
                        [this](const Point3d& p1, const Point3d& p2, std::span<const int> faces) {
                          return front.SameSide(p1, p2, faces);
                        });
    Array<Point3d> centres;
    tree.GetInnerCellCentres(centres);
    return centres;
  }

  /// Returns whether the tree has changed, as does the next.
  bool RefineAt(const Point3d& p, double h) {
    const double before = tree.GetH(p);
    if (before <= coarseCellFactor * h || StopRequested()) return false;
    tree.SetH(p, h);
    return tree.GetH(p) < before;
  }

  bool RefineInnerCells(const Array<Point3d>& centres) {
    bool refined = false;
    for (const Point3d& centre : centres) refined |= RefineAt(centre, largestH);
    return refined;
  }

  /// A tree that was made from the edges of a geometry knows nothing of how finely its curved faces
  /// have been meshed, and may have no cell at all behind them.
  void RefineAtFaces() {
    for (const int face : Faces()) {
      const TriangleCorners p = Corners(face);
      RefineAt(Center(p[0], p[1], p[2]), std::min(LongestEdge(p), largestH));
    }
  }

  MeshSizeTree& tree;
  const Adfront3& front;
  const double relativeDistance;
  double largestH = 0;
  double narrowestFace = std::numeric_limits<double>::max();
  double wantedPoints = 0;
  bool halved = false;
};

}  // namespace

void Meshing3::BlockFill(Mesh& mesh, const MeshingParameters& parameters) {
  *debugOut << "blockfill local h\nrel filldist = " << parameters.relfilldist << '\n';
  PrintMessage(3, "blockfill local h");
  if (!mesh.meshSizeTree) return;

  const Box3d box = mesh.GetBox();
  CellPicker picker(*mesh.meshSizeTree, adfront, parameters);
  Array<Point3d> centres = picker.InnerCells();
  // Where even the octants leave a narrow domain short of points, the tree is refined further. The
  // front then makes smaller elements there too, in place of tetrahedra that span the domain from
  // wall to wall and leave cavities between the folds of its faces.
  while (narrowFacesPerCell * centres.Size() < adfront.FaceCount() && !StopRequested()) {
    picker.AddClearCells(box, centres);
    if (!picker.HasTooFew(centres) || !picker.HalveSize()) break;
    centres = picker.InnerCells();
  }
  if (StopRequested()) return;

  const bool check = debugParameters.slowchecks;
  if (check) *debugOut << "Blockfill with points: \n";
  for (const Point3d& centre : centres) {
    if (!box.Contains(centre)) continue;
    adfront.AddPoint(centre, mesh.AddPoint(centre));
    if (!check) continue;
    *debugOut << centre << '\n';
    if (!adfront.Inside(centre)) {
      OutputMessage("add outside point\n");
      *debugOut << "outside\n";
    }
  }
}

}  // namespace kelmor
