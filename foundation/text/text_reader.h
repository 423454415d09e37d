#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/messages/simple_string.h"

namespace kelmor {

/// Reads the words and numbers of a text file, checking each.
///
/// The first failure prints a file error with the name and the line. From then on the reader is at
/// its end and every read fails silently, so a caller can simply pass false upwards:
///
///     int count = 0;
///     if (!in.ReadCount(count)) return false;
///     for (int i = 1; i <= count; ++i) {
///       Point3d p;
///       if (!in.Read(p.x, p.y, p.z)) return false;
///       points.Append(p);
///     }
class TextReader {
public:
  /// Reads `content`; `fileName` is for the error message.
  TextReader(std::string fileName, std::string content);
  /// Prints a file error when the file cannot be read.
  [[nodiscard]] static std::optional<TextReader> Open(const std::string& fileName);

  const std::string& Name() const { return name; }
  /// The whole content.
  std::string_view Text() const { return text; }
  /// The line, from 1, of what was read last.
  int LineNumber() const;

  /// Whether nothing but white space is left.
  bool AtEnd() const { return PeekWord().empty(); }
  /// Whether nothing but white space is left on this line.
  bool AtLineEnd() const;

  /// The next run of characters without white space; empty at the end.
  std::string_view Word();
  std::string_view PeekWord() const;

  /// For formats that are not made of words: all that is still unread, and the next `count`
  /// characters of it as they stand, or fewer at the end.
  std::string_view Rest() const { return Text().substr(position); }
  std::string_view Take(std::size_t count) {
    const std::string_view taken = Rest().substr(0, count);
    lastRead = position;
    position += taken.size();
    return taken;
  }

  /// Each next word must be, as a whole, an int or a finite real.
  [[nodiscard]] bool Read(int& value);
  [[nodiscard]] bool Read(double& value);
  template <typename First, typename Second, typename... More>
  [[nodiscard]] bool Read(First& first, Second& second, More&... more) {
    return Read(first) && Read(second, more...);
  }

  /// An int from `least` to `most`; `what` names it in the error, as in "point number".
  [[nodiscard]] bool ReadInRange(int& value, int least, int most, std::string_view what);
  /// An int that is not negative. It is only a promise: never allocate by it.
  [[nodiscard]] bool ReadCount(int& count);

  /// Read the next word only if it is such a number; no failure otherwise.
  std::optional<int> TryInt();
  std::optional<double> TryReal();

  /// Reports a fault at the current line, unless one has been reported. Returns false.
  template <typename... Parts>
  bool Fail(const Parts&... parts) {
    return FailWith(Join(parts...));
  }
  bool Failed() const { return failed; }

private:
  bool FailWith(const std::string& reason);
  bool FailExpecting(std::string_view what);

  std::string name;
  std::string text;
  std::size_t position = 0;
  std::size_t lastRead = 0;  // where the last word or line began
  bool failed = false;
};

}  // namespace kelmor
