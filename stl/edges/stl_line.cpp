#include "stl/edges/stl_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/messages/messages.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

constexpr int samplesPerSegment = 32;

/// A short step along a line, at whose start the mesh size was taken.
struct Sample {
  double length;
  double elements;  ///< The length in units of that size.
};

/// Calls `visit` for the piece of `step` from `from`, whose ends have the sizes `hFrom` and `hTo`,
/// or for its halves where the size changes too much along it to be taken at its start. A long
/// segment next to a small size would otherwise be sampled far beyond where that size holds on one
/// side of the restriction and not at all on the other, so that a line and its reverse would be
/// divided unlike each other, and the two sides of a thin wall would get segments of unlike length.
template <typename Visit>
void VisitPiece(const STLLine& line, const Array<Point3d>& points, const Mesh& mesh, double from,
                double step, double hFrom, double hTo, const Visit& visit, int halvings = 0) {
  // Within this factor, the size at the start of a piece stands for the whole of it.
  constexpr double evenSizes = 2;
  // A piece is cut to a thousandth at most, which resolves a size that far below the segment.
  constexpr int mostHalvings = 10;
  const double smaller = std::min(hFrom, hTo);
  if (step <= smaller || std::max(hFrom, hTo) <= evenSizes * smaller || halvings == mostHalvings) {
    visit(Sample{step, step / hFrom});
    return;
  }
  const double half = 0.5 * step;
  const double hMiddle = mesh.GetH(line.PointAtDistance(points, from + half).point);
  VisitPiece(line, points, mesh, from, half, hFrom, hMiddle, visit, halvings + 1);
  VisitPiece(line, points, mesh, from + half, half, hMiddle, hTo, visit, halvings + 1);
}

/// Calls `visit(sample)` for the samples along the line, in order: a fixed share per STL segment,
/// and where the size changes fast, about one more per segment that the line will be divided into.
template <typename Visit>
void ForEachSample(const STLLine& line, const Array<Point3d>& points, const Mesh& mesh,
                   const Visit& visit) {
  double distance = 0;
  for (int segment = 1; segment <= line.SegmentCount(); ++segment) {
    const double step = line.SegmentLength(points, segment) / samplesPerSegment;
    double hFrom = mesh.GetH(line.PointAtDistance(points, distance).point);
    for (int i = 0; i < samplesPerSegment && step > 0; ++i) {
      const double hTo = mesh.GetH(line.PointAtDistance(points, distance + step).point);
      VisitPiece(line, points, mesh, distance, step, hFrom, hTo, visit);
      hFrom = hTo;
      distance += step;
    }
  }
}

std::vector<Sample> SampleMeshSize(const STLLine& line, const Array<Point3d>& points,
                                   const Mesh& mesh) {
  std::vector<Sample> samples;
  samples.reserve(static_cast<std::size_t>(samplesPerSegment) * line.SegmentCount());
  ForEachSample(line, points, mesh, [&](const Sample& sample) { samples.push_back(sample); });
  return samples;
}

/// How many segments share the elements along a line, `total` of them.
double DivisionCount(double total, int leastCount) {
  // A line as long as a whole number of elements, as an edge of just the size asked for, would
  // get a segment more or less as the last digits of its length fell; within this share it gets
  // the more.
  constexpr double wholeShare = 1e-6;
  return std::max<double>(leastCount, std::floor(total * (1 + wholeShare)) + 1);
}

/// Where the new segments end, the last one included: at about equal shares of the integral of 1/h.
std::vector<double> DivisionDistances(const std::vector<Sample>& samples, int leastCount) {
  // Above 1, so that a share which ends on a sample's end does not depend on rounding.
  constexpr double fullShare = 1.000000001;
  constexpr double mostSegments = 1e8;
  if (samples.empty()) return {0};

  double total = 0;
  for (const Sample& sample : samples) total += sample.elements;
  const int count = static_cast<int>(DivisionCount(std::min(total, mostSegments), leastCount));
  const double share = total / count;

  std::vector<double> ends;
  std::size_t taken = 0;
  double reached = 0;
  double filled = 0;
  for (int i = 1; i <= count; ++i) {
    for (; filled < fullShare && taken < samples.size(); ++taken) {
      filled += samples[taken].elements / share;
      reached += samples[taken].length;
    }
    filled -= 1;

    // The overshoot is stepped back as if a share were a whole element, which it nearly is. On a
    // line much shorter than the size that would undo most of the segment, or more than all.
    const Sample& last = samples[taken - 1];
    const double stepBack = filled / last.elements * last.length;
    const double exact = reached - share * stepBack;
    const double previous = ends.empty() ? 0 : ends.back();
    const bool keepsHalf = reached - stepBack >= 0.5 * (previous + exact);
    ends.push_back(keepsHalf && i < count ? reached - stepBack : exact);
  }
  return ends;
}

int TrigOrError(const Array<int>& trigs, int i, const char* error) {
  if (trigs.InRange(i)) return trigs[i];
  PrintWarning(error);
  return 0;
}

}  // namespace

int STLMeshedPoints::AddPointIfAbsent(const Point3d& p) {
  if (const int known = grid.FindFirst(p, std::nextafter(tolerance, 1.0))) return known;
  const int number = points.Append(p);
  grid.Insert(p, number);
  return number;
}

void STLLine::Measure(const Array<Point3d>& points) {
  distances.Assign(PointCount(), 0);
  for (int i = 1; i <= SegmentCount(); ++i) {
    distances[i + 1] = distances[i] + SegmentLength(points, i);
  }
}

double STLLine::SegmentLength(const Array<Point3d>& points, int i) const {
  return Dist(points[pointnumbers[i]], points[pointnumbers[i + 1]]);
}

double STLLine::LineLength(const Array<Point3d>& points) const {
  double length = 0;
  for (int i = 1; i <= SegmentCount(); ++i) length += SegmentLength(points, i);
  return length;
}

int STLLine::GetLeftTrig(int i) const {
  return TrigOrError(lefttrigs, i, "In STLLine::GetLeftTrig!!!");
}

int STLLine::GetRightTrig(int i) const {
  return TrigOrError(righttrigs, i, "In STLLine::GetRightTrig!!!");
}

STLLine::Place STLLine::PointAtDistance(const Array<Point3d>& points, double distance) const {
  if (distance <= 0) return {points[FirstPoint()], 1};
  const auto beyond = std::upper_bound(distances.begin(), distances.end(), distance);
  if (beyond == distances.end()) return {points[LastPoint()], SegmentCount()};

  const int segment = static_cast<int>(beyond - distances.begin());
  const Point3d& from = points[pointnumbers[segment]];
  const Point3d& to = points[pointnumbers[segment + 1]];
  const double share = (distance - distances[segment]) / (*beyond - distances[segment]);
  return {from + share * (to - from), segment};
}

int STLLine::LeastSegmentCount() const { return IsClosed() ? 3 : needssplit ? 2 : 1; }

double STLLine::SegmentsNeeded(const Array<Point3d>& points, const Mesh& mesh) const {
  double total = 0;
  ForEachSample(*this, points, mesh, [&](const Sample& sample) { total += sample.elements; });
  return DivisionCount(total, LeastSegmentCount());
}

STLLine STLLine::Subdivide(const Array<Point3d>& points, STLMeshedPoints& meshedPoints,
                           const Mesh& mesh) const {
  std::vector<double> ends =
      DivisionDistances(SampleMeshSize(*this, points, mesh), LeastSegmentCount());
  const double length = distances.Last();
  if (std::abs(ends.back() - length) >= 1e-8 * std::max(1.0, length)) {
    PrintWarning("meshline failed!!!");
  }
  ends.back() = length;

  STLLine meshed;
  const auto append = [&](double distance) {
    const Place place = PointAtDistance(points, distance);
    meshed.AppendPoint(meshedPoints.AddPointIfAbsent(place.point));
    meshed.AppendLeftTrig(GetLeftTrig(place.segment));
    meshed.AppendRightTrig(GetRightTrig(place.segment));
    meshed.distances.Append(distance);
  };
  append(0);
  for (const double end : ends) append(end);
  return meshed;
}

}  // namespace kelmor
