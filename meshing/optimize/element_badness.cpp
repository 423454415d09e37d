/*
 * Measures how badly shaped the tetrahedra of a mesh are and keeps the values for reuse.
 * BadnessOfEach fills one value per element, and SumAndClassify turns them into a total and a
 * count per quality class. BadnessTable measures again when the time stamp or the exponent differs
 * from the stored one. A pass borrows the values with Lend and ends with Reclaim, which takes over
 * the stamp of the changed mesh.
 */
#include "meshing/optimize/element_badness.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "foundation/messages/messages.h"
#include "mesh/mesh.h"
#include "mesh/quality.h"
#include "meshing/optimize/tet.h"

namespace kelmor {
namespace {

// Tetrahedra are measured two at a time. With live ones at 1, 3 and 4, the first waits for 3, and
// 4 is left over and paired with itself at the end. Indices begin at 1, so 0 can mean that none
// waits.
Array<double> BadnessOfEach(const Array<Point3d>& points, const Array<Element>& elements) {
  Array<double> badness(elements.Size());
  int waiting = 0;  // a tetrahedron that has no partner yet
  for (const int i : elements.Indices()) {
    if (elements[i].IsDeleted()) badness[i] = deletedBadness;
    if (!IsLiveTet(elements[i])) continue;
    if (waiting == 0) {
      waiting = i;
      continue;
    }
    const Double2 two = BadnessOfTwo(points, TetOf(elements[waiting]), TetOf(elements[i]));
    badness[std::exchange(waiting, 0)] = two[0];
    badness[i] = two[1];
  }
  if (waiting != 0) {
    badness[waiting] = BadnessOfTwo(points, TetOf(elements[waiting]), TetOf(elements[waiting]))[0];
  }
  return badness;
}

// Only the linear tetrahedra have a badness; the other elements add nothing and are in no class.
double SumAndClassify(const Array<double>& elementBadness, const Array<Element>& elements) {
  assert(elementBadness.Size() == elements.Size());
  const double power = tetErrorPower;
  elementQualityClasses.Assign(qualityClassCount, 0);
  double total = 0;
  for (const int i : elements.Indices()) {
    const double badness = elementBadness[i];
    // The marker is negative, so taking its root would spoil the total.
    if (badness == deletedBadness) continue;
    const double raw = power == 2 ? std::sqrt(badness) : std::pow(badness, 1 / power);
    total += raw;
    if (!IsLiveTet(elements[i])) continue;
    // A raw badness of 1 gives qualityClassCount + 1, which the cap brings down to the top class;
    // a huge one gives class 1.
    const double position = qualityClassCount / raw + 1;
    ++elementQualityClasses[static_cast<int>(std::min<double>(position, qualityClassCount))];
  }
  return total;
}

}  // namespace

double ElementBadness(const Array<Point3d>& points, const Element& element, double h) {
  if (!element.IsTet()) return 0;
  return CalcTetBadness(points[element.PNum(1)], points[element.PNum(2)], points[element.PNum(3)],
                        points[element.PNum(4)], h);
}

double TotalBadness(const Array<Point3d>& points, const Array<Element>& elements) {
  return SumAndClassify(BadnessOfEach(points, elements), elements);
}

void BadnessTable::Update() {
  if (timeStamp == mesh.timeStamp && power == tetErrorPower) return;
  values = BadnessOfEach(mesh.points, mesh.volumeElements);
  total.reset();
  timeStamp = mesh.timeStamp;
  power = tetErrorPower;
}

double BadnessTable::Total() {
  Update();
  // A stored total is returned without counting elementQualityClasses again.
  if (!total) total = SumAndClassify(values, mesh.volumeElements);
  return *total;
}

Array<double>& BadnessTable::Lend() {
  Update();
  return values;
}

void BadnessTable::Reclaim() {
  // Fills the gaps as `Mesh::Compress` has, if it has.
  for (int i = 1; values.Size() > mesh.volumeElements.Size();) {
    // After a deletion i stays, so that the value now in this place is checked as well.
    if (values[i] == deletedBadness) {
      values.DeleteElement(i);
    } else {
      ++i;
    }
  }
  total.reset();
  timeStamp = mesh.timeStamp;
}

void TraceTotalBadness(double total) { *debugOut << "Total badness = " << total << '\n'; }

void PrintTotalBadness(double total) {
  TraceTotalBadness(total);
  PrintMessage(5, "Total badness = ", total);
}

}  // namespace kelmor
