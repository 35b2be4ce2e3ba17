# Build tools that run on the build machine itself (also in the cross build).
find_program(TESSARY_HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# tessary_host_tool(<name> <source> [files it includes...]): builds
# ${CMAKE_BINARY_DIR}/hosttools/<name> and sets <name>_EXE to its path; the
# tool is rebuilt when the source or one of the named files changes.
function(tessary_host_tool name source)
  set(out ${CMAKE_BINARY_DIR}/hosttools/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/hosttools
    COMMAND ${TESSARY_HOST_CXX} -std=c++20 -O1 -o ${out} ${source}
    DEPENDS ${source} ${ARGN}
    COMMENT "Building host tool ${name}")
  set(${name}_EXE ${out} PARENT_SCOPE)
endfunction()
