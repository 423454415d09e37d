#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/algebra/dense_matrix.h"
#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/box3d.h"
#include "foundation/geometry/intersection.h"
#include "mesh/element.h"
#include "mesh/surface_element.h"

namespace kelmor {

class RuleScanner;

/// A hull triangle of a free set. Its normal points out of the set.
struct FreeFace {
  IndexTriple corners;  ///< Free-zone numbers.
  /// The plane as last placed. That of a degenerate face has every point behind it.
  Vec3d normal;
  double offset = -1;

  double Value(const Point3d& p) const { return normal * Vec3d(p) + offset; }
};

/// One convex part of a free zone.
struct FreeSet {
  /// A free face, and the far point of a neighbouring one: convex while it is behind the face.
  struct Edge {
    int face = 0;
    int farPoint = 0;
  };

  Array<int> members;  ///< Free-zone numbers.
  Array<FreeFace> faces;
  std::vector<Edge> edges;
};

/// One rule of the 3D front: some front faces and points in a reference configuration, what to
/// build on them, and the free zone that no other part of the front may reach into.
/// docs/volume-rules.md describes the language.
class MeshingRule3d {
public:
  /// The nearness of a point that no face connects with the base face.
  static constexpr int anyNearness = 1000;

  /// Reads the rule that follows the word "rule", and computes its derived data.
  void LoadRule(RuleScanner& scanner);
  /// Whether the rule names only points that it has, and its new faces have the same rim as the
  /// faces it deletes. No other rule may be applied.
  [[nodiscard]] bool CheckConsistency() const;

  bool HasFlag(char flag) const { return flags.find(flag) != std::string::npos; }
  /// The weighted squared distance of p from a reference point.
  double PointDistance(int pi, const Point3d& p) const {
    return tolerances[pi] * Dist2(p, points[pi]);
  }

  /// Places the free zone for the actual positions of all the rule's points. Class 1 gives the
  /// zone itself; higher classes move it towards its limit. The tests below use the last placement.
  void PlaceFreeZone(const Array<Point3d>& allPoints, int tolClass);
  /// The other tests mean nothing unless this holds.
  bool FreeZoneIsConvex() const;
  bool PointInFreeZone(const Point3d& p) const;
  /// Whether the face reaches into the zone; lying on its hull does not count. `pi` holds for each
  /// corner the reference point that is mapped to it, or 0.
  bool TriangleInFreeZone(const TriangleCorners& triangle, const std::array<int, 3>& pi) const;
  bool QuadInFreeZone(const std::array<Point3d, 4>& quad, const std::array<int, 4>& pi) const;

  /// The point of b that is not on the edge it shares with a; 0 when they share none.
  static int NeighbourTrianglePoint(const IndexTriple& a, const IndexTriple& b);

  // ---- As the text gives it ----

  std::string name;
  int quality = 0;  ///< The lowest class at which the rule is tried.
  std::string flags;
  Array<Point3d> points;  ///< The reference points, then the new ones.
  int refPointCount = 0;
  Array<double> tolerances;     ///< Per reference point: the weight of its squared distance.
  Array<SurfaceElement> faces;  ///< The reference faces, then the new ones.
  int refFaceCount = 0;
  Array<int> deletedFaces;
  Array<IndexPair> edges;  ///< Must be edges of the front.
  Array<Element> elements;
  /// Must be correctly oriented tetrahedra; those of the text, then those of the elements.
  Array<IndexQuad> orientations;
  /// Gives the displacement of the new points (rows x, y, z of each) from that of the others.
  DenseMatrix newPointMatrix;

  Array<Point3d> freezone;
  Array<Point3d> freezonelimit;
  /// Row i combines the rule's points into point i of the zone, or of its limit.
  DenseMatrix freezoneMatrix;
  DenseMatrix freezoneLimitMatrix;
  Array<FreeSet> freesets;

  // ---- Derived ----

  /// Per reference point: the free-zone point at the same place, or 0.
  Array<int> freezonePointAt;
  /// Per reference point: how many faces or prism edges away from the first face it is.
  Array<int> pnearness;
  Array<int> faceNearness;  ///< Per reference face: the sum over its points.

  Array<Point3d> placedFreezone;
  Box3d freezoneBox;

private:
  bool NumbersAreInRange() const;
  void ComputeDerivedData();
  void FindFreeFaces(FreeSet& set) const;
  void FindFreeSetEdges(FreeSet& set) const;
  void ComputeNearness();
};

/// The rules of one text, numbered in its order.
struct RuleSet3d {
  Array<MeshingRule3d> rules;
  /// Scales how far a mapped point may lie from its reference position.
  double tolfak = 1;
};

/// Reads a rule text. Reports the first inconsistent rule, and then gives nothing.
[[nodiscard]] std::optional<RuleSet3d> ReadRuleSet3d(std::string_view text);

}  // namespace kelmor
