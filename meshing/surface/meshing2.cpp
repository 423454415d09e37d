/*
 * Prepares a face for an advancing front and gives the default geometry, a plane of constant z.
 * Boundary points go in first, since lines are given by the front numbers that adding a point
 * returns. For a base line, the plane definition stores an origin and two axes, which the two
 * transformations then read to go between space and plane coordinates measured in h. The virtual
 * steps can be overridden for other surfaces.
 */
#include "meshing/surface/meshing2.h"

#include <iomanip>

#include "foundation/messages/messages.h"
#include "foundation/messages/timer.h"
#include "mesh/meshing_parameters.h"
#include "meshing/surface/adfront2.h"
#include "meshing/surface/rule_application_2d.h"

namespace kelmor {

Meshing2::Meshing2(const Box3d& domainBox)
    : box(domainBox), adfront(std::make_unique<Adfront2>(box)), startTime(ElapsedSeconds()) {
  LoadRules();
}

Meshing2::~Meshing2() = default;

void Meshing2::LoadRules() {
  const bool quad = meshingParameters.quad;
  PrintMessage(3, quad ? "load internal quad rules" : "load internal triangle rules");
  ruleApplication = std::make_unique<RuleApplication2d>(quad ? QuadRules() : TriangleRules(), quad);
}

int Meshing2::AddPoint(const Point3d& p, int meshPoint, const GeomInfoList* geomInfos) {
  // An entry of 0 marks a mesh point that is not on the front yet. Writing through the reference
  // stores its new number, so a repeated call returns that number and ignores its other arguments.
  int& frontPoint = frontPointOfMeshPoint[meshPoint];
  if (frontPoint == 0) frontPoint = adfront->AddPoint(p, meshPoint, geomInfos);
  return frontPoint;
}

void Meshing2::addboundaryelement(int point1, int point2, int geomInfo1, int geomInfo2) {
  if (geomInfo1 == 0 || geomInfo2 == 0) PrintWarning("addboundaryelement: illegal geominfo");
  adfront->AddLine(point1, point2, geomInfo1, geomInfo2);
}

void Meshing2::StartMesh() { ruleApplication->counts.FillZero(); }

void Meshing2::EndMesh() {
  for (const int i : ruleApplication->rules.Indices()) {
    *debugOut << std::setw(4) << ruleApplication->counts[i].useCount << " times used rule "
              << ruleApplication->rules[i].name << '\n';
  }
}

double Meshing2::GetLocalH(const Point3d& /*p*/, double h) const { return h; }

void Meshing2::DefinePlaneTransformation(const Point3d& p1, const Point3d& p2, int /*geomInfo1*/,
                                         int /*geomInfo2*/) {
  planeOrigin = p1;
  planeEx = (p2 - p1) / Dist(p1, p2);
  // The x axis turned a quarter to the left: (0, 1, 0) gives (-1, 0, 0). This has unit length only
  // if the base line keeps z constant, and p1 and p2 must differ.
  planeEy = {-planeEx.y, planeEx.x, 0};
}

PlanePoint Meshing2::TransformToPlane(const Point3d& p, const GeomInfoList& /*geomInfos*/,
                                      double h) {
  const Vec3d offset = (p - planeOrigin) / h;
  return {{planeEx * offset, planeEy * offset}};
}

std::optional<Point3d> Meshing2::TransformFromPlane(const Point2d& planePoint, double h) {
  // Undoes the scaling, so h must be the one used on the way in; a height above the plane is lost.
  return planeOrigin + h * (planePoint.x * planeEx + planePoint.y * planeEy);
}

bool Meshing2::BelongsToActiveChart(const Point3d& /*p*/, int /*geomInfo*/) { return true; }

std::optional<int> Meshing2::ComputePointGeomInfo(const Point3d& /*p*/) { return 1; }

std::optional<int> Meshing2::SelectChartGeomInfo(const GeomInfoList& geomInfos) {
  return geomInfos[1];
}

bool Meshing2::IsLineVertexOnChart(const Point3d& /*p1*/, const Point3d& /*p2*/, int /*end*/,
                                   int /*geomInfo*/) {
  return true;
}

void Meshing2::GetChartBoundary(ChartBoundary& /*boundary*/, double /*h*/) {}

double Meshing2::Area() const { return -1; }

}  // namespace kelmor
