#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <span>

#include "foundation/containers/array.h"
#include "foundation/geometry/box3d.h"
#include "foundation/geometry/vec3d.h"
#include "mesh/element_type.h"
#include "mesh/surface_element.h"

namespace kelmor {

/// The signed volume of a tetrahedron, positive when it is correctly oriented: when the determinant
/// of (p2 - p1, p3 - p1, p4 - p1) is NEGATIVE.
inline double TetVolume(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                        const Point3d& p4) {
  return -(Cross(p2 - p1, p3 - p1) * (p4 - p1)) / 6;
}

/// A volume element. `PNum` counts nodes from 1; the array `pnum` counts from 0.
struct Element {
  static constexpr int maxNodes = 10;

  struct Flags {
    bool bad : 1 = false;             ///< Inverted or badly shaped, as the last check found it.
    bool swappedOrder : 1 = false;    ///< Uniform refinement reads nodes 3 and 4 exchanged.
    bool illegal : 1 = false;         ///< The answer of `Mesh::IsLegalTet`, if `legalityTested`.
    bool legalityTested : 1 = false;  ///< Whoever changes the point numbers clears this.
    bool markedForRefinement : 1 = true;
  };

  /// A tetrahedron without points.
  Element() = default;
  /// The kind of element that has so many nodes; an unknown count is reported.
  explicit Element(int nodeCount);
  /// A tetrahedron.
  Element(int p1, int p2, int p3, int p4) : pnum{p1, p2, p3, p4} {}

  /// Sets the node count and the type that goes with it; an unknown count keeps the type.
  void SetNP(int nodeCount);

  int& PNum(int i) { return pnum[i - 1]; }
  int PNum(int i) const { return pnum[i - 1]; }
  int NumCorners() const { return np == 10 ? 4 : np; }
  std::span<int> Points() { return {pnum.data(), static_cast<std::size_t>(np)}; }
  std::span<const int> Points() const { return {pnum.data(), static_cast<std::size_t>(np)}; }
  std::span<const int> Corners() const { return Points().first(NumCorners()); }

  /// True for the four-node tetrahedron only.
  bool IsTet() const { return type == ElementType::Tet; }
  bool IsDeleted() const { return pnum[0] == 0; }
  void Delete() { pnum.fill(0); }

  /// The box of the first four points.
  Box3d GetBox(const Array<Point3d>& points) const;
  /// `TetVolume` of the first four points.
  double CalcVolume(const Array<Point3d>& points) const {
    return TetVolume(points[pnum[0]], points[pnum[1]], points[pnum[2]], points[pnum[3]]);
  }

  /// 4 for tetrahedra, 5 for pyramids and prisms, 0 for a kind without a face table.
  int NumFaces() const;
  /// The corners of face i, from 1 to `NumFaces()`, with the right-hand normal pointing inwards.
  SurfaceElement GetFace(int i) const;

  // These four replace the content of `out`; a kind without the table leaves it empty.

  /// The split into four-node tetrahedra, in local node numbers.
  void GetTetsLocal(Array<Element>& out) const;
  /// The same split in point numbers.
  void GetTets(Array<Element>& out) const;
  /// The nodes of the reference element.
  void GetNodesLocal(Array<Point3d>& out) const;
  /// The triangles to draw, in local node numbers.
  void GetSurfaceTriangles(Array<SurfaceElement>& out) const;

  // Finite-element geometry, for tetrahedra of four and ten nodes. An argument of the wrong size is
  // reported and left unchanged.

  /// The number of integration points; 0 for a kind without shape functions.
  int GetNIP() const;
  IntegrationPoint<Point3d> GetIntegrationPoint(int ip) const;
  /// `shape` has `np` entries.
  void GetShape(const Point3d& point, Vector& shape) const;
  /// `dshape` is 3 x `np`.
  void DShape(const Point3d& point, DenseMatrix& dshape) const;
  /// `pmat` is 3 x `np`; its column i receives point i.
  void GetPointMatrix(const Array<Point3d>& points, DenseMatrix& pmat) const;
  /// The Jacobian J at an integration point.
  void GetTransofrmation(int ip, const DenseMatrix& pmat, DenseMatrix& trans) const;
  void GetTransofrmation(int ip, const Array<Point3d>& points, DenseMatrix& trans) const;
  /// det J, negative in a correctly oriented element.
  double CalcJacobianDeterminant(int ip, const Array<Point3d>& points) const;

  /// The mean of (|J| / 3)^3 / -det J over the integration points; 0 when there are none.
  /// See `invertedJacobianBadness`.
  double CalcJacobianBadness(const Array<Point3d>& points) const;
  /// The badness and its gradient with respect to the position of local node `node`.
  BadnessWith<Vec3d> CalcJacobianBadnessGrad(const Array<Point3d>& points, int node) const;
  BadnessWith<double> CalcJacobianBadnessDirDeriv(const Array<Point3d>& points, int node,
                                                  const Vec3d& direction) const;

  /// Writes the node count and then one point number to a line.
  void Print(std::ostream& out) const;

  std::array<int, maxNodes> pnum{};  ///< The corners, then the middle nodes (`tetEdges`).
  int np = 4;
  int index = 0;  ///< The material: the number of the element's domain.
  ElementType type = ElementType::Tet;
  Flags flags;
};

void PrintElement(std::ostream& out, const Element& element);
std::ostream& operator<<(std::ostream& out, const Element& element);

}  // namespace kelmor
