/*
 * Records which charts hold each triangle, as inner or outer one. Reset comes first, then charts
 * are added and chart numbers set, and IndexChartsByTriangle finally builds the table that
 * TrigIsInOC searches. Until then the table is empty, so Covers refuses each triangle.
 */
#include "stl/charts/stl_atlas.h"

#include <algorithm>

#include "foundation/messages/messages.h"

namespace kelmor {

void STLAtlas::Reset(int trigCount) {
  charts.Clear();
  chartnumbers.Assign(trigCount, 0);
  outercharts.SetSize(0);
}

STLChart& STLAtlas::AddChart(const STLTopology& surface) {
  charts.Append(STLChart(surface));
  return charts.Last();
}

void STLAtlas::IndexChartsByTriangle() {
  // The same walk runs twice, first to count the row lengths and then to fill the rows. It visits
  // charts by ascending number, which leaves the rows sorted for the binary search in TrigIsInOC.
  const auto forEachEntry = [&](const auto& visit) {
    for (const int number : charts.Indices()) {
      for (const int trig : charts[number].InnerTriangles()) visit(trig, number);
      for (const int trig : charts[number].OuterTriangles()) visit(trig, number);
    }
  };
  long total = 0;
  outercharts.SetSize(chartnumbers.Size());
  forEachEntry([&](int trig, int /*chart*/) {
    outercharts.CountEntry(trig);
    ++total;
  });
  outercharts.AllocateCounted();
  forEachEntry([&](int trig, int chart) { outercharts.Add(trig, chart); });
  PrintMessage(5, "NO outer chart trias=", total);
}

bool STLAtlas::TrigIsInOC(int trig, int chart) const {
  if (!Covers(trig)) {
    PrintWarning("STLGeometry::TrigIsInOC illegal tn: ", trig);
    return false;
  }
  if (chartnumbers[trig] == chart) return true;
  const std::span<const int> row = outercharts[trig];
  return std::binary_search(row.begin(), row.end(), chart);
}

int STLAtlas::CheckedChart(int chart) const {
  if (charts.InRange(chart)) return chart;
  PrintWarning("GetChart(", chart, ") not possible!!!");
  return 1;
}

int STLAtlas::RefuseTrig(int trig) const {
  PrintWarning("GetChartNr(", trig, ") not possible!!!");
  // With an atlas, the answer for triangle 1 stands in.
  return HasAtlas() ? chartnumbers[1] : 0;
}

}  // namespace kelmor
