#include "interface/platform/leak_check.h"

extern "C" {

// Null unless the sanitizer is linked in.
[[gnu::weak]] void __lsan_do_leak_check();

// Fontconfig and Mesa's drivers hold memory in ways that the sanitizer cannot follow.
const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:_dri.so\n"; }
const char* __lsan_default_options() { return "print_suppressions=0"; }
}

namespace kelmor {

void CheckForLeaks() {
  if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();
}

}  // namespace kelmor
