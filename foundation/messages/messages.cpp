#include "foundation/messages/messages.h"

#include <iostream>
#include <mutex>

namespace kelmor {
namespace {

// A stream without a buffer is in the failed state, and so does not even format what it is given.
std::ostream nowhere(nullptr);

std::mutex outputMutex;

}  // namespace

std::ostream* messageOut = &std::cout;
std::ostream* errorOut = &std::cerr;
std::ostream* debugOut = &nowhere;

void OutputMessage(std::string_view text) {
  const std::lock_guard lock(outputMutex);
  *messageOut << text << std::flush;
}

void ReportError(std::string_view text) {
  const std::lock_guard lock(outputMutex);
  *messageOut << text;
  *debugOut << "Error !!! " << text << std::endl;
}

}  // namespace kelmor
