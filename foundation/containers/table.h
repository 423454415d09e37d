#pragma once

#include <algorithm>
#include <cassert>
#include <memory>
#include <span>
#include <vector>

#include "foundation/containers/array.h"

namespace kelmor {

/// Rows of varying length; rows and their entries are numbered from 1.
///
/// The rows are cut from a few large blocks that never move, so adding to one row leaves the
/// others where they are. A table whose row lengths are known takes exactly one block: give them
/// to the constructor, or call `CountEntry` for every entry and then `AllocateCounted`.
template <typename T>
class Table {
public:
  Table() = default;
  explicit Table(int size) : rows(size) {}
  explicit Table(const Array<int>& capacities) : rows(capacities.Size()) {
    for (const int i : rows.Indices()) rows[i].capacity = capacities[i];
    AllocateCounted();
  }

  Table(const Table& other) : rows(other.Size()) {
    for (const int i : Indices()) rows[i].capacity = other.EntrySize(i);
    AllocateCounted();
    for (const int i : Indices()) {
      for (const T& entry : other[i]) Add(i, entry);
    }
  }
  Table& operator=(const Table& other) { return *this = Table(other); }
  Table(Table&&) noexcept = default;
  Table& operator=(Table&&) noexcept = default;

  int Size() const { return rows.Size(); }
  IndexRange Indices() const { return rows.Indices(); }
  int EntrySize(int i) const { return rows[i].size; }

  /// Row i, for range-for. Adding to that row ends the span's validity.
  std::span<T> operator[](int i) { return {rows[i].block, static_cast<std::size_t>(rows[i].size)}; }
  std::span<const T> operator[](int i) const {
    return {rows[i].block, static_cast<std::size_t>(rows[i].size)};
  }

  T& Get(int i, int j) { return (*this)[i][j - 1]; }
  const T& Get(int i, int j) const { return (*this)[i][j - 1]; }
  void Set(int i, int j, T value) { Get(i, j) = std::move(value); }

  /// Appends to row i. A row that does not exist is reported, and nothing changes.
  void Add(int i, T value) {
    if (!rows.InRange(i)) [[unlikely]] {
      ReportError("BASE_TABLE::Inc: Out of range");
      return;
    }
    TableRow& row = rows[i];
    if (row.size == row.capacity) Grow(row);
    row.block[row.size++] = std::move(value);
  }

  /// Appends to row i unless it holds an equal entry.
  void AddUnique(int i, const T& value) {
    const std::span<T> row = (*this)[i];
    if (std::find(row.begin(), row.end(), value) == row.end()) Add(i, value);
  }

  /// The last entry of row i takes the place of entry j.
  void DeleteEntry(int i, int j) {
    Get(i, j) = Get(i, EntrySize(i));
    --rows[i].size;
  }

  /// Appends an empty row and returns its number.
  int AddRow() { return rows.Append({}); }

  /// Frees every row and leaves `size` empty ones.
  void SetSize(int size) { *this = Table(size); }

  /// Announces one entry of row i, on a table that holds none yet.
  void CountEntry(int i) { ++rows[i].capacity; }

  /// Gives every row room for the entries announced.
  void AllocateCounted() {
    std::size_t total = 0;
    for (const TableRow& row : rows) total += row.capacity;
    blocks.push_back(std::make_unique<T[]>(total));
    unused = {blocks.back().get(), total};
    for (TableRow& row : rows) row = {Cut(row.capacity), 0, row.capacity};
  }

private:
  struct TableRow {
    T* block = nullptr;
    int size = 0;
    int capacity = 0;
  };

  static constexpr int leastRowGrowth = 5;
  static constexpr int smallestBlock = 64;
  static constexpr int mostBlockDoublings = 10;

  // The place that a row leaves is not reused; doubling keeps that waste below the rows' own size.
  void Grow(TableRow& row) {
    row.capacity += std::max(leastRowGrowth, row.capacity);
    T* const block = Cut(row.capacity);
    std::move(row.block, row.block + row.size, block);
    row.block = block;
  }

  T* Cut(std::size_t count) {
    if (blocks.empty() || unused.size() < count) {
      const std::size_t doublings = std::min<std::size_t>(blocks.size(), mostBlockDoublings);
      const std::size_t size = std::max(count, std::size_t{smallestBlock} << doublings);
      blocks.push_back(std::make_unique<T[]>(size));
      unused = {blocks.back().get(), size};
    }
    T* const piece = unused.data();
    unused = unused.subspan(count);
    return piece;
  }

  Array<TableRow> rows;
  std::vector<std::unique_ptr<T[]>> blocks;
  std::span<T> unused;  // the end of the last block
};

}  // namespace kelmor
