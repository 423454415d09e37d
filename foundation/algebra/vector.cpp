/*
 * Does the arithmetic, partial access and printing of `Vector`. The whole-vector operations first
 * compare lengths, and the compound operators then hand over to `Add`, which compares again; the
 * early check serves to name the operator in the message. Contiguous parts are tested once as a
 * whole and then copied unchecked, whereas access through an index list is tested element by
 * element, so there one bad index does not stop the others.
 */
#include "foundation/algebra/vector.h"

#include <cmath>
#include <numeric>
#include <ostream>
#include <random>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

constexpr int elementsPerLine = 8;

bool SameLength(const Vector& a, const Vector& b, const char* operation) {
  if (a.Length() == b.Length()) [[likely]] {
    return true;
  }
  *errorOut << operation << " illegal dimension" << std::endl;
  return false;
}

bool PartFits(const Vector& whole, int first, const Vector& part, const char* operation) {
  // Subtracting on both sides keeps a huge `first` from overflowing a sum. With 5 elements and a
  // part of 2, `first` may be 1 to 4; an empty part may even start at 6.
  if (first >= 1 && first - 1 <= whole.Length() - part.Length()) return true;
  ReportError(Join(operation, ": Vector to short"));
  return false;
}

}  // namespace

void Vector::ReportIndex(int i) const {
  *errorOut << "\nindex " << i << " out of range (1," << Length() << ")" << std::endl;
}

void Vector::ReportNoElements() {
  *errorOut << "Vector::operator= (double) : data not allocated" << std::endl;
}

void Vector::ChangeLength(int length) {
  OutputMessage("Vector::ChangeLength called\n");
  // A new vector starts as zeros, so going from 3 to 5 elements leaves the last two at 0.
  Vector changed(length);
  std::copy_n(begin(), std::min(length, Length()), changed.begin());
  Swap(changed);
}

// The element of largest magnitude is either the smallest or the largest one: for (−3, 2) this
// compares 3 with 2.
double Vector::MaxNorm() const { return std::max(std::abs(MinValue()), std::abs(MaxValue())); }

double Vector::L1Norm() const {
  double sum = 0;
  for (const double element : *this) sum += std::abs(element);
  return sum;
}

double Vector::MinValue() const { return Length() == 0 ? 0 : *std::min_element(begin(), end()); }

double Vector::MaxValue() const { return Length() == 0 ? 0 : *std::max_element(begin(), end()); }

Vector& Vector::operator+=(const Vector& v) {
  return SameLength(*this, v, "operator+=") ? Add(1, v) : *this;
}

Vector& Vector::operator-=(const Vector& v) {
  return SameLength(*this, v, "operator-=") ? Add(-1, v) : *this;
}

Vector& Vector::operator*=(double s) {
  for (double& element : *this) element *= s;
  return *this;
}

Vector& Vector::operator/=(double s) {
  if (s != 0) return *this *= 1 / s;
  *errorOut << "operator/=: division by zero" << std::endl;
  return *this;
}

Vector& Vector::Add(double s, const Vector& v) {
  if (!SameLength(*this, v, "Vector::Add:")) return *this;
  // Element i depends on nothing but elements i, so `v` may be this very vector. The other forms
  // of `Add` and `Set` share this property.
  for (int i = 1; i <= Length(); ++i) (*this)[i] += s * v[i];
  return *this;
}

Vector& Vector::Add(double s, const Vector& a, double t, const Vector& b) {
  if (!SameLength(*this, a, "Vector::Add:") || !SameLength(a, b, "Vector::Add:")) return *this;
  for (int i = 1; i <= Length(); ++i) (*this)[i] += s * a[i] + t * b[i];
  return *this;
}

Vector& Vector::Set(double s, const Vector& v) {
  if (!SameLength(*this, v, "Vector::Set:")) return *this;
  for (int i = 1; i <= Length(); ++i) (*this)[i] = s * v[i];
  return *this;
}

Vector& Vector::Set(double s, const Vector& a, double t, const Vector& b) {
  if (!SameLength(*this, a, "Vector::Set:") || !SameLength(a, b, "Vector::Set:")) return *this;
  for (int i = 1; i <= Length(); ++i) (*this)[i] = s * a[i] + t * b[i];
  return *this;
}

void Vector::SetRandom(unsigned seed) {
  constexpr unsigned valueCount = 32768;
  std::minstd_rand random(seed);
  for (double& element : *this) element = static_cast<double>(random() % valueCount);
  // An empty or all-zero vector has norm 0 and stays as it is; without the test, the division
  // would report an error.
  if (const double norm = EuclideanNorm(); norm > 0) *this /= norm;
}

void Vector::GetPart(int first, Vector& part) const {
  if (!PartFits(*this, first, part, "Vector::GetPart")) return;
  for (int k = 1; k <= part.Length(); ++k) part[k] = (*this)[first + k - 1];
}

void Vector::SetPart(int first, const Vector& part) {
  if (!PartFits(*this, first, part, "Vector::SetPart")) return;
  for (int k = 1; k <= part.Length(); ++k) (*this)[first + k - 1] = part[k];
}

void Vector::AddPart(int first, double s, const Vector& part) {
  if (!PartFits(*this, first, part, "Vector::AddPart")) return;
  for (int k = 1; k <= part.Length(); ++k) (*this)[first + k - 1] += s * part[k];
}

void Vector::GetElementVector(const Array<int>& indices, Vector& part) const {
  for (const int k : indices.Indices()) part.Elem(k) = Get(indices[k]);
}

// When an index occurs twice, the later element of `part` wins. Where `part` is shorter than the
// list, the missing values are reported and written as 0.
void Vector::SetElementVector(const Array<int>& indices, const Vector& part) {
  for (const int k : indices.Indices()) Elem(indices[k]) = part.Get(k);
}

// Unlike `SetElementVector`, this sums the contributions of a repeated index: indices (2, 2) with
// part (1, 3) add 4 to element 2.
void Vector::AddElementVector(const Array<int>& indices, const Vector& part) {
  for (const int k : indices.Indices()) Elem(indices[k]) += part.Get(k);
}

void Vector::Print(std::ostream& out) const {
  // Takes the field width off the stream, or the opening bracket would use it up. Output of a
  // number resets the width, so the loop sets it again before each element.
  const std::streamsize fieldWidth = out.width(0);
  if (Length() == 0) {
    out << "(Vector not allocated)";
    return;
  }
  out << '(';
  for (int i = 1; i <= Length(); ++i) {
    out.width(fieldWidth);
    out << (*this)[i];
    if (i < Length()) out << (i % elementsPerLine == 0 ? ",\n " : ",");
  }
  out << ')';
}

// `a` is already a copy, and `+=` returns an lvalue reference, so the move is what avoids a second
// copy. If the lengths differ, the result is `a` unchanged.
Vector operator+(Vector a, const Vector& b) { return std::move(a += b); }

Vector operator-(Vector a, const Vector& b) { return std::move(a -= b); }

Vector operator-(Vector v) { return std::move(v *= -1); }

void Vector::ReportScalarProduct() { *errorOut << "Scalarproduct illegal dimension" << std::endl; }

std::ostream& operator<<(std::ostream& out, const Vector& v) {
  v.Print(out);
  return out;
}

}  // namespace kelmor
