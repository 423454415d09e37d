#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "meshing/rules/volume_rules.h"
#include "meshing/volume/adfront3.h"
#include "meshing/volume/plot_statistics3d.h"

namespace kelmor {

class Mesh;
class RuleApplication3d;
struct MeshingParameters;

/// Names a file in the 3D rule language.
struct RuleFile3d {
  std::string name;
};

/// The volume mesher for one closed front. Add all points, then the connected pairs, then the
/// faces; then call `AdvanceFront` or `Delaunay`.
class Meshing3 {
public:
  /// With the built-in tetrahedron rules. The printer must outlive the mesher.
  explicit Meshing3(PlotStatistics3d& printer);
  /// With the rules of a text, such as `embedded::prisms2Rules`. An inconsistent rule is fatal.
  Meshing3(std::string_view ruleText, PlotStatistics3d& printer);
  /// With the rules of a file. A file that cannot be read is fatal.
  Meshing3(const RuleFile3d& ruleFile, PlotStatistics3d& printer);
  ~Meshing3();

  /// Returns the front's number of the point; `globalNr` is its number in the mesh.
  int AddPoint(const Point3d& p, int globalNr) { return adfront.AddPoint(p, globalNr); }
  /// Takes a face in front point numbers, its normal pointing out of the domain.
  int AddBoundaryElement(const SurfaceElement& face) { return adfront.AddFace(face); }
  /// Takes front point numbers. Prisms and pyramids are built only along such pairs.
  void AddConnectedPair(const IndexPair& pair) { adfront.AddConnectedPair(pair); }

  /// Applies rules to the front and adds their points and elements to the mesh, until no face is
  /// left that `basefacenodes` admits as base face (true), or until a face reaches `classlimit`
  /// or the job is stopped (false). What was built stays in the mesh, without a material number.
  bool AdvanceFront(Mesh& mesh, const MeshingParameters& parameters);
  /// Lets `AdvanceFront` put up to `count` points inside cavities that have no single inner
  /// point, each joined to the faces that it sees, at base faces that have reached `fromClass` as
  /// well as `innerpointclass`. Such a cavity may have no tetrahedra on its own corners at all. By
  /// default there are none.
  void AllowCavityPoints(int count, int fromClass) {
    cavityPointsLeft = count;
    cavityPointClass = fromClass;
  }

  /// Fills the domain behind the front with Delaunay tetrahedra. The boundary is not enforced:
  /// faces that no tetrahedron reproduces stay open for the advancing front. The mesh's open
  /// elements are the front's faces before the call, and those left in the domain after it.
  void Delaunay(Mesh& mesh, const MeshingParameters& parameters);
  /// Adds the centres of the size tree's cells inside the front to the mesh and to the front.
  void BlockFill(Mesh& mesh, const MeshingParameters& parameters);

private:
  void LoadRules(std::string_view text);

  Adfront3 adfront;
  std::unique_ptr<RuleApplication3d> rules;
  PlotStatistics3d& statistics;
  int cavityPointsLeft = 0;
  int cavityPointClass = 0;
};

}  // namespace kelmor
