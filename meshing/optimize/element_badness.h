#pragma once

#include "foundation/containers/array.h"
#include "mesh/element.h"

namespace kelmor {

/// `CalcTetBadness` of a four-node tetrahedron, and 0 for any other element.
double ElementBadness(const Array<Point3d>& points, const Element& element, double h = 0);

inline constexpr double deletedBadness = -1;

/// The `ElementBadness` of each element, or `deletedBadness`.
Array<double> BadnessOfEach(const Array<Point3d>& points, const Array<Element>& elements);

/// The sum of the elements' badness before `tetErrorPower` is applied, so 1 for each regular
/// tetrahedron. Counts the elements into `elementQualityClasses`; all but tetrahedra are in
/// class 1.
double TotalBadness(const Array<Point3d>& points, const Array<Element>& elements);

/// The same, from what `BadnessOfEach` gives.
double TotalBadness(const Array<double>& elementBadness);

/// Writes a total to the debug file.
void TraceTotalBadness(double total);
/// Writes it to the console too.
void PrintTotalBadness(double total);

}  // namespace kelmor
