#pragma once

#include <cassert>
#include <cmath>
#include <initializer_list>
#include <iosfwd>
#include <numeric>

#include "foundation/algebra/small_buffer.h"
#include "foundation/containers/array.h"

namespace kelmor {

/// A vector of doubles, numbered from 1. Up to 12 elements need no allocation.
///
/// An operation on vectors whose lengths do not fit writes a line to the error stream and changes
/// nothing.
class Vector {
public:
  // Not defaulted, which would let value-initialisation clear all of the local storage.
  Vector() {}
  /// `length` zeros.
  explicit Vector(int length) { elements.Reset(length); }
  /// `Vector{1, 2, 3}` has these three elements.
  Vector(std::initializer_list<double> values) : Vector(static_cast<int>(values.size())) {
    std::copy(values.begin(), values.end(), begin());
  }

  int Length() const { return elements.Size(); }

  /// Keeps the contents when the length stays, and gives zeros otherwise.
  void SetLength(int length) {
    if (length != Length()) elements.Reset(length);
  }
  void SetSize(int length) { SetLength(length); }
  /// Keeps as many elements as fit, and says on the message stream that it was called.
  void ChangeLength(int length);

  /// Unchecked access.
  double& operator[](int i) {
    assert(i >= 1 && i <= Length());
    return begin()[i - 1];
  }
  double operator[](int i) const {
    assert(i >= 1 && i <= Length());
    return begin()[i - 1];
  }

  /// Checked access: an index out of range is reported, reads as 0 and is written to nowhere.
  double Get(int i) const { return CheckIndex(i) ? (*this)[i] : 0; }
  double& Elem(int i) { return CheckIndex(i) ? (*this)[i] : nowhere = 0; }

  double* begin() { return elements.Data(); }
  double* end() { return begin() + Length(); }
  const double* begin() const { return elements.Data(); }
  const double* end() const { return begin() + Length(); }

  /// The scalar product; 0 when the lengths differ.
  double operator*(const Vector& v) const {
    if (Length() == v.Length()) [[likely]] {
      return std::inner_product(begin(), end(), v.begin(), 0.0);
    }
    ReportScalarProduct();
    return 0;
  }

  /// Each is 0 for a vector without elements.
  double MaxNorm() const;
  double EuclideanNorm() const { return std::sqrt(*this * *this); }
  double L1Norm() const;
  double MinValue() const;
  double MaxValue() const;

  /// Sets every element.
  Vector& operator=(double value) {
    if (Length() == 0) ReportNoElements();
    std::fill(begin(), end(), value);
    return *this;
  }

  Vector& operator+=(const Vector& v);
  Vector& operator-=(const Vector& v);
  Vector& operator*=(double s);
  /// Multiplies by the reciprocal; a division by zero is reported and changes nothing.
  Vector& operator/=(double s);

  /// Adds s·v, or s·a + t·b.
  Vector& Add(double s, const Vector& v);
  Vector& Add(double s, const Vector& a, double t, const Vector& b);
  /// Becomes s·v, or s·a + t·b.
  Vector& Set(double s, const Vector& v);
  Vector& Set(double s, const Vector& a, double t, const Vector& b);

  /// Becomes a unit vector with pseudo-random elements, none negative, that the seed determines.
  void SetRandom(unsigned seed = 1);

  /// Read, write, or add s·part to, the `part.Length()` elements from `first` on.
  void GetPart(int first, Vector& part) const;
  void SetPart(int first, const Vector& part);
  void AddPart(int first, double s, const Vector& part);

  /// Read, write, or add to, the elements `indices[k]`, which correspond to `part[k]`.
  void GetElementVector(const Array<int>& indices, Vector& part) const;
  void SetElementVector(const Array<int>& indices, const Vector& part);
  void AddElementVector(const Array<int>& indices, const Vector& part);

  void Swap(Vector& other) { std::swap(elements, other.elements); }

  /// Writes "(a,b,...)", eight elements to a line, each in the stream's field width.
  void Print(std::ostream& out) const;

private:
  bool CheckIndex(int i) const {
    if (i >= 1 && i <= Length()) [[likely]] {
      return true;
    }
    ReportIndex(i);
    return false;
  }
  [[gnu::cold]] void ReportIndex(int i) const;
  [[gnu::cold]] static void ReportNoElements();
  [[gnu::cold]] static void ReportScalarProduct();

  SmallBuffer<12> elements;
  double nowhere = 0;
};

Vector operator+(Vector a, const Vector& b);
Vector operator-(Vector a, const Vector& b);
Vector operator-(Vector v);

std::ostream& operator<<(std::ostream& out, const Vector& v);

}  // namespace kelmor
