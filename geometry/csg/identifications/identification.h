#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

class CsgModel;
class Mesh;
class MeshPointIndex;
class Surface;
struct Segment;
struct SpecialPoint;

/// Ties two surfaces of a model together, so that their meshes match point for point. The pairs of
/// points are kept by the mesh, under the identification's number and with the point on s1 first.
class Identification {
public:
  virtual ~Identification() = default;
  Identification(const Identification&) = delete;
  Identification& operator=(const Identification&) = delete;

  virtual void Print(std::ostream& out) const = 0;
  /// The words that follow "identify" in the save format.
  virtual void WriteDescription(std::ostream& out) const = 0;
  int Number() const { return nr; }
  /// "between a and b", by the names of the two surfaces.
  std::string Between() const;
  /// Whether the domain between its faces is to be one sheet of prisms.
  virtual bool FillsLayer() const { return false; }
  /// Those that the description names.
  virtual Array<const Surface*> Surfaces() const { return {&s1, &s2}; }

  // For the edge finder.

  /// Whether the edge that leaves `a` within s1 is the twin of that which leaves `b` within s2.
  /// The base version asks for the same direction and an offset along the normal.
  virtual bool Identifyable(const SpecialPoint& a, const SpecialPoint& b) const;
  /// Whether the edges that leave `a` within s1 and `b` within s2 bound a side of the layer, but
  /// one that leans too far from its normal for the elements across it.
  virtual bool LeansTooFar(const SpecialPoint& /*a*/, const SpecialPoint& /*b*/) const {
    return false;
  }
  /// False only if the edge has no twin.
  bool MayBeIdentified(const SpecialPoint& point) const;
  /// Whether an edge between the two runs across a thin layer.
  virtual bool CrossesLayer(const SpecialPoint& a, const SpecialPoint& b) const;

  /// The projection of p onto the other surface, if p is within `reach` of one.
  std::optional<Point3d> ImageOf(const Point3d& p, double reach) const;
  /// Pairs a mesh point on either surface with its partner on the other.
  void AddPair(Mesh& mesh, int point, int partner) const;
  /// Replaces each mesh point by its partner: the one that it is paired with, or else the point at
  /// its projection onto the other surface, moved by its shift if there are shifts, which is made
  /// when missing. A point on neither surface ends the process.
  void GetIdentifiedPoints(MeshPointIndex& index, std::span<int> points,
                           std::span<const Vec3d> shifts = {}) const;
  /// How far the partner of a point on one surface lies from its projection onto the other: the
  /// lean of the side where the pair runs along one.
  Vec3d Skew(const Mesh& mesh, int point, int partner) const;

  // Once the edges are meshed and their segments name face descriptors.

  virtual void IdentifyPoints(Mesh& mesh) const = 0;
  /// Finds anew the faces on s1 and s2 whose segments are images of each other.
  virtual void IdentifyFaces(const Mesh& mesh);
  /// Each pair has the smaller face number first.
  const Array<IndexPair>& GetIdentifiedFaces() const { return identifiedFaces; }
  bool IdentifiesFace(int face) const;

  /// Makes those elements of a face that the identification dictates, and leaves in `boundary` the
  /// segments around what is still to be meshed. Gives why, where the face cannot be made so.
  [[nodiscard]] virtual std::optional<std::string> BuildSurfaceElements(Array<Segment>& boundary,
                                                                        Mesh& mesh,
                                                                        int face) const = 0;

protected:
  using PointTest = std::function<bool(const Point3d&)>;
  using PairTest = std::function<bool(const Point3d&, const Point3d&)>;

  Identification(int number, const CsgModel& csgModel, const Surface& first, const Surface& second,
                 std::string_view kindName);

  static bool LiesAlong(const SpecialPoint& point, const Surface& surface);
  /// Whether the face lies on the surface, or on one identical to it.
  bool IsFaceOn(const Mesh& mesh, int face, const Surface& surface) const;

  /// Pairs each point for which `isFirst` holds and that has no partner yet with the nearest of the
  /// points for which `isSecond` holds that `fits` it.
  void PairNearest(Mesh& mesh, const PointTest& isFirst, const PointTest& isSecond,
                   const PairTest& fits, std::string_view debugText) const;

  /// Copies the face's partner, if that has its elements, and then empties `boundary`. Gives why,
  /// and adds no element, where the copy would fold over.
  [[nodiscard]] std::optional<std::string> CopyFaceMesh(Array<Segment>& boundary, Mesh& mesh,
                                                        int face) const;
  /// For each of the points, in order, where the side of the layer leans: how far its copy must
  /// lie from its projection to follow the pairs at the face's boundary. Nothing where those lie
  /// straight across to within `straight`.
  Array<Vec3d> LeanInside(const Mesh& mesh, const Array<int>& points, double straight) const;
  /// Lays a quadrilateral between every two segments whose ends are paired crosswise, and returns
  /// their number.
  int BuildQuadLayer(Array<Segment>& boundary, Mesh& mesh, int face) const;

  const int nr;
  const CsgModel& model;
  const Surface& s1;
  const Surface& s2;

private:
  int GetIdentifiedPoint(MeshPointIndex& index, int point, const Vec3d& shift) const;
  /// The projection of a point of either surface onto the other.
  Point3d ProjectAcross(const Point3d& p) const;

  const std::string_view kind;  ///< For the debug file.
  Array<IndexPair> identifiedFaces;
};

}  // namespace kelmor
