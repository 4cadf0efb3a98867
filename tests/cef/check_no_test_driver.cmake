# Checks that built libraries carry nothing of the CEF test driver: no symbol of its entries or of its
# API (defined, or referenced and left to be bound), and not even an entry's name among the strings,
# as a late-bound import table would hold it. Each library that does is named with what it carries.
#
#   cmake -DNM=<nm> -DLIBRARIES=<library>,<library>... -P check_no_test_driver.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT LIBRARIES)
  message(FATAL_ERROR "NM and LIBRARIES must be set")
endif()
string(REPLACE "," ";" libraries "${LIBRARIES}")

# The driver's entries are fpcef_driver_*; its API is namespace cef_test_driver (mangled: 15cef_test_driver).
set(driver_pattern "fpcef_driver_[A-Za-z0-9_]*|cef_test_driver::|15cef_test_driver")
set(found "")
foreach(library ${libraries})
  if(NOT EXISTS ${library})
    message(FATAL_ERROR "${library}: no such file")
  endif()
  set(carried "")
  # The symbol tables: the full one, and for a shared library the dynamic one (what survives stripping).
  set(tables "-C")
  if(library MATCHES "\\.so(\\.|$)")
    list(APPEND tables "-C -D")
  endif()
  foreach(flags IN LISTS tables)
    separate_arguments(args UNIX_COMMAND "${flags}")
    execute_process(COMMAND ${NM} ${args} ${library} OUTPUT_VARIABLE symbols ERROR_VARIABLE error
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${library}: ${NM} failed: ${error}")
    endif()
    # The lines that name the driver, looked for only when it is there (matching whole lines of a
    # large table is slow).
    string(REGEX MATCH "${driver_pattern}" hit "${symbols}")
    if(hit)
      # Brackets ("[abi:cxx11]") would hold list items together.
      string(REPLACE "[" "<" symbols "${symbols}")
      string(REPLACE "]" ">" symbols "${symbols}")
      string(REGEX MATCHALL "[^\n]*(${driver_pattern})[^\n]*" lines "${symbols}")
      list(APPEND carried ${lines})
    endif()
  endforeach()
  # Strings: an import name table holds the entries' names without any symbol.
  file(STRINGS ${library} names LENGTH_MINIMUM 14 REGEX "${driver_pattern}")
  list(APPEND carried ${names})
  if(carried)
    list(REMOVE_DUPLICATES carried)
    list(LENGTH carried count)
    list(SUBLIST carried 0 5 shown)
    list(JOIN shown "\n  " shown)
    string(APPEND found "${library}: carries the test driver (${count} places), e.g.\n  ${shown}\n")
  endif()
endforeach()
if(found)
  message(NOTICE "${found}")  # unwrapped, unlike an error's text
  message(FATAL_ERROR "the test driver is in a library that must not carry it")
endif()
message(STATUS "no test driver in: ${LIBRARIES}")
