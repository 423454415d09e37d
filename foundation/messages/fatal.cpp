#include "foundation/messages/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "foundation/messages/messages.h"

namespace kelmor {

void FatalExit() {
  for (std::ostream* stream : {messageOut, errorOut, debugOut}) stream->flush();
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

void ExitWhenMemoryRunsOut() {
  std::set_new_handler([] {
    // Written straight to the descriptor: the streams might want memory of their own.
    constexpr std::string_view message =
        "\n ERROR: Out of memory: the mesh asked for does not fit; choose a larger mesh size\n";
    static_cast<void>(write(STDERR_FILENO, message.data(), message.size()));
    FatalExit();
  });
}

}  // namespace kelmor
