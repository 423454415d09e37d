/*
 * Exports a mesh by looking up the format in a table, checking that the two suit each other, and
 * passing an ExportModel to the format's writer. The checks come first, so a refused mesh never
 * gets as far as opening the file. Elements beyond the format's reach cause the whole mesh to be
 * split into simplices on a copy, and the model is then built from that copy. The model also turns
 * the elements as the format wants them, so that writers need not.
 */
#include "mesh/io/export.h"

#include <algorithm>
#include <optional>

#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "mesh/io/export/export_model.h"
#include "mesh/io/export/simplices.h"
#include "mesh/io/export/writers.h"

namespace kelmor {
namespace {

/// The meshes that a format is for.
enum class Suits { Any, Planar, Solid, PlanarOrSolid };

/// The elements that a format holds.
enum class Holds {
  // The order of these values matters: CanHold compares them with `<`, so each must include all
  // that the earlier ones hold.
  Simplices,    ///< Linear triangles and tetrahedra.
  SecondOrder,  ///< Also those of second order.
  Prisms,       ///< Also quadrilaterals and prisms, when none is collapsed.
  // Needed for pyramids, hexahedra and collapsed elements.
  Everything,
};

/// How a format wants its elements turned.
enum class Turn {
  ByOptions,    ///< As in the mesh, unless the options invert them.
  RightHanded,  ///< Volume elements with a positive determinant.
};

// What ExportMesh must know about a format before it calls `write`. A new format needs only its
// writer and a row in the table below.
struct Format {
  std::string_view name;
  void (*write)(const ExportModel&, std::ostream&);
  Suits suits;
  Holds holds;
  Turn turn;
  // When set, Lack asks for surface elements alone and passes over `suits` and the test for
  // hexahedra.
  bool surfaceOnly = false;
};

// Names are matched exactly, including case, and are listed to the user in this order. DIFFPACK
// and DIFFPACK2 share a writer and differ only in the meshes they accept.
constexpr Format formats[] = {
    {"neutral", WriteNeutral, Suits::Any, Holds::Simplices, Turn::ByOptions},
    {"surface", WriteSurface, Suits::Any, Holds::Simplices, Turn::ByOptions, true},
    {"varn", WriteVarn, Suits::Any, Holds::Everything, Turn::ByOptions},
    {"varnml", WriteVarnMultilevel, Suits::Any, Holds::Everything, Turn::ByOptions},
    {"varn2d", WriteVarn2d, Suits::Planar, Holds::Everything, Turn::ByOptions},
    {"Abaqus", WriteAbaqus, Suits::PlanarOrSolid, Holds::Prisms, Turn::RightHanded},
    {"PERMAS", WritePermas, Suits::Solid, Holds::Simplices, Turn::RightHanded},
    {"Feap", WriteFeap, Suits::PlanarOrSolid, Holds::SecondOrder, Turn::RightHanded},
    {"DIFFPACK", WriteDiffpack, Suits::Solid, Holds::Simplices, Turn::RightHanded},
    {"DIFFPACK2", WriteDiffpack, Suits::Planar, Holds::Simplices, Turn::RightHanded},
    {"TOCHNOG", WriteTochnog, Suits::PlanarOrSolid, Holds::Simplices, Turn::RightHanded},
    {"STL", WriteStl, Suits::Any, Holds::Simplices, Turn::RightHanded, true},
    {"VRML", WriteVrml, Suits::Any, Holds::Simplices, Turn::RightHanded, true},
};

// Deleted records stay in their arrays, so the size of an array does not tell whether the mesh has
// such elements.
template <typename Record, typename Predicate>
bool AnyLive(const Array<Record>& records, Predicate predicate) {
  return std::any_of(records.begin(), records.end(),
                     [&](const Record& r) { return !r.IsDeleted() && predicate(r); });
}

/// What the format needs and the mesh lacks; empty when they suit each other.
std::string_view Lack(const Mesh& mesh, const Format& format) {
  const auto any = [](const auto&) { return true; };
  const bool surface = AnyLive(mesh.surfaceElements, any);
  const bool solid = AnyLive(mesh.volumeElements, any);
  // IsPlanar also holds for a mesh with no points at all, hence the demand for a surface element.
  const bool planar = surface && IsPlanar(mesh);

  if (format.surfaceOnly) return surface ? "" : "surface elements";
  // Past this test only formats that hold everything see hexahedra; the others refuse the mesh
  // instead of having it split.
  if (format.holds != Holds::Everything && AnyLive(mesh.volumeElements, [](const Element& e) {
        return e.type == ElementType::Hexahedron;
      })) {
    return "a mesh without hexahedra";
  }
  if (format.suits == Suits::Planar && !planar) return "a planar mesh";
  if (format.suits == Suits::Solid && !solid) return "volume elements";
  if (format.suits == Suits::PlanarOrSolid && !planar && !solid) {
    return "volume elements or a planar mesh";
  }
  return surface || solid ? "" : "elements";
}

// An element is collapsed when a node number occurs twice, as in a prism with nodes 1 2 3 4 5 3.
// Comparing all pairs is cheap for so few nodes.
bool IsCollapsed(std::span<const int> nodes) {
  return std::any_of(nodes.begin(), nodes.end(),
                     [&](int node) { return std::count(nodes.begin(), nodes.end(), node) > 1; });
}

bool CanHold(Holds holds, const Mesh& mesh) {
  const auto tooMuch = [&](const auto& element, int simplexCorners) {
    // With as many corners as a simplex, only middle nodes can be too much: a ten-node tetrahedron
    // has 4 corners but np = 10, so it needs SecondOrder.
    if (element.NumCorners() == simplexCorners) {
      return element.np != simplexCorners && holds < Holds::SecondOrder;
    }
    const bool pyramid = element.np == 5;
    // A sound prism or quadrilateral needs Prisms, a pyramid or collapsed element Everything. One
    // collapsed prism is thus enough to have a mesh split for Abaqus.
    return holds < (pyramid || IsCollapsed(element.Points()) ? Holds::Everything : Holds::Prisms);
  };
  return !AnyLive(mesh.volumeElements, [&](const Element& e) { return tooMuch(e, 4); }) &&
         !AnyLive(mesh.surfaceElements, [&](const SurfaceElement& e) { return tooMuch(e, 3); });
}

}  // namespace

bool ExportMesh(const Mesh& mesh, const std::string& fileName, std::string_view format,
                const MeshingParameters& parameters) {
  const Format* const chosen = std::find_if(std::begin(formats), std::end(formats),
                                            [&](const Format& f) { return f.name == format; });
  if (chosen == std::end(formats)) {
    PrintError("unknown export format '", format, "': the formats are ", ExportFormatNames(", "));
    return false;
  }
  if (const std::string_view lack = Lack(mesh, *chosen); !lack.empty()) {
    PrintError("the export format ", format, " needs ", lack);
    return false;
  }

  // The copy is made only when needed. It is declared ahead of `model` so that it outlives the
  // model built from it.
  std::optional<Mesh> split;
  if (!CanHold(chosen->holds, mesh)) split = SplitIntoSimplices(mesh);
  const bool byOptions = chosen->turn == Turn::ByOptions;
  const ExportModel model(split ? *split : mesh,
                          {.mirrorVolume = !byOptions || parameters.inverttets,
                           .mirrorSurface = byOptions && parameters.inverttrigs});
  return WriteFile(fileName, [&](std::ostream& out) { chosen->write(model, out); });
}

std::string ExportFormatNames(std::string_view separator) {
  std::string names;
  for (const Format& format : formats) {
    if (!names.empty()) names += separator;
    names += format.name;
  }
  return names;
}

}  // namespace kelmor
