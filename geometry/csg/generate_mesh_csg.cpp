#include "geometry/csg/generate_mesh_csg.h"

#include <algorithm>
#include <fstream>

#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/messages/sync_lock.h"
#include "geometry/csg/analysis/special_point_finder.h"
#include "geometry/csg/analysis/special_points.h"
#include "geometry/csg/edges/edge_finder.h"
#include "geometry/csg/identifications/identification.h"
#include "geometry/csg/meshing/model_checks.h"
#include "geometry/csg/meshing/surface_meshing.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh_slot.h"
#include "mesh/meshing_parameters.h"
#include "mesh/quality.h"
#include "mesh/validity.h"
#include "meshing/optimize/optimize_volume.h"
#include "meshing/volume/mesh_volume.h"

namespace kelmor {

namespace {

// Where the surface mesh fails, it is made again with elements this much smaller, so many times.
// A small mesh gets more tries: a coarse thin wall gives way in one place after another.
constexpr double retrySizeFactor = 0.5;
constexpr int surfaceRetries = 4;
constexpr int smallMeshRetries = 8;
constexpr int smallMeshElements = 3000;
// A large mesh that has grown by this factor is chasing a sliver that no size will resolve.
constexpr int largeMeshElements = 20000;
constexpr int hopelessGrowth = 4;

bool IsWorthRetrying(int retries, int firstElements, int elements) {
  if (elements > std::max(largeMeshElements, hopelessGrowth * firstElements)) return false;
  return retries < (elements < smallMeshElements ? smallMeshRetries : surfaceRetries);
}

/// Makes one descriptor for each kind of face, and has every segment name its own in place of its
/// surface.
void MakeFaceDescriptors(Mesh& mesh) {
  IndexMap<IndexQuad, int> faces;
  for (Segment& segment : mesh.segments) {
    int& face = faces[{segment.si, segment.domin, segment.domout, segment.tlosurf}];
    if (face == 0) face = mesh.AddFaceDescriptor(FaceDescriptor(segment));
    segment.si = face;
  }
}

/// Leaves the mesh as the edge step made it.
void RemoveElements(Mesh& mesh) {
  int faceCount = 0;
  for (Segment& segment : mesh.segments) {
    segment.middle = 0;
    faceCount = std::max(faceCount, segment.si);
  }
  for (SurfaceElement& element : mesh.surfaceElements) element.Delete();
  mesh.openElements.Clear();
  mesh.openSegments.Clear();
  mesh.DeleteVolumeElements();
  mesh.faceDescriptors.SetSize(faceCount);
}

/// Each step answers false when it has failed and said why. A stop is no failure.
class CsgPipeline {
public:
  CsgPipeline(CsgModel& csgModel, MeshSlot& meshSlot)
      : model(csgModel), slot(meshSlot), mesh(slot.Get()) {}

  MeshingOutcome Run(MeshingStep first, MeshingStep last) {
    if (mesh && !mesh->surfaceElements.Empty() && model.GetNSolids() == 0) {
      first = std::max(first, MeshingStep::MeshVolume);
    }
    if (first > last) return MeshingOutcome::Done;
    if (!mesh && first > MeshingStep::AnalyseGeometry) {
      PrintError("There is no mesh to continue: start with the analysis of the geometry");
      return MeshingOutcome::Failed;
    }
    if (mesh && mesh->unfinishedStep && first > *mesh->unfinishedStep) {
      PrintError("The mesh of the ",
                 mesh->unfinishedStep == MeshingStep::MeshEdges ? "edges" : "surface",
                 " is unfinished: start with that step");
      return MeshingOutcome::Failed;
    }
    model.FindIdenticSurfaces();

    constexpr std::pair<MeshingStep, bool (CsgPipeline::*)()> steps[] = {
        {MeshingStep::AnalyseGeometry, &CsgPipeline::AnalyseGeometry},
        {MeshingStep::MeshEdges, &CsgPipeline::MeshEdges},
        {MeshingStep::MeshSurface, &CsgPipeline::MeshSurfaces},
        {MeshingStep::MeshVolume, &CsgPipeline::FillVolume},
        {MeshingStep::OptimizeVolume, &CsgPipeline::ImproveVolume}};
    for (const auto& [step, run] : steps) {
      if (step < first || step > last) continue;
      const bool succeeded = (this->*run)();
      if (StopRequested()) return MeshingOutcome::Stopped;
      if (!succeeded) return MeshingOutcome::Failed;
    }
    const bool filled = last >= MeshingStep::MeshVolume && !IsSheetsOnly();
    return !filled || VerifyMesh(*mesh) ? MeshingOutcome::Done : MeshingOutcome::Failed;
  }

private:
  bool AnalyseGeometry() {
    mesh = slot.ReplaceByEmpty();
    if (!StartSizes()) return false;
    FindPoints();
    PrintMessage(5, "find points done");
    return true;
  }

  /// The sizes that the edges start from. The edge step refines them and the surface step may
  /// refine them further, so a job that begins with the edges starts them anew: else each repeat
  /// of a step would make another mesh.
  bool StartSizes() {
    sizesStarted = true;
    mesh->SetGlobalH(meshingParameters.meshsize);
    if (!meshingParameters.localh) {
      const SyncLock lock(mesh->mutex);
      mesh->meshSizeTree.reset();
      return true;
    }
    const Box3d cube = Enlarged(Box3d(), model.MaxSize());
    mesh->SetLocalH(cube.PMin(), cube.PMax(), meshingParameters.grading);
    const std::string& sizeFile = meshingParameters.meshsizefilename;
    return sizeFile.empty() || !std::ifstream(sizeFile) || mesh->LoadMeshSize(sizeFile);
  }

  /// Runs once in a job: the lists of an earlier one may be those of another model.
  void FindPoints() {
    if (pointsFound) return;
    pointsFound = true;
    PrintMessage(1, "Start Findpoints");
    const TaskScope task("Find points");
    candidatePoints = FindSpecialPoints(model);
    PrintMessage(2, "Analyze spec points");
    specialPoints = AnalyzeSpecialPoints(model, candidatePoints);
    PrintMessage(5, "done");

    *debugOut << specialPoints.Size() << " special points:\n";
    for (const SpecialPoint& point : specialPoints) *debugOut << point << '\n';
  }

  /// The first pass learns the local sizes, from short edges and curvature; the second obeys them.
  bool MeshEdges() {
    if (!sizesStarted && !StartSizes()) return false;
    if (!IsCountWithinReach() || !FindEdges()) return false;
    if (meshingParameters.localh && !StopRequested()) {
      mesh->CalcLocalH();
      if (!FindEdges()) return false;
    }
    if (!StopRequested()) mesh->unfinishedStep.reset();
    return true;
  }

  /// Once in a job, before its edges or else its faces are meshed: a mesh that no memory can hold
  /// is refused before it is begun.
  bool IsCountWithinReach() {
    if (countChecked) return true;
    countChecked = true;
    return CheckSurfaceCount(model);
  }

  bool FindEdges() {
    FindPoints();
    mesh->Clear();
    mesh->unfinishedStep = MeshingStep::MeshEdges;
    if (!FindAndMeshEdges(model, specialPoints, edgeSize, *mesh)) {
      // The usual cause of an edge without end deserves its own words.
      static_cast<void>(CheckExtent(model));
      return false;
    }
    FindSingularities();
    MakeFaceDescriptors(*mesh);
    if (StopRequested()) return true;

    *debugOut << "identify points after line meshing\n";
    for (const auto& identification : model.identifications) identification->IdentifyPoints(*mesh);
    IdentifyFaces();
    return true;
  }

  void FindSingularities() {
    for (SingularEdge& edge : model.singularEdges) edge.FindPointsOnEdge(*mesh);
    for (SingularPoint& point : model.singularPoints) point.FindPoints(*mesh);
  }

  void IdentifyFaces() {
    for (const auto& identification : model.identifications) identification->IdentifyFaces(*mesh);
    facesIdentified = true;
  }

  bool MeshSurfaces() {
    if (!CheckExtent(model) || !CheckEdgeMesh(model, *mesh) || !IsCountWithinReach()) {
      return false;
    }
    if (!mesh->surfaceElements.Empty() || !mesh->volumeElements.Empty()) {
      RemoveElements(*mesh);
      FindSingularities();
    }
    if (!facesIdentified) IdentifyFaces();

    int firstElements = 0;
    for (int retry = 0;; ++retry) {
      mesh->unfinishedStep = MeshingStep::MeshSurface;
      const SurfaceFault fault = MeshCsgSurfaces(model, *mesh);
      if (StopRequested()) return true;
      if (!fault) break;
      const int elements = mesh->surfaceElements.Size();
      if (retry == 0) firstElements = elements;
      if (fault.spots.Empty() || !IsWorthRetrying(retry, firstElements, elements)) {
        PrintError(fault.message);
        return false;
      }
      PrintMessage(1, fault.message, "; trying again with a finer mesh");
      if (meshingParameters.localh) {
        for (const SurfaceFault::Spot& spot : fault.spots) RestrictSizeAt(spot);
      } else {
        ReduceUniformSize();
      }
      if (!FindEdges()) return false;
      if (StopRequested()) return true;
    }
    mesh->unfinishedStep.reset();
    MeshQuality2d(*mesh);
    return true;
  }

  /// The mesh at the spot may be a copy, so the places that it can come from are refined too.
  void RestrictSizeAt(const SurfaceFault::Spot& spot) {
    Array<Point3d> places{spot.p};
    for (const auto& identification : model.identifications) {
      for (const int i : places.Indices()) {
        if (const auto image = identification->ImageOf(places[i], spot.size)) places.Append(*image);
      }
    }
    const double size = retrySizeFactor * std::min(spot.size, mesh->GetH(spot.p));
    for (const Point3d& p : places) mesh->RestrictLocalH(p, size);
  }

  /// Without a size tree there is one size for all, and the mesher's rules fit only segments of
  /// about that size.
  void ReduceUniformSize() {
    double longest = 0;
    for (const Segment& segment : mesh->segments) {
      longest = std::max(longest, Dist(mesh->points[segment.p1], mesh->points[segment.p2]));
    }
    edgeSize = retrySizeFactor * std::min(edgeSize, longest);
    mesh->SetGlobalH(edgeSize);
  }

  bool IsSheetsOnly() const { return !mesh->surfaceElements.Empty() && mesh->GetNDomains() == 0; }

  /// Of every domain. The volume step then starts again from the surface, so as to give what it
  /// gave before; a volume with open faces, such as a gap cut around an inserted mesh, is filled
  /// where it is open.
  bool IsVolumeComplete() const {
    if (mesh->volumeElements.Empty()) return false;
    for (int domain = 1; domain <= mesh->GetNDomains(); ++domain) {
      mesh->FindOpenElements(domain);
      if (!mesh->openElements.Empty()) return false;
    }
    return true;
  }

  bool FillVolume() {
    multithread.task = "Volume meshing";
    // Those of an earlier job may be of another mesh, loaded since.
    if (!facesIdentified) IdentifyFaces();
    if (!CheckLayerSides(model, *mesh)) return false;
    if (IsVolumeComplete()) mesh->DeleteVolumeElements();
    const VolumeResult result = MeshVolume(meshingParameters, *mesh);
    if (StopRequested()) return true;
    if (result != VolumeResult::Done) {
      ReportVolumeFailure(result);
      return false;
    }
    RemoveIllegalElements(*mesh);
    if (!StopRequested() && !CheckLayerFilled(model, *mesh)) return false;
    if (!StopRequested()) MeshQuality3d(*mesh);
    return true;
  }

  void ReportVolumeFailure(VolumeResult result) const {
    // The place, or the count, is already named.
    if (result == VolumeResult::CrossingSurface || result == VolumeResult::TooManyElements) return;
    if (result == VolumeResult::InconsistentSurface || mesh->openElements.Empty()) {
      PrintError("Volume meshing failed: the surface of a subdomain is not closed");
      return;
    }
    // The faces that the volume step made come and go with its attempts; those of the surface as
    // it was given say where the trouble lies.
    const int domain = mesh->openElements[1].index;
    const Array<SurfaceElement> given = UncoveredSurfaceElements(*mesh, domain);
    if (given.Empty()) {
      PrintError("Volume meshing failed: a cavity inside subdomain ", domain, " stays open, at ",
                 mesh->points[mesh->openElements[1].PNum(1)]);
      return;
    }
    const SurfaceElement& face = given[1];
    PrintError("Volume meshing failed: ", given.Size(), " faces of subdomain ", domain,
               " stay open, one at ", mesh->points[face.PNum(1)]);
  }

  bool ImproveVolume() {
    multithread.task = "Volume optimization";
    OptimizeVolume(meshingParameters, *mesh);
    return true;
  }

  CsgModel& model;
  MeshSlot& slot;
  std::shared_ptr<Mesh> mesh;
  double edgeSize = meshingParameters.meshsize;
  bool pointsFound = false;
  bool sizesStarted = false;
  bool facesIdentified = false;
  bool countChecked = false;
};

}  // namespace

MeshingOutcome GenerateMeshCsg(CsgModel& model, MeshSlot& slot, MeshingStep first,
                               MeshingStep last) {
  return CsgPipeline(model, slot).Run(first, last);
}

}  // namespace kelmor
