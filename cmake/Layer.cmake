# kelmor_glob_sources(<variable> <folder> [EXCEPT <regex>...])
#
# The .cpp files below the folder, less those whose path within it matches an EXCEPT.
function(kelmor_glob_sources variable folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" EXCEPT)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${folder}" "${folder}/*.cpp")
  foreach(pattern IN LISTS arg_EXCEPT)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  list(TRANSFORM sources PREPEND "${folder}/")
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# kelmor_add_layer(<name> [USES <library>...] [EXCEPT <regex>...])
#
# The library kelmor_<name>, made of the sources below the current folder.
function(kelmor_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;EXCEPT")
  kelmor_glob_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}" EXCEPT ${arg_EXCEPT})
  if(NOT sources)
    file(CONFIGURE OUTPUT empty.cpp CONTENT "")
    set(sources "${CMAKE_CURRENT_BINARY_DIR}/empty.cpp")
  endif()
  add_library(kelmor_${name} STATIC ${sources})
  target_include_directories(kelmor_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(kelmor_${name} PUBLIC ${arg_USES})
endfunction()
