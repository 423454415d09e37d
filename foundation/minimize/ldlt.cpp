/*
 * Works on the two factors and never forms the matrix itself. The product and the solve each take
 * two triangular sweeps, while the update revises both factors in one pass over the columns.
 */
#include "foundation/minimize/ldlt.h"

namespace kelmor {

void MultLDLt(const DenseMatrix& l, const Vector& d, const Vector& v, Vector& w) {
  const int n = v.Length();
  w.SetLength(n);
  for (int i = 1; i <= n; ++i) {
    double sum = v[i];
    for (int j = i + 1; j <= n; ++j) sum += l(j, i) * v[j];
    w[i] = d[i] * sum;
  }
  // Runs from the last row up, because each row still needs the entries above it as the first
  // sweep left them.
  for (int i = n; i > 1; --i) {
    double sum = w[i];
    for (int j = 1; j < i; ++j) sum += l(i, j) * w[j];
    w[i] = sum;
  }
}

void SolveLDLt(const DenseMatrix& l, const Vector& d, const Vector& v, Vector& w) {
  const int n = v.Length();
  w.SetLength(n);
  for (int i = 1; i <= n; ++i) {
    double rest = v[i];
    for (int j = 1; j < i; ++j) rest -= l(i, j) * w[j];
    w[i] = rest;
  }
  for (int i = n; i >= 1; --i) {
    double rest = w[i] / d[i];
    for (int j = i + 1; j <= n; ++j) rest -= l(j, i) * w[j];
    w[i] = rest;
  }
}

bool LDLtUpdate(DenseMatrix& l, Vector& d, double a, const Vector& u) {
  const int n = u.Length();
  Vector w = u;
  // The factor by which the determinant of the leading i by i block has grown.
  double growth = 1;
  for (int i = 1; i <= n; ++i) {
    const double b = w[i];
    const double pivot = d[i];
    // With d = 2, a = -1 and u = 1 the growth falls to 0.5, and the pivot becomes 2 · 0.5 / 1 = 1.
    const double nextGrowth = growth + a * b * b / pivot;
    if (nextGrowth <= 0) return false;
    d[i] = pivot * nextGrowth / growth;
    const double weight = a * b / (pivot * nextGrowth);
    for (int j = i + 1; j <= n; ++j) {
      // This needs the old entry of L, and the next line the reduced w.
      w[j] -= b * l(j, i);
      l(j, i) += weight * w[j];
    }
    growth = nextGrowth;
  }
  return true;
}

}  // namespace kelmor
