#include "foundation/messages/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/messages/messages.h"

namespace kelmor {

void FatalExit() {
  for (std::ostream* stream : {messageOut, errorOut, debugOut}) stream->flush();
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace kelmor
