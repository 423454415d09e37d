#include "meshing/volume/mesh_volume.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "mesh/element_counts.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "mesh/quality.h"
#include "mesh/tet_badness.h"
#include "meshing/optimize/volume_optimizer.h"
#include "meshing/volume/meshing3.h"

namespace kelmor {
namespace {

constexpr int quadClassLimit = 10;
constexpr int tetClassLimit = 15;
constexpr int tetRuleTolerance = 5;
// Beyond any class limit: an inner point would close a cavity with tetrahedra.
constexpr int neverUseInnerPoint = 100;

// After a failed attempt, these passes work on so many layers of elements around the open faces.
constexpr std::string_view repairPasses = "mcmstmcmstmcmstmcm";
constexpr int repairLayers = 2;
// Then the tetrahedra at the corners of open faces go. Where the open faces are spread over a
// coarse mesh, as over the folded walls of a tube of turned layers, those are nearly all, and each
// attempt would start again from the surface and stall where the last one did. So where they are
// more than this share of the tetrahedra, only those with an edge between such corners go.
constexpr double wideRepairShare = 0.5;
// Inner points that an attempt may add, each to a cavity that has no other.
constexpr int maxCavityPoints = 200;
// Up to the last attempt, a base face takes one only when the rules have failed at it in all the
// classes below the last two: they fill all else as they would without.
constexpr int firstCavityPointClass = tetClassLimit - 2;
// Attempts after the last. Each asks for elements this much smaller than the faces still open: in
// a cavity thinner than its faces are long, the rules then put points inside it.
constexpr int extraAttempts = 2;
constexpr double openFaceSizeFactor = 0.5;
// They start from at most so many times the open faces that the first attempt started from.
constexpr int maxOpenGrowth = 2;

bool SurfaceIsConsistent(Mesh& mesh) {
  bool consistent = true;
  for (int domain = 1; domain <= mesh.GetNDomains() && !StopRequested(); ++domain) {
    PrintMessage(3, "Check subdomain", domain);
    mesh.FindOpenElements(domain);
    if (mesh.CheckConsistentBoundary() != BoundaryConsistency::Consistent) {
      PrintError("Surface mesh not consistend");
      consistent = false;
    }
  }
  return consistent;
}

/// The advancing front would fill each part of a surface that passes through itself on its own, and
/// the parts would overlap. A surface that the program made does not, and is not searched again.
bool SurfaceIsUncrossed(const Mesh& mesh) {
  if (!mesh.surfaceFromFile) return true;
  const std::optional<Point3d> crossing = mesh.FindSurfaceCrossing();
  if (!crossing) return true;
  PrintError("Volume meshing failed: the surface passes through itself at ", *crossing);
  return false;
}

/// The volume of all subdomains, by the divergence theorem from the first point. A face between two
/// subdomains counts for both, once outwards and once inwards, and so only the outer skin is left.
double EnclosedVolume(const Mesh& mesh) {
  const Point3d& apex = mesh.points[1];
  double volume = 0;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (!mesh.faceDescriptors.InRange(element.index)) continue;
    const FaceDescriptor& face = mesh.faceDescriptors[element.index];
    const int sides = (face.domin != 0) - (face.domout != 0);
    if (sides == 0) continue;
    // A quadrilateral is cut at its first corner.
    const auto corner = [&](int k) { return mesh.points[element.PNum(k)] - apex; };
    for (int k = 2; k < element.NumCorners(); ++k) {
      volume += sides * Determinant(corner(1), corner(k), corner(k + 1)) / 6;
    }
  }
  return std::abs(volume);
}

/// A surface that encloses more than the tetrahedra that can be made fill at the largest size would
/// take all memory before the fill ended. A mesh that is partly filled already is left to the fill.
bool VolumeFits(const Mesh& mesh, double h) {
  if (!mesh.volumeElements.Empty() || mesh.points.Empty()) return true;
  const double total = TetrahedraToFill(EnclosedVolume(mesh), h);
  if (total <= mostVolumeElements) return true;
  PrintError("The volume would need about ", total, " tetrahedra at the mesh size ", h,
             ", more than the ", mostVolumeElements, " that can be made");
  return false;
}

/// Fills one subdomain. Each stage starts from the faces that the stage before has left open.
class DomainMesher {
public:
  DomainMesher(MeshingParameters& options, Mesh& target, int domainNumber,
               PlotStatistics3d& printer)
      : parameters(options), mesh(target), domain(domainNumber), statistics(printer) {}

  VolumeResult Run() {
    PrintMessage(1, "Meshing subdomain ", domain, " of ", mesh.GetNDomains());
    mesh.BuildSurfaceTables();
    mesh.FindOpenElements(domain);
    if (mesh.openElements.Empty()) return VolumeResult::Done;

    for (const std::string_view rules :
         {embedded::prisms2Rules, embedded::pyramids2Rules, embedded::pyramidsRules}) {
      if (mesh.HasOpenQuads() && !StopRequested()) CoverQuads(rules);
    }
    if (mesh.HasOpenQuads() && !StopRequested()) {
      PrintSystemError("mesh has still open quads");
      return VolumeResult::OpenQuads;
    }
    if (parameters.delaunay && !mesh.openElements.Empty() && !StopRequested()) FillByDelaunay();
    if (!CloseFront()) return VolumeResult::OpenFaces;
    PrintSize(1);
    return VolumeResult::Done;
  }

private:
  /// Every mesh point enters the front, so that both number the points alike.
  void LoadFront(Meshing3& mesher) const {
    for (const int i : mesh.points.Indices()) mesher.AddPoint(mesh.points[i], i);
    for (const SurfaceElement& face : mesh.openElements) mesher.AddBoundaryElement(face);
  }

  void Advance(Meshing3& mesher, const MeshingParameters& options) {
    const int firstNew = mesh.volumeElements.Size() + 1;
    mesher.AdvanceFront(mesh, options);
    for (const int i : IndexRange(firstNew, mesh.volumeElements.Size())) {
      mesh.volumeElements[i].index = domain;
    }
  }

  void CoverQuads(std::string_view rules) {
    MeshingParameters quadParameters = parameters;
    quadParameters.classlimit = quadClassLimit;
    quadParameters.basefacenodes = 4;
    quadParameters.innerpointclass = neverUseInnerPoint;

    Meshing3 mesher(rules, statistics);
    LoadFront(mesher);
    for (const IndexPair& pair : mesh.GetIdentificationPairs(0)) mesher.AddConnectedPair(pair);
    Advance(mesher, quadParameters);
    *debugOut << "mesh has " << mesh.volumeElements.Size() << " prism ?\xA0"
              << "elements\n";
    mesh.FindOpenElements(domain);
  }

  void FillByDelaunay() {
    Meshing3 mesher(statistics);
    LoadFront(mesher);
    mesher.Delaunay(mesh, parameters);
    PrintSize(3);
  }

  /// False when the attempts are used up; a stop is no failure. Every attempt may put points inside
  /// cavities that no tetrahedra on their corners fill, those up to the last only where the rules
  /// have all but given up. Without them, a cavity between thin walls that the rules give up on is
  /// opened wider by the repair and refilled the same way by the next attempt, which stalls in it
  /// again. The attempts after the last take them wherever an inner point is looked for, and also
  /// fill what they can by Delaunay tetrahedra at a smaller size. The cost of an attempt grows with
  /// the open faces that it starts from, and those after the last can make many more. So one of
  /// them starts only from a bounded multiple of the open faces that the first attempt started
  /// from, and when it leaves more open faces than it began with, once its repair has cut the
  /// cavity wider, it is the last: the next would start from a larger cavity, at a finer size.
  bool CloseFront() {
    const int openAtFirst = mesh.openElements.Size();
    for (int attempt = 1; !StopRequested(); ++attempt) {
      PrintMessage(5, mesh.openElements.Size(), " open faces");
      if (attempt > parameters.tetattempts + extraAttempts) return false;
      const bool isExtra = attempt > parameters.tetattempts;
      const int openAtStart = mesh.openElements.Size();
      if (isExtra && openAtStart > maxOpenGrowth * openAtFirst) return false;
      if (isExtra) {
        RefineAtOpenFaces();
        FillByDelaunay();
        if (mesh.openElements.Empty()) break;
      }
      AdvanceWithTets(isExtra ? parameters.innerpointclass : firstCavityPointClass);
      if (mesh.openElements.Empty()) {
        PrintMessage(1, "Success !");
        break;
      }
      PrintMessage(5, mesh.openElements.Size(), " open faces found");
      if (!StopRequested()) Repair();
      if (isExtra && mesh.openElements.Size() > openAtStart) return false;
    }
    return true;
  }

  /// Cavity points go in at base faces from the given class on.
  void AdvanceWithTets(int cavityPointClass) {
    PrintMessage(1, "start tetmeshing");
    parameters.classlimit = tetClassLimit;
    parameters.ruletolerance = tetRuleTolerance;
    Meshing3 mesher(statistics);
    LoadFront(mesher);
    mesher.AllowCavityPoints(maxCavityPoints, cavityPointClass);
    Advance(mesher, parameters);
    mesh.BuildSurfaceTables();
    mesh.FindOpenElements(domain);
  }

  /// Asks for smaller elements at the open faces and at their corners.
  void RefineAtOpenFaces() {
    for (const SurfaceElement& face : mesh.openElements) {
      const Point3d& a = mesh.points[face.PNum(1)];
      const Point3d& b = mesh.points[face.PNum(2)];
      const Point3d& c = mesh.points[face.PNum(3)];
      const double size = openFaceSizeFactor * (Dist(a, b) + Dist(b, c) + Dist(c, a)) / 3;
      mesh.RestrictLocalH(Center(a, b, c), size);
      for (const int i : face.Points()) mesh.RestrictLocalH(mesh.points[i], size);
    }
  }

  /// Improves the elements around the open faces and then takes away those that touch them, so
  /// that the next attempt finds a wider cavity with better faces.
  void Repair() {
    // Only an aid to finding the fault; if it cannot be written, Save has said so.
    static_cast<void>(mesh.Save("tmp.vol"));
    for (const char letter : repairPasses) {
      if (StopRequested()) break;
      mesh.BuildSurfaceTables();
      mesh.FreePointsNearOpenElements(repairLayers);
      VolumeOptimizer(mesh).RunPass(letter, VolumeGoal::SilentQuality);
    }
    // The passes took the open faces for boundary, which they will not remain.
    for (Element& element : mesh.volumeElements) element.flags.legalityTested = false;

    PrintMessage(3, "Call remove problem");
    const Array<int> openCorners = CountOpenCorners(mesh);
    const auto atOpenCorners = std::ranges::count_if(openCorners, [](int n) { return n > 0; });
    RemoveProblem(mesh, atOpenCorners > wideRepairShare * mesh.volumeElements.Size() ? 2 : 1);
    mesh.FindOpenElements(domain);
  }

  void PrintSize(int importance) const {
    PrintMessage(importance, mesh.points.Size(), " points, ", mesh.volumeElements.Size(),
                 " elements");
  }

  MeshingParameters& parameters;
  Mesh& mesh;
  const int domain;
  PlotStatistics3d& statistics;
};

}  // namespace

Array<SurfaceElement> UncoveredSurfaceElements(const Mesh& mesh, int domain) {
  const auto corners = [](const SurfaceElement& face) {
    std::array<int, 4> sorted = {};
    for (const int i : IndexRange(1, face.NumCorners())) sorted[i - 1] = face.PNum(i);
    std::ranges::sort(sorted);
    return sorted;
  };
  std::set<std::array<int, 4>> given;
  for (const SurfaceElement& face : mesh.surfaceElements) {
    if (face.IsDeleted() || !mesh.faceDescriptors.InRange(face.index)) continue;
    const FaceDescriptor& descriptor = mesh.faceDescriptors[face.index];
    if (descriptor.domin == domain || descriptor.domout == domain) given.insert(corners(face));
  }
  Array<SurfaceElement> uncovered;
  for (const SurfaceElement& face : mesh.openElements) {
    if (given.contains(corners(face))) uncovered.Append(face);
  }
  return uncovered;
}

VolumeResult MeshVolume(MeshingParameters& parameters, Mesh& mesh) {
  // The Delaunay fill swaps and the repairs smooth by the squared badness, whatever power the
  // optimiser is given.
  const TetErrorPowerScope power(2);
  mesh.Compress();
  if (!SurfaceIsConsistent(mesh)) return VolumeResult::InconsistentSurface;
  if (!VolumeFits(mesh, parameters.meshsize)) return VolumeResult::TooManyElements;
  if (!SurfaceIsUncrossed(mesh)) return VolumeResult::CrossingSurface;
  if (!mesh.meshSizeTree && !mesh.points.Empty()) mesh.CalcLocalH();

  TerminalPlotStatistics3d statistics;
  for (int domain = 1; domain <= mesh.GetNDomains() && !StopRequested(); ++domain) {
    const VolumeResult result = DomainMesher(parameters, mesh, domain, statistics).Run();
    if (result != VolumeResult::Done) return result;
  }
  MeshQuality3d(mesh);
  return VolumeResult::Done;
}

}  // namespace kelmor
