#pragma once

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/messages/report_error.h"

namespace kelmor {

/// The numbers first to last, both included, for range-for.
class IndexRange {
public:
  struct Iterator {
    int i;
    int operator*() const { return i; }
    void operator++() { ++i; }
    bool operator!=(Iterator end) const { return i < end.i; }
  };

  IndexRange(int from, int to) : first(from), last(to) {}
  Iterator begin() const { return {first}; }
  Iterator end() const { return {last + 1}; }

private:
  int first;
  int last;
};

/// A growing array whose elements are numbered from 1. New elements are value-initialised, and
/// shrinking keeps the storage, so an array that is reused stops allocating.
template <typename T>
class Array {
  static_assert(!std::is_same_v<T, bool>, "use BitArray");

public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  Array() = default;
  /// `size` elements. Storage grows by `growth` elements at a time, or doubles when that is 0.
  explicit Array(int size, int growth = 0) : elements(size), increment(growth) {}
  Array(std::initializer_list<T> values) : elements(values) {}

  int Size() const { return static_cast<int>(elements.size()); }
  int Capacity() const { return static_cast<int>(elements.capacity()); }
  bool Empty() const { return elements.empty(); }
  bool InRange(int i) const { return i >= 1 && i <= Size(); }
  /// 1 to the size at the time of the call.
  IndexRange Indices() const { return {1, Size()}; }

  T& operator[](int i) {
    assert(InRange(i));
    return elements[i - 1];
  }
  const T& operator[](int i) const {
    assert(InRange(i));
    return elements[i - 1];
  }

  /// Range-tested access: a bad number is reported and gives a fresh element outside the array.
  T& Get(int i) { return RangeCheck(i) ? elements[i - 1] : Spare(); }
  const T& Get(int i) const { return RangeCheck(i) ? elements[i - 1] : Spare(); }

  bool RangeCheck(int i) const {
    if (InRange(i)) [[likely]] {
      return true;
    }
    ReportError("Array out of Range");
    return false;
  }

  T& Last() { return (*this)[Size()]; }
  const T& Last() const { return (*this)[Size()]; }

  /// The number of the first element equal to `value`, 0 when there is none.
  int Position(const T& value) const {
    const auto found = std::find(begin(), end(), value);
    return found == end() ? 0 : static_cast<int>(found - begin()) + 1;
  }
  bool Contains(const T& value) const { return Position(value) != 0; }

  /// Returns the number of the new element. By value, so it may be an element of this array.
  int Append(T value) {
    if (elements.size() == elements.capacity()) [[unlikely]] {
      ReSize(Size() + 1);
    }
    elements.push_back(std::move(value));
    return Size();
  }

  void SetSize(int size) {
    if (size > Capacity()) ReSize(size);
    elements.resize(size);
  }
  /// Makes room for exactly `capacity` elements, when there is less.
  void Reserve(int capacity) { elements.reserve(capacity); }
  /// Makes the array `size` copies of `value`.
  void Assign(int size, const T& value) { elements.assign(size, value); }
  void Fill(const T& value) { std::fill(begin(), end(), value); }
  void FillZero() { Fill(T{}); }

  /// The last element takes the place of element i.
  void DeleteElement(int i) {
    if (i != Size()) (*this)[i] = std::move(Last());
    DeleteLast();
  }
  void DeleteLast() { elements.pop_back(); }
  /// Deletes the elements that satisfy `doomed`, keeping the order of the others.
  template <typename Predicate>
  void DeleteIf(Predicate doomed) {
    std::erase_if(elements, doomed);
  }
  /// Empties the array and keeps its storage.
  void Clear() { elements.clear(); }
  /// Empties the array and frees its storage.
  void DeleteAll() { elements = std::vector<T>(); }

  // The names that the standard library looks for.
  T* data() { return elements.data(); }
  const T* data() const { return elements.data(); }
  std::size_t size() const { return elements.size(); }
  bool empty() const { return elements.empty(); }
  iterator begin() { return elements.begin(); }
  iterator end() { return elements.end(); }
  const_iterator begin() const { return elements.begin(); }
  const_iterator end() const { return elements.end(); }

  friend bool operator==(const Array& a, const Array& b) { return a.elements == b.elements; }

private:
  void ReSize(int minimum) {
    const std::size_t capacity = elements.capacity();
    const std::size_t grown = increment != 0 ? capacity + increment : 2 * capacity;
    elements.reserve(std::max<std::size_t>(grown, minimum));
  }

  static T& Spare() {
    thread_local T spare;
    spare = T{};
    return spare;
  }

  std::vector<T> elements;
  int increment = 0;
};

}  // namespace kelmor
