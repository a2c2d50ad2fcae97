# Unity builds of the test programs. Most test files are small and spend most
# of their compile time parsing the same Qt, GoogleTest and standard headers;
# compiling a batch of them as one translation unit parses those headers once
# per batch. FOLIVANT_UNITY turns it on (CI's clean builds); developers'
# builds keep one object per file, so that an edit rebuilds one file.
#
# The folder libraries stay one object per file: they are static libraries,
# and a program takes from them only the objects it needs. A batch object
# would bring its neighbours' code along, and with it calls into folders the
# program does not link (the peer programs of the tests link only app/).
#
# A batch must mean the same as its files one by one. The files that could
# change a neighbour's meaning (a file-local name another file also uses, a
# `using namespace` at file scope, Xlib's macros) are compiled on their own;
# scripts/unity_alone.py finds them when the build is configured, and an edit
# of a test file configures it again.

option(FOLIVANT_UNITY "Compile the test programs in batches of files" OFF)
set(FOLIVANT_UNITY_BATCH_SIZE 8 CACHE STRING "Files per translation unit in a unity build")

if(FOLIVANT_UNITY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/unity_alone.py
    OUTPUT_VARIABLE folivant_unity_alone
    RESULT_VARIABLE folivant_unity_alone_result)
  if(NOT folivant_unity_alone_result EQUAL 0)
    message(FATAL_ERROR "scripts/unity_alone.py failed: ${folivant_unity_alone_result}")
  endif()
  string(STRIP "${folivant_unity_alone}" folivant_unity_alone)
  string(REPLACE "\n" ";" folivant_unity_alone "${folivant_unity_alone}")
  list(TRANSFORM folivant_unity_alone PREPEND ${CMAKE_SOURCE_DIR}/)
  file(GLOB_RECURSE folivant_unity_checked ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${folivant_unity_checked} ${CMAKE_SOURCE_DIR}/scripts/unity_alone.py)
endif()

# folivant_unity(TARGET)
# Called where TARGET is made: the files' properties belong to that folder.
function(folivant_unity target)
  if(NOT FOLIVANT_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${FOLIVANT_UNITY_BATCH_SIZE})
  set_source_files_properties(${folivant_unity_alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
