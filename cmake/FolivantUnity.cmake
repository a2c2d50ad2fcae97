# Unity builds of the folder libraries and the test programs. Most files are
# small and spend most of their compile time parsing the same Qt, GoogleTest
# and standard headers; compiling a batch of them as one translation unit
# parses those headers once per batch, and writes the inline functions they
# share once. FOLIVANT_UNITY turns it on (CI's clean builds); developers'
# builds keep one object per file, so that an edit rebuilds one file.
#
# A folder library is a static library, and a program takes from it only the
# objects it needs; a batch object brings its neighbours' code along. So a
# library file that calls into a folder its library does not link (a program
# that links only that library, as the tests' peer programs link only app/,
# must not get the file along with a neighbour) is compiled alone. The
# program's composition root, which calls into every folder, is a library of
# its own (program/) for the same reason. The neighbours a batch brings
# along otherwise cost only size: the libraries' objects set up no state of
# their own when a program starts, beyond constant tables and the time the
# process started (platform/process_start_time.h).
#
# A batch must mean the same as its files one by one. scripts/unity_batches.py
# puts two files in one batch only where neither could change what a name of
# the other means (a file-local name or a using-declaration the other also
# uses; the tests' own folivant::testing hiding GoogleTest's testing::), and
# keeps alone the files that could change any neighbour's (a `using
# namespace` at file scope, Xlib's macros). It runs when the build is
# configured, and an edit of a library or test file configures it again.

option(FOLIVANT_UNITY "Compile the folder libraries and test programs in batches of files" OFF)
set(FOLIVANT_UNITY_BATCH_SIZE 12 CACHE STRING "Most files in one translation unit of a unity build")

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
  set(folivant_unity_checked "")
  foreach(line ${folivant_unity_lines})
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 batch)
    list(GET fields 1 path)
    list(APPEND folivant_unity_checked ${CMAKE_SOURCE_DIR}/${path})
    if(NOT batch STREQUAL "-")
      list(APPEND folivant_unity_batches ${batch})
      list(APPEND folivant_unity_batch_${batch} ${CMAKE_SOURCE_DIR}/${path})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folivant_unity_batches)
  # The script lists every file it read; a new file is found by the
  # folders' own globs, which configure the build again.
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
  # GCC warns of a class with a member of a type from an anonymous namespace
  # when the class is defined outside the main file, as in a header. A
  # batch includes its files, so a .cpp file's own classes would draw it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  foreach(batch ${folivant_unity_batches})
    set_source_files_properties(${folivant_unity_batch_${batch}} PROPERTIES UNITY_GROUP ${batch})
  endforeach()
endfunction()
