# Build helpers shared by every folder.

# Warnings and the code page of string literals for one target.
function(rukht_target_defaults target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wall -Wextra -fexec-charset=CP932)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Clang cannot convert literals; such builds (fuzzers) see UTF-8 message texts.
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()

# One test area: one GoogleTest binary named test_<area>, registered with CTest.
#   rukht_add_test_area(<area> SOURCES a.cpp b.cpp [LIBS lib...] [TIMEOUT s]
#                       [PROPERTIES name value ...])   (further CTest properties of every test)
function(rukht_add_test_area area)
  # Each test is labelled with its area alone: the discovered tests' properties pass through a
  # script of their own, which would split a list of labels into further arguments.
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  set(target test_${area})
  add_executable(${target} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/no_display.cpp)
  rukht_target_defaults(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/tests)
  if(RUKHT_SANITIZE AND NOT WIN32)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(WIN32)
    # Under Wine every start of a program costs a moment: the area runs as one test.
    # Tests that look at what only POSIX has are left out by name (RUKHT_WINDOWS_EXCLUDED_TESTS).
    set(filter)
    if(RUKHT_WINDOWS_EXCLUDED_TESTS)
      string(REPLACE ";" ":" excluded "${RUKHT_WINDOWS_EXCLUDED_TESTS}")
      set(filter --gtest_filter=-${excluded})
    endif()
    add_test(NAME ${area} COMMAND ${target} ${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${area} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "windows;${area}"
                         ${ARG_PROPERTIES})
    return()
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${area} ${ARG_PROPERTIES}
    DISCOVERY_TIMEOUT 30)
endfunction()

find_package(Threads REQUIRED)
if(RUKHT_BUILD_TESTS AND WIN32)
  # GoogleTest from Debian's sources, built with the cross compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
elseif(RUKHT_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
