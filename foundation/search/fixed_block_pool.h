#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace kelmor {

/// Hands out raw records of one size from large blocks, which live as long as the pool. A record
/// is aligned for any ordinary type whose `sizeof` is the element size.
class FixedBlockPool {
public:
  FixedBlockPool(std::size_t elementSize, std::size_t recordsPerBlock);
  FixedBlockPool(const FixedBlockPool&) = delete;
  FixedBlockPool& operator=(const FixedBlockPool&) = delete;

  /// The record freed last; when none is free, the first of a new block.
  [[nodiscard]] void* Alloc();
  void Free(void* record);

private:
  void AddBlock();

  std::size_t recordSize;
  std::size_t perBlock;
  void* freeList = nullptr;  ///< Each free record begins with the address of the next.
  std::vector<std::unique_ptr<std::byte[]>> blocks;
};

}  // namespace kelmor
