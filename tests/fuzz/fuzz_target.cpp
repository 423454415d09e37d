// The entry points of libFuzzer. The variable KELMOR_READER names the reader; see scripts/fuzz.sh.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "tests/fuzz/readers.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace kelmor {
namespace {

const Reader& ChosenReader() {
  const char* const name = std::getenv("KELMOR_READER");
  for (const Reader& reader : AllReaders()) {
    if (name != nullptr && reader.name == name) return reader;
  }
  std::cerr << "KELMOR_READER must be one of:";
  for (const Reader& reader : AllReaders()) std::cerr << ' ' << reader.name;
  std::cerr << '\n';
  std::_Exit(EXIT_FAILURE);
}

/// Small ones, which make points coincide and numbers refer to each other, and the edges of int,
/// float and double.
std::string TellingNumber(std::minstd_rand& random) {
  constexpr const char* magnitudes[] = {
      "0",    "0.5",  "1.000000001", "1000",  "1000000", "2147483647", "2147483648",
      "1e-4", "1e-8", "1e-12",       "1e-20", "1e-40",   "1e-160",     "1e-320",
      "1e9",  "1e15", "1e30",        "3e38",  "1e100",   "1e160",      "1.7e308"};
  if (random() % 2 == 0) return std::to_string(random() % 11);
  return std::string(random() % 4 == 0 ? "-" : "") + magnitudes[random() % std::size(magnitudes)];
}

/// Changes of single bytes mostly break the syntax; this one leaves it whole, and so gets through
/// to the geometry. False when it has found no number.
bool ReplaceNumber(std::string& text, std::minstd_rand& random) {
  constexpr std::string_view numberCharacters = "0123456789.e+-";
  const std::size_t digit = text.find_first_of("0123456789", random() % (text.size() + 1));
  if (digit == std::string::npos) return false;
  const std::size_t begin = text.find_last_not_of(numberCharacters, digit) + 1;
  text.replace(begin, text.find_first_not_of(numberCharacters, digit) - begin,
               TellingNumber(random));
  return true;
}

}  // namespace
}  // namespace kelmor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kelmor::Reader& reader = kelmor::ChosenReader();
  const kelmor::Trial trial = RunTrial(reader, {reinterpret_cast<const char*>(data), size});
  if (trial.faults.empty()) return 0;
  std::cerr << trial.output << "FAULT: " << trial.faults;
  std::abort();
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
  std::minstd_rand random(seed);
  std::string text(data, data + size);
  if (random() % 2 == 0 || !kelmor::ReplaceNumber(text, random) || text.size() > maxSize) {
    return LLVMFuzzerMutate(data, size, maxSize);
  }
  std::copy(text.begin(), text.end(), data);
  return text.size();
}
