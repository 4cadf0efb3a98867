# Checks what product code may include, in the spirit of a DEPS file: each rule names a folder of the
# tree, the include roots its files see, and the files under those roots they may reach. An include that
# resolves to a stand-in's sources, runtime or test controls, or to a test or example, is refused; so is a
# quoted include that resolves nowhere (it would be found on some other path by accident).
#
#   cmake -DSOURCE_DIR=<tree> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# Where the platform's public API headers live: the only stand-in files that product code includes. A
# Windows build puts the real SDKs there.
set(public_api_roots
  platform/win/include
  platform/cef
  platform/suite/xrt/include
  platform/suite/xnetwork/include)
file(GLOB suite_api_roots LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/platform/suite/*/include)
list(APPEND public_api_roots ${suite_api_roots})
list(REMOVE_DUPLICATES public_api_roots)

# Rules: folder | roots searched in order | allowed path prefixes (relative to the tree).
set(product_allowed core/ bridge/ urlblock/ reports/ platform/cef/include/ platform/win/include/)
foreach(root ${suite_api_roots})
  list(APPEND product_allowed ${root}/)
endforeach()
set(host_allowed core/interfaces/ platform/win/include/)

# Test controls that sit beside platform headers are never product includes.
set(never_included fpwin_testing.h)

set(violations "")

function(check_folder folder roots allowed)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
    get_filename_component(dir ${rel} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      string(REGEX MATCH "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]" _ "${line}")
      set(kind "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      get_filename_component(base ${name} NAME)
      if(base IN_LIST never_included)
        list(APPEND violations "${rel}: includes the test control ${name}")
        continue()
      endif()
      # A quoted include is first looked up beside the including file.
      set(found "")
      if(kind STREQUAL "\"" AND EXISTS ${SOURCE_DIR}/${dir}/${name})
        set(found ${dir}/${name})
      endif()
      if(NOT found)
        foreach(root ${roots})
          if(root STREQUAL ".")
            set(candidate ${name})
          else()
            set(candidate ${root}/${name})
          endif()
          if(EXISTS ${SOURCE_DIR}/${candidate} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${candidate})
            set(found ${candidate})
            break()
          endif()
        endforeach()
      endif()
      if(NOT found)
        if(kind STREQUAL "\"")
          list(APPEND violations "${rel}: \"${name}\" resolves to no file of the tree")
        endif()
        continue()  # an angle include found nowhere in the tree is a system or Qt header
      endif()
      cmake_path(NORMAL_PATH found)
      set(ok FALSE)
      foreach(prefix ${allowed})
        string(FIND "${found}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
          break()
        endif()
      endforeach()
      if(NOT ok)
        list(APPEND violations "${rel}: ${name} reaches ${found}")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

# Product code: the tree's own product folders and the platform's public API, nothing else.
foreach(folder core bridge urlblock reports)
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder})
    check_folder(${folder} ".;${public_api_roots}" "${product_allowed}")
  endif()
endforeach()
# The host's header set: itself and the Windows API; no CEF, no library internals.
check_folder(core/interfaces "platform/win/include;." "${host_allowed}")

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "include rules broken:\n  ${text}")
endif()
message(STATUS "include rules hold")
