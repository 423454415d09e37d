/*
 * Measures element quality, writes it as histograms, and removes tetrahedra next to unmeshed
 * space. The two MeshQuality functions skip deleted elements and sort the rest into a Histogram,
 * which they write to the debug stream. CountOpenCorners and RemoveProblem work on the open faces
 * instead, and change the mesh.
 */
#include "mesh/quality.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "foundation/messages/messages.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

// A little below the number of classes, so that quality 1 still falls into the last.
constexpr double triangleClassScale = 19.999;

// Counts values by class and keeps their total. Positions outside the range go into the first or
// last class, so nothing counted is lost.
class Histogram {
public:
  /// `position` is the quality in class widths.
  void Count(double position) {
    ++counts[std::clamp(static_cast<int>(position), 0, qualityClassCount - 1)];
    ++total;
  }

  int Total() const { return total; }

  /// Leaves the stream at two digits.
  void Write(std::ostream& out) const {
    constexpr double width = 1.0 / qualityClassCount;
    out.precision(2);
    for (int k = 0; k < qualityClassCount; ++k) {
      out << std::setw(4) << k * width << " - " << std::setw(4) << (k + 1) * width << ": "
          << counts[k] << '\n';
    }
  }

private:
  std::array<int, qualityClassCount> counts{};
  int total = 0;
};

}  // namespace

double CalcTriangleQuality(const Point3d& p1, const Point3d& p2, const Point3d& p3) {
  // Half angles of 30 degrees give 8 * 0.5 * 0.5 * 0.5 = 1 for the equilateral triangle. A right
  // isosceles one gets about 0.83, and a zero angle makes the product 0.
  const double quality = 8 * std::sin(Angle(p2 - p1, p3 - p1) / 2) *
                         std::sin(Angle(p1 - p2, p3 - p2) / 2) *
                         std::sin(Angle(p3 - p1, p3 - p2) / 2);
  // An edge of length zero has no angles.
  return std::isnan(quality) ? 0 : quality;
}

void MeshQuality2d(const Mesh& mesh) {
  Histogram histogram;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted()) continue;
    const auto corner = [&](int k) { return mesh.points[element.PNum(k)]; };
    histogram.Count(triangleClassScale * CalcTriangleQuality(corner(1), corner(2), corner(3)));
  }

  std::ostream& out = *debugOut;
  out << "\n\nPoints:           " << mesh.points.Size() << '\n'
      << "Surface Elements: " << histogram.Total() << "\n\n"
      << "Elements in qualityclasses:\n";
  histogram.Write(out);
}

void MeshQuality3d(const Mesh& mesh) {
  Histogram histogram;
  int otherCount = 0;
  double totalError = 0;
  for (const Element& element : mesh.volumeElements) {
    if (element.IsDeleted()) continue;
    if (!element.IsTet()) {
      ++otherCount;
      continue;
    }
    const auto corner = [&](int k) { return mesh.points[element.PNum(k)]; };
    const double quality =
        std::min(CalcTetQuality(corner(1), corner(2), corner(3), corner(4)), 1.0);
    // Quality 0.25 gives position 5, the row from 0.25 to 0.3. Quality 1 gives 20, which Count
    // clamps into the last row.
    histogram.Count(qualityClassCount * quality);
    // Poor elements dominate the sum: quality 1 adds 1, quality 0.25 adds 4.
    totalError += 1 / quality;
  }

  std::ostream& out = *debugOut;
  out << "\n\nPoints:           " << mesh.points.Size() << '\n'
      << "Volume Elements:  " << histogram.Total() + otherCount << '\n';
  if (otherCount > 0) out << otherCount << " non tetrahedral elements\n";
  out << "\nVolume elements in qualityclasses:\n";
  histogram.Write(out);
  out << "total error: " << totalError << '\n';
}

Array<int> CountOpenCorners(Mesh& mesh) {
  // Replaces mesh.openElements and constrains their points, which is why the mesh is not const.
  mesh.FindOpenElements();
  Table<int> openDomainsAt(mesh.points.Size());
  for (const SurfaceElement& face : mesh.openElements) {
    // Several open faces of one domain may meet at a point; the domain is noted once.
    for (const int point : face.Points()) openDomainsAt.AddUnique(point, face.index);
  }
  Array<int> counts(mesh.volumeElements.Size());
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    if (element.IsDeleted() || element.np != 4) continue;
    // The domain has to match: a corner on the interface of domains 1 and 2, with open faces only
    // towards 1, does not count for a tetrahedron in 2.
    const auto isOpen = [&](int point) {
      const std::span<const int> domains = openDomainsAt[point];
      return std::find(domains.begin(), domains.end(), element.index) != domains.end();
    };
    counts[i] =
        static_cast<int>(std::count_if(element.pnum.begin(), element.pnum.begin() + 4, isOpen));
  }
  return counts;
}

// The default of 1 removes a tetrahedron that merely touches an open face of its domain; 4 asks
// for all its corners. Pass at least 1, since other elements have the count 0 and would go too.
void RemoveProblem(Mesh& mesh, int openCorners) {
  const Array<int> counts = CountOpenCorners(mesh);
  PrintMessage(3, "Elements before Remove: ", mesh.volumeElements.Size());
  for (const int i : mesh.volumeElements.Indices()) {
    if (counts[i] >= openCorners) mesh.volumeElements[i].Delete();
  }
  // Must follow the loop, because `counts` goes by the numbers from before the removal.
  mesh.Compress();
  PrintMessage(3, "Elements after Remove: ", mesh.volumeElements.Size());
}

}  // namespace kelmor
