#pragma once

#include "foundation/algebra/dense_matrix.h"
#include "foundation/algebra/vector.h"
#include "foundation/messages/messages.h"

// What the shape functions of surface and volume elements share. Each size check reports a
// misfit and returns false.

namespace kelmor {

inline bool ShapeVectorFits(const Vector& shape, int np) {
  if (shape.Length() == np) return true;
  *errorOut << "Element::GetShape: Length not fitting\n";
  return false;
}

inline bool DerivativeMatrixFits(const DenseMatrix& dshape, int dimension, int np) {
  if (dshape.Height() == dimension && dshape.Width() == np) return true;
  *errorOut << "Element::DShape: Sizes don't fit\n";
  return false;
}

inline bool PointMatrixFits(const DenseMatrix& pmat, int dimension, int np) {
  if (pmat.Height() == dimension && pmat.Width() == np) return true;
  *errorOut << "Element::GetPointMatrix: sizes don't fit\n";
  return false;
}

/// The Jacobian pmat * dshape^T of a surface or volume element at one of its integration points.
template <typename AnyElement>
void CalcJacobianMatrix(const AnyElement& element, int dimension, int ip, const DenseMatrix& pmat,
                        DenseMatrix& trans) {
  if (pmat.Height() != dimension || pmat.Width() != element.np) {
    *debugOut << "GetTransofrmation: pmat doesn't fit\n";
    return;
  }
  DenseMatrix dshape(dimension, element.np);
  element.DShape(element.GetIntegrationPoint(ip).point, dshape);
  trans.SetSize(dimension);
  CalcABt(pmat, dshape, trans);
}

}  // namespace kelmor
