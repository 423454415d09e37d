#include "stl/generate_mesh_stl.h"

#include <algorithm>
#include <array>
#include <memory>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "mesh/meshing_parameters.h"
#include "mesh/quality.h"
#include "mesh/validity.h"
#include "meshing/optimize/optimize_volume.h"
#include "meshing/volume/mesh_volume.h"
#include "stl/charts/mesh_size.h"
#include "stl/meshing/mesh_surfaces.h"
#include "stl/meshing/overlaps.h"
#include "stl/meshing/size_bounds.h"
#include "stl/stl_parameters.h"
#include "stl/topology/surface_checks.h"

namespace kelmor {
namespace {

constexpr const char* tooManyTrials = "Give up because of too many trials. Meshing aborted!";

/// Passes `condition` on, and tells the user what is missing when it does not hold.
bool Require(bool condition, const char* refusal) {
  if (!condition) PrintUserError(refusal);
  return condition;
}

/// The steps of one job. Each returns false after printing an error, and true when it has
/// succeeded or was stopped.
class Pipeline {
public:
  Pipeline(STLGeometry& stl, MeshSlot& meshSlot, MeshingStep last, std::string_view optionString)
      : geometry(stl),
        progress(stl.progress),
        slot(meshSlot),
        mesh(meshSlot.Get()),
        fillsVolume(last >= MeshingStep::MeshVolume),
        letters(optionString) {
    // The mesh, or its volume elements, may have been deleted since the last job.
    if (!mesh) progress = {};
    if (mesh && mesh->volumeElements.Empty()) progress.volumemeshdone = false;
  }

  bool Analyse() {
    if (!CheckBoundsSolid(geometry)) return false;
    mesh = slot.ReplaceByEmpty();
    mesh->SetGlobalH(meshingParameters.meshsize);
    ResetMeshSizeTree(geometry, *mesh);
    progress.analysisdone = geometry.AnalyseGeometry(*mesh);
    return true;
  }

  bool MeshSurface() {
    if (!Require(progress.analysisdone, "You have to do 'analyse geometry' first!!!") ||
        !Require(!progress.surfacemeshdone,
                 "Already meshed. Please start again with 'Analyse Geometry'!!!")) {
      return false;
    }
    // The volume's count follows from the surface alone; a job that cannot fill it would otherwise
    // first cover the surface with up to as many triangles, and all their memory, in vain. A
    // surface that is too large itself is named as such.
    const double h = meshingParameters.meshsize;
    if (fillsVolume && CheckSurfaceFits(geometry, h) && !CheckVolumeFits(geometry, h)) return false;
    if (!CloseSurface()) return false;
    if (progress.surfacemeshdone) {
      PrintMessage(3, "Success !!!!");
      progress.surfaceoptimisationdone = progress.volumemeshdone = false;
    }
    return true;
  }

  bool OptimizeSurface() {
    if (!RequireSurfaceMesh()) return false;
    if (progress.volumemeshdone) {
      PrintWarning("Surface optimization with meshed volume is dangerous!!!");
    }
    MeshingParameters parameters = meshingParameters;
    parameters.optstring2d = LettersOr("smcm");
    OptimizeSTLSurface(geometry, *mesh, parameters);

    if (stlOptions.recalchopt && !StopRequested()) {
      ResetMeshSizeTree(geometry, *mesh);
      mesh->CalcLocalHFromSurfaceCurvature(stlOptions.resthsurfmeshcurvfac);
      parameters.optstring2d = "cmsmSm";
      OptimizeSTLSurface(geometry, *mesh, parameters);
      RequestRedraw();
    }

    // The passes look at one face at a time, and may push it through another close by. Near the
    // tip of a slender cone, where a few elements run round the axis, they push the ring round a
    // fan through the elements across the axis. The hole cut out there reaches the tip, and smaller
    // elements only shrink such a hole; a fan closes it, as in the first meshing.
    if (StopRequested() || progress.volumemeshdone) return true;
    return !FlagOverlaps(*mesh) || CloseSurface();
  }

  bool FillVolume() {
    if (!Require(!progress.volumemeshdone, "Volume already meshed!") || !RequireSurfaceMesh()) {
      return false;
    }
    if (!progress.surfaceoptimisationdone) {
      PrintWarning("You should do 'meshing->optimize surface' first!!!");
    }
    PrintMessage(5, "Check Overlapping boundary: ");
    mesh->FindOpenElements();
    const bool overlaps = FlagOverlaps(*mesh);
    PrintMessage(5, "");
    if (overlaps) {
      PrintError("The surface mesh intersects itself. Meshing aborted!");
      return false;
    }
    if (!CheckVolumeFits(geometry, meshingParameters.meshsize)) return false;
    if (stlOptions.recalchopt) {
      ResetMeshSizeTree(geometry, *mesh);
      mesh->CalcLocalH();
    }

    PrintMessage(5, "Volume meshing");
    const VolumeResult result = MeshVolume(meshingParameters, *mesh);
    if (StopRequested()) return true;
    if (result != VolumeResult::Done) {
      PrintError(result == VolumeResult::OpenFaces
                     ? tooManyTrials
                     : "Volume meshing not successful. Meshing aborted!");
      return false;
    }
    RemoveIllegalElements(*mesh);
    if (StopRequested()) return true;
    progress.volumemeshdone = true;
    MeshQuality3d(*mesh);
    return true;
  }

  bool ImproveVolume() {
    if (!RequireSurfaceMesh() ||
        !Require(progress.volumemeshdone, "You have to do 'meshing->mesh volume' first!!!")) {
      return false;
    }
    MeshingParameters parameters = meshingParameters;
    parameters.optstring3d = LettersOr("cmdmstm");
    OptimizeVolume(parameters, *mesh);
    RequestRedraw();
    return true;
  }

  bool Verify() const { return VerifyMesh(*mesh); }

private:
  bool CloseSurface() {
    const STLSurfaceResult result = STLMeshSurfaces(geometry, *mesh);
    progress.surfacemeshdone = result == STLSurfaceResult::Closed;
    if (result == STLSurfaceResult::Stopped) PrintWarning("Meshing Stopped by user!");
    if (result == STLSurfaceResult::TooManyTrials) PrintError(tooManyTrials);
    return result != STLSurfaceResult::TooManyTrials && result != STLSurfaceResult::Refused;
  }

  bool RequireSurfaceMesh() const {
    return Require(progress.analysisdone, "You have to do 'meshing->analyse geometry' first!!!") &&
           Require(progress.surfacemeshdone, "You have to do 'meshing->mesh surface' first!!!");
  }

  std::string_view LettersOr(std::string_view standard) const {
    return letters.empty() ? standard : letters;
  }

  STLGeometry& geometry;
  STLProgress& progress;
  MeshSlot& slot;
  std::shared_ptr<Mesh> mesh;
  bool fillsVolume;
  std::string_view letters;
};

struct Stage {
  MeshingStep first;
  MeshingStep last;
  bool (Pipeline::*run)();
};

// The edges are found by the analysis and meshed with the surface, so their step has no stage.
constexpr std::array<Stage, 5> stages{{
    {MeshingStep::AnalyseGeometry, MeshingStep::MeshEdges, &Pipeline::Analyse},
    {MeshingStep::MeshSurface, MeshingStep::MeshSurface, &Pipeline::MeshSurface},
    {MeshingStep::OptimizeSurface, MeshingStep::OptimizeSurface, &Pipeline::OptimizeSurface},
    {MeshingStep::MeshVolume, MeshingStep::MeshVolume, &Pipeline::FillVolume},
    {MeshingStep::OptimizeVolume, MeshingStep::OptimizeVolume, &Pipeline::ImproveVolume},
}};

}  // namespace

MeshingOutcome GenerateMeshSTL(STLGeometry& geometry, MeshSlot& slot, MeshingStep first,
                               MeshingStep last, std::string_view optionString) {
  if (last < first) return MeshingOutcome::Done;
  Pipeline pipeline(geometry, slot, last, optionString);
  for (const Stage& stage : stages) {
    if (stage.last < first || stage.first > last) continue;
    if (!(pipeline.*stage.run)()) return MeshingOutcome::Failed;
    if (StopRequested()) return MeshingOutcome::Stopped;
  }
  // Optimising the surface of a filled mesh moves points of its volume elements.
  const bool hasVolume = last >= MeshingStep::MeshVolume ||
                         (last == MeshingStep::OptimizeSurface && geometry.progress.volumemeshdone);
  return !hasVolume || pipeline.Verify() ? MeshingOutcome::Done : MeshingOutcome::Failed;
}

}  // namespace kelmor
