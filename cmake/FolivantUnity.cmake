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
# A batch must mean the same as its files one by one. scripts/unity_batches.py
# puts two files in one batch only where neither could change what a name of
# the other means (a file-local name the other also uses; the tests' own
# folivant::testing hiding GoogleTest's testing::), and keeps alone the
# files that could change any neighbour's (a `using namespace` at file scope,
# Xlib's macros). It runs when the build is configured, and an edit of a test
# file configures it again.

option(FOLIVANT_UNITY "Compile the test programs in batches of files" OFF)
set(FOLIVANT_UNITY_BATCH_SIZE 8 CACHE STRING "Most files in one translation unit of a unity build")

if(FOLIVANT_UNITY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/unity_batches.py ${FOLIVANT_UNITY_BATCH_SIZE}
    OUTPUT_VARIABLE folivant_unity_lines
    RESULT_VARIABLE folivant_unity_result)
  if(NOT folivant_unity_result EQUAL 0)
    message(FATAL_ERROR "scripts/unity_batches.py failed: ${folivant_unity_result}")
  endif()
  # One "batch<TAB>path" a line; the batch "-" is a file compiled alone.
  string(STRIP "${folivant_unity_lines}" folivant_unity_lines)
  string(REPLACE "\n" ";" folivant_unity_lines "${folivant_unity_lines}")
  set(folivant_unity_batches "")
  foreach(line ${folivant_unity_lines})
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 batch)
    list(GET fields 1 path)
    if(NOT batch STREQUAL "-")
      list(APPEND folivant_unity_batches ${batch})
      list(APPEND folivant_unity_batch_${batch} ${CMAKE_SOURCE_DIR}/${path})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folivant_unity_batches)
  file(GLOB_RECURSE folivant_unity_checked ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${folivant_unity_checked} ${CMAKE_SOURCE_DIR}/scripts/unity_batches.py)
endif()

# folivant_unity(TARGET)
# Called where TARGET is made: the files' properties belong to that folder.
# A file in no batch is compiled alone.
function(folivant_unity target)
  if(NOT FOLIVANT_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(batch ${folivant_unity_batches})
    set_source_files_properties(${folivant_unity_batch_${batch}} PROPERTIES UNITY_GROUP ${batch})
  endforeach()
endfunction()
