#pragma once

#include <optional>

#include "foundation/containers/array.h"
#include "mesh/element.h"

namespace kelmor {

class Mesh;

/// `CalcTetBadness` of a four-node tetrahedron, and 0 for any other element.
double ElementBadness(const Array<Point3d>& points, const Element& element, double h = 0);

inline constexpr double deletedBadness = -1;

/// The sum of the elements' badness before `tetErrorPower` is applied, so 1 for each regular
/// tetrahedron. Counts the tetrahedra into `elementQualityClasses`; other elements, which have no
/// badness, are in no class.
double TotalBadness(const Array<Point3d>& points, const Array<Element>& elements);

/// The `ElementBadness` of each element of a mesh, or `deletedBadness`. It passes from one pass to
/// the next, and is measured anew only when the mesh has changed in a way that it has not followed.
class BadnessTable {
public:
  explicit BadnessTable(const Mesh& measured) : mesh(measured) {}

  /// `TotalBadness` of the mesh as it is.
  double Total();

  /// The values, for a pass that keeps them right as it changes the mesh.
  Array<double>& Lend();
  /// Ends that loan. The mesh may have been compressed in between.
  void Reclaim();

private:
  void Update();

  const Mesh& mesh;
  Array<double> values;
  std::optional<double> total;
  // What the values hold for.
  std::optional<int> timeStamp;
  double power = 0;
};

/// Writes a total to the debug file.
void TraceTotalBadness(double total);
/// Writes it to the console too.
void PrintTotalBadness(double total);

}  // namespace kelmor
