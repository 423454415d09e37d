/*
 * Implements assignment, products, residuals and small determinants for a dense matrix whose rows
 * and columns count from 1. Where sizes are checked, Require writes a complaint to errorOut and
 * the caller gives up without throwing, so a misfit shows only in the messages and in a result
 * left unfilled or zero. For a symmetric matrix, Mult and the element products read just the lower
 * triangle.
 */
#include "foundation/algebra/dense_matrix.h"

#include <ostream>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

constexpr const char* vectorMisfit = "\nMatrix and Vector don't fit";

// Hands the condition back so that a caller can report and branch in one expression.
bool Require(bool condition, const char* complaint) {
  if (!condition) [[unlikely]] {
    *errorOut << complaint << std::endl;
  }
  return condition;
}

/// Element (i, j) as the products see it.
double Coefficient(const DenseMatrix& a, int i, int j) {
  // In a symmetric matrix (1, 3) is read from (3, 1), so the upper triangle need not be filled.
  return a.Symmetric() && j > i ? a.Get(j, i) : a.Get(i, j);
}

}  // namespace

// The flag is set here because the move assignment leaves it alone.
DenseMatrix::DenseMatrix(DenseMatrix&& other) noexcept : symmetric(other.symmetric) {
  *this = std::move(other);
}

// Takes over the elements and sizes; the target keeps its own symmetric flag.
DenseMatrix& DenseMatrix::operator=(const DenseMatrix& other) {
  elements = other.elements;
  height = other.height;
  width = other.width;
  return *this;
}

DenseMatrix& DenseMatrix::operator=(DenseMatrix&& other) noexcept {
  elements = std::move(other.elements);
  // The source ends as a 0 by 0 matrix, so its sizes do not describe elements that it has given
  // away.
  height = std::exchange(other.height, 0);
  width = std::exchange(other.width, 0);
  return *this;
}

void DenseMatrix::ReportIndex(int i, int j) const {
  *errorOut << "DenseMatrix: index (" << i << ',' << j << ") out of range (1.." << height << ",1.."
            << width << ")\n";
}

DenseMatrix& DenseMatrix::operator+=(const DenseMatrix& other) {
  // The second check is reached only when the sizes agree, so two empty matrices are reported as
  // not allocated.
  if (Require(height == other.height && width == other.width,
              "DenseMatrix::Operator+=: Sizes don't fit") &&
      Require(elements.Size() > 0, "DenseMatrix::Operator+=: Matrix not allocated")) {
    for (int k = 0; k < elements.Size(); ++k) elements.Data()[k] += other.elements.Data()[k];
  }
  return *this;
}

// Handles sizes 1 to 3 by the explicit formulas. A 0 can also mean that the matrix was not square
// or had another size, so the value alone does not prove it singular.
double DenseMatrix::Det() const {
  if (!Require(width == height, "DenseMatrix :: Det: width != height")) return 0;
  const DenseMatrix& a = *this;
  switch (width) {
    case 1:
      return a(1, 1);
    case 2:
      return a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    case 3:
      return a(1, 1) * a(2, 2) * a(3, 3) + a(1, 2) * a(2, 3) * a(3, 1) +
             a(1, 3) * a(2, 1) * a(3, 2) - a(1, 1) * a(2, 3) * a(3, 2) -
             a(1, 2) * a(2, 1) * a(3, 3) - a(1, 3) * a(2, 2) * a(3, 1);
    default:
      *errorOut << "Matrix :: Det:  general size not implemented (size=" << width << ")"
                << std::endl;
      return 0;
  }
}

// Entries of x beyond the width are ignored. x and y must be different vectors, because later rows
// still read x after y has been written.
void DenseMatrix::Mult(const Vector& x, Vector& y) const {
  if (!Require(x.Length() >= width && (!symmetric || width == height), vectorMisfit)) return;
  y.SetLength(height);
  const DenseMatrix& a = *this;
  for (int i = 1; i <= height; ++i) {
    double sum = 0;
    if (symmetric) {
      sum = a(i, i) * x[i];
      // Each element below the diagonal serves twice, for its own row and for its mirror image;
      // y[j] was already set in an earlier pass. With rows (2, 1) and (1, 3) and x = (1, 2), y[1]
      // starts as 2 and grows to 4 in the second pass, while y[2] becomes 7.
      for (int j = 1; j < i; ++j) {
        y[j] += a(i, j) * x[i];
        sum += a(i, j) * x[j];
      }
    } else {
      for (int j = 1; j <= width; ++j) sum += a(i, j) * x[j];
    }
    y[i] = sum;
  }
}

// Runs down the columns, so x needs at least as many entries as there are rows, and y gets one for
// each column.
void DenseMatrix::MultTrans(const Vector& x, Vector& y) const {
  if (!Require(x.Length() >= height, vectorMisfit)) return;
  y.SetLength(width);
  for (int j = 1; j <= width; ++j) {
    double sum = 0;
    for (int i = 1; i <= height; ++i) sum += (*this)(i, j) * x[i];
    y[j] = sum;
  }
}

// Computes b - Ax in one sweep. Unlike Mult, it demands exact lengths.
void DenseMatrix::Residual(const Vector& x, const Vector& b, Vector& r) const {
  if (!Require(x.Length() == width && b.Length() == height, vectorMisfit)) return;
  r.SetLength(height);
  for (int i = 1; i <= height; ++i) {
    double rest = b[i];
    for (int j = 1; j <= width; ++j) rest -= (*this)(i, j) * x[j];
    r[i] = rest;
  }
}

void DenseMatrix::ResidualTrans(const Vector& x, const Vector& b, Vector& r) const {
  if (!Require(x.Length() == height && b.Length() == width, vectorMisfit)) return;
  // r first holds the transposed product and is then subtracted from b in place, without a
  // temporary vector.
  MultTrans(x, r);
  r.Set(1, b, -1, r);
}

// Row and column k of this small matrix belong to entry indices[k] of the long vectors. With
// indices (4, 7), element (1, 2) times x[7] is added to y[4]. The sums add to what y already
// holds, so the caller must set its starting values and its length.
void DenseMatrix::MultElementMatrix(const Array<int>& indices, const Vector& x, Vector& y) const {
  for (const int i : indices.Indices()) {
    for (const int j : indices.Indices()) {
      y.Elem(indices[i]) += Coefficient(*this, i, j) * x.Get(indices[j]);
    }
  }
}

void DenseMatrix::MultTransElementMatrix(const Array<int>& indices, const Vector& x,
                                         Vector& y) const {
  for (const int i : indices.Indices()) {
    for (const int j : indices.Indices()) {
      // Swapping i and j transposes the matrix; for a symmetric one the result equals that of
      // MultElementMatrix.
      y.Elem(indices[i]) += Coefficient(*this, j, i) * x.Get(indices[j]);
    }
  }
}

double DenseMatrix::EvaluateBilinearForm(const Vector& v) const {
  if (!Require(v.Length() == width && width == height,
               "Matrix::EvaluateBilinearForm: sizes don't fit")) {
    return 0;
  }
  Vector product;
  // The transposed product serves as well as the plain one, since v'Av and v'A'v are the same
  // number.
  MultTrans(v, product);
  return product * v;
}

void DenseMatrix::Print(std::ostream& out) const {
  if (symmetric) out << "Symmetric\n";
  for (int i = 1; i <= height; ++i) {
    for (int j = 1; j <= width; ++j) out << (*this)(i, j) << (j < width ? "  " : "\n");
  }
}

Vector operator*(const DenseMatrix& a, const Vector& x) {
  Vector product(a.Height());
  // The length must match exactly here, although Mult itself would accept a longer x.
  if (Require(a.Width() == x.Length(), "\nMatrix and Vector don't fit 1")) a.Mult(x, product);
  return product;
}

// The result must already be n by n for n columns of a, and must not be a itself, whose elements
// are still being read. Only the lower half is computed and then mirrored: rows (1, 2) and (3, 4)
// give 1*2 + 3*4 = 14 at both (2, 1) and (1, 2).
void CalcAtA(const DenseMatrix& a, DenseMatrix& result) {
  const int n = a.Width();
  if (!Require(result.Height() == n && result.Width() == n, "CalcAtA: sizes don't fit")) return;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      double sum = 0;
      for (int k = 1; k <= a.Height(); ++k) sum += a(k, i) * a(k, j);
      result(i, j) = result(j, i) = sum;
    }
  }
}

// Multiplies rows of a by rows of b, so no transpose is formed. A 2 by 3 matrix a and a 4 by 3
// matrix b need a result already sized 2 by 4.
void CalcABt(const DenseMatrix& a, const DenseMatrix& b, DenseMatrix& result) {
  if (!Require(
          result.Height() == a.Height() && result.Width() == b.Height() && a.Width() == b.Width(),
          "CalcABt: sizes don't fit")) {
    return;
  }
  for (int i = 1; i <= a.Height(); ++i) {
    for (int j = 1; j <= b.Height(); ++j) {
      double sum = 0;
      for (int k = 1; k <= a.Width(); ++k) sum += a(i, k) * b(j, k);
      result(i, j) = sum;
    }
  }
}

std::ostream& operator<<(std::ostream& out, const DenseMatrix& a) {
  a.Print(out);
  return out;
}

}  // namespace kelmor
