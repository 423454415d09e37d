#pragma once

#include "foundation/algebra/dense_matrix.h"
#include "foundation/algebra/vector.h"

// A positive definite matrix kept as L·D·Lᵀ. L has ones on its diagonal, and only what lies below
// is read; D is the diagonal matrix of the vector `d`. All operands have the same size.

namespace kelmor {

/// w = L·D·Lᵀ·v.
void MultLDLt(const DenseMatrix& l, const Vector& d, const Vector& v, Vector& w);

/// Solves L·D·Lᵀ·w = v.
void SolveLDLt(const DenseMatrix& l, const Vector& d, const Vector& v, Vector& w);

/// Adds a·u·uᵀ to the matrix. Fails, with the factors half updated, when the sum is not positive
/// definite.
[[nodiscard]] bool LDLtUpdate(DenseMatrix& l, Vector& d, double a, const Vector& u);

}  // namespace kelmor
