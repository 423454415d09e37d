// Elimination, factorisation and inversion of a `DenseMatrix`.

#include <cmath>
#include <ostream>

#include "foundation/algebra/dense_matrix.h"
#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

// `Det` and the cyclic indices of `Cofactor` both stop at size 3, so this limit cannot be raised
// on its own.
constexpr int largestAdjugateSize = 3;
constexpr int largestSilentSize = 200;
constexpr int rowsPerProgressMark = 10;

bool Fail(const char* complaint) {
  *errorOut << complaint << std::endl;
  return false;
}

// The signed determinant left when row i and column j are struck out. For size 3, i = 2 and j = 1
// pick rows 3, 1 and columns 2, 3, giving a(3,2)·a(1,3) − a(3,3)·a(1,2) with the minus already in
// it.
double Cofactor(const DenseMatrix& a, int i, int j) {
  if (a.Height() == 1) return 1;
  if (a.Height() == 2) return i == j ? a(3 - i, 3 - j) : -a(3 - i, 3 - j);
  // Taking the other rows and columns in cyclic order takes care of the sign.
  const int i1 = i % 3 + 1;
  const int i2 = i1 % 3 + 1;
  const int j1 = j % 3 + 1;
  const int j2 = j1 % 3 + 1;
  return a(i1, j1) * a(i2, j2) - a(i1, j2) * a(i2, j1);
}

bool InvertByAdjugate(const DenseMatrix& a, DenseMatrix& inverse) {
  const double det = a.Det();
  if (det == 0) return Fail("CalcInverse: Matrix singular");
  for (int i = 1; i <= a.Height(); ++i) {
    // The cofactor indices are swapped because the inverse is the transposed cofactor matrix over
    // the determinant.
    for (int j = 1; j <= a.Height(); ++j) inverse(i, j) = Cofactor(a, j, i) / det;
  }
  return true;
}

void ShowProgress(const DenseMatrix& m, int row, const char* mark) {
  if (m.Height() > largestSilentSize && row % rowsPerProgressMark == 0) OutputMessage(mark);
}

/// Replaces the lower triangle by the L of L·Lᵀ.
bool FactorCholesky(DenseMatrix& m) {
  for (int i = 1; i <= m.Height(); ++i) {
    ShowProgress(m, i, ".");
    // Element (j, i) less what the finished columns 1 to i − 1 of L contribute. It needs the
    // original m(j, i), so it must run before that element is overwritten.
    const auto reduced = [&](int j) {
      double rest = m(j, i);
      for (int k = 1; k < i; ++k) rest -= m(i, k) * m(j, k);
      return rest;
    };
    const double pivot = reduced(i);
    // Written as a negation so that a NaN pivot fails too.
    if (!(pivot > 0)) return Fail("Matrix indefinite 1");
    const double scale = 1 / std::sqrt(pivot);
    for (int j = i + 1; j <= m.Height(); ++j) m(j, i) = reduced(j) * scale;
    m(i, i) = 1 / scale;
  }
  return true;
}

/// Puts X = L⁻ᵀ into the upper triangle. Row i is the last to need the diagonal element of L that
/// it overwrites.
void InvertFactor(DenseMatrix& m) {
  for (int i = 1; i <= m.Height(); ++i) {
    ShowProgress(m, i, "+");
    for (int j = i; j <= m.Height(); ++j) {
      // For L with rows (2, 0) and (1, 2), row 1 of X becomes 1/2 and (0 − 1/2·1)/2 = −1/4.
      double rest = i == j ? 1 : 0;
      for (int k = i; k < j; ++k) rest -= m(i, k) * m(j, k);
      m(i, j) = rest / m(j, j);
    }
  }
}

/// Replaces the upper triangular X by X·Xᵀ. From row i on, only the columns from i on are read.
void MultiplyByTranspose(DenseMatrix& m) {
  for (int i = 1; i <= m.Height(); ++i) {
    ShowProgress(m, i, "-");
    // j runs upwards so that the diagonal element, which every sum of this row reads, is replaced
    // last.
    for (int j = 1; j <= i; ++j) {
      double sum = 0;
      for (int k = i; k <= m.Height(); ++k) sum += m(i, k) * m(j, k);
      m(i, j) = m(j, i) = sum;
    }
  }
}

bool InvertPositiveDefinite(const DenseMatrix& a, DenseMatrix& inverse) {
  OutputMessage("calc inverse\n");
  // The result doubles as workspace, so a failed factorisation leaves a partial factor in it.
  // Assignment does not carry the symmetric flag, hence the separate call.
  inverse = a;
  inverse.SetSymmetric(true);
  if (!FactorCholesky(inverse)) return false;
  InvertFactor(inverse);
  MultiplyByTranspose(inverse);
  if (a.Height() > largestSilentSize) OutputMessage("\n");
  return true;
}

}  // namespace

void DenseMatrix::Solve(const Vector& b, Vector& x) const { DenseMatrix(*this).SolveDestroy(b, x); }

void DenseMatrix::SolveDestroy(const Vector& b, Vector& x) {
  if (width != height || width != b.Length()) {
    *errorOut << "SolveDestroy: "
              << (width != height ? "Matrix not square" : "Matrix and Vector don't fit");
    return;
  }
  DenseMatrix& a = *this;
  x = b;
  for (int i = 1; i <= height; ++i) {
    for (int j = i + 1; j <= height; ++j) {
      const double factor = a(j, i) / a(i, i);
      if (factor == 0) continue;
      // Column i below the pivot keeps its old values, since nothing reads them again. Rows (2,
      // 1), (4, 5) with b = (3, 9) give factor 2, then 3·x[2] = 3, and back substitution ends at x
      // = (1, 1).
      for (int k = i + 1; k <= width; ++k) a(j, k) -= factor * a(i, k);
      x[j] -= factor * x[i];
    }
  }
  for (int i = height; i >= 1; --i) {
    for (int k = i + 1; k <= width; ++k) x[i] -= a(i, k) * x[k];
    x[i] /= a(i, i);
  }
}

void DenseMatrix::LU(DenseMatrix& lower, DenseMatrix& upper) const {
  lower = upper = DenseMatrix(width);
  for (int i = 1; i <= width; ++i) {
    lower(i, i) = 1;
    for (int j = 1; j <= width; ++j) {
      double rest = Get(i, j);
      // Going row by row, this needs only finished rows of `upper` and elements of `lower` further
      // left. Rows (2, 1), (4, 5) give 4/2 = 2 in `lower` and 5 − 2·1 = 3 in `upper`.
      for (int k = 1; k < std::min(i, j); ++k) rest -= lower(i, k) * upper(k, j);
      if (j < i) {
        lower(i, j) = rest / upper(j, j);
      } else {
        upper(i, j) = rest;
      }
    }
  }
}

std::optional<DenseMatrix> DenseMatrix::InverseMatrix() const {
  if (width != height) {
    Fail("BaseMatrix::InverseMatrix(): Matrix not symmetric");
    return std::nullopt;
  }
  if (symmetric) {
    OutputMessage("Invmat not available\n");
    return std::nullopt;
  }
  DenseMatrix inverse(height);
  if (!CalcInverse(*this, inverse)) return std::nullopt;
  return inverse;
}

bool CalcInverse(const DenseMatrix& a, DenseMatrix& inverse) {
  const int n = a.Height();
  if (a.Width() != n) return Fail("CalcInverse: matrix not symmetric");
  if (inverse.Height() != n || inverse.Width() != n) return Fail("CalcInverse: dim(m2) != dim(m1)");
  return n <= largestAdjugateSize ? InvertByAdjugate(a, inverse)
                                  : InvertPositiveDefinite(a, inverse);
}

}  // namespace kelmor
