// The commands that report on the STL geometry, derive mesh sizes from it and repair it.

#include <array>
#include <functional>

#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "interface/commands/parameter_commands.h"
#include "mesh/meshing_parameters.h"
#include "stl/charts/mesh_size.h"
#include "stl/doctor/doctor_files.h"
#include "stl/doctor/edge_editing.h"
#include "stl/doctor/external_edge_file.h"
#include "stl/doctor/external_edges.h"
#include "stl/doctor/normals.h"
#include "stl/doctor/selection.h"
#include "stl/doctor/smooth_geometry.h"
#include "stl/doctor/triangle_repair.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

// Answers with eight values in a fixed order: the triangle count, the low and high ends in x, y
// and z, and 1 or 0 for a closed surface. A script relies on this order, so it must not be
// rearranged.
Reply StoreStatistics(const Call& call) {
  const STLStatistics statistics = currentStlGeometry->GetStatistics();
  const Point3d& low = statistics.box.PMin();
  const Point3d& high = statistics.box.PMax();
  const Array<std::string> values = {std::to_string(statistics.triangleCount),
                                     ThreeDigits(low.x),
                                     ThreeDigits(high.x),
                                     ThreeDigits(low.y),
                                     ThreeDigits(high.y),
                                     ThreeDigits(low.z),
                                     ThreeDigits(high.z),
                                     statistics.closed ? "1" : "0"};
  // Checked before the first variable is set, so a call with too few names leaves the caller's
  // variables untouched. Info also ends up here with a query it does not know: a single unknown
  // word is fewer than eight and gets this error.
  if (call.WordCount() < values.Size()) {
    return Reply::Error(
        "Kl_STLInfo needs status, statustext, topology_ok, orientation_ok or 8 variable names");
  }
  // The same index serves both lists, which pairs value i with the variable named by word i. Words
  // beyond the eighth are ignored.
  for (const int i : values.Indices()) call.SetCallerVariable(call.Word(i), values[i]);
  return {};
}

// One command in two forms: a single word asks for one property as the reply, while eight words
// name variables for the statistics. Anything that is not a known query falls through to
// StoreStatistics.
Reply Info(const Call& call) {
  constexpr std::array statusNames = {"GOOD", "WARNING", "ERROR"};
  const STLGeometry& geometry = *currentStlGeometry;
  const std::string query = call.WordCount() == 1 ? call.Word(1) : "";
  // The status serves as an index into the names, so their order has to follow the numbering of
  // the status type. A new status value needs a name here, or the index runs past the end.
  if (query == "status") return Reply::Result(statusNames[static_cast<int>(geometry.status)]);
  if (query == "statustext") return Reply::Result(geometry.statustext);
  if (query == "topology_ok") return Reply::Result(geometry.topology_ok ? 1 : 0);
  if (query == "orientation_ok") return Reply::Result(geometry.orientation_ok ? 1 : 0);
  return StoreStatistics(call);
}

// Calls the two copy functions directly, without the wrapper that looks for a running job. That
// holds only because the command's entry asks for Needs::Idle.
Reply CalcLocalH(const Call& call) {
  SetSTLParameters(call);
  SetMeshingParameters(call);
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  // The entry asks for neither a mesh nor a geometry, so both are tested here. If one is missing,
  // the options have still been copied and the reply is empty.
  if (!mesh || !currentStlGeometry) return {};
  // The size tree is reset before the restrictions are put in. In the other order the reset would
  // undo them, and without it, repeated calls would build on the sizes of earlier ones.
  ResetMeshSizeTree(*currentStlGeometry, *mesh);
  RestrictMeshSize(*currentStlGeometry, *mesh, meshingParameters.meshsize);
  // A further restriction, taken from the curvature of the surface mesh and not of the STL
  // geometry. Its factor counts only while its switch is on.
  if (stlOptions.resthsurfmeshcurvenable) {
    mesh->CalcLocalHFromSurfaceCurvature(stlOptions.resthsurfmeshcurvfac);
  }
  return {};
}

void SetDoctorSettings(const Call& call) {
  STLDoctorSettings& settings = stlDoctorSettings;
  call.ReadOptions({
      {"stldoctor.drawmeshededges", &settings.drawmeshededges},
      {"stldoctor.geom_tol_fact", &settings.geom_tol_fact},
      {"stldoctor.useexternaledges", &settings.useexternaledges},
      {"stldoctor.showfaces", &settings.showfaces},
      {"stldoctor.conecheck", &settings.conecheck},
      {"stldoctor.spiralcheck", &settings.spiralcheck},
      {"stldoctor.selectwithmouse", &settings.selectwithmouse},
      {"stldoctor.showedgecornerpoints", &settings.showedgecornerpoints},
      {"stldoctor.showmarkedtrigs", &settings.showmarkedtrigs},
      {"stldoctor.showtouchedtrigchart", &settings.showtouchedtrigchart},
      {"stldoctor.dirtytrigfact", &settings.dirtytrigfact},
      {"stldoctor.smoothnormalsweight", &settings.smoothnormalsweight},
      {"stldoctor.smoothangle", &settings.smoothangle},
      {"stldoctor.showexcluded", &settings.showexcluded},
      {"stldoctor.showvicinity", &settings.showvicinity},
      {"stldoctor.vicinity", &settings.vicinity},
  });
  // The modes are enumerations, so they are read as integers and converted. No range test is made
  // here, so the variables have to hold numbers that the enumerations define.
  settings.selectmode = static_cast<STLSelectMode>(call.GlobalInteger("stldoctor.selectmode"));
  settings.edgeselectmode =
      static_cast<STLEdgeSelectMode>(call.GlobalInteger("stldoctor.edgeselectmode"));
  settings.longlinefact = call.GlobalInteger("stldoctor.longlinefact");
  // With mouse selection on, the triangle already in the settings is kept, since the script
  // variables would overwrite what was picked in the view. With it off, the variables decide.
  if (!settings.selectwithmouse) {
    settings.selecttrig = call.GlobalInteger("stldoctor.selecttrig");
    settings.nodeofseltrig = call.GlobalInteger("stldoctor.nodeofseltrig");
  }
}

// The shapes that the doctor's operations come in.

template <auto Operation>
Reply OnGeometry(const Call& /*call*/) {
  // The operation is a template parameter, so each use gives a plain function with the signature
  // the table wants. The geometry is not tested here; Doctor does that before any operation runs.
  Operation(*currentStlGeometry);
  return {};
}

template <auto Operation>
Reply OnSelectedTrig(const Call& /*call*/) {
  // std::invoke accepts both a free function that takes the geometry, such as CalcVicinity, and a
  // member function called on it, such as InvertTrig. The triangle is the one that
  // SetDoctorSettings left in the settings at the start of the same command.
  std::invoke(Operation, *currentStlGeometry, stlDoctorSettings.selecttrig);
  return {};
}

template <auto Operation>
Reply OnEdgeData(const Call& /*call*/) {
  // Works on the edge status list inside the geometry, for operations that are members of that
  // list.
  std::invoke(Operation, currentStlGeometry->edgedata);
  return {};
}

// Word 1 is the operation, so a failed save reads "savemarkedtrigs failed; see the console".
Reply FileOutcome(const Call& call, bool succeeded) {
  return succeeded ? Reply{} : Reply::Error(call.Word(1) + " failed; see the console");
}

template <auto Operation>
Reply OnFixedFile(const Call& call) {
  // For operations that choose their file themselves and report success as a bool.
  return FileOutcome(call, Operation(*currentStlGeometry));
}

template <auto Operation>
Reply OnNamedFile(const Call& call) {
  // Without a file name the operation is not called and the outcome counts as a success:
  // "saveedgedata" alone has one word, so the first test already decides. The test also keeps word
  // 2 from being read when it is not there.
  return FileOutcome(call, call.WordCount() < 2 || Operation(*currentStlGeometry, call.Word(2)));
}

// Kl_STLDoctor itself asks for a pause, so entries without a need of their own can also run while
// a job is halted. An operation that changes the geometry, its edges or its marks belongs in the
// groups with Needs::Idle.
constexpr Command doctorOperations[] = {
    // These change nothing that a job reads.
    {"showchartnum", OnGeometry<STLDoctorShowChartNum>},
    {"showcoords", OnGeometry<STLDoctorShowCoords>},
    {"neighbourangles", OnGeometry<STLDoctorNeighbourAngles>},
    {"vicinity", OnSelectedTrig<CalcVicinity>},
    {"savemarkedtrigs", OnFixedFile<SaveMarkedTrigs>},
    {"exportedges", OnFixedFile<ExportEdges>},
    {"saveedgedata", OnNamedFile<SaveEdgeData>},

    {"marktoperrortrigs", OnGeometry<MarkTopErrorTrigs>, Needs::Idle},
    {"invertselectedtrig", OnSelectedTrig<&STLTopology::InvertTrig>, Needs::Idle},
    {"deleteselectedtrig", OnSelectedTrig<&STLTopology::DeleteTrig>, Needs::Idle},
    {"orientafterselectedtrig", OnSelectedTrig<&STLTopology::OrientAfterTrig>, Needs::Idle},
    {"destroy0trigs", OnGeometry<STLDoctorDestroy0Trigs>, Needs::Idle},
    {"movepointtomiddle", OnGeometry<STLDoctorMovePointToMiddle>, Needs::Idle},
    {"smoothrevertedtrigs", OnGeometry<SmoothRevertedTrigs>, Needs::Idle},
    {"smoothgeometry", OnGeometry<SmoothGeometry>, Needs::Idle},

    {"calcnormals", OnGeometry<STLDoctorCalcNormals>, Needs::Idle},
    {"smoothnormals", OnGeometry<Smoothnormals>, Needs::Idle},
    {"marknonsmoothnormals", OnGeometry<MarkNonSmoothNormals>, Needs::Idle},
    {"markdirtytrigs", OnGeometry<MarkDirtyTrigs>, Needs::Idle},
    {"smoothdirtytrigs", OnGeometry<SmoothDirtyTrigs>, Needs::Idle},

    {"loadmarkedtrigs", OnFixedFile<LoadMarkedTrigs>, Needs::Idle},
    {"importedges", OnFixedFile<ImportEdges>, Needs::Idle},
    {"loadedgedata", OnNamedFile<LoadEdgeData>, Needs::Idle},
    {"importexternaledges", OnNamedFile<ImportExternalEdges>, Needs::Idle},

    {"buildexternaledges", OnGeometry<BuildExternalEdgesFromEdges>, Needs::Idle},
    {"addexternaledge", OnGeometry<AddExternalEdgeAtSelectedTrig>, Needs::Idle},
    {"addgeomline", OnGeometry<AddExternalEdgesFromGeomLine>, Needs::Idle},
    {"addlonglines", OnGeometry<AddLongLinesToExternalEdges>, Needs::Idle},
    {"addclosedlines", OnGeometry<AddClosedLinesToExternalEdges>, Needs::Idle},
    {"addnotsinglelines", OnGeometry<AddAllNotSingleLinesToExternalEdges>, Needs::Idle},
    {"deletedirtyexternaledges", OnGeometry<DeleteDirtyExternalEdges>, Needs::Idle},
    {"deleteexternaledge", OnGeometry<DeleteExternalEdgeAtSelectedTrig>, Needs::Idle},
    {"deletevicexternaledge", OnGeometry<DeleteExternalEdgeInVicinity>, Needs::Idle},

    {"buildedges", OnGeometry<STLDoctorBuildEdges>, Needs::Idle},
    {"confirmedge", OnGeometry<STLDoctorConfirmEdge>, Needs::Idle},
    {"candidateedge", OnGeometry<STLDoctorCandidateEdge>, Needs::Idle},
    {"excludeedge", OnGeometry<STLDoctorExcludeEdge>, Needs::Idle},
    {"undefinededge", OnGeometry<STLDoctorUndefinedEdge>, Needs::Idle},
    {"setallundefinededges", OnGeometry<STLDoctorSetAllUndefinedEdges>, Needs::Idle},
    {"erasecandidateedges", OnGeometry<STLDoctorEraseCandidateEdges>, Needs::Idle},
    {"confirmcandidateedges", OnGeometry<STLDoctorConfirmCandidateEdges>, Needs::Idle},
    {"confirmedtocandidateedges", OnGeometry<STLDoctorConfirmedToCandidateEdges>, Needs::Idle},
    {"deletedirtyedges", OnEdgeData<&STLEdgeStatusList::Store>, Needs::Idle},
    {"undoedgechange", OnEdgeData<&STLEdgeStatusList::UndoEdgeChange>, Needs::Idle},
};

// The settings are copied before anything else, so the operations see the current variables. The
// bare command does just that and works without a geometry.
Reply Doctor(const Call& call) {
  SetDoctorSettings(call);
  if (call.WordCount() == 0) return {};
  // Tested here and not through the table, because the bare command has to work without a
  // geometry. The operations below dereference it with no test of their own.
  if (!currentStlGeometry) return Reply::Error(needsStlText);
  return RunSubCommand(call, doctorOperations);
}

// Info dereferences the geometry at once and so needs Needs::Stl. The other two look for it
// themselves, since part of their work is done without one.
constexpr Command commands[] = {
    {"Kl_STLInfo", Info, Needs::Stl},
    {"Kl_STLCalcLocalH", CalcLocalH, Needs::Idle},
    {"Kl_STLDoctor", Doctor, Needs::Pause, "?operation? ?fileName?"},
};

}  // namespace

std::span<const Command> StlCommands() { return commands; }

}  // namespace kelmor
