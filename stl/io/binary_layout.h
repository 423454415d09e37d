#pragma once

#include <cstddef>

namespace kelmor {

// A binary STL file is a header, the number of facets in four bytes, and the facets: twelve floats
// for normal and corners, and two attribute bytes.
constexpr std::size_t stlHeaderBytes = 80;
constexpr std::size_t stlFirstFacetOffset = stlHeaderBytes + 4;
constexpr std::size_t stlFacetBytes = 50;

}  // namespace kelmor
