# Adds a folder of the tree to the build. A folder without its CMakeLists.txt, or one added twice, is
# a mistake in the build, not something to skip: its sources would silently not be built.
function(fp_add_folder dir)
  get_property(added GLOBAL PROPERTY FP_ADDED_FOLDERS)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    message(FATAL_ERROR "fp_add_folder: ${dir} has no CMakeLists.txt")
  endif()
  if(dir IN_LIST added)
    message(FATAL_ERROR "fp_add_folder: ${dir} is added twice")
  endif()
  set_property(GLOBAL APPEND PROPERTY FP_ADDED_FOLDERS ${dir})
  add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
endfunction()

# An include root generated in the build tree: a folder of links, each named after the last part of the
# tree's folder it points to (folders relative to the tree; those that do not exist are left out). An
# include through the root reaches those folders and nothing else of the tree. Sets <var> to the root.
#   fp_include_root(<name> <var> <folder>...)
function(fp_include_root name var)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  file(MAKE_DIRECTORY ${root})
  set(entries "")
  foreach(folder ${ARGN})
    cmake_path(GET folder FILENAME entry)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${entry} SYMBOLIC)
      list(APPEND entries ${entry})
    endif()
  endforeach()
  # A link an earlier configure made for a folder that is gone or no longer listed would still resolve.
  file(GLOB links LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  foreach(link ${links})
    if(NOT link IN_LIST entries)
      file(REMOVE ${root}/${link})
    endif()
  endforeach()
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# Adds the product sources of the calling folder (every .cpp beside its CMakeLists.txt) to the
# internal library.
function(fp_add_product_sources)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(frameport_internal PRIVATE ${sources})
endfunction()

# A GoogleTest executable whose tests are registered with CTest one by one.
#   fp_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [ENV VAR=value...])
include(GoogleTest)
function(fp_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # The main runs CefExecuteProcess when the binary is started as a CEF sub-process (a render
  # process of its own tests), else the tests; a test file with a main of its own keeps it.
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock fp_cef_test_main)
  target_compile_definitions(${T_NAME} PRIVATE
    FRAMEPORT_MODULE_DIR="${FRAMEPORT_MODULE_DIR}"
    FRAMEPORT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    FRAMEPORT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${T_NAME}." PROPERTIES ENVIRONMENT "${T_ENV}"
                       DISCOVERY_TIMEOUT 30)
endfunction()

# A Google Benchmark executable (not run by the tests).
function(fp_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()

# A fuzz target: a source with LLVMFuzzerTestOneInput over one reader of outside input. In a fuzzing
# build (FRAMEPORT_FUZZ, the "fuzz" preset: clang with libFuzzer) it is a libFuzzer binary that
# scripts/fuzz.sh runs; in every other build it is linked with a replay main, and a test feeds it
# every file of its corpus (tests/fuzz/corpus/<name>: seeds and the reproducers of faults found), so
# that what was found stays fixed.
#   fp_add_fuzz_target(NAME name SOURCES a.cpp... LIBS lib...)
function(fp_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${F_NAME})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fp_add_fuzz_target: ${F_NAME} has no corpus folder ${corpus}")
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_compile_definitions(${F_NAME} PRIVATE FRAMEPORT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             FRAMEPORT_MODULE_DIR="${FRAMEPORT_MODULE_DIR}")
  if(FRAMEPORT_FUZZ)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${F_NAME} PRIVATE fp_fuzz_replay_main)
    add_test(NAME fuzz_replay.${F_NAME} COMMAND ${F_NAME} ${corpus})
  endif()
endfunction()
