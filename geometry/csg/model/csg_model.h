#pragma once

#include <atomic>
#include <deque>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/symbol_table.h"
#include "geometry/csg/model/singularities.h"
#include "geometry/csg/model/solid.h"
#include "geometry/csg/model/top_level_entry.h"
#include "geometry/csg/model/triangle_approximation.h"

namespace kelmor {

class Flags;
class Identification;

/// A constructive solid geometry: named surfaces and solids, the top-level objects made of them,
/// and what else the mesher is to know. It owns every primitive and node that it has made.
///
/// Every refusal is printed, and leaves the model as it was.
class CsgModel {
public:
  /// Grows with every change to any model, so that a view can tell when to rebuild.
  static std::atomic<int> changeCount;

  CsgModel();
  ~CsgModel();
  CsgModel(const CsgModel&) = delete;
  CsgModel& operator=(const CsgModel&) = delete;

  /// Removes everything but the bounding box.
  void Clean();

  // Surfaces, numbered from 1 in the order of their registration.

  /// Stores the surface under the name, in place of any other of that name. Returns its number.
  int SetSurface(std::string_view name, Surface& surface);
  /// The same under a generated name.
  int AddSurface(Surface& surface);
  int GetNSurfaces() const;
  /// Null when there is no such surface.
  Surface* GetSurface(std::string_view name) const;
  Surface* GetSurface(int number) const;
  /// 0 for a surface that the model does not hold.
  int GetSurfaceNumber(const Surface& surface) const;

  // Nodes.

  /// A new, unnamed leaf. The primitive's surfaces are registered under generated names.
  Solid& NewLeaf(std::unique_ptr<Primitive> primitive);
  /// A new, unnamed inner node over nodes of this model.
  Solid& NewNode(Solid::Kind kind, const Solid& s1, const Solid* s2 = nullptr);

  // Named solids, numbered from 1 in the order of their first definition.

  /// Names a node of this model. When the name is in use, the node that bears it stays and takes
  /// over the new definition, so expressions and top-level entries follow. Refuses an expression
  /// that reaches the solid it redefines, and a leaf in place of an expression.
  [[nodiscard]] bool SetSolid(std::string_view name, Solid& solid);
  /// Defines a solid by the text of an expression, see `ParseSolidExpression`. Refuses as
  /// `SetSolid` does, and also when anything follows the expression.
  [[nodiscard]] bool SetSolidData(std::string_view name, std::string_view expression);
  /// Makes a primitive solid whose surfaces are named "name,1" and so on. Refuses a name in use.
  [[nodiscard]] bool AddPrimitive(std::string_view name, std::unique_ptr<Primitive> primitive);
  /// Redefines a primitive solid. Refuses any other name, and numbers that do not suit its class.
  [[nodiscard]] bool SetPrimitiveData(std::string_view name, std::span<const double> coefficients);
  /// Applies the options "maxh" and "bc" to the named solid and its surfaces.
  void SetSolidFlags(std::string_view name, const Flags& flags);

  int GetNSolids() const;
  /// Null when there is no such solid. A primitive solid is one with `Solid::GetPrimitive`.
  const Solid* GetSolid(std::string_view name) const;
  const Solid* GetSolid(int number) const;
  const SymbolTable<Solid*>& GetSolids() const { return solids; }
  void IterateAllSolids(SolidIterator& iterator, bool onlyOnce) const;

  // Top-level entries, numbered from 1.

  int AddTopLevelEntry(const Solid& solid, const Surface* surface = nullptr);
  /// The last entry, and its triangulation, move into the gap. No match changes nothing.
  void RemoveTopLevelEntry(const Solid& solid, const Surface* surface = nullptr);
  int GetNTopLevelEntries() const { return topLevel.Size(); }
  TopLevelEntry& GetTopLevelEntry(int number) { return topLevel[number]; }
  const TopLevelEntry& GetTopLevelEntry(int number) const { return topLevel[number]; }
  /// The entry of exactly this pair, or null.
  TopLevelEntry* GetTopLevelEntry(const Solid& solid, const Surface* surface);

  /// Ends the reading of a geometry text: finds the identical surfaces and makes a top-level entry
  /// of every solid whose name begins with "all".
  void FinishParse();

  // Extent.

  const Box3d& GetBoundingBox() const { return boundingBox; }
  void SetBoundingBox(const Box3d& box) { boundingBox = box; }
  /// Half the edge of a cube about the origin that holds the bounding box with room to spare.
  double MaxSize() const;
  /// The factor of the model's fixed lengths, from the bounding box: 1 at ordinary sizes.
  double LengthScale() const;
  /// How far a point may lie from a surface of this model and still be on it.
  double BoundaryEps() const { return boundaryEps * LengthScale(); }

  // Identical surfaces.

  void FindIdenticSurfaces(double eps = boundaryEps);
  /// The number of the first surface that is identical to this one, which stands for them all.
  int Representative(int surface) const;
  bool AreIdenticSurfaces(int surface1, int surface2) const;
  /// Replaces the list by the representatives of the solid's surfaces that are active in the box.
  void GetIndependentSurfaceIndices(const Solid& solid, const SubdivBox3d& box,
                                    Array<int>& numbers) const;
  /// The same for a small box a short way from p in the direction v.
  void GetIndependentSurfaceIndices(const Solid& solid, const Point3d& p, const Vec3d& v,
                                    Array<int>& numbers) const;

  // Display.

  /// Triangulates every top-level entry within the box: with about `facets` triangles around a
  /// circle, refined along edges down to the size `detail`. Where three surfaces share a whole
  /// curve that would take very long, so the refinement of an entry ends at `mostPoints`.
  void CalcTriangleApproximation(const Box3d& box, double detail, double facets,
                                 int mostPoints = 4'000'000);
  /// The same for one top-level entry, into `result`. Surfaces oriented for the entry's solid give
  /// the normals that show its outside.
  void TriangulateEntry(int number, const Box3d& box, double detail, double facets, int mostPoints,
                        TriangleApproximation& result) const;
  /// The triangulation of a top-level entry; null for one added since the last calculation.
  const TriangleApproximation* GetTriangleApproximation(int entry) const;

  // The save format (".klg").

  /// Writes nothing and fails for a model that the format cannot hold.
  [[nodiscard]] bool Save(std::ostream& out) const;
  /// Writes any model in the format, for a reader: an unnamed primitive, as those of a ".geo" text
  /// are, has no line of its own and stands as "(noname)" in the expressions, so the text may not
  /// load back.
  void Print(std::ostream& out) const;
  /// The same into a file, which a model that cannot be saved leaves untouched.
  [[nodiscard]] bool SaveFile(const std::string& fileName) const;
  /// Adds what the text defines. An error names the source and the line, and ends the reading;
  /// what was read before it stays.
  [[nodiscard]] bool Load(std::string_view text, std::string_view sourceName = "model");
  [[nodiscard]] bool LoadFile(const std::string& fileName);

  void AddIdentification(std::unique_ptr<Identification> identification);

  Array<Point3d> userPoints;  ///< Points at which edges are to be split.
  Array<SingularEdge> singularEdges;
  Array<SingularPoint> singularPoints;
  Array<std::unique_ptr<Identification>> identifications;

private:
  class Loader;

  /// As `AddPrimitive`, but a primitive solid of that name is replaced.
  [[nodiscard]] bool SetPrimitive(std::string_view name, std::unique_ptr<Primitive> primitive);
  [[nodiscard]] bool Redefine(Solid& old, const Solid& definition);
  /// Measures all named solids anew; false when one is beyond the limits of `Solid`.
  bool MeasureSolids();
  void ClearVisited() const;

  std::vector<std::unique_ptr<Primitive>> primitives;
  std::deque<Solid> nodes;
  SymbolTable<Surface*> surfaces;
  SymbolTable<Solid*> solids;
  Array<TopLevelEntry> topLevel;
  /// Null, or missing at the end, for the entries that have not been triangulated.
  Array<std::unique_ptr<TriangleApproximation>> triangleApproximations;
  Box3d boundingBox;
  Array<int> identicMap;  ///< See `Representative`.
};

}  // namespace kelmor
