#pragma once

#include <cstddef>
#include <string_view>

namespace kelmor {

struct GeometryToken {
  enum class Kind { End, Number, Name, Keyword, Character };

  Kind kind = Kind::End;
  std::string_view text;  ///< A piece of the source; "plain" is given as "plane".
  double number = 0;      ///< Infinite for a number beyond the range of double.
  int line = 1;
};

/// Cuts a text of the geometry language into tokens. It passes over white space and "#" comments,
/// and writes "##" comments to the console as it meets them.
class GeometryScanner {
public:
  explicit GeometryScanner(std::string_view source) : text(source) {}

  GeometryToken Next();

private:
  void SkipSpaceAndComments();
  char At(std::size_t offset) const { return offset < text.size() ? text[offset] : '\0'; }
  std::size_t SkipDigits(std::size_t offset) const;
  /// The length of the number or the name that the rest begins with; 0 when there is none.
  std::size_t NumberLength() const;
  std::size_t NameLength() const;

  std::string_view text;  ///< What has not been read yet.
  int line = 1;
};

}  // namespace kelmor
