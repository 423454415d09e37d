// The loop of the 2D mesher: one base line after another, until the front is empty.

#include <algorithm>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/messages/timer.h"
#include "mesh/meshing_parameters.h"
#include "meshing/rules/rule_test_mode.h"
#include "meshing/surface/adfront2.h"
#include "meshing/surface/face_cover.h"
#include "meshing/surface/meshing2.h"
#include "meshing/surface/published_front.h"
#include "meshing/surface/rule_application_2d.h"
#include "meshing/surface/surface_index.h"

namespace kelmor {
namespace {

// Beyond the first class a line only waits for its neighbours to close it; beyond the second the
// face is given up.
constexpr int lastClassWithRules = 60;
constexpr int lastClass = 200;
// Added to the class of the base line for each overlap that is counted, on top of the 1 for the
// failure.
constexpr int classesPerOverlap = 5;

// In units of the mesh size.
constexpr double neighbourhoodRadius = 5;
constexpr double overlapHeight = 0.1;
constexpr double shortestChartCrossing = 1e-6;
// Points off the chart are parked here instead of being removed, which would renumber the points
// that the lines refer to.
constexpr Point2d offChart(1e4, 1e4);

// Each failure raises the class of its base line, and a class above `lastClass` ends the face, so
// a line fails about that often at most; a face whose front grows as fast as it fails would still
// go on. Its passes are therefore bounded by the lines that have been on its front.
constexpr long mostPassesPerLine = 2 * lastClass;

// More elements than this around one point mean that the front is circling it.
constexpr int maxElementsAtPoint = 20;

constexpr int trialsPerMessage = 1000;
constexpr int trialsPerRuleTrace = 100;

void PauseForInspection() {
  multithread.drawing = multithread.testmode = multithread.pause = 1;
  RedrawAndWait(true);
}

}  // namespace

// The state of one meshing run over a face. Each pass takes a base line with its surroundings,
// maps them to the plane, looks for a rule and either applies its step or raises the line's class.
// Local points up to the size of `plane.points` existed before the step; those after it are the
// new points of the rule. Several methods depend on this border, so nothing may append to
// `plane.points` once the rules have been applied.
class Meshing2::Run {
public:
  Run(Meshing2& owner, Mesh& targetMesh, double h, int facenr, SurfaceIndex& surfaceIndex);

  void AdvanceUntilClosed();

private:
  void ReportProgress();
  void TakeBaseLine();
  bool IsHaltRequested() const;
  bool Explains() const { return halt || debugParameters.haltnosuccess; }

  bool FindStep();
  void MapToPlane();
  void DropLinesOffChart();
  bool ClipToChart(int line);
  void AddChartBoundary();
  bool PlaceNewPoints();
  bool NewLinesAreShortEnough() const;
  bool AssignGeomInfos();
  bool AvoidsExistingElements();

  void ApplyStep();
  void CountElementAt(int frontPoint);
  void Publish(bool withStep);
  void ExplainFailure() const;

  Meshing2& mesher;
  Adfront2& front;
  RuleApplication2d& rules;
  Mesh& mesh;
  SurfaceIndex& index;
  const double maxH;
  const int face;
  const double totalArea;
  FaceCover cover;
  Array<int> elementsAtPoint;  ///< Per front point: how many this run has built there.
  long trials = 0;
  long linesOnFront = 0;  ///< Every line that has been on the front, the boundary's included.
  long nextMessage = 0;
  int previousLineCount = 0;

  // The present base line. `local` and `plane` number points and lines alike.
  int base = 0;
  Front2dLine baseLine;
  int qualityClass = 0;
  double localH = 0;
  bool halt = false;
  LocalFront2d local;
  PlaneFront plane;
  // Per local point: negative off the active chart, while 0 goes together with every other zone on
  // it.
  Array<int> zones;
  ChartBoundary chart;
  // Set by FindStep. When that returns early this still refers to an earlier base line, so it may
  // be read only after a step was found.
  const RuleResult2d* step = nullptr;
  Array<int> geomInfos;  ///< Per local point: the info that the new elements use.
  LocalFrontPicture picture;
};

Meshing2::Run::Run(Meshing2& owner, Mesh& targetMesh, double h, int facenr,
                   SurfaceIndex& surfaceIndex)
    : mesher(owner),
      front(*owner.adfront),
      rules(*owner.ruleApplication),
      mesh(targetMesh),
      index(surfaceIndex),
      maxH(h),
      face(facenr),
      totalArea(owner.Area()),
      cover(targetMesh, owner.box) {
  index.Update();
  // Elements the face already has take part in the overlap test from the start.
  for (const int element : index.ElementsOfFace(face)) {
    if (!mesh.surfaceElements[element].IsDeleted()) cover.Add(element);
  }
}

void Meshing2::Run::AdvanceUntilClosed() {
  front.ResetFrontNumbers();
  linesOnFront = front.LineCount();
  while (front.LineCount() > 0 && !StopRequested()) {
    ReportProgress();
    TakeBaseLine();
    // Giving up leaves lines on the front, from which MeshSurface tells its caller that the face
    // is not closed.
    if (qualityClass > lastClass) {
      PrintMessage(3, "give up with qualclass ", qualityClass);
      PrintMessage(3, "number of frontlines = ", front.LineCount());
      return;
    }
    // With 200 lines having been on the front so far, the run ends after 400 * 200 = 80000 trials.
    // Added lines raise the bound, so a large face that makes progress is not cut off.
    if (trials > mostPassesPerLine * linesOnFront) {
      const Front2dLine& line = front.Line(base);
      PrintMessage(3, "give up after ", trials, " trials: the front of face ", face,
                   " does not close near ",
                   Center(front.Point(line.ends.i1).p, front.Point(line.ends.i2).p));
      return;
    }

    const bool found = FindStep();
    Publish(found);
    if (found) {
      ApplyStep();
      if (halt || debugParameters.haltsuccess) {
        OutputMessage("success\n");
        PauseForInspection();
      } else {
        RedrawAndWait(false);
      }
    } else {
      // The higher class lets other lines go first and makes the rules more tolerant when this
      // one's turn comes again.
      front.IncrementClass(base);
      if (Explains()) {
        ExplainFailure();
        PauseForInspection();
      }
    }
  }
}

void Meshing2::Run::ReportProgress() {
  if (totalArea > 0) {
    index.Update();
    SetStatusPercent(100 * index.Area() / totalArea);
  }
  // The counter is raised further down, so messages appear at trials 1, 1001, 2001 and so on.
  if (trials > nextMessage) {
    const int elements = mesh.surfaceElements.Size();
    // The added second keeps the rate finite at the very start.
    PrintMessage(5, "faces = ", previousLineCount, " trials = ", trials, " elements = ", elements,
                 " els/sec = ", elements / (ElapsedSeconds() - mesher.startTime + 1));
    nextMessage += trialsPerMessage;
  }
  previousLineCount = front.LineCount();

  if (++trials % trialsPerRuleTrace != 0) return;
  *debugOut << '\n';
  for (const int i : rules.rules.Indices()) {
    const RuleCounts2d& counts = rules.counts[i];
    *debugOut << counts.mapCount << '/' << counts.canCount << '/' << counts.useCount
              << " map/can/use rule " << rules.rules[i].name << '\n';
  }
  *debugOut << '\n';
}

void Meshing2::Run::TakeBaseLine() {
  base = front.SelectBaseLine();
  // A copy, since the records of the front change while a step is applied.
  baseLine = front.Line(base);
  const Point3d& p1 = front.Point(baseLine.ends.i1).p;
  const Point3d& p2 = front.Point(baseLine.ends.i2).p;
  const Point3d middle = Center(p1, p2);
  localH = std::min(mesher.GetLocalH(middle, mesh.GetH(middle)), maxH);
  // The larger of edge length and mesh size sets the scale: an edge of 0.2 where the mesh size is
  // 0.5 gets a radius of 2.5.
  qualityClass = front.GetLocals(base, neighbourhoodRadius * std::max(Dist(p1, p2), localH), local);
  halt = IsHaltRequested();
  // FindStep may refuse the line before mapping it, and plane points of the previous line must not
  // be mistaken for its own.
  plane.points.Clear();
}

bool Meshing2::Run::IsHaltRequested() const {
  const DebugParameters& debug = debugParameters;
  const IndexPair ends(front.GetGlobalIndex(baseLine.ends.i1),
                       front.GetGlobalIndex(baseLine.ends.i2));
  // Both pairs are sorted for the segment test, so the watched segment is found in either
  // direction.
  const IndexPair watched(debug.haltsegmentp1, debug.haltsegmentp2);
  return (debug.haltsegment && ends.Sorted() == watched.Sorted()) ||
         (debug.haltnode && watched.Contains(ends.i1)) ||
         (debug.haltface && face == debug.haltfacenr);
}

bool Meshing2::Run::FindStep() {
  if (qualityClass > lastClassWithRules) return false;
  for (const int end : {baseLine.ends.i1, baseLine.ends.i2}) {
    // The counts cover only points that have had an element, hence the range check. A refused line
    // just rises in class, and waits for its neighbours to close it.
    if (elementsAtPoint.InRange(end) && elementsAtPoint[end] > maxElementsAtPoint) return false;
  }

  MapToPlane();
  step = &rules.ApplyRules(plane, qualityClass);
  if (step->rule == 0) {
    if (Explains()) PrintWarning("no rule found");
    return false;
  }
  // The order matters: the later checks read the 3D points that PlaceNewPoints appends. The
  // overlap test comes last because it raises the class of the line by itself.
  return PlaceNewPoints() && NewLinesAreShortEnough() && AssignGeomInfos() &&
         (!meshingParameters.checkoverlap || AvoidsExistingElements());
}

void Meshing2::Run::MapToPlane() {
  // Fixes the plane for this base line, so it has to precede every other transformation of the
  // pass.
  mesher.DefinePlaneTransformation(local.points[1], local.points[2], baseLine.geominfo[0],
                                   baseLine.geominfo[1]);
  zones.Clear();
  for (const int i : local.points.Indices()) {
    const PlanePoint mapped = mesher.TransformToPlane(local.points[i], local.geomInfos[i], localH);
    plane.points.Append(mapped.position);
    zones.Append(mapped.zone);
  }
  // Must run before the points off the chart are parked below, because the copies of outer ends
  // take over their true plane positions.
  DropLinesOffChart();

  plane.legal.Clear();
  for (const int i : plane.points.Indices()) {
    if (zones[i] < 0) plane.points[i] = offChart;
    // Copied outer ends are in zone 0 but have no front point, so they are not legal either.
    plane.legal.Append(zones[i] >= 0 && local.frontPoints[i] != 0);
  }
  // Both limits are taken before the chart boundary is appended, which keeps its points and lines
  // outside them.
  plane.maxLegalPoint = plane.points.Size();
  plane.maxLegalLine = local.lines.Size();
  if (meshingParameters.checkchartboundary) AddChartBoundary();
  plane.lines = local.lines;
}

void Meshing2::Run::DropLinesOffChart() {
  for (int line = 2; line <= local.lines.Size();) {
    if (ClipToChart(line)) {
      ++line;
    } else {
      local.lines.DeleteElement(line);
      local.frontLines.DeleteElement(line);
    }
  }
}

/// Whether the line matters on the active chart. One that leaves the chart gets a copy of its outer
/// end, which stays in place as an obstacle when the points off the chart are moved away.
bool Meshing2::Run::ClipToChart(int line) {
  IndexPair& ends = local.lines[line];
  const int zone1 = zones[ends.i1];
  const int zone2 = zones[ends.i2];
  if (zone1 < 0 && zone2 < 0) return false;
  // Zones 2 and 3 do not go together and the line is dropped, while one between zones 0 and 3 is
  // kept.
  if (zone1 >= 0 && zone2 >= 0) return zone1 == zone2 || zone1 == 0 || zone2 == 0;

  // Ends count from 1 here, but the infos of a front line from 0.
  const int innerEnd = zone1 >= 0 ? 1 : 2;
  const int geomInfo = front.Line(local.frontLines[line]).geominfo[innerEnd - 1];
  if (!mesher.IsLineVertexOnChart(local.points[ends.i1], local.points[ends.i2], innerEnd,
                                  geomInfo)) {
    return false;
  }
  if (Dist(plane.points[ends.i1], plane.points[ends.i2]) <= shortestChartCrossing) {
    *debugOut << "WARNING(rk): inner-outer: short vector\n";
  }
  // 3 minus the inner end is the other end: 1 gives 2 and 2 gives 1.
  int& outer = ends[3 - innerEnd];
  plane.points.Append(plane.points[outer]);
  local.points.Append(local.points[outer]);
  local.frontPoints.Append(0);
  // The four lists grow together, so the number returned here is the copy's number in all of them.
  // Only this line is redirected; other lines keep the original point.
  outer = zones.Append(0);
  return true;
}

void Meshing2::Run::AddChartBoundary() {
  chart.planePoints.Clear();
  chart.points.Clear();
  chart.lines.Clear();
  mesher.GetChartBoundary(chart, localH);

  const int shift = plane.points.Size();
  for (const int i : chart.planePoints.Indices()) {
    plane.points.Append(chart.planePoints[i]);
    plane.legal.Append(false);
    local.points.Append(chart.points[i]);
    local.frontPoints.Append(0);
  }
  for (const IndexPair& line : chart.lines) local.lines.Append({line.i1 + shift, line.i2 + shift});
}

bool Meshing2::Run::PlaceNewPoints() {
  for (const Point2d& planePoint : step->newPoints) {
    const std::optional<Point3d> p = mesher.TransformFromPlane(planePoint, localH);
    if (!p || !IsFinite(*p)) {
      if (Explains()) PrintWarning("meshing2, Backtransformation failed");
      return false;
    }
    // The k-th new point gets the local number `plane.points.Size()` + k, by which the step's
    // lines and elements refer to it. If a later point fails, those already appended stay until
    // the next base line replaces `local`.
    local.points.Append(*p);
  }
  return true;
}

/// Keeps a step from striding over a region where the mesh must be much finer.
bool Meshing2::Run::NewLinesAreShortEnough() const {
  double longest = 0;
  for (const IndexPair& line : step->newLines) {
    longest = std::max(longest, Dist(local.points[line.i1], local.points[line.i2]));
  }
  // Loosens with every failure: class 1 allows a ratio of 3.1 and class 20 one of 5. At class 1 a
  // new line of length 1 is refused where an element's box contains a mesh size below about 0.32.
  const double allowedRatio = 3 + 0.1 * qualityClass;
  for (const SurfaceElement& element : step->elements) {
    const Box3d extent = BoxOfNodes(element, local.points);
    if (allowedRatio * mesh.GetMinH(extent.PMin(), extent.PMax()) < longest) {
      if (Explains()) PrintWarning("meshing2, maxh too large");
      return false;
    }
  }
  return true;
}

bool Meshing2::Run::AssignGeomInfos() {
  geomInfos.Assign(local.points.Size(), 0);
  bool complete = true;
  for (const SurfaceElement& element : step->elements) {
    for (const int point : element.Points()) {
      const bool isNew = point > plane.points.Size();
      // Copied outer ends and chart boundary points have no list of their own in
      // `local.geomInfos`, so this test must come before the lookup.
      if (!isNew && local.frontPoints[point] == 0) {
        PrintWarning("meshing2, index missing");
        return false;
      }
      std::optional<int> info;
      if (!isNew) {
        info = mesher.SelectChartGeomInfo(local.geomInfos[point]);
        if (!info) PrintWarning("calc point geominfo instead of using");
      }
      // Reached by new points, and by old ones with no info on the active chart.
      if (!info) info = mesher.ComputePointGeomInfo(local.points[point]);
      if (info) {
        geomInfos[point] = *info;
        continue;
      }
      // The loop goes on, so that each point that fails is reported before the step is rejected.
      complete = false;
      if (!isNew) PrintWarning("meshing2d, geominfo failed");
      if (isNew && Explains()) PrintWarning("meshing2d, compute geominfo failed");
    }
  }
  return complete;
}

bool Meshing2::Run::AvoidsExistingElements() {
  // One corner on the active chart is enough; elements wholly on other charts may be close without
  // being in the way.
  const auto touchesActiveChart = [this](const SurfaceElement& element) {
    for (int i = 1; i <= element.np; ++i) {
      const Point3d& p = mesh.points[element.PNum(i)];
      if (mesher.BelongsToActiveChart(p, element.GeomInfo(i))) return true;
    }
    return false;
  };
  const int overlaps = cover.CountOverlaps(
      {step->elements, local.points, plane.points.Size() + 1}, overlapHeight * localH,
      Dist(local.points[1], local.points[2]), touchesActiveChart);

  // A base line of class 1 with 40 overlaps ends at 1 + 40 * 5 + 1 = 202, the last 1 from the
  // failed pass itself, and so exceeds `lastClass` at once.
  for (int hit = 0; hit < overlaps; ++hit) {
    front.IncrementClass(base, classesPerOverlap);
    if (Explains()) PrintWarning("overlapping");
    halt = halt || debugParameters.haltoverlap;
  }
  return overlaps == 0;
}

void Meshing2::Run::ApplyStep() {
  ++rules.counts[step->rule].useCount;

  // Extends `local.frontPoints` to the new points, which the lines and elements below look up
  // there.
  for (int i = plane.points.Size() + 1; i <= local.points.Size(); ++i) {
    const int frontPoint = front.AddPoint(local.points[i], mesh.AddPoint(local.points[i]));
    local.frontPoints.Append(frontPoint);
    // The front hands out the numbers of deleted points again, and the count of the former point
    // must not pass to the new one.
    if (elementsAtPoint.InRange(frontPoint)) elementsAtPoint[frontPoint] = 0;
  }
  // The new lines come before the old ones go, or the points between them would leave the front.
  linesOnFront += step->newLines.Size();
  for (const IndexPair& line : step->newLines) {
    const IndexPair ends(local.frontPoints[line.i1], local.frontPoints[line.i2]);
    const IndexPair infos(geomInfos[line.i1], geomInfos[line.i2]);
    if (infos.Contains(0)) OutputMessage("new el: illegal geominfo\n");
    front.AddLine(ends.i1, ends.i2, infos.i1, infos.i2);
  }
  for (const SurfaceElement& localElement : step->elements) {
    SurfaceElement element(localElement.np);
    // The rule's element is in local numbers; this one is rebuilt with the mesh's point numbers
    // and the chosen infos.
    element.index = face;
    for (int i = 1; i <= element.np; ++i) {
      const int frontPoint = local.frontPoints[localElement.PNum(i)];
      element.PNum(i) = front.GetGlobalIndex(frontPoint);
      element.GeomInfo(i) = geomInfos[localElement.PNum(i)];
      CountElementAt(frontPoint);
    }
    // Added at once, so the next step is already tested against it.
    cover.Add(mesh.AddSurfaceElement(element));
  }
  for (const int line : step->deletedLines) front.DeleteLine(local.frontLines[line]);
}

void Meshing2::Run::CountElementAt(int frontPoint) {
  if (frontPoint > elementsAtPoint.Size()) elementsAtPoint.SetSize(frontPoint);
  // From the next pass on, FindStep refuses base lines that end at this point.
  if (++elementsAtPoint[frontPoint] > maxElementsAtPoint) {
    *debugOut << "illegal point: " << front.GetGlobalIndex(frontPoint) << '\n';
  }
}

void Meshing2::Run::Publish(bool withStep) {
  picture.points = local.points;
  picture.planePoints = plane.points;
  picture.lines = local.lines;
  // Marks where the present lines end and those of the step begin.
  picture.oldLineCount = local.lines.Size();
  if (withStep) {
    // The 3D positions are in `local.points` already, so only the plane points have to be added.
    for (const Point2d& point : step->newPoints) picture.planePoints.Append(point);
    for (const IndexPair& line : step->newLines) picture.lines.Append(line);
  } else {
    // Drops the points of a rejected step. A line that was not tried has no plane points.
    picture.points.SetSize(local.frontPoints.Size());
    picture.planePoints.SetSize(picture.points.Size());
  }
  surfaceMeshingFront.Set(picture);
}

void Meshing2::Run::ExplainFailure() const {
  const auto meshPoint = [&](int i) {
    // 0 stands for a point that exists only locally, such as a copied outer end or a chart
    // boundary point.
    return local.frontPoints[i] != 0 ? front.GetGlobalIndex(local.frontPoints[i]) : 0;
  };
  OutputMessage(Join("Problem with seg ", meshPoint(1), " - ", meshPoint(2),
                     ", class = ", qualityClass, "\n"));
  for (const IndexPair& line : local.lines) {
    *debugOut << "line " << meshPoint(line.i1) << ' ' << meshPoint(line.i2) << "  : ";
    if (!plane.points.Empty()) *debugOut << plane.points[line.i1] << " - " << plane.points[line.i2];
    *debugOut << " 3d: " << local.points[line.i1] << " - " << local.points[line.i2] << '\n';
  }
  OutputMessage(Join("p1gi = ", baseLine.geominfo[0], ", p2gi = ", baseLine.geominfo[1], "\n"));
}

bool Meshing2::MeshSurface(Mesh& mesh, double h, int facenr) {
  SurfaceIndex index(mesh);
  // Builds an index for this one call; a caller with several faces can pass its own to the
  // overload below and share it.
  return MeshSurface(mesh, h, facenr, index);
}

bool Meshing2::MeshSurface(Mesh& mesh, double h, int facenr, SurfaceIndex& index) {
  const TaskScope task("Surface meshing");
  ruleTestMode = false;
  StartMesh();
  Run(*this, mesh, h, facenr, index).AdvanceUntilClosed();
  PrintMessage(3, "Surface meshing done");
  adfront->Print(*debugOut);
  EndMesh();
  // False after giving up and also after a requested stop, with the elements built so far left in
  // the mesh.
  return adfront->LineCount() == 0;
}

}  // namespace kelmor
