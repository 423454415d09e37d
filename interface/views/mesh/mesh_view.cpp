/*
 * Draws the current mesh and lets the user pick in it. `Draw` locks the mesh, has `Rebuild` refit
 * the view and drop a stale selection, and then goes from the filled parts over the outlines to
 * the marks that lie on the surface. The larger parts are kept in display lists, each with a key,
 * so whatever the content of a list depends on must be in its key. Picking, fitting and drawing
 * share one selection.
 */
#include "interface/views/mesh/mesh_view.h"

#include <vector>

#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/locked_mesh.h"
#include "interface/views/mesh/mesh_annotations.h"
#include "interface/views/mesh/mesh_drawing.h"
#include "interface/views/mesh/mesh_sizes.h"
#include "interface/views/vis_parameters.h"
#include "stl/stl_geometry.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

// Where they coincide, what was asked for specially covers the surface, and that the tetrahedra.
constexpr double highlightLayer = 1;
constexpr double surfaceLayer = 1.5;
constexpr double tetLayer = 2;

constexpr double segmentPixels = 2;
constexpr double selectedSegmentPixels = 5;

/// A kind of volume element with its switch.
struct VolumeKind {
  ElementType type;
  // A pointer to a member, so that `DrawFilled` reads the present state of the switch on every
  // draw.
  bool VisParameters::*shown;
  double layer;
  std::optional<Color> color;  ///< None: by domain.
};

// The order matters: an index here is the `kind` that `BuildTetList` takes, and it also picks the
// list in `volumeLists`.
constexpr std::array<VolumeKind, 3> volumeKinds = {{
    {ElementType::Tet, &VisParameters::drawtets, tetLayer, std::nullopt},
    {ElementType::Prism, &VisParameters::drawprisms, highlightLayer, colors::cyan},
    {ElementType::Pyramid, &VisParameters::drawpyramids, highlightLayer, Color{1, 0.5, 0}},
}};

// The colours repeat after four domains: 1 is red, 2 green, 3 blue, 4 yellow and 5 red again. The
// cast to an unsigned type keeps the index in range for a negative number too.
Color DomainColor(int domain) {
  constexpr std::array cycle = {colors::yellow, colors::red, colors::green, colors::blue};
  return cycle[static_cast<std::size_t>(domain) % cycle.size()];
}

// The result goes into the keys of the lists. None differs from any set of marks, so turning the
// vicinity on or off changes the key as well.
std::optional<Array<int>> CurrentVicinity() {
  if (!currentStlGeometry || !stlDoctorSettings.showvicinity) return std::nullopt;
  return currentStlGeometry->doctor.vicinitymarks;
}

// With a vicinity, all corners must lie on marked triangles: a single mark of 0, or a triangle
// number out of range, hides the element. Without one the loop does not run.
bool IsShown(const SurfaceElement& element, const std::optional<Array<int>>& vicinity) {
  if (element.IsDeleted()) return false;
  for (int corner = 1; vicinity && corner <= element.NumCorners(); ++corner) {
    const int triangle = element.GeomInfo(corner);
    if (!vicinity->InRange(triangle) || (*vicinity)[triangle] == 0) return false;
  }
  return true;
}

/// Turned so that its normals point out of the domain.
void DrawDomainSurface(const Mesh& mesh, int domain) {
  UseMaterial(colors::red);
  const Primitives triangles(GL_TRIANGLES);
  // A copy, because `Reverse` below must not turn the element in the mesh itself.
  for (SurfaceElement element : mesh.surfaceElements) {
    if (element.IsDeleted() || !mesh.faceDescriptors.InRange(element.index)) continue;
    const FaceDescriptor& face = mesh.faceDescriptors[element.index];
    if (face.domin != domain && face.domout != domain) continue;
    // A face with `domin` 1 and `domout` 2 stays as it is for domain 1 and is turned for domain 2.
    if (face.domin != domain) element.Reverse();
    EmitSurfaceElement(mesh.points, element);
  }
}

void DrawHull(const Mesh& mesh, const std::vector<HullFace>& hull, const VolumeKind& kind) {
  FillInLayer(kind.layer);
  UseVertexColors();
  {
    // The block around this ends the triangles before the lines begin, since one `glBegin` cannot
    // be nested in another.
    const Primitives triangles(GL_TRIANGLES);
    for (const HullFace& face : hull) {
      EmitColor(kind.color.value_or(DomainColor(face.index)));
      EmitSurfaceElement(mesh.points, face);
    }
  }
  UseFlatColor(colors::black);
  const Primitives lines(GL_LINES);
  for (const HullFace& face : hull) EmitOutline(mesh.points, face);
}

}  // namespace

void VisualSceneMesh::Rebuild(ZoomMode zoom) {
  const LockedMesh mesh;
  if (!mesh) return VisualScene::Rebuild(zoom);
  const int selected = SelectionIn(*mesh).point;
  const int center = selected != MeshSelection::none ? selected : visParameters.centerpoint;
  // Only the mode `Center` asks for a point, and there a selected point goes before `centerpoint`.
  // In the other modes 0 asks for none.
  FitToMesh(*mesh, zoom, zoom == ZoomMode::Center ? center : 0);
}

void VisualSceneMesh::Draw() {
  const LockedMesh mesh;
  if (!mesh) return DrawEmptyPicture();
  // Must come before the drawing, which reads the selection that this clears of stale numbers.
  Rebuild(ZoomMode::Keep);

  const Array<double> sizes = SizesToShow(*mesh, mesh->points);
  DrawPicture([&] {
    ApplyClippingPlane();
    DrawFilled(*mesh, sizes);
    // The colour is set outside the outline list, which holds lines in the current colour.
    // Switching the filling on or off therefore needs no new list.
    UseFlatColor(OutlineColor(visParameters.drawfilledtrigs || visParameters.drawtets));
    if (visParameters.drawoutline) glCallList(BuildOutlineList(*mesh));

    LiftOffSurface();
    if (visParameters.drawidentified) DrawIdentifiedPoints(*mesh);
    if (visParameters.drawedges) DrawEdges(*mesh);
    DrawSelectedPoint(*mesh, selection.point);
    // The edges and the selected point bring their own colours, so the colour has to be set again.
    UseFlatColor(Foreground());
    if (visParameters.drawbadels) DrawBadElementLines(*mesh);
    DrawMeshNumbers(*mesh);
  });
  // The same range as in `BuildFilledList`, so that the scale matches the colours on the surface.
  if (visParameters.colormeshsize) DrawColorScale(SizeRange(sizes));
  DrawCoordinateCross();
}

void VisualSceneMesh::MouseDblClick(int x, int y) {
  const LockedMesh mesh;
  if (!mesh) return;
  // Picking uses the vicinity and the clipping of the picture, so an element that they hide cannot
  // be hit.
  const Vicinity vicinity = CurrentVicinity();
  const auto shown = [&](const SurfaceElement& element) { return IsShown(element, vicinity); };
  selection.Pick(*mesh, PickSurfaceElement(*mesh, x, y, Clipping::Applied, shown).name);
}

MeshSelection& VisualSceneMesh::SelectionIn(const Mesh& mesh) {
  selection.DropStale(mesh);
  return selection;
}

GLuint VisualSceneMesh::BuildFilledList(const Mesh& mesh, const Array<double>& sizes) {
  const Vicinity vicinity = CurrentVicinity();
  // The selected face is in the key because its elements are red, and the sizes because the time
  // stamp alone does not tell of their changes.
  return filledList.Build({mesh.timeStamp, vicinity, selection.face, sizes}, [&] {
    const ValueRange range = SizeRange(sizes);
    UseVertexColors();
    const Primitives triangles(GL_TRIANGLES);
    for (const SurfaceElement& element : mesh.surfaceElements) {
      if (!IsShown(element, vicinity)) continue;
      // This colour lasts only when there are no sizes. Otherwise `EmitColoredBySize` replaces it
      // before each vertex.
      EmitColor(element.index == selection.face ? colors::red : colors::green);
      EmitColoredBySize(mesh, element, sizes, range);
    }
  });
}

GLuint VisualSceneMesh::BuildOutlineList(const Mesh& mesh) {
  const Vicinity vicinity = CurrentVicinity();
  return outlineList.Build({mesh.timeStamp, vicinity}, [&] {
    DrawOutlines(mesh, [&](const SurfaceElement& element) { return IsShown(element, vicinity); });
  });
}

GLuint VisualSceneMesh::BuildDomainSurfaceList(const Mesh& mesh, int domain) {
  return domainSurfaceList.Build({mesh.timeStamp, domain},
                                 [&] { DrawDomainSurface(mesh, domain); });
}

GLuint VisualSceneMesh::BuildTetList(const Mesh& mesh, std::size_t kind) {
  const ElementType type = volumeKinds[kind].type;
  // The choice of a domain is for tetrahedra only. For the other kinds 0 lets all domains pass,
  // and their keys do not change with the choice.
  const int domain = type == ElementType::Tet ? visParameters.drawtetsdomain : 0;
  // The clipping plane is part of the filter and so of the key: moving it leads to a new hull.
  const VolumeFilter filter = {type, domain, ClippingPlane()};
  return volumeLists[kind].Build({mesh.timeStamp, filter}, [&] {
    DrawHull(mesh, VisibleFaces(mesh, filter), volumeKinds[kind]);
  });
}

void VisualSceneMesh::DrawFilled(const Mesh& mesh, const Array<double>& sizes) {
  FillInLayer(surfaceLayer);
  if (visParameters.drawfilledtrigs) glCallList(BuildFilledList(mesh, sizes));
  FillInLayer(highlightLayer);
  if (visParameters.drawbadels) DrawBadElements(mesh);
  if (const int domain = visParameters.drawdomainsurf; domain != 0) {
    glCallList(BuildDomainSurfaceList(mesh, domain));
  }
  for (std::size_t kind = 0; kind < volumeKinds.size(); ++kind) {
    if (visParameters.*volumeKinds[kind].shown) glCallList(BuildTetList(mesh, kind));
  }
}

void VisualSceneMesh::DrawEdges(const Mesh& mesh) const {
  // The selection holds an edge and not a segment, so all segments with its `edgenr` become thick.
  DrawSegments(mesh, [&](int number) {
    const Segment& segment = mesh.segments[number];
    return LineStyle{segment.flags.anisotropic ? colors::magenta : colors::blue,
                     segment.edgenr == selection.edge ? selectedSegmentPixels : segmentPixels};
  });
}

}  // namespace kelmor
