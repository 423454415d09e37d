#pragma once

#include "foundation/containers/array.h"
#include "foundation/containers/table.h"
#include "stl/charts/stl_chart.h"

namespace kelmor {

/// The charts that cover a surface, numbered from 1. Each triangle is an inner triangle of one
/// chart, and may lie in the margins of several. MakeAtlas fills it; a stop leaves it incomplete.
class STLAtlas {
public:
  /// Discards the charts. With a count, leaves that many triangles waiting for one.
  void Reset(int trigCount = 0);
  STLChart& AddChart(const STLTopology& surface);
  void SetChartNr(int trig, int chart) { chartnumbers[trig] = chart; }
  /// Prepares TrigIsInOC, once all charts are there.
  void IndexChartsByTriangle();

  bool HasAtlas() const { return chartnumbers.Size() > 0; }
  /// Whether the atlas is complete and `trig` is one of its triangles.
  bool Covers(int trig) const { return trig >= 1 && trig <= outercharts.Size(); }
  int GetChartCount() const { return charts.Size(); }

  /// A number out of range is a system error, and is taken as 1. There must be a chart.
  const STLChart& GetChart(int chart) const { return charts[CheckedChart(chart)]; }
  STLChart& GetChart(int chart) { return charts[CheckedChart(chart)]; }

  /// The chart that has `trig` as an inner triangle; 0 while it has none. A number out of range is
  /// a system error, and is taken as 1.
  int GetChartNr(int trig) const {
    return chartnumbers.InRange(trig) ? chartnumbers[trig] : RefuseTrig(trig);
  }

  /// Whether the chart holds `trig` as an inner or outer triangle. A triangle out of range is a
  /// system error.
  bool TrigIsInOC(int trig, int chart) const;

private:
  int CheckedChart(int chart) const;
  int RefuseTrig(int trig) const;

  Array<STLChart> charts;
  Array<int> chartnumbers;
  Table<int> outercharts;  ///< Row t: the charts that hold triangle t, ascending.
};

}  // namespace kelmor
