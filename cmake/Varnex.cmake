# Build conventions shared by every module of the suite.

# Warnings for our own targets only (third-party headers stay as they are).
# They stop the build in the developer presets and in CI (VARNEX_WERROR);
# a user's release build with another compiler only reports them.
option(VARNEX_WERROR "Treat warnings as errors (developer presets and CI)" OFF)
add_library(varnex_warnings INTERFACE)
target_compile_options(varnex_warnings INTERFACE -Wall -Wextra $<$<BOOL:${VARNEX_WERROR}>:-Werror>)
# GCC 12 at -O3 reports `"text" + std::string` as an overlapping copy
# (-Wrestrict, GCC bug 105329): a false alarm inside the standard library that
# would stop every optimised build.
target_compile_options(varnex_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

# varnex_add_test(NAME SOURCES a.cpp ... LIBS lib ... [NEEDS target ...]
#                 [TIMEOUT s] [LABELS l ...] [X11])
# A GoogleTest executable whose cases each run as their own CTest test, in a
# process with fresh XDG folders (see testing/TestMain.cpp). Every target in
# NEEDS (a module the test loads, a program it starts) is built before the
# test, and its file's path is the definition <TARGET>_PATH, upper case with
# '-' as '_' (orvane: ORVANE_PATH, varnex-regsvr: VARNEX_REGSVR_PATH).
# X11: the test shows windows on an X server of its own; the X keyboard
# library copies unterminated names with strndup, which AddressSanitizer's
# strict string checks take for an overflow, so those checks are off there.
# LABELS tsan marks the tests of threaded modules that also run under the
# thread sanitizer (the tsan test preset runs only those; target
# varnex_tsan_tests builds only them and what they start).
# VARNEX_TEST_FLAGS: compile flags for the test programs' own sources only,
# after the build type's. The sanitizer presets give -O0: the test code's
# assertion macros take twice as long to optimise under the sanitizers'
# instrumentation as the rest of the build, while the product code under test
# keeps the preset's optimisation and the sanitizers check the test code
# either way.
set(VARNEX_TEST_FLAGS "" CACHE STRING "Extra compile flags for the test programs' own sources")
function(varnex_add_test name)
  if(NOT VARNEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "X11" "TIMEOUT" "SOURCES;LIBS;NEEDS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} varnex_test_main varnex_warnings)
  separate_arguments(test_flags UNIX_COMMAND "${VARNEX_TEST_FLAGS}")
  target_compile_options(${name} PRIVATE ${test_flags})
  foreach(needed IN LISTS arg_NEEDS)
    add_dependencies(${name} ${needed})
    string(TOUPPER "${needed}" definition)
    string(REPLACE "-" "_" definition "${definition}")
    target_compile_definitions(${name} PRIVATE ${definition}_PATH="$<TARGET_FILE:${needed}>")
  endforeach()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(properties TIMEOUT ${arg_TIMEOUT})
  if(arg_X11)
    list(APPEND properties ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
  endif()
  if(arg_LABELS)
    list(APPEND properties LABELS "${arg_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  if("tsan" IN_LIST arg_LABELS)
    if(NOT TARGET varnex_tsan_tests)
      add_custom_target(varnex_tsan_tests)
    endif()
    add_dependencies(varnex_tsan_tests ${name})
  endif()
endfunction()

# varnex_add_fuzzer(NAME SOURCES a.cpp ... LIBS lib ... CORPUS dir)
# With VARNEX_FUZZ a libFuzzer binary; otherwise the same entry point driven
# over its seed corpus by a small main, run as a test so seeds never regress.
function(varnex_add_fuzzer name)
  cmake_parse_arguments(arg "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(VARNEX_FUZZ)
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBS} varnex_warnings)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(VARNEX_TESTS)
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBS} varnex_fuzz_replay_main varnex_warnings)
    if(arg_CORPUS)
      add_test(NAME ${name}.corpus COMMAND ${name} ${arg_CORPUS})
    else()
      add_test(NAME ${name}.corpus COMMAND ${name})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY VARNEX_FUZZERS "${name}=${arg_CORPUS}")
endfunction()

# varnex_add_bench(NAME SOURCES a.cpp ... LIBS lib ...)
function(varnex_add_bench name)
  if(NOT VARNEX_BENCH)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} benchmark::benchmark_main varnex_warnings)
endfunction()

# varnex_add_com_module(NAME SOURCES a.cpp ... LIBS lib ...)
# An in-process server module (a shared library loaded by CoCreateInstance).
# GCC marks statics of inline functions as unique symbols, which would keep
# a module loaded for good; -fno-gnu-unique lets CoFreeUnusedLibraries
# unload it.
function(varnex_add_com_module name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} varnex-platform varnex_warnings)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VarnexResources.cmake)
