#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

namespace kelmor {

/// A set of bits. Size n holds the bits 0 to n, so objects numbered from 1 index it directly.
class BitArray {
public:
  BitArray() = default;
  explicit BitArray(int n) { SetSize(n); }

  int Size() const { return size; }

  /// A new size clears all bits; the same size keeps them.
  void SetSize(int n) {
    if (n == size) return;
    size = n;
    words.assign(n / wordBits + 1, 0);
  }

  /// Grows to at least n bits, keeping those it has; the new ones are clear.
  void Extend(int n) {
    if (n <= size) return;
    words.back() &= ~Word{0} >> (wordBits - 1 - size % wordBits);
    size = n;
    words.resize(n / wordBits + 1, 0);
  }

  void Set(int i) { words[WordOf(i)] |= Mask(i); }
  void Clear(int i) { words[WordOf(i)] &= ~Mask(i); }
  bool Test(int i) const { return (words[WordOf(i)] & Mask(i)) != 0; }

  void SetAll() { std::fill(words.begin(), words.end(), ~Word{0}); }
  void ClearAll() { std::fill(words.begin(), words.end(), Word{0}); }

  void Invert() {
    for (Word& word : words) word = ~word;
  }

  void Or(const BitArray& other) {
    assert(other.size == size);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] |= other.words[i];
  }

private:
  using Word = std::uint64_t;
  static constexpr unsigned wordBits = 64;

  std::size_t WordOf(int i) const {
    assert(i >= 0 && i <= size);
    return static_cast<unsigned>(i) / wordBits;
  }
  static Word Mask(int i) { return Word{1} << (static_cast<unsigned>(i) % wordBits); }

  int size = 0;
  std::vector<Word> words{0};
};

}  // namespace kelmor
