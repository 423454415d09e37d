#pragma once

#include <sstream>
#include <string>
#include <utility>

#include "foundation/messages/messages.h"

namespace kelmor {

/// Collects what goes to the message and error streams while it lives, and keeps it off the
/// console.
class CapturedOutput {
public:
  CapturedOutput()
      : savedMessageOut(std::exchange(messageOut, &stream)),
        savedErrorOut(std::exchange(errorOut, &stream)) {}
  ~CapturedOutput() {
    messageOut = savedMessageOut;
    errorOut = savedErrorOut;
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  std::string Text() const { return stream.str(); }

private:
  std::ostringstream stream;
  std::ostream* savedMessageOut;
  std::ostream* savedErrorOut;
};

}  // namespace kelmor
