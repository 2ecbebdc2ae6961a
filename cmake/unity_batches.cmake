# Unity batches that keep apart the files whose own names would meet
# (tools/unity_groups.py reads the sources and packs each folder's files).
#   krvn_unity_batches(TARGET BATCH ROOT SOURCES...)
# sets UNITY_GROUP on each .cpp of SOURCES and turns the target's unity build
# on, when KRVN_UNITY_BUILD is on and Python is there to read the sources.
# The batches are formed when CMake runs (a new or removed file runs it
# again). A file-local name added since then that meets one of another file
# in its batch shows as a redefinition or an ambiguity inside a Unity/*.cxx
# file: run CMake again (cmake build) and the files are packed anew.
find_package(Python3 COMPONENTS Interpreter QUIET)

function(krvn_unity_batches target batch root)
  if(NOT KRVN_UNITY_BUILD OR NOT Python3_Interpreter_FOUND)
    return()
  endif()
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(groups_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity_groups.txt)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/unity_groups.py ${batch} ${groups_file} ${root}
            -I ${PROJECT_SOURCE_DIR}/src -I ${PROJECT_SOURCE_DIR}/tests ${sources}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "unity batches of ${target} could not be formed; it compiles file by file")
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/unity_groups.py)
  file(STRINGS ${groups_file} lines)
  foreach(line IN LISTS lines)
    string(FIND "${line}" ";" cut)
    string(SUBSTRING "${line}" 0 ${cut} group)
    math(EXPR start "${cut} + 1")
    string(SUBSTRING "${line}" ${start} -1 source)
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${target}_${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # Included into a batch, every source counts as a header to GCC, which
  # then warns of each type that uses an anonymous namespace (a test
  # fixture's, say), as it would in a header that many files include.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
