#pragma once

#include "foundation/containers/array.h"

namespace kelmor {

/// The numbers of the values, in the order in which the values ascend.
///
/// Not stable, but the order of equal values is fixed and must stay as it is: it chooses the edges
/// of a bisection. That is why this is not `std::sort`.
Array<int> IndexSort(const Array<double>& values);

}  // namespace kelmor
