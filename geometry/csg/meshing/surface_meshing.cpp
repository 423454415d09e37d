#include "geometry/csg/meshing/surface_meshing.h"

#include <algorithm>
#include <utility>

#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/messages/timer.h"
#include "geometry/csg/edges/seeds.h"
#include "geometry/csg/identifications/identification.h"
#include "geometry/csg/meshing/surface_adapters.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/meshing_parameters.h"
#include "meshing/surface/surface_index.h"

namespace kelmor {

namespace {

// How far a face may reach beyond the box of its edges, as a part of that box's diameter.
constexpr double bulge = 0.5;

constexpr double sizeWeight = 0.2;
// The rounds of optimisation before this one swap edges by the number of triangles at a point.
constexpr int firstMetricRound = 4;

/// For each face, the smallest number in its class of identified faces.
Array<int> FaceRepresentatives(const CsgModel& model, int faceCount) {
  Array<int> representatives;
  for (int face = 1; face <= faceCount; ++face) representatives.Append(face);
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& identification : model.identifications) {
      for (const IndexPair& pair : identification->GetIdentifiedFaces()) {
        int& first = representatives[pair.i1];
        int& second = representatives[pair.i2];
        changed = changed || first != second;
        first = second = std::min(first, second);
      }
    }
  }
  return representatives;
}

/// A point that more segments leave than enter, or fewer; 0 when they form closed loops.
int FindLooseEnd(const Array<Segment>& boundary) {
  IndexMap<int, int> balance;
  for (const Segment& segment : boundary) {
    ++balance[segment.p1];
    --balance[segment.p2];
  }
  for (const auto& [point, surplus] : balance) {
    if (surplus != 0) return point;
  }
  return 0;
}

class SurfaceMesher {
public:
  SurfaceMesher(const CsgModel& csgModel, Mesh& target)
      : model(csgModel),
        mesh(target),
        faceCount(mesh.faceDescriptors.Size()),
        representatives(FaceRepresentatives(model, faceCount)),
        segmentsOfFace(faceCount),
        index(mesh) {
    for (const int i : mesh.segments.Indices()) segmentsOfFace.Add(mesh.segments[i].si, i);
  }

  SurfaceFault Run() {
    for (int face = 1; face <= faceCount; ++face) {
      if (const int point = FindLooseEnd(BoundaryOf(face))) {
        return {Join("The edges of face ", face, " do not close at ", mesh.points[point]), {}};
      }
    }
    for (int face = 1; face <= faceCount && !StopRequested(); ++face) {
      if (representatives[face] == face) MeshFace(face);
    }
    if (StopRequested()) return {};
    mesh.Compress();
    if (!fault) CopyFaces();
    if (StopRequested()) return {};

    mesh.SplitSeparatedFaces();
    mesh.BuildSurfaceTables();
    if (!fault) FindOverlaps();
    if (layerSideOpen) fault.spots.Clear();
    return fault;
  }

private:
  Array<Segment> BoundaryOf(int face) const {
    Array<Segment> boundary;
    for (const int i : segmentsOfFace[face]) boundary.Append(mesh.segments[i]);
    return boundary;
  }

  Surface& SurfaceOf(int face) const {
    return *model.GetSurface(mesh.faceDescriptors[face].surfnr);
  }

  void BeginFace(int face) {
    SetStatusPercent(100.0 * face / faceCount);
    FaceDescriptor& descriptor = mesh.faceDescriptors[face];
    PrintFaceDescriptor(*debugOut << "Surface " << face << "\nFace Descriptor: ", descriptor);
    *debugOut << '\n';
    PrintMessage(2, "Surface ", face);

    const int condition = SurfaceOf(face).boundaryCondition;
    descriptor.bcprop = condition != Surface::noBoundaryCondition ? condition : face;
    elementsBefore = mesh.surfaceElements.Size();
  }

  void EndFace() const {
    PrintMessage(3, mesh.surfaceElements.Size() - elementsBefore, " elements, ", mesh.points.Size(),
                 " points");
  }

  void MeshFace(int face) {
    BeginFace(face);
    Array<Segment> boundary = BoundaryOf(face);
    boundary.DeleteIf(FacesTip);
    for (const auto& identification : model.identifications) {
      if (auto refusal = identification->BuildSurfaceElements(boundary, mesh, face)) {
        if (!fault) fault.message = std::move(*refusal);
        EndFace();
        return;
      }
    }
    const bool hasQuadLayer = mesh.surfaceElements.Size() > elementsBefore;
    if (!boundary.Empty()) {
      if (Fill(boundary, face)) {
        Optimize(face, hasQuadLayer);
        CloseTip(face);
      } else if (!StopRequested()) {
        NoteOpenFace(face, hasQuadLayer);
      }
    }
    EndFace();
    RequestRedraw();
  }

  bool Fill(const Array<Segment>& boundary, int face) {
    Meshing2Surfaces mesher(SurfaceOf(face), model.GetBoundingBox(), BoxOf(boundary, face));
    mesher.SetStartTime(startTime);
    *debugOut << "Mesh surface, elements:\n";
    for (const Segment& segment : boundary) {
      *debugOut << segment.p1 << " - " << segment.p2 << '\n';
      const int from = mesher.AddPoint(mesh.points[segment.p1], segment.p1);
      const int to = mesher.AddPoint(mesh.points[segment.p2], segment.p2);
      mesher.addboundaryelement(from, to, face, face);
    }
    return mesher.MeshSurface(mesh, LargestSize(face), face, index);
  }

  /// Holds the face. One on an endless surface can only bulge a little beyond its edges.
  Box3d BoxOf(const Array<Segment>& boundary, int face) const {
    Box3d box = Box3d::Empty();
    for (const Segment& segment : boundary) box.AddPoint(mesh.points[segment.p1]);
    const Surface& surface = SurfaceOf(face);
    box.Increase(surface.IsClosed() ? 2 / surface.CurvatureBound() : bulge * box.Diameter());
    return box;
  }

  double LargestSize(int face) const {
    const FaceDescriptor& descriptor = mesh.faceDescriptors[face];
    double h = meshingParameters.meshsize;
    for (const int domain : {descriptor.domin, descriptor.domout}) {
      if (domain != 0) h = std::min(h, model.GetTopLevelEntry(domain).solid->maxh);
    }
    *debugOut << "domin = " << descriptor.domin << ", domout = " << descriptor.domout
              << " mpram.maxh = " << meshingParameters.meshsize << ", maxh = " << h << '\n';
    return h;
  }

  void Optimize(int face, bool hasQuadLayer) {
    PrintMessage(1, "Optimize Surface");
    MeshOptimize2dSurfaces optimizer(model);
    optimizer.faceIndex = face;
    optimizer.metricWeight = sizeWeight;
    optimizer.showProgress = false;
    optimizer.surfaceIndex = &index;
    // Beside quadrilaterals, the swapping pass joins triangles into more of them. Those would have
    // no identified points, and no prism or pyramid could stand on them.
    const bool smoothOnly = hasQuadLayer && !meshingParameters.quad;
    for (int round = 1; round <= meshingParameters.optsteps2d; ++round) {
      const std::string_view passes = smoothOnly                 ? "mm"
                                      : round < firstMetricRound ? "smcm"
                                                                 : "Smcm";
      for (const char pass : passes) {
        if (StopRequested()) return;
        optimizer.RunPass(mesh, pass);
      }
    }
  }

  /// Comes after the optimisation, which would move the tip.
  void CloseTip(int face) {
    const std::optional<SurfaceTip> tip = SurfaceOf(face).Tip();
    int tipPoint = 0;
    for (const Segment& segment : BoundaryOf(face)) {
      if (!tip || !FacesTip(segment)) continue;
      if (tipPoint == 0) tipPoint = mesh.AddPoint(tip->p);
      SurfaceElement triangle(segment.p1, segment.p2, tipPoint);
      triangle.index = face;
      triangle.geominfo.fill(face);
      mesh.AddSurfaceElement(triangle);
    }
  }

  /// A face is copied from a partner that may be a copy itself, hence the sweeps.
  void CopyFaces() {
    for (bool changed = true; changed;) {
      changed = false;
      for (int face = 1; face <= faceCount && !StopRequested(); ++face) {
        if (representatives[face] == face || !CopyFace(face)) continue;
        representatives[face] = face;
        changed = true;
      }
      RequestRedraw();
    }
    for (int face = 1; face <= faceCount && !fault; ++face) {
      if (representatives[face] != face) {
        fault.message = Join("Face ", face, " could not be copied from its partner");
      }
    }
  }

  bool CopyFace(int face) {
    BeginFace(face);
    Array<Segment> boundary = BoundaryOf(face);
    for (const auto& identification : model.identifications) {
      if (!identification->IdentifiesFace(face)) continue;
      if (auto refusal = identification->BuildSurfaceElements(boundary, mesh, face)) {
        if (!fault) fault.message = std::move(*refusal);
        break;
      }
    }
    EndFace();
    return boundary.Empty();
  }

  /// Notes where the front stopped: at the lines that the face has on one side only.
  ///
  /// Beside the quadrilaterals of a layer, a finer mesh would only give more of them, made from the
  /// same pairs of points, and a front as unable to close.
  void NoteOpenFace(int face, bool hasQuadLayer) {
    IndexMap<IndexPair, int> balance;
    const auto count = [&](const IndexPair& line) {
      balance[line.Sorted()] += line.i1 < line.i2 ? 1 : -1;
    };
    for (const Segment& segment : BoundaryOf(face)) {
      if (!FacesTip(segment)) count({segment.p2, segment.p1});
    }
    for (const int i : IndexRange(elementsBefore + 1, mesh.surfaceElements.Size())) {
      for (const IndexPair side : mesh.surfaceElements[i].Edges()) count(side);
    }

    Point3d place = mesh.points[BoundaryOf(face)[1].p1];
    for (const auto& [line, surplus] : balance) {
      if (surplus != 0) place = NoteSpot(line);
    }
    if (!fault) {
      fault.message = Join("Face ", face, " could not be meshed near ", place,
                           hasQuadLayer ? " beside its layer of quadrilaterals: do the identified "
                                          "surfaces face each other all along it?"
                                        : "");
    }
    layerSideOpen = layerSideOpen || hasQuadLayer;
  }

  void FindOverlaps() {
    mesh.CheckOverlappingBoundary();
    // Two faces with the same three edges can each come out as the one triangle between them.
    IndexMap<IndexTriple, int> triangles(mesh.surfaceElements.Size());
    for (const SurfaceElement& element : mesh.surfaceElements) {
      const IndexTriple corners(element.PNum(1), element.PNum(2), element.PNum(3));
      if (triangles.Insert(corners.Sorted()) && !element.overlapFlag) continue;
      Point3d place;
      for (const IndexPair side : element.Edges()) place = NoteSpot(side);
      if (!fault) {
        fault.message = Join("The mesh of face ", element.index, " cuts another face near ", place);
      }
    }
  }

  Point3d NoteSpot(const IndexPair& line) {
    const Point3d middle = Center(mesh.points[line.i1], mesh.points[line.i2]);
    fault.spots.Append({middle, Dist(mesh.points[line.i1], mesh.points[line.i2])});
    return middle;
  }

  const CsgModel& model;
  Mesh& mesh;
  const int faceCount;
  const double startTime = ElapsedSeconds();
  Array<int> representatives;
  Table<int> segmentsOfFace;
  SurfaceIndex index;
  int elementsBefore = 0;  ///< The elements that were there when the present face began.
  SurfaceFault fault;
  bool layerSideOpen = false;  ///< A face beside a layer of quadrilaterals could not be closed.
};

}  // namespace

SurfaceFault MeshCsgSurfaces(const CsgModel& model, Mesh& mesh) {
  const TaskScope task("Surface meshing");
  return SurfaceMesher(model, mesh).Run();
}

}  // namespace kelmor
