#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/vec2d.h"
#include "mesh/surface_element.h"

namespace kelmor {

class FreeZone2d;
class RuleScanner;

/// A linear function of the deviations of a rule's reference points from their reference
/// positions. Deviations are listed as x1, y1, x2, y2, ...
class LinearForm2d {
public:
  /// Replaces the coefficient of the deviation at that place in the list, counted from 0.
  void Set(int column, double coefficient);
  double operator()(std::span<const double> deviations) const;

private:
  struct Term {
    int column;
    double coefficient;
  };
  std::vector<Term> terms;
};

/// Reads a form such as "{ 1 X3, -1 X2 }".
LinearForm2d ReadLinearForm2d(RuleScanner& in);

/// A point that follows the reference points when they deviate.
struct FollowingPoint2d {
  Point2d Position(std::span<const double> deviations) const {
    return reference + Vec2d(x(deviations), y(deviations));
  }

  Point2d reference;
  LinearForm2d x;
  LinearForm2d y;
};

/// The quadratic form that says how bad a deviation is. The zero form accepts any.
struct DeviationWeights {
  double operator()(const Vec2d& d) const {
    return xx * d.x * d.x + xy * d.x * d.y + yy * d.y * d.y;
  }

  float xx = 0;
  float xy = 0;
  float yy = 0;
};

/// The distance, in lines, of a point that is not connected with the base line.
constexpr int unconnectedNearness = 1000;

/// Sets `nearness` to the number of lines between each point and the first line.
void ComputeNearness(std::span<const IndexPair> lines, int pointCount, Array<int>& nearness);

/// One way to advance the 2D front, drawn for a base line from (0, 0) to (1, 0) with the unmeshed
/// region above it. docs/surface-rules.md describes the language.
///
/// Rule points are numbered from 1: the reference points, which must be found on the front, and
/// then the new points. Reference line 1 is the base line.
class MeshingRule2d {
public:
  struct ReferencePoint {
    Point2d position;
    DeviationWeights weights;
  };
  struct ReferenceLine {
    IndexPair ends;
    DeviationWeights weights;
    Vec2d vector;
    int nearness = 0;  ///< The sum of its ends' distances, in lines, from the base line.
  };

  /// Reads what follows the word "rule", up to "endrule" or the end of the text.
  void LoadRule(RuleScanner& in);

  /// How badly p stands for a reference point.
  double PointDistance(int point, const Point2d& p) const {
    return referencePoints[point].weights(p - referencePoints[point].position);
  }
  /// How badly v stands for a reference line.
  double LineError(int line, const Vec2d& v) const {
    return referenceLines[line].weights(v - referenceLines[line].vector);
  }
  /// Places the free area for reference points that deviate. It is `freezone` at class 1, and
  /// shrinks towards `freezonelimit` as the class grows.
  void PlaceFreeZone(std::span<const double> deviations, int qualityClass,
                     FreeZone2d& placed) const;

  std::string name;
  int quality = 0;  ///< The lowest class at which the rule is tried.
  Array<ReferencePoint> referencePoints;
  Array<ReferenceLine> referenceLines;
  Array<int> deletedLines;  ///< The reference lines that leave the front.
  Array<FollowingPoint2d> newPoints;
  Array<IndexPair> newLines;
  Array<SurfaceElement> elements;
  Array<IndexTriple> orientations;  ///< Points that must not make a right turn.
  Array<FollowingPoint2d> freezone;
  Array<FollowingPoint2d> freezonelimit;  ///< As many corners as `freezone`.
};

/// The rules of a text, in its order.
Array<MeshingRule2d> ParseRules2d(std::string_view text);

/// The built-in rule sets, parsed at their first use.
const Array<MeshingRule2d>& TriangleRules();
const Array<MeshingRule2d>& QuadRules();

}  // namespace kelmor
