/*
 * Feeds arbitrary text to each of the program's file readers and checks what comes of it. RunTrial
 * captures the output, calls one reader from the table and collects broken expectations in a
 * Trial. Each reader function returns whether the text was accepted, and most go on to use the
 * result: they triangulate, save and read back, or run the mesh checks. A refused file must leave
 * its target as it was, where that is checked, and must print an error. Some readers write files
 * with fixed relative names, so a trial needs a current directory it may write to.
 */
#include "tests/fuzz/readers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "foundation/messages/job_status.h"
#include "foundation/text/files.h"
#include "geometry/csg/language/geometry_parser.h"
#include "geometry/csg/model/csg_model.h"
#include "geometry/planar/spline_geometry_2d.h"
#include "interface/views/solution/solution_file.h"
#include "mesh/io/foreign_mesh.h"
#include "mesh/validity.h"
#include "refinement/refinement.h"
#include "stl/doctor/doctor_files.h"
#include "stl/doctor/external_edge_file.h"
#include "stl/io/stl_reader.h"
#include "stl/io/stl_writer.h"
#include "tests/support/captured_output.h"
#include "tests/support/shapes.h"
#include "tests/support/stl_surfaces.h"

namespace kelmor {
namespace {

bool AllFinite(const Array<Point3d>& points) {
  return std::all_of(points.begin(), points.end(), [](const Point3d& p) { return IsFinite(p); });
}

// A file that cannot be read counts as empty, so the reading back that follows fails as an
// ordinary fault.
std::string Content(const std::string& fileName) { return ReadFile(fileName).value_or(""); }

// ---- Solids ----

/// Coarser than the window's default, which takes the same paths more often.
void Triangulate(CsgModel& model, Trial& trial) {
  constexpr int mostSurfaces = 100;
  constexpr int mostPoints = 500;
  constexpr double detail = 0.1;
  constexpr double facets = 4;
  // Input with very many surfaces is passed over to bound the time of a trial; it is not a fault.
  if (model.GetNSurfaces() > mostSurfaces) return;
  model.CalcTriangleApproximation(Box3d(model.GetBoundingBox()), detail, facets, mostPoints);
  for (int entry = 1; entry <= model.GetNTopLevelEntries(); ++entry) {
    trial.Require(model.GetTriangleApproximation(entry) != nullptr, "an object has no picture");
  }
}

bool Geo(std::string_view content, Trial& trial) {
  CsgModel model;
  // The result is kept until after the triangulation, because refused text is triangulated too.
  const bool accepted = ParseGeometry(content, model) == ParseResult::Accepted;
  // What a text with a mistake has made so far must still be sound to triangulate.
  Triangulate(model, trial);
  return accepted;
}

bool Klg(std::string_view content, Trial& trial) {
  CsgModel model;
  if (!model.Load(content)) return false;
  Triangulate(model, trial);

  std::ostringstream saved;
  // A model that declines to be saved is still an accepted one; only a save that succeeds must
  // read back.
  if (!model.Save(saved)) return true;
  CsgModel again;
  // Only the numbers of solids and top level entries are compared, not the shapes.
  trial.Require(again.Load(saved.str()) && again.GetNSolids() == model.GetNSolids() &&
                    again.GetNTopLevelEntries() == model.GetNTopLevelEntries(),
                "the saved model does not read back");
  return true;
}

// ---- Meshes ----

void CheckNumbers(const Mesh& mesh, Trial& trial) {
  // The temporary arrays passed in below live until the end of the full expression, so the span
  // does not dangle.
  const auto exist = [&](std::span<const int> points) {
    return std::all_of(points.begin(), points.end(), [&](int p) { return mesh.points.InRange(p); });
  };
  trial.Require(AllFinite(mesh.points), "a point is not finite");
  for (const Segment& segment : mesh.segments) {
    trial.Require(exist(std::array{segment.p1, segment.p2}), "a segment names no point");
  }
  for (const SurfaceElement& element : mesh.surfaceElements) {
    trial.Require(exist(element.Points()), "a surface element names no point");
    // The index of a surface element refers to the list of faces, which is separate from the
    // points.
    trial.Require(mesh.faceDescriptors.InRange(element.index), "a surface element has no face");
  }
  for (const Element& element : mesh.volumeElements) {
    trial.Require(exist(element.Points()), "a volume element names no point");
  }
}

std::array<int, 4> Counts(const Mesh& mesh) {
  return {mesh.points.Size(), mesh.segments.Size(), mesh.surfaceElements.Size(),
          mesh.volumeElements.Size()};
}

/// For a mesh that was empty before the reading.
bool CheckReadMesh(bool accepted, Mesh& mesh, Trial& trial) {
  // Compared with a fresh mesh, so a reader that fails halfway may leave nothing behind, face
  // descriptors included.
  if (!accepted) {
    trial.Require(Counts(mesh) == Counts(Mesh()) && mesh.faceDescriptors.Empty(),
                  "a refused file has changed the mesh");
    return false;
  }
  CheckNumbers(mesh, trial);
  Mesh again;
  // The order matters: the file must be saved before it is loaded, and a failed save skips the
  // loading.
  trial.Require(mesh.Save("saved.vol") && again.Load("saved.vol") && Counts(again) == Counts(mesh),
                "the saved mesh does not read back");

  // The checks in the menu are how a user finds out what is wrong with a mesh from elsewhere.
  constexpr double badAngle = 175;
  mesh.FindOpenElements();
  // The verdicts are dropped on purpose. A mesh from a file may well be invalid; the checks only
  // have to get through it.
  static_cast<void>(mesh.CheckConsistentBoundary());
  mesh.CheckOverlappingBoundary();
  mesh.CheckVolumeMesh();
  mesh.CalcAngleStatistics(badAngle);
  static_cast<void>(VerifyMesh(mesh));
  return true;
}

bool Vol(std::string_view content, Trial& trial) {
  Mesh mesh;
  return CheckReadMesh(mesh.LoadFromText(content, "input.vol"), mesh, trial);
}

bool Import(const std::string& name, std::string_view content, Trial& trial) {
  Mesh mesh;
  // The name decides the format: the readers in the table that come here differ only in its
  // extension.
  const bool accepted = ReadUserText(mesh, content, name);
  // Only for an accepted mesh, since a refused one has to stay empty for the check that follows.
  if (accepted) mesh.CalcLocalH();
  return CheckReadMesh(accepted, mesh, trial);
}

bool MeshSize(std::string_view content, Trial& trial) {
  Mesh mesh;
  // Sets up the sizes over the unit cube before the reading; the loop below goes through the tree
  // of cells even when the text was refused.
  mesh.SetLocalH({0, 0, 0}, {1, 1, 1}, 1);
  const bool accepted = mesh.LoadMeshSizeFromText(content, "input.msz");
  // A file may ask for any size, yet each cell must end up with a usable one.
  for (const MeshSizeCell& cell : mesh.meshSizeTree->Cells()) {
    trial.Require(IsUsableSize(cell.targetH) && cell.halfSize > 0, "a cell has no size");
  }
  return accepted;
}

bool RefinementMarks(std::string_view content, Trial& trial) {
  BisectionOptions options;
  options.refinementFile = "input.marks";
  // The bisection takes its marks from a file named in the options, so the text has to be written
  // out first.
  if (!WriteFile(options.refinementFile, [&](std::ostream& out) { out << content; })) return false;
  Mesh mesh = BoxVolumeMesh(1);
  // The same marks are applied four times while the mesh changes, so their numbers meet meshes
  // they were not written for. Marks that make no sense do not count as refused: the function
  // returns true, and the mesh must stay valid.
  for (int round = 1; round <= 4; ++round) {
    trial.Require(Refinement().Bisect(mesh, options), "the bisection has failed");
  }
  trial.Require(VerifyMesh(mesh), "the bisected mesh is not valid");
  return true;
}

bool Solution(std::string_view content, Trial& trial) {
  const Mesh mesh = BoxVolumeMesh(1);
  const auto read = [&](std::string_view text, SolutionFields& fields) {
    // The reader gets its own copy of the text as a string.
    TextReader in("input.sol", std::string(text));
    return ReadSolution(in, mesh, fields);
  };
  // A file that fails adds no field; the fields of one that is read must be sound.
  SolutionFields fields;
  const bool accepted = read(content, fields);
  for (const SolutionData& field : fields.All()) {
    // The number of entries must fit the kind of field on this mesh, and the values must fill
    // them: 8 entries with a stride of 3 need at least 24 values.
    trial.Require(field.size == EntriesNeeded(field.type, mesh) &&
                      std::ssize(field.values) >= field.size * field.stride,
                  "a field does not cover the mesh");
  }

  std::ostringstream saved;
  // Also done after a refusal, when there should be no fields; a solution without any must read
  // back as well.
  WriteSolution(saved, fields);
  SolutionFields again;
  trial.Require(read(saved.str(), again) && again.All().Size() == fields.All().Size(),
                "the saved solution does not read back");
  return accepted;
}

// ---- Planar geometry ----

bool In2d(std::string_view content, Trial& trial) {
  SplineGeometry2d geometry;
  if (!geometry.Parse(std::string(content), "input.in2d")) {
    trial.Require(geometry.points.Empty() && geometry.splines.Empty(),
                  "a refused file has changed the geometry");
    return false;
  }
  const auto [low, high] = geometry.GetBoundingBox();
  const double extent = Dist(low, high);
  trial.Require(std::isfinite(extent), "the geometry has no bounds");

  Mesh mesh;
  // The extent serves as the mesh size, which keeps the division coarse and quick. It must be
  // above 0, so a geometry shrunk to one point is left out. A partition that fails is no fault.
  if (extent > 0 && geometry.PartitionBoundary(extent, mesh)) CheckNumbers(mesh, trial);
  return true;
}

// ---- Triangulated surfaces ----

void CheckTopology(const STLTopology& surface, Trial& trial) {
  trial.Require(AllFinite(surface.points), "a point is not finite");
  for (const int number : surface.triangles.Indices()) {
    const STLTriangle& triangle = surface.triangles[number];
    const auto [a, b, c] = triangle.corners;
    trial.Require(IsFinite(triangle.normal), "a normal is not finite");
    // An edge number of 0 means that the two points share no edge.
    trial.Require(surface.GetTopEdgeNum(a, b) != 0 && surface.GetTopEdgeNum(b, c) != 0 &&
                      surface.GetTopEdgeNum(c, a) != 0,
                  "a side of a triangle is no edge");
    // Applies to good surfaces only; with any other status a triangle may lack neighbours.
    trial.Require(surface.status != STLStatus::Good || surface.neighbourtrigs[number].size() == 3,
                  "a triangle of a good surface does not have three neighbours");
  }
}

// The reading function is a template argument, so each instance is a plain function without state
// that fits into the constant table below.
template <auto Read>
bool Triangulation(std::string_view content, Trial& trial) {
  const std::unique_ptr<STLGeometry> surface = Read(content, "input");
  if (!surface) return false;
  CheckTopology(*surface, trial);
  surface->GetStatistics();
  // The search for edges is made only on a surface whose status is good.
  if (surface->status == STLStatus::Good) surface->FindEdgesFromAngles();

  trial.Require(WriteBinary(*surface, "saved.stlb", ""), "the surface cannot be saved");
  // A surface without triangles is saved, but it is not required to read back.
  trial.Require(surface->triangles.Empty() || ReadBinary(Content("saved.stlb"), "saved.stlb"),
                "the saved surface does not read back");
  return true;
}

/// All that a file of the doctor may change.
std::string DoctorsWork(const STLGeometry& geometry) {
  // As one string, the state before and after a reading can be compared with a single test.
  std::ostringstream text;
  geometry.edgedata.Write(text);
  for (const int mark : geometry.doctor.markedtrigs) text << mark << ' ';
  for (const Point3d& end : geometry.doctor.markedsegs) text << end;
  return text.str();
}

// Gives the member function the same form as the other doctor readers, so that it can be a
// template argument too.
bool ReadEdgeStatuses(STLGeometry& geometry, TextReader& in) { return geometry.edgedata.Read(in); }

template <auto Read>
bool DoctorFile(std::string_view content, Trial& trial) {
  // Every trial starts from a new cube, so the numbers in a file refer to the same triangles and
  // points each time.
  const std::unique_ptr<STLGeometry> cube = GeometryOf(FacetsOf(BoxSurface(1)));
  // Taken before the reading, since a reader may fail after it has already handled some lines.
  const std::string before = DoctorsWork(*cube);
  TextReader in("input", std::string(content));
  if (!Read(*cube, in)) {
    trial.Require(DoctorsWork(*cube) == before, "a refused file has changed the geometry");
    return false;
  }
  // There is one mark for each triangle, while marked segments are stored as pairs of end points
  // and so come to an even number.
  trial.Require(cube->doctor.markedtrigs.Size() == cube->triangles.Size() &&
                    cube->doctor.markedsegs.Size() % 2 == 0,
                "the marks do not fit");

  // Whichever edges the file has chosen, faces and lines must come of them.
  Mesh mesh;
  // The analysis works with the mesh's local size, so this is set over the cube's box first.
  mesh.SetLocalH(cube->boundingbox.PMin(), cube->boundingbox.PMax(), 1);
  trial.Require(cube->AnalyseGeometry(mesh), "the analysis has failed");
  return true;
}

// The names are used outside as well: as folders of sample files and as values of KELMOR_READER.
// Renaming one here means renaming its folder. The lambdas capture nothing, which lets them turn
// into function pointers.
constexpr Reader readers[] = {
    {"geo", Geo},
    {"klg", Klg},
    {"in2d", In2d},
    {"stl", Triangulation<ReadAscii>},
    {"stlb", Triangulation<ReadBinary>},
    {"trp", Triangulation<ReadTarpa>},
    {"vol", Vol},
    {"surf", [](auto content, Trial& trial) { return Import("input.surf", content, trial); }},
    {"unv", [](auto content, Trial& trial) { return Import("input.unv", content, trial); }},
    {"mesh2d", [](auto content, Trial& trial) { return Import("input.mesh2d", content, trial); }},
    {"mesh", [](auto content, Trial& trial) { return Import("input.mesh", content, trial); }},
    {"mesh-size", MeshSize},
    {"refinement-marks", RefinementMarks},
    {"solution", Solution},
    {"edge-statuses", DoctorFile<ReadEdgeStatuses>},
    {"confirmed-edges", DoctorFile<ReadEdges>},
    {"external-edges", DoctorFile<ReadExternalEdges>},
    {"marked-triangles", DoctorFile<ReadMarkedTrigs>},
};

}  // namespace

// The table has static storage, so the span remains valid for the whole run.
std::span<const Reader> AllReaders() { return readers; }

Trial RunTrial(const Reader& reader, std::string_view content) {
  // Must exist before the reader runs, or its messages would be missing from the trial's output.
  const CapturedOutput output;
  Trial trial;
  trial.accepted = reader.read(content, trial);
  trial.output = output.Text();
  // A refusal without a word would leave a user guessing. Warnings alone do not satisfy this, as
  // the text has to contain "ERROR".
  trial.Require(trial.accepted || trial.output.find("ERROR") != std::string::npos,
                "the file was refused without an error message");
  // A misoriented surface raises the flag, which would cut the next trial short.
  multithread.terminate = 0;
  return trial;
}

}  // namespace kelmor
