/*
 * Holds the table that says how an hp type is split, and estimates what computing on the resulting
 * elements would cost. A rule is found by the number of its type, so the table and the enum must
 * keep the same order; the range tests on types lean on that order as well. Costs are printed
 * first with one degree for the whole mesh, then with a degree that rises away from the
 * singularity.
 */
#include "refinement/hp_elements.h"

#include <algorithm>
#include <cmath>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

using enum HPType;

// In the order of the types.
const HPRefinementRule rules[] = {
    {{}, {{Trig, {1, 2, 3}}}},
    {{{1, 2, 4}, {1, 3, 5}}, {{TrigVertex, {1, 4, 5}}, {Quad, {2, 3, 5, 4}}}},
    {{{2, 3, 4}, {1, 3, 5}}, {{Trig, {4, 3, 5}}, {QuadEdge, {1, 2, 4, 5}}}},
    {{{1, 2, 6}, {1, 3, 5}, {2, 3, 4}},
     {{TrigEdgeVertex1, {1, 6, 5}}, {QuadEdge, {6, 2, 4, 5}}, {Trig, {5, 4, 3}}}},
    {{{1, 2, 6}, {1, 3, 5}, {2, 3, 4}},
     {{TrigEdgeVertex2, {6, 2, 4}}, {QuadEdge, {1, 6, 4, 5}}, {Trig, {5, 4, 3}}}},

    {{}, {{Quad, {1, 2, 3, 4}}}},
    {{{1, 4, 5}, {2, 3, 6}}, {{QuadEdge, {1, 2, 6, 5}}, {Quad, {5, 6, 3, 4}}}},

    {{}, {{Tet, {1, 2, 3, 4}}}},
    {{{1, 2, 5}, {1, 3, 6}, {1, 4, 7}}, {{TetVertex, {1, 5, 6, 7}}, {Prism, {5, 6, 7, 2, 3, 4}}}},
    {{{1, 3, 5}, {1, 4, 6}, {2, 3, 7}, {2, 4, 8}},
     {{PrismEdge, {1, 5, 6, 2, 7, 8}}, {Prism, {7, 3, 5, 8, 4, 6}}}},
    {{{1, 3, 5}, {1, 4, 6}, {2, 3, 7}, {2, 4, 8}, {1, 2, 9}},
     {{TetEdgeVertex, {1, 9, 5, 6}}, {PrismEdge, {9, 5, 6, 2, 7, 8}}, {Prism, {7, 3, 5, 8, 4, 6}}}},

    {{}, {{Prism, {1, 2, 3, 4, 5, 6}}}},
    {{{1, 2, 7}, {1, 3, 8}, {4, 5, 9}, {4, 6, 10}},
     {{PrismEdge, {1, 7, 8, 4, 9, 10}}, {Hex, {3, 8, 7, 2, 6, 10, 9, 5}}}},

    {{}, {{Hex, {1, 2, 3, 4, 5, 6, 7, 8}}}},
};

constexpr int highestDegree = 20;

bool IsBetween(HPType type, HPType first, HPType last) { return type >= first && type <= last; }

struct Costs {
  /// A tetrahedron or prism of degree p; static condensation removes its inner unknowns.
  void AddSimplexLike(int p) {
    // About p^3 unknowns couple in a dense matrix: its entries grow as p^6 and its factorization
    // as p^9.
    memory += std::pow(p, 6);
    // For p = 5, condensation leaves 15625 - 64 = 15561. The lower bound of 1 matters below p = 3,
    // where the even power would make a negative base positive again.
    condensedMemory += std::pow(p, 6) - std::pow(std::max(p - 3, 1), 6);
    cpu += std::pow(p, 9);
  }

  /// A hexahedron of degree p across the layers and `along` them.
  void AddHex(int p, int along) {
    // Here the unknowns number p^2 * along; the square of that is the memory and the cube is the
    // work.
    memory += std::pow(p, 4) * std::pow(along, 2);
    condensedMemory += std::pow(p, 6) - std::pow(std::max(p - 2, 0), 6);
    cpu += std::pow(along, 3) * std::pow(p, 6);
  }

  void Print(const char* shape) const {
    *messageOut << shape << ": hp-memcost = " << memory << ", scmemcost = " << condensedMemory
                << ", cpucost = " << cpu << '\n';
  }

  double memory = 0;
  double condensedMemory = 0;
  double cpu = 0;
};

void TraceTetCosts(int q) {
  const double cube = std::pow(q, 3);
  const double innerCube = std::pow(q - 3, 3);
  *debugOut << "p1 = " << q << ", P1^6 = " << std::pow(q, 6)
            << " (p1-3)^6 = " << std::pow(std::max(q - 3, 0), 6) << " p1^3 = " << cube
            << " (p1-3)^3 = " << innerCube
            << " [p1^3-(p1-3)^3]^2 = " << (cube - innerCube) * (cube - innerCube) << '\n';
}

/// The costs when the degree grows with the distance from the singularity.
void PrintGradedCosts(const Array<HPElement>& elements, int level) {
  Costs tets;
  Costs prisms;
  Costs hexes;
  for (const HPElement& element : elements) {
    // Elements of the highest level get the lowest degree. With level = 9, an element of level 1
    // has q = 9 and degree 3, one of level 4 has q = 6 and degree 2; the division drops
    // remainders.
    const int q = level - element.level + 1;
    if (IsBetween(element.type, Tet, TetEdgeVertex)) {
      TraceTetCosts(q);
      tets.AddSimplexLike(q / 3);
    } else if (IsBetween(element.type, Prism, PrismEdge)) {
      prisms.AddSimplexLike(q / 3);
    } else if (element.type == Hex) {
      hexes.AddHex(q / 3, level / 3);
    }
  }
  tets.Print("TET");
  prisms.Print("PRI");
  hexes.Print("HEX");
}

}  // namespace

const HPRefinementRule* GetHPRefinementRule(HPType type) {
  // Unclassified is 0 and has no row, so the row is one less than the type: QuadEdge, number 7, is
  // rules[6], which cuts edges (1, 4) and (2, 3) at points 5 and 6.
  return IsBetween(type, Trig, Hex) ? &rules[static_cast<int>(type) - 1] : nullptr;
}

void PrintHPCosts(const Array<HPElement>& elements) {
  const auto count = [&](HPType first, HPType last) {
    return std::count_if(elements.begin(), elements.end(),
                         [&](const HPElement& e) { return IsBetween(e.type, first, last); });
  };
  int level = 0;
  for (const HPElement& element : elements) level = std::max(level, element.level);

  *messageOut << "level = " << level << "\nntrig = " << count(Trig, TrigEdgeVertex2)
              << ", nquad = " << count(Quad, QuadEdge) << "\nntet = " << count(Tet, TetEdgeVertex)
              << ", nprism = " << count(Prism, PrismEdge) << ", nhex = " << count(Hex, Hex) << '\n';
  // Unclassified elements are left out of this count, even if they are volumes.
  const auto volumeElements = static_cast<double>(count(Tet, Hex));
  for (int p = 1; p <= highestDegree; ++p) {
    *messageOut << "costs for p = " << p << ": mem = " << std::pow(p, 6) * volumeElements
                << ", cpu = " << std::pow(p, 9) * volumeElements << '\n';
  }
  PrintGradedCosts(elements, level);
}

}  // namespace kelmor
