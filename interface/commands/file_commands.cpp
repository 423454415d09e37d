// The commands that move geometries and meshes between files and the current objects. The readers
// and writers print what is wrong and where; a command's error only says what did not happen.

#include <algorithm>
#include <sstream>
#include <string>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "geometry/csg/language/geometry_parser.h"
#include "geometry/csg/model/csg_model.h"
#include "geometry/planar/spline_geometry_2d.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "interface/commands/job_runner.h"
#include "interface/commands/parameter_commands.h"
#include "mesh/io/export.h"
#include "mesh/io/foreign_mesh.h"
#include "mesh/meshing_parameters.h"
#include "mesh/quality.h"
#include "stl/io/stl_reader.h"
#include "stl/io/stl_writer.h"

namespace kelmor {
namespace {

// Counts the whole name, ending included: "geo" alone matches a row of `geometryFormats` but has
// three characters, so `LoadGeometry` refuses it.
constexpr std::size_t shortestFileName = 4;

/// Also drops what the window still shows about the old mesh.
void ReplaceMesh(std::shared_ptr<Mesh> mesh) {
  currentMesh.Replace(std::move(mesh));
  // The quality classes and the job's outcome describe the mesh that has just gone, so they must
  // not outlive it. Every command here that changes the current mesh goes through this function
  // for that reason.
  elementQualityClasses.Clear();
  ForgetJobOutcome();
}

Reply New(const Call& call) {
  const bool both = call.WordCount() == 0;
  if (both || call.Word(1) == "mesh") ReplaceMesh(nullptr);
  if (both || call.Word(1) == "geom") {
    // The planar geometry is moved out and handed straight back, so it survives this command while
    // the model becomes empty and the STL geometry goes. The generation still grows by one, so
    // views see a change.
    ReplaceGeometries(nullptr, nullptr, std::move(currentGeometry2d));
  }
  return {};
}

Reply Exit(const Call& /*call*/) {
  // The worker must have ended before the objects that its job uses are destroyed below. If no
  // worker is left to join, this returns at once.
  StopJobAndWait();
  ReplaceGeometries(nullptr, nullptr, nullptr);
  ReplaceMesh(nullptr);
  return {};
}

/// What a reader made of a file: at most one geometry.
struct ReadGeometry {
  std::unique_ptr<CsgModel> model;
  std::unique_ptr<STLGeometry> stl;
  std::unique_ptr<SplineGeometry2d> planar;
  // Stays false in the `{}` that a reader returns on failure. `LoadGeometry` tests this flag and
  // not the pointers.
  bool complete = false;
};

// Parses into a fresh model, so a text that is not accepted takes its half-built solids with it
// and the current model is untouched. The bounding box comes from the call's options and is set
// before parsing.
ReadGeometry ReadGeometryText(const Call& call, const std::string& name) {
  PrintMessage(1, "Load geometry file ", name);
  auto model = std::make_unique<CsgModel>();
  model->SetBoundingBox(BoundingBoxOption(call));
  if (ParseGeometryFile(name, *model) != ParseResult::Accepted) return {};
  return {std::move(model), nullptr, nullptr, true};
}

ReadGeometry ReadSavedModel(const Call& /*call*/, const std::string& name) {
  PrintMessage(1, "Load new geometry file ", name);
  auto model = std::make_unique<CsgModel>();
  if (!model->LoadFile(name)) return {};
  // The format skips the words that it does not know, so any other file reads as an empty model.
  if (model->GetNSolids() == 0) {
    PrintFileError(name, " defines no solid");
    return {};
  }
  return {std::move(model), nullptr, nullptr, true};
}

// Shared by the surface formats: `reader` gets the whole content and the name, and returns null
// when it fails. A file that cannot be read never reaches the reader and ends in the same
// incomplete result.
template <typename Reader>
ReadGeometry ReadSurface(Reader reader, const std::string& name) {
  const std::optional<std::string> content = ReadFile(name);
  std::unique_ptr<STLGeometry> surface = content ? reader(*content, name) : nullptr;
  if (!surface) return {};
  return {nullptr, std::move(surface), nullptr, true};
}

/// The ending names an encoding, but most programs write binary STL as ".stl": the content decides.
template <StlEncoding named>
ReadGeometry ReadStlSurface(const Call& /*call*/, const std::string& name) {
  constexpr bool binaryNamed = named == StlEncoding::Binary;
  PrintMessage(1, "Load stl geometry file ", name, binaryNamed ? " in binary format" : "");
  return ReadSurface(
      [&](std::string_view content, std::string_view fileName) {
        // The ending only decides whether the message below is printed. An ASCII file called
        // part.stlb has `named` Binary and `found` Ascii, so the console is told and `ReadAscii`
        // gets it.
        const StlEncoding found = EncodingOf(content);
        const bool binary = found == StlEncoding::Binary;
        if (found != named) {
          PrintMessage(1, name, " holds ", binary ? "binary" : "ASCII", " STL and is read as such");
        }
        return binary ? ReadBinary(content, fileName) : ReadAscii(content, fileName);
      },
      name);
}

ReadGeometry ReadTarpaSurface(const Call& /*call*/, const std::string& name) {
  PrintMessage(1, "Load tarpa (F. Vantrell) geometry file ", name);
  return ReadSurface(ReadTarpa, name);
}

ReadGeometry ReadPlanarGeometry(const Call& /*call*/, const std::string& name) {
  OutputMessage("Load and mesh 2d Geometry\n");
  auto planar = std::make_unique<SplineGeometry2d>();
  if (!planar->Load(name)) return {};
  return {nullptr, nullptr, std::move(planar), true};
}

// One row for each ending. The reader is a plain function pointer, so the table can be a constant,
// and the two STL rows are instances of one template.
struct GeometryFormat {
  std::string_view ending;
  ReadGeometry (*read)(const Call&, const std::string& name);
};

// The first row whose ending fits is taken. The order of "stl" and "stlb" does not matter, since a
// name that ends in "stlb" does not end in "stl". A new ending also belongs in the error text of
// `LoadGeometry`.
constexpr GeometryFormat geometryFormats[] = {
    {"geo", ReadGeometryText},
    {"klg", ReadSavedModel},
    {"stl", ReadStlSurface<StlEncoding::Ascii>},
    {"stlb", ReadStlSurface<StlEncoding::Binary>},
    {"trp", ReadTarpaSurface},
    {"in2d", ReadPlanarGeometry},
};

Reply LoadGeometry(const Call& call) {
  // The command's row asks for `Needs::Nothing`, so the test for a running job is made here.
  // During a job the call prints the message, changes nothing and replies without an error.
  if (JobRunning()) {
    OutputMessage("Thread alrad running\n");
    return {};
  }
  const std::string& name = call.Word(1);
  const auto* format =
      std::find_if(std::begin(geometryFormats), std::end(geometryFormats),
                   [&](const GeometryFormat& known) { return name.ends_with(known.ending); });
  if (name.size() < shortestFileName) OutputMessage("ERROR: can not recognise file format!\n");
  if (name.size() < shortestFileName || format == std::end(geometryFormats)) {
    return Reply::Error("Cannot load " + name +
                        ": a geometry file ends in .geo, .klg, .stl, .stlb, .trp or .in2d");
  }

  // Clears a stop request that an earlier `Kl_StopMeshing` may have left set.
  multithread.terminate = 0;
  // A file that cannot be read whole changes nothing: the mesh and the geometry stay.
  ReadGeometry read = format->read(call, name);
  if (!read.complete) return CannotLoad(name);
  // At most one of the three pointers is set, so the geometries of the other kinds are dropped. If
  // an old STL geometry stayed, `LoadedGeometryKind` would go on choosing it over a newly loaded
  // model.
  ReplaceGeometries(std::move(read.model), std::move(read.stl), std::move(read.planar));
  ReplaceMesh(nullptr);
  // Set only after success, so after a failed load the name still belongs to the geometry that is
  // in use.
  geometryFileName = name;
  return {};
}

Reply Written(bool written, const std::string& name) {
  return written ? Reply{} : Reply::Error("Cannot write " + name + "; see the console");
}

Reply PrintModel() {
  std::ostringstream text;
  currentCsgModel->Print(text);
  OutputMessage(text.str());
  return {};
}

Reply SaveGeometry(const Call& call) {
  // Without a file name the command prints the CSG model on the console and writes no file.
  if (call.WordCount() != 1) return PrintModel();
  const std::string& name = call.Word(1);
  PrintMessage(1, "Save geometry to file ", name);
  if (name.size() < shortestFileName) OutputMessage("ERROR: can not recognise file format!!!\n");

  // The name must be longer than the ending, so "stlb" alone is refused but "a.stlb" is accepted.
  const auto endsIn = [&](std::string_view ending) {
    return name.size() > ending.size() && name.ends_with(ending);
  };
  if (endsIn("klg")) {
    if (LoadedGeometryKind() != GeometryKind::Csg) {
      return Reply::Error("This operation needs a CSG geometry");
    }
    return Written(currentCsgModel->SaveFile(name), name);
  }
  if (!endsIn("stl") && !endsIn("stlb") && !endsIn("stle")) {
    return Reply::Error("Cannot write " + name +
                        ": the name must end in .klg, .stl, .stlb or .stle");
  }
  // Tested after the ending, so a wrong name is reported as such even when no STL geometry is
  // loaded.
  if (!currentStlGeometry) return Reply::Error(needsStlText);
  const STLGeometry& surface = *currentStlGeometry;
  if (endsIn("stl")) return Written(WriteAscii(surface, name), name);
  if (endsIn("stlb")) return Written(WriteBinary(surface, name, "Binary STL Geometry"), name);
  return Written(WriteSTLE(surface, name), name);
}

Reply TriangulateModel(const Call& call) {
  // Other geometries have no solids to triangulate, so the call succeeds without doing anything.
  if (LoadedGeometryKind() != GeometryKind::Csg) return {};
  currentCsgModel->CalcTriangleApproximation(Box3d(currentCsgModel->GetBoundingBox()),
                                             call.GlobalNumber("geooptions.detail"),
                                             call.GlobalNumber("geooptions.facets"));
  return {};
}

void AdoptReadMesh(std::shared_ptr<Mesh> mesh) {
  // The counts are printed first because the move below leaves `mesh` null.
  PrintMessage(2, mesh->points.Size(), " Points, ", mesh->volumeElements.Size(), " Elements.");
  ReplaceMesh(std::move(mesh));
}

Reply LoadMesh(const Call& call) {
  const std::string& name = call.Word(1);
  PrintMessage(1, "load mesh from file ", name);
  // Reads into a new mesh, so a file that fails leaves the current one in place. The geometry is
  // kept either way.
  auto mesh = std::make_shared<Mesh>();
  if (!mesh->Load(name)) return CannotLoad(name);
  AdoptReadMesh(std::move(mesh));
  return {};
}

Reply ImportMesh(const Call& call) {
  const std::string& name = call.Word(1);
  PrintMessage(1, "import mesh from ", name);
  const auto mesh = std::make_shared<Mesh>();
  if (!ReadUserFile(*mesh, name)) return CannotLoad(name);
  // Passes a copy of the pointer, because the mesh is still needed below after it has become the
  // current one.
  AdoptReadMesh(mesh);
  // An imported mesh gets its element sizes here, from the current `meshsize` parameter;
  // `LoadMesh` has no such step.
  mesh->SetGlobalH(meshingParameters.meshsize);
  mesh->CalcLocalH();
  return {};
}

/// A mesh that a job has not finished is written all the same, for it is worth a look, but the
/// console and the window say what it is.
Reply WrittenMesh(bool written, const std::string& name) {
  // A failed write gives no warning and sets no note, since there is no new file to warn about.
  if (const std::string reason = UnfinishedMeshReason(); written && !reason.empty()) {
    PrintWarning(unfinishedText, reason, "; ", name, " holds it as it is");
    NoteUnfinishedFile();
  }
  return Written(written, name);
}

Reply SaveMesh(const Call& call) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  const std::string& name = call.Word(1);
  // The check comes first, so a mesh that would not survive saving is never written and the reply
  // is the error from `Written`.
  return WrittenMesh(mesh->SurvivesSaving() && mesh->Save(name), name);
}

Reply Export(const Call& call) {
  // The temporary pointer from `Get` lives to the end of the whole statement, so the mesh stays
  // alive throughout the export.
  return WrittenMesh(ExportMesh(*currentMesh.Get(), call.Word(1), call.Word(2), meshingParameters),
                     call.Word(1));
}

/// The formats that `Kl_ExportMesh` takes, as a list, so that a script can check a name before it
/// has a mesh to write.
Reply ExportFormats(const Call& /*call*/) { return Reply::Result(ExportFormatNames(" ")); }

Reply CheckFile(const Call& call) {
  // Word 1 is "check" itself, so the file name is word 2.
  const std::string& name = call.Word(2);
  const std::string obstacle = WriteObstacle(name);
  return obstacle.empty() ? Reply{} : Reply::Error("cannot write " + name + ": " + obstacle);
}

Reply HoldFiles(const Call& /*call*/) {
  HoldWrittenFiles();
  return {};
}

Reply PlaceFiles(const Call& /*call*/) {
  return PlaceHeldFiles() ? Reply{}
                          : Reply::Error("Some files could not be written; see the console");
}

Reply DiscardFiles(const Call& /*call*/) {
  DiscardHeldFiles();
  return {};
}

constexpr Command fileHoldingCommands[] = {
    {"check", CheckFile, Needs::Nothing, "fileName"},
    {"hold", HoldFiles},
    {"place", PlaceFiles},
    {"discard", DiscardFiles},
};

/// Lets a run write its files all or none; see `HoldWrittenFiles`.
Reply HoldFileCommand(const Call& call) {
  // Looked up beforehand so that an unknown word gets an error that lists the four choices.
  const bool known = std::any_of(std::begin(fileHoldingCommands), std::end(fileHoldingCommands),
                                 [&](const Command& row) { return call.Word(1) == row.name; });
  if (!known) return Reply::Error("Kl_HoldFiles takes check, hold, place or discard");
  return RunSubCommand(call, fileHoldingCommands);
}

// Saving and exporting need only a pause, so they can write the mesh of a job that is still at
// work; `WrittenMesh` then warns. Commands that replace the mesh need idleness, except
// `LoadGeometry` and `Exit`, which deal with a running job themselves.
constexpr Command commands[] = {
    {"Kl_New", New, Needs::Idle, "?mesh|geom?"},
    {"Kl_LoadGeometry", LoadGeometry, Needs::Nothing, "fileName"},
    {"Kl_SaveGeometry", SaveGeometry, Needs::Pause, "?fileName?"},
    {"Kl_ParseGeometry", TriangulateModel, Needs::Idle},
    {"Kl_LoadMesh", LoadMesh, Needs::Idle, "fileName"},
    {"Kl_SaveMesh", SaveMesh, Needs::Mesh | Needs::Pause, "fileName"},
    {"Kl_ExportMesh", Export, Needs::Mesh | Needs::Pause, "fileName format"},
    {"Kl_ExportFormats", ExportFormats},
    {"Kl_HoldFiles", HoldFileCommand, Needs::Nothing, "check|hold|place|discard ?fileName?"},
    {"Kl_ImportMesh", ImportMesh, Needs::Idle, "fileName"},
    {"Kl_Exit", Exit},
};

}  // namespace

std::span<const Command> FileCommands() { return commands; }

}  // namespace kelmor
