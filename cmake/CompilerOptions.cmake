set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_compile_options(-Wall -Wextra -Wshadow -Wno-psabi)
if(KELMOR_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# The meshers decide by comparing reals, so a fused multiply-add would make the mesh depend on the
# processor. Leaving errno alone changes no result and lets sqrt be one instruction.
add_compile_options(-ffp-contract=off -fno-math-errno)

if(KELMOR_SANITIZERS)
  add_compile_options(-fsanitize=${KELMOR_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KELMOR_SANITIZERS})
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  # Instrumented code misleads this analysis, even in <regex>. The release build keeps it.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endif()
