/*
 * Buffers the debug trace and writes it to a file up to an optional bound. Text leaves the buffer
 * through `overflow`, which hands it to `Emit`; there the bound is checked before `Write` counts
 * the bytes. Once the trace is cut, the stream is put in a failed state until the file is reopened
 * or the bound is raised far enough or removed.
 */
#include "foundation/messages/trace_file.h"

#include <algorithm>
#include <string_view>

namespace kelmor {
namespace {

constexpr std::string_view leftOut =
    "The trace ends here, at its bound; the rest is left out. Set debug.debugoutput to keep all "
    "of it.\n";
constexpr std::string_view goesOn = "The trace goes on: debug.debugoutput is set.\n";

}  // namespace

TraceFile debugFile;

bool TraceFile::Open(const std::string& name) {
  // Text still buffered belongs to the former file.
  sync();
  if (file.is_open()) file.close();
  written = 0;
  atLineStart = true;
  const bool opened = file.open(name, std::ios::out | std::ios::trunc) != nullptr;
  SetCut(false);
  return opened;
}

void TraceFile::SetBound(std::optional<std::streamsize> bytes) {
  // Buffered text is still judged by the old bound.
  sync();
  bound = bytes;
  if (cut && (!bound || written < *bound)) {
    SetCut(false);
    Write(goesOn.data(), static_cast<std::streamsize>(goesOn.size()));
  }
}

auto TraceFile::overflow(int_type c) -> int_type {
  Emit(pbase(), pptr() - pbase());
  setp(buffer.data(), buffer.data() + buffer.size());
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int TraceFile::sync() {
  // With eof there is no character to store, so this only empties the buffer.
  overflow(traits_type::eof());
  return file.pubsync();
}

void TraceFile::Emit(const char* data, std::streamsize size) {
  if (cut || size == 0) return;
  if (!bound || written + size <= *bound) return Write(data, size);

  // The file ends with whole lines, then the notice.
  const std::string_view room(data,
                              static_cast<size_t>(std::max<std::streamsize>(*bound - written, 0)));
  // With 6 bytes of room, "ab\ncdefg" is cut to "ab\n".
  const size_t lastLine = room.rfind('\n');
  if (lastLine != std::string_view::npos) Write(data, static_cast<std::streamsize>(lastLine + 1));
  // An earlier write may have stopped in mid-line.
  if (!atLineStart) Write("\n", 1);
  Write(leftOut.data(), static_cast<std::streamsize>(leftOut.size()));
  SetCut(true);
  // Nothing follows it until the run ends, which may be long after.
  file.pubsync();
}

void TraceFile::Write(const char* data, std::streamsize size) {
  if (size == 0) return;
  written += file.sputn(data, size);
  atLineStart = data[size - 1] == '\n';
}

void TraceFile::SetCut(bool on) {
  cut = on;
  if (cut || !file.is_open()) {
    // A failed stream skips the formatting too.
    stream.setstate(std::ios::badbit);
  } else {
    stream.clear();
  }
}

}  // namespace kelmor
