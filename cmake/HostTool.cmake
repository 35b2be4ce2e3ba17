# Build tools that run on the build machine itself (also in the cross build).
find_program(TESSARY_HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# tessary_host_tool(<name> <source> [files it includes...] [SOURCES <more sources...>]):
# builds ${CMAKE_BINARY_DIR}/hosttools/<name> from the source and any further
# sources of the product (portable ones, which include only the standard
# library and each other, found from the source tree's root) and sets
# <name>_EXE to its path; the tool is rebuilt when a source or one of the
# named files changes.
function(tessary_host_tool name source)
  cmake_parse_arguments(PARSE_ARGV 2 TOOL "" "" "SOURCES")
  set(out ${CMAKE_BINARY_DIR}/hosttools/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/hosttools
    COMMAND ${TESSARY_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR} -o ${out} ${source} ${TOOL_SOURCES}
    DEPENDS ${source} ${TOOL_SOURCES} ${TOOL_UNPARSED_ARGUMENTS}
    COMMENT "Building host tool ${name}")
  set(${name}_EXE ${out} PARENT_SCOPE)
endfunction()
