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
    gtest_discover_tests(${id}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "FOLIVANT_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                 ENVIRONMENT_MODIFICATION "LD_LIBRARY_PATH=path_list_prepend:${CMAKE_BINARY_DIR}"
                 LABELS "plain")
  endif()
  if(gui AND FOLIVANT_GUI_TESTS)
    add_executable(${id}_gui_tests ${gui})
    target_link_libraries(${id}_gui_tests PRIVATE ${ARG_LIBS} folivant_test_support_gui)
    folivant_unity(${id}_gui_tests)
    gtest_discover_tests(${id}_gui_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "FOLIVANT_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                 ENVIRONMENT_MODIFICATION "LD_LIBRARY_PATH=path_list_prepend:${CMAKE_BINARY_DIR}"
                 LABELS "gui")
  endif()
endfunction()
