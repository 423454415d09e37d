#pragma once

#include <string>

#include "mesh/mesh.h"

namespace kelmor {

struct BisectionOptions {
  std::string outputFile;
  /// One character for each tetrahedron, '1' to bisect it. Empty: mark by the local mesh size.
  std::string refinementFile;
  /// The finite-element program that the marks come from.
  std::string feCode;
};

inline BisectionOptions bisectionOptions;

/// The refinements that put new boundary points on the geometry. Each kind of geometry derives an
/// adapter that knows where its curves and surfaces are; this class itself takes plain midpoints.
///
/// An operation that returns false has printed why, and has left the mesh as it was: one that finds
/// at its end that it could not keep every element valid puts the mesh back.
class Refinement {
public:
  struct EdgePoint {
    Point3d p;
    EdgeGeomInfo info;
  };
  struct SurfacePoint {
    Point3d p;
    int info = 0;
  };

  virtual ~Refinement() = default;

  // A mesh may outlive its geometry, so these two must expect numbers that name nothing. They then
  // answer as the base does.

  /// The point halfway between p1 and p2 on the edge where two surfaces meet.
  virtual EdgePoint EdgeMidpoint(const Point3d& p1, const Point3d& p2, int surfnr1, int surfnr2,
                                 const EdgeGeomInfo& egi1, const EdgeGeomInfo& egi2) const;
  /// The point halfway between p1 and p2 on a surface.
  virtual SurfacePoint SurfaceMidpoint(const Point3d& p1, const Point3d& p2, int surfnr, int gi1,
                                       int gi2) const;

  /// Splits each segment in two, each triangle in four and each tetrahedron in eight. Points keep
  /// their numbers, and each element's number passes to its first child.
  [[nodiscard]] bool Refine(Mesh& mesh) const;

  /// Gives segments, triangles and tetrahedra a node in the middle of each edge. Other elements
  /// stay as they are, with a warning. Curving may invert elements: see `ValidateSecondOrder`.
  void MakeSecondOrder(Mesh& mesh) const;
  /// What a mesh that is given middle nodes needs: `MakeSecondOrder`, then `EaseCurving`, so that
  /// no element is left inverted. A mesh with prisms, pyramids, hexahedra or quadrilaterals is
  /// refused unchanged, since their edges would have no middle nodes where their neighbours have.
  ///
  /// Returns false when it refuses, when an element stays illegal, or when the job is stopped.
  [[nodiscard]] bool MakeValidSecondOrder(Mesh& mesh) const;
  /// `RepairIllegalElements` for the middle nodes of the ten-node tetrahedra.
  [[nodiscard]] static bool ValidateSecondOrder(Mesh& mesh);
  /// Straightens the boundary until no Jacobian is inverted, then curves it again as far as
  /// smoothing can follow. `parents` gives each middle node its two corners, other points (0, 0).
  [[nodiscard]] static bool RepairIllegalElements(Mesh& mesh, const Array<IndexPair>& parents);

  /// Bisects the marked tetrahedra, and as many other elements as conformity needs. However often
  /// it is repeated, the shapes stay within a few similarity classes. Middle nodes are dropped.
  [[nodiscard]] bool Bisect(Mesh& mesh, const BisectionOptions& options) const;
};

/// Chooses the refinement edges of the next bisection anew, from the edge lengths. `Bisect` does it
/// by itself for a mesh that has changed since the last one.
[[nodiscard]] bool BisectCopyMesh(const Mesh& mesh);

}  // namespace kelmor
