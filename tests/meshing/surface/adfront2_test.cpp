/*
 * Builds chains of front lines and checks which numbers, base lines and neighbourhoods the front
 * hands out. Each test starts from Chain, whose regular numbering lets expected values be worked
 * out by hand. Deleted lines, raised classes or an added spur then disturb that pattern.
 */
#include "meshing/surface/adfront2.h"

#include <gmock/gmock.h>

#include <sstream>

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// Points 1 to count + 1 along the x axis, which are mesh points 101 and on; line i starts at
/// point i and has the infos 10 i and 10 i + 1.
Adfront2 Chain(int count) {
  Adfront2 front(Box3d(0, count, -1, 1, -1, 1));
  for (int i = 1; i <= count + 1; ++i) front.AddPoint({i - 1.0, 0, 0}, 100 + i);
  for (int i = 1; i <= count; ++i) front.AddLine(i, i + 1, 10 * i, 10 * i + 1);
  front.ResetFrontNumbers();
  return front;
}

TEST(Adfront2, ReusesTheNumbersFreedLast) {
  Adfront2 front = Chain(3);
  front.DeleteLine(1);
  front.DeleteLine(3);
  // Each deletion also freed the end point that no other line uses, first 1 and then 4, so 4 comes
  // back before 1, and 5 is new.
  EXPECT_EQ(front.AddPoint({}, 7), 4);
  EXPECT_EQ(front.AddPoint({}, 8), 1);
  EXPECT_EQ(front.AddPoint({}, 9), 5);
  EXPECT_EQ(front.AddLine(3, 4, 1, 1), 3);
  EXPECT_EQ(front.Point(4).frontNr, 1);

  std::ostringstream out;
  front.Print(out);
  EXPECT_EQ(out.str(), "2 open front segments left:\n102-103\n103-7\n");
}

TEST(Adfront2, SweepsOnBeforeItReturnsToLinesThatFailed) {
  Adfront2 front = Chain(4);
  front.IncrementClass(2);
  std::vector<int> order;
  for (int i = 0; i < 7; ++i) {
    order.push_back(front.SelectBaseLine());
    front.IncrementClass(order.back());
  }
  EXPECT_THAT(order, ElementsAre(1, 3, 4, 1, 2, 3, 4));
  EXPECT_EQ(Chain(4).SelectBaseLine(), 1) << "a new front does not remember the last one";
}

TEST(Adfront2, CutsOutTheNeighbourhoodWithAllGeometryInfos) {
  Adfront2 front = Chain(9);
  GeomInfoList extra;
  ASSERT_TRUE(extra.AddGeomInfo(77));
  const int apex = front.AddPoint({4, 0.5, 0}, 200, &extra);
  const int spur = front.AddLine(5, apex, 50, 3);
  front.IncrementClass(5, 2);

  LocalFront2d local;
  EXPECT_EQ(front.GetLocals(5, 1.2, local), 3);
  EXPECT_THAT(local.frontLines, UnorderedElementsAre(3, 4, 5, 6, spur));
  EXPECT_EQ(local.lines[1], IndexPair(1, 2));
  for (const int i : local.lines.Indices()) {
    const IndexPair ends(local.frontPoints[local.lines[i].i1],
                         local.frontPoints[local.lines[i].i2]);
    EXPECT_EQ(ends, front.Line(local.frontLines[i]).ends);
  }
  const auto infosAt = [&](int frontPoint) {
    const GeomInfoList& infos = local.geomInfos[local.frontPoints.Position(frontPoint)];
    return std::vector<int>(infos.begin(), infos.end());
  };
  EXPECT_THAT(infosAt(5), ElementsAre(50, 41));
  EXPECT_THAT(infosAt(apex), ElementsAre(3, 77));
}

}  // namespace
}  // namespace kelmor
