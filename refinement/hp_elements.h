#pragma once

#include <array>
#include <vector>

#include "foundation/containers/array.h"

namespace kelmor {

/// A shape with its singular parts: vertex 1 or 2, and edge (1, 2), which is (1, 4) in a prism.
enum class HPType {
  Unclassified = 0,  ///< More is singular than any rule provides for.
  Trig,
  TrigVertex,
  TrigEdge,
  TrigEdgeVertex1,
  TrigEdgeVertex2,
  Quad,
  QuadEdge,
  Tet,
  TetVertex,
  TetEdge,
  TetEdgeVertex,
  Prism,
  PrismEdge,
  Hex,
};

struct HPElement {
  HPType type = HPType::Unclassified;
  bool isVolume = false;
  std::array<int, 8> points{};  ///< 0 where the shape has fewer.
  int index = 0;                ///< The material or the face.
  int level = 1;
};

/// How one level splits an element: a smaller one of its type stays at the singularity.
struct HPRefinementRule {
  /// Local point k is the midpoint of local points a and b.
  struct NewPoint {
    int a;
    int b;
    int k;
  };
  struct Child {
    HPType type;
    std::array<int, 8> points;
  };

  std::vector<NewPoint> newPoints;
  std::vector<Child> children;
};

/// Null for an unclassified element.
const HPRefinementRule* GetHPRefinementRule(HPType type);

/// Prints the element counts, and estimates of memory and work for polynomial degrees up to 20.
void PrintHPCosts(const Array<HPElement>& elements);

}  // namespace kelmor
