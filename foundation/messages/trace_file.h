#pragma once

#include <array>
#include <fstream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace kelmor {

/// The buffer of the debug file, with the stream that writes into it. The traces of a long run,
/// above all those of the rules at high tolerance classes, come to gigabytes; so it takes them up
/// to a bound and then writes one line that says the rest is left out. A bound that is lifted or
/// raised later lets it write on.
///
/// While the trace is cut, or has no file, its stream is bad, so that no number or point of a trace
/// line is even formatted: formatting what would be dropped cost a long advancing front
/// nearly half its time.
class TraceFile final : public std::streambuf {
public:
  static constexpr std::streamsize defaultBound = std::streamsize{50} << 20;

  TraceFile() {
    setp(buffer.data(), buffer.data() + buffer.size());
    SetCut(false);
  }
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  ~TraceFile() override { sync(); }

  /// The stream to write the trace through; it is good exactly while the trace goes on into an
  /// open file.
  std::ostream& Stream() { return stream; }

  /// Opens the file anew, empty. Without a file, what comes is dropped.
  [[nodiscard]] bool Open(const std::string& name);
  /// No bound, or one in bytes.
  void SetBound(std::optional<std::streamsize> bytes);
  /// Whatever comes now is left out.
  bool IsFull() const { return cut; }
  /// The bytes written to the file so far.
  std::streamsize Written() const { return written; }

protected:
  int_type overflow(int_type c) override;
  int sync() override;

private:
  /// Passes on what the buffer holds, as far as the bound allows.
  void Emit(const char* data, std::streamsize size);
  void Write(const char* data, std::streamsize size);
  /// Cuts the trace, or lets it go on, and sets the stream's state to match.
  void SetCut(bool on);

  std::filebuf file;
  std::array<char, 1 << 16> buffer{};
  std::optional<std::streamsize> bound = defaultBound;
  std::streamsize written = 0;
  bool atLineStart = true;
  bool cut = false;
  // It lives exactly as long as the buffer, so a cut always finds it.
  std::ostream stream{this};
};

/// The trace behind `debugOut` once the program has opened "test.out".
extern TraceFile debugFile;

}  // namespace kelmor
