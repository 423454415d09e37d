#pragma once

#include <cstdint>
#include <limits>

namespace kelmor {

/// sum mod size + 1: the slot or bucket of a hash sum.
inline int HashPosition(std::int64_t sum, int size) {
  const auto wide = static_cast<std::uint64_t>(sum);
  // Nearly every sum fits 32 bits, where division is several times faster.
  if (wide <= std::numeric_limits<std::uint32_t>::max()) [[likely]] {
    return static_cast<int>(static_cast<std::uint32_t>(wide) % static_cast<std::uint32_t>(size)) +
           1;
  }
  return static_cast<int>(wide % static_cast<std::uint64_t>(size)) + 1;
}

}  // namespace kelmor
