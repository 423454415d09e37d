#pragma once

#include <atomic>
#include <ostream>
#include <string_view>

#include "foundation/messages/report_error.h"
#include "foundation/messages/simple_string.h"

// Each printer joins its parts into one line and writes it whole, so the lines of the window and
// the worker do not mix. A line that will not be shown is not formatted.

namespace kelmor {

/// Standard output, unless a test redirects it. Every printer writes here.
extern std::ostream* messageOut;
/// Standard error: faults of vectors and matrices, and a few direct diagnostics.
extern std::ostream* errorOut;
/// Traces for developers; discarded until the program opens its debug file. End lines with '\n',
/// not `std::endl`: the stream is flushed at errors and at exit.
extern std::ostream* debugOut;

inline std::atomic<int> messageLevel = 5;
inline std::atomic<bool> showDots = true;
inline std::atomic<bool> showWarnings = true;
inline std::atomic<bool> showErrors = true;
inline std::atomic<bool> showFunctionStart = false;

/// Writes the text to `messageOut` and flushes.
void OutputMessage(std::string_view text);

/// Importance 1 is the most important; it prints when it is at most `messageLevel`.
template <typename... Parts>
void PrintMessage(int importance, const Parts&... parts) {
  if (importance <= messageLevel) OutputMessage(Join(" ", parts..., "\n"));
}

template <typename... Parts>
void PrintFunctionStart(const Parts&... parts) {
  if (showFunctionStart) OutputMessage(Join(" Start Function: ", parts..., "\n"));
}

template <typename... Parts>
void PrintWarning(const Parts&... parts) {
  if (showWarnings) OutputMessage(Join(" WARNING: ", parts..., "\n"));
}

template <typename... Parts>
void PrintError(const Parts&... parts) {
  if (showErrors) OutputMessage(Join(" ERROR: ", parts..., "\n"));
}

template <typename... Parts>
void PrintFileError(const Parts&... parts) {
  if (showErrors) OutputMessage(Join(" FILE ERROR: ", parts..., "\n"));
}

template <typename... Parts>
void PrintUserError(const Parts&... parts) {
  OutputMessage(Join(" USER ERROR: ", parts..., "\n"));
}

template <typename... Parts>
void PrintSystemError(const Parts&... parts) {
  if (showErrors) OutputMessage(Join(" SYSTEM ERROR: ", parts..., "\n"));
}

/// Writes the parts as one line of a trace to `debugOut`, while the trace is on. A trace that is
/// off costs the test and nothing else.
template <typename... Parts>
void TraceLine(bool on, const Parts&... parts) {
  if (on) [[unlikely]] {
    (*debugOut << ... << parts) << '\n';
  }
}

/// One character of a progress line.
inline void PrintDot(char dot = '.') {
  if (showDots) OutputMessage({&dot, 1});
}

}  // namespace kelmor
