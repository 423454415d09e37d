#include "foundation/search/fixed_block_pool.h"

#include <algorithm>
#include <cstring>

namespace kelmor {

FixedBlockPool::FixedBlockPool(std::size_t elementSize, std::size_t recordsPerBlock)
    : recordSize(std::max(elementSize, sizeof(void*))),
      perBlock(std::max<std::size_t>(recordsPerBlock, 1)) {}

// The links are copied bytewise, since a record need not be aligned for a pointer.
void* FixedBlockPool::Alloc() {
  if (freeList == nullptr) AddBlock();
  void* const record = freeList;
  std::memcpy(&freeList, record, sizeof(void*));
  return record;
}

void FixedBlockPool::Free(void* record) {
  std::memcpy(record, &freeList, sizeof(void*));
  freeList = record;
}

void FixedBlockPool::AddBlock() {
  blocks.push_back(std::make_unique<std::byte[]>(recordSize * perBlock));
  // Backwards, so that the records are handed out in the order of their addresses.
  std::size_t unlinked = perBlock;
  do {
    Free(&blocks.back()[--unlinked * recordSize]);
  } while (unlinked > 0);
}

}  // namespace kelmor
