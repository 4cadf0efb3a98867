# Adds a folder when it has a CMakeLists.txt, so folders can grow one at a time.
function(fp_add_folder dir)
  get_property(added GLOBAL PROPERTY FP_ADDED_FOLDERS)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt AND NOT dir IN_LIST added)
    set_property(GLOBAL APPEND PROPERTY FP_ADDED_FOLDERS ${dir})
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endif()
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
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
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
