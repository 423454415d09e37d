#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <utility>

namespace kelmor {

struct Point3d;

/// One part of a message. It converts from everything that the printers take.
class SimpleString {
public:
  SimpleString() = default;
  SimpleString(const char* characters) : text(characters) {}
  SimpleString(std::string_view characters) : text(characters) {}
  SimpleString(std::string characters) : text(std::move(characters)) {}
  SimpleString(char character) : text(1, character) {}
  template <std::integral Integer>
  SimpleString(Integer number) : text(std::to_string(number)) {}
  /// As "%g".
  SimpleString(double number);
  /// As "[%g, %g, %g]".
  SimpleString(const Point3d& point);

  const char* c_str() const { return text.c_str(); }
  const std::string& Text() const { return text; }
  int Length() const { return static_cast<int>(text.size()); }

  friend SimpleString operator+(const SimpleString& a, const SimpleString& b) {
    return a.text + b.text;
  }

private:
  std::string text;
};

/// The parts, each as its `SimpleString`, with nothing between them.
template <typename... Parts>
std::string Join(const Parts&... parts) {
  std::string text;
  ((text += SimpleString(parts).Text()), ...);
  return text;
}

}  // namespace kelmor
