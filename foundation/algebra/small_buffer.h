#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#include <utility>

namespace kelmor {

/// The storage of vectors and matrices: doubles that stay inside the object, away from the
/// allocator, as long as there are no more than `localCapacity` of them.
template <int localCapacity>
class SmallBuffer {
public:
  SmallBuffer() { values = local.data(); }
  SmallBuffer(const SmallBuffer& other) : SmallBuffer() { *this = other; }
  SmallBuffer(SmallBuffer&& other) noexcept : SmallBuffer() { *this = std::move(other); }

  SmallBuffer& operator=(const SmallBuffer& other) {
    if (this == &other) return *this;
    Resize(other.size);
    if (size <= shortLength) {
      std::memcpy(values, other.values, shortLength * sizeof(double));
    } else {
      std::copy_n(other.values, size, values);
    }
    return *this;
  }

  /// Leaves `other` empty.
  SmallBuffer& operator=(SmallBuffer&& other) noexcept {
    if (this == &other) return *this;
    if (other.heap) {
      heap = std::move(other.heap);
      values = std::exchange(other.values, other.local.data());
      capacity = std::exchange(other.capacity, localCapacity);
    } else {
      std::copy_n(other.values, other.size, values);
    }
    size = std::exchange(other.size, 0);
    return *this;
  }

  /// Makes it `count` zeros. Storage is never given back, so a reused buffer stops allocating.
  void Reset(int count) {
    Resize(count);
    if (size <= shortLength) {
      std::fill_n(values, shortLength, 0.0);
    } else {
      std::fill_n(values, size, 0.0);
    }
  }

  int Size() const { return size; }
  double* Data() { return values; }
  const double* Data() const { return values; }

private:
  /// Up to here all are treated alike: a fixed length takes two moves, and any other a call.
  static constexpr int shortLength = 4;
  static_assert(localCapacity >= shortLength);

  void Resize(int count) {
    assert(count >= 0);
    if (count > capacity) [[unlikely]] {
      heap = std::make_unique<double[]>(count);
      values = heap.get();
      capacity = count;
    }
    size = count;
  }

  std::array<double, localCapacity> local;
  double* values;
  int size = 0;
  int capacity = localCapacity;
  std::unique_ptr<double[]> heap;
};

}  // namespace kelmor
