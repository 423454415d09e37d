#pragma once

#include <algorithm>
#include <cassert>
#include <compare>
#include <ostream>
#include <utility>

// Edges and faces named by their point numbers. Constructors keep the order they are given and
// keys compare field by field, so an undirected key is sorted before it is stored or looked up.

namespace kelmor {

/// Exchanges the two numbers when the second is the smaller.
constexpr void SortTwo(int& a, int& b) {
  const int smaller = std::min(a, b);
  b = std::max(a, b);
  a = smaller;
}

struct IndexPair {
  int i1 = 0;
  int i2 = 0;

  constexpr IndexPair() = default;
  constexpr IndexPair(int a, int b) : i1(a), i2(b) {}

  /// Field k, counted from 1.
  constexpr int& operator[](int k) { return k == 1 ? i1 : i2; }
  constexpr int operator[](int k) const { return k == 1 ? i1 : i2; }

  constexpr void Sort() { SortTwo(i1, i2); }
  constexpr IndexPair Sorted() const { return {std::min(i1, i2), std::max(i1, i2)}; }
  constexpr IndexPair Reversed() const { return {i2, i1}; }
  constexpr bool Contains(int i) const { return i1 == i || i2 == i; }

  constexpr auto operator<=>(const IndexPair&) const = default;
};

struct IndexTriple {
  int i1 = 0;
  int i2 = 0;
  int i3 = 0;

  constexpr IndexTriple() = default;
  constexpr IndexTriple(int a, int b, int c) : i1(a), i2(b), i3(c) {}

  /// Field k, counted from 1.
  constexpr int& operator[](int k) { return k == 1 ? i1 : k == 2 ? i2 : i3; }
  constexpr int operator[](int k) const { return k == 1 ? i1 : k == 2 ? i2 : i3; }

  constexpr void Sort() {
    SortTwo(i1, i2);
    SortTwo(i2, i3);
    SortTwo(i1, i2);
  }
  constexpr IndexTriple Sorted() const {
    IndexTriple key = *this;
    key.Sort();
    return key;
  }
  constexpr bool Contains(int i) const { return i1 == i || i2 == i || i3 == i; }

  constexpr auto operator<=>(const IndexTriple&) const = default;
};

struct IndexQuad {
  int i1 = 0;
  int i2 = 0;
  int i3 = 0;
  int i4 = 0;

  constexpr IndexQuad() = default;
  constexpr IndexQuad(int a, int b, int c, int d) : i1(a), i2(b), i3(c), i4(d) {}

  /// Field k, counted from 1.
  constexpr int& operator[](int k) { return k == 1 ? i1 : k == 2 ? i2 : k == 3 ? i3 : i4; }
  constexpr int operator[](int k) const { return k == 1 ? i1 : k == 2 ? i2 : k == 3 ? i3 : i4; }

  constexpr void Sort() {
    SortTwo(i1, i2);
    SortTwo(i3, i4);
    SortTwo(i1, i3);
    SortTwo(i2, i4);
    SortTwo(i2, i3);
  }
  constexpr IndexQuad Sorted() const {
    IndexQuad key = *this;
    key.Sort();
    return key;
  }

  /// Normal form of a quadrilateral: the smallest corner, then the smaller of its neighbours, then
  /// on round. Neighbours stay neighbours; the direction may be reversed.
  constexpr void SortCyclic() {
    if (std::min(i2, i3) < std::min(i1, i4)) *this = {i2, i1, i4, i3};
    if (i4 < i1) *this = {i4, i3, i2, i1};
    SortTwo(i2, i4);
  }

  constexpr auto operator<=>(const IndexQuad&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const IndexPair& key) {
  return out << key.i1 << ", " << key.i2;
}

inline std::ostream& operator<<(std::ostream& out, const IndexTriple& key) {
  return out << key.i1 << ", " << key.i2 << ", " << key.i3;
}

}  // namespace kelmor
