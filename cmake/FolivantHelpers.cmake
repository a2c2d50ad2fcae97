include(FolivantUnity)

# folivant_folder_library(NAME FOLDER [LIBS ...])
# Builds every .cpp below FOLDER (except main.cpp at its top) into one static library.
function(folivant_folder_library name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/main.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  folivant_unity(${name})
endfunction()

option(FOLIVANT_TESTS_BY_PROGRAM
       "Register each test program as a few CTest tests (shards of it) rather than one CTest test a test" OFF)

# The longest a CTest test may run, seconds: scripts/test's --timeout for
# the plain and the sanitizer runs. The test mains' watchdog aborts a test
# that runs for a minute less than this, naming it (tests/support/test_watchdog.h).
if(FOLIVANT_SANITIZE)
  set(FOLIVANT_TEST_TIME_LIMIT 600)
else()
  set(FOLIVANT_TEST_TIME_LIMIT 300)
endif()

# GoogleTest's XML reports of the tests' runs, a folder for each test
# program: CTest counts a skipped test as passed, and a shard says nothing
# of the tests it skipped; scripts/test lists them from here
# (scripts/skipped_tests.py).
set(FOLIVANT_TEST_RESULTS_DIR ${CMAKE_BINARY_DIR}/test-results)

# folivant_program_tests(TARGET LABEL FILE_COUNT)
# The tests of one test program, for CTest. By default each test is a CTest
# test of its own (discovered when CTest runs), so that one can be picked by
# name and runs in a fresh process. With FOLIVANT_TESTS_BY_PROGRAM (CI's clean
# runs) the program runs in a few shards instead, GoogleTest's own
# (GTEST_TOTAL_SHARDS), one shard for about every six of its files: every
# test still runs, but a process is started for a shard rather than for each
# of two and a half thousand tests, which on two cores took several minutes
# of starting Qt and loading the programs alone.
function(folivant_program_tests target label file_count)
  set(environment "FOLIVANT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(library_path "LD_LIBRARY_PATH=path_list_prepend:${CMAKE_BINARY_DIR}")
  set(results ${FOLIVANT_TEST_RESULTS_DIR}/${target})
  if(NOT FOLIVANT_TESTS_BY_PROGRAM)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST XML_OUTPUT_DIR ${results}
      PROPERTIES ENVIRONMENT "${environment}"
                 ENVIRONMENT_MODIFICATION "${library_path}"
                 LABELS "${label}")
    return()
  endif()
  math(EXPR shards "(${file_count} + 5) / 6")
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name "${target}:${number}/${shards}")
    add_test(NAME "${name}" COMMAND ${target} --gtest_output=xml:${results}/shard-${number}-of-${shards}.xml)
    # A shard runs many tests, each finished within seconds: the whole
    # shard keeps to a single test's limit, and its watchdog names the
    # running test a minute before that limit is up.
    math(EXPR watchdog "${FOLIVANT_TEST_TIME_LIMIT} - 60")
    set_tests_properties("${name}" PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};FOLIVANT_TEST_PROGRAM_WATCHDOG_SECONDS=${watchdog}"
      ENVIRONMENT_MODIFICATION "${library_path}"
      LABELS "${label}"
      TIMEOUT ${FOLIVANT_TEST_TIME_LIMIT})
  endforeach()
endfunction()

# folivant_folder_tests(FOLDER LIBS ...)
# One test executable per top-level folder: tests/FOLDER/*_test.cpp, and a second
# one for the files named *_gui_test.cpp, which need widgets (label "gui").
# The program's modules are found by name through the build folder (the
# programs' run path); the sanitizer's dlopen wrapper hides the run path, so
# the tests also get the folder on LD_LIBRARY_PATH.
function(folivant_folder_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  set(plain "")
  set(gui "")
  foreach(f ${all})
    if(f MATCHES "_gui_test\\.cpp$")
      list(APPEND gui ${f})
    elseif(f MATCHES "_test\\.cpp$")
      list(APPEND plain ${f})
    endif()
  endforeach()
  string(REPLACE "/" "_" id ${folder})
  if(plain)
    add_executable(${id}_tests ${plain})
    target_link_libraries(${id}_tests PRIVATE ${ARG_LIBS} folivant_test_support)
    folivant_unity(${id}_tests)
    list(LENGTH plain count)
    folivant_program_tests(${id}_tests plain ${count})
  endif()
  if(gui AND FOLIVANT_GUI_TESTS)
    add_executable(${id}_gui_tests ${gui})
    target_link_libraries(${id}_gui_tests PRIVATE ${ARG_LIBS} folivant_test_support_gui)
    folivant_unity(${id}_gui_tests)
    list(LENGTH gui count)
    folivant_program_tests(${id}_gui_tests gui ${count})
  endif()
endfunction()
