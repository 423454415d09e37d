#pragma once

#include <cassert>
#include <iosfwd>
#include <optional>

#include "foundation/algebra/small_buffer.h"
#include "foundation/algebra/vector.h"
#include "foundation/containers/array.h"

namespace kelmor {

/// A small matrix of doubles, stored row by row; rows and columns are numbered from 1. Up to 32
/// elements need no allocation.
///
/// An operation on sizes that do not fit writes a line to the error stream and leaves its result
/// alone. A result is never the same object as an operand, except where that is said.
class DenseMatrix {
public:
  // Not defaulted, which would let value-initialisation clear all of the local storage.
  DenseMatrix() {}
  /// All zeros; square when `columns` is 0.
  explicit DenseMatrix(int rows, int columns = 0) { SetSize(rows, columns); }
  DenseMatrix(const DenseMatrix&) = default;
  DenseMatrix(DenseMatrix&& other) noexcept;

  /// Assignment takes over sizes and elements, but not the symmetric flag.
  DenseMatrix& operator=(const DenseMatrix& other);
  DenseMatrix& operator=(DenseMatrix&& other) noexcept;
  /// Sets every element.
  DenseMatrix& operator=(double value) {
    std::fill_n(elements.Data(), elements.Size(), value);
    return *this;
  }

  int Height() const { return height; }
  int Width() const { return width; }

  /// Keeps the contents when the sizes stay, and gives zeros otherwise. Square when `columns` is 0.
  void SetSize(int rows, int columns = 0) {
    if (columns == 0) columns = rows;
    if (rows == height && columns == width) return;
    height = rows;
    width = columns;
    elements.Reset(rows * columns);
  }

  /// With the flag set, `Mult` and the element products read only the lower triangle.
  void SetSymmetric(bool flag) { symmetric = flag; }
  bool Symmetric() const { return symmetric; }

  /// Unchecked access.
  double& operator()(int i, int j) { return elements.Data()[Position(i, j)]; }
  double operator()(int i, int j) const { return elements.Data()[Position(i, j)]; }

  /// Checked access: an index out of range is reported, reads as 0 and is written to nowhere.
  double Get(int i, int j) const { return CheckIndex(i, j) ? (*this)(i, j) : 0; }
  double& Elem(int i, int j) { return CheckIndex(i, j) ? (*this)(i, j) : nowhere = 0; }

  DenseMatrix& operator+=(const DenseMatrix& other);

  /// For sizes 1 to 3 only; any other is reported and gives 0.
  double Det() const;

  /// y = A·x and y = Aᵀ·x; `y` gets the right length.
  void Mult(const Vector& x, Vector& y) const;
  void MultTrans(const Vector& x, Vector& y) const;

  /// r = b − A·x and r = b − Aᵀ·x; `r` gets the right length.
  void Residual(const Vector& x, const Vector& b, Vector& r) const;
  void ResidualTrans(const Vector& x, const Vector& b, Vector& r) const;

  /// Adds A (or Aᵀ) times the elements `indices` of `x` to the same elements of `y`.
  void MultElementMatrix(const Array<int>& indices, const Vector& x, Vector& y) const;
  void MultTransElementMatrix(const Array<int>& indices, const Vector& x, Vector& y) const;

  /// vᵀ·A·v; 0 when the sizes do not fit.
  double EvaluateBilinearForm(const Vector& v) const;

  /// Solves A·x = b by elimination without pivoting: a zero pivot gives an `x` that is not finite.
  /// `x` may be `b`. The second form works in place and ruins the matrix.
  void Solve(const Vector& b, Vector& x) const;
  void SolveDestroy(const Vector& b, Vector& x);

  /// A = L·U without pivoting, with ones on the diagonal of L.
  void LU(DenseMatrix& lower, DenseMatrix& upper) const;

  /// The inverse by `CalcInverse`. Nothing when that fails or the symmetric flag is set.
  [[nodiscard]] std::optional<DenseMatrix> InverseMatrix() const;

  /// Writes one line per row.
  void Print(std::ostream& out) const;

private:
  bool Contains(int i, int j) const { return i >= 1 && i <= height && j >= 1 && j <= width; }
  int Position(int i, int j) const {
    assert(Contains(i, j));
    return (i - 1) * width + j - 1;
  }
  bool CheckIndex(int i, int j) const {
    if (Contains(i, j)) [[likely]] {
      return true;
    }
    ReportIndex(i, j);
    return false;
  }
  [[gnu::cold]] void ReportIndex(int i, int j) const;

  SmallBuffer<32> elements;
  int height = 0;
  int width = 0;
  bool symmetric = false;
  double nowhere = 0;
};

/// A·x; zeros when the sizes do not fit.
Vector operator*(const DenseMatrix& a, const Vector& x);

/// Aᵀ·A and A·Bᵀ. The result must have the right sizes already.
void CalcAtA(const DenseMatrix& a, DenseMatrix& result);
void CalcABt(const DenseMatrix& a, const DenseMatrix& b, DenseMatrix& result);

/// Inverts a square matrix into one of the same size, or reports why not. Up to size 3 any regular
/// matrix will do, and a singular one leaves `inverse` unchanged. A larger one must be symmetric
/// and positive definite, and only its lower triangle is read.
[[nodiscard]] bool CalcInverse(const DenseMatrix& a, DenseMatrix& inverse);

std::ostream& operator<<(std::ostream& out, const DenseMatrix& a);

}  // namespace kelmor
