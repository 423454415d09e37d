# kelmor_embed_text(<target> <name> <file>...)
#
# Compiles the files, joined in order, into the target. Code reaches the text by declaring
#
#   namespace kelmor::embedded { extern const std::string_view <name>; }
function(kelmor_embed_text target name)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DNAME=${name}" "-DFILES=${ARGN}" "-DOUTPUT=${output}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS ${ARGN} "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()

# The build step of the function above.
if(CMAKE_SCRIPT_MODE_FILE)
  set(text "")
  foreach(file IN LISTS FILES)
    file(READ "${file}" content)
    string(APPEND text "${content}")
  endforeach()
  file(WRITE "${OUTPUT}"
    "#include <string_view>\n"
    "using namespace std::string_view_literals;\n"
    "namespace kelmor::embedded {\n"
    "extern const std::string_view ${NAME} = R\"embedded(${text})embedded\"sv;\n"
    "}\n")
endif()
