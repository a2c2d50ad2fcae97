# The linker. The test programs and benchmarks link the whole program with its
# debug information; lld links them several times faster than the default GNU
# ld. Where it is not installed the default one is kept. FOLIVANT_LINKER names
# a linker, or "default" for the compiler's own. mold is not chosen by itself:
# Debian 12's mold (1.10) wrote a test program whose read-only-after-
# relocation segment the loader could not protect, so the program did not
# start.

set(FOLIVANT_LINKER "" CACHE STRING "Linker to use: lld, mold or default (empty: lld where it works)")

include(CheckLinkerFlag)
if(FOLIVANT_LINKER STREQUAL "")
  set(folivant_linkers lld)
elseif(FOLIVANT_LINKER STREQUAL "default")
  set(folivant_linkers "")
else()
  set(folivant_linkers ${FOLIVANT_LINKER})
endif()
foreach(linker ${folivant_linkers})
  check_linker_flag(CXX "-fuse-ld=${linker}" FOLIVANT_LINKER_${linker}_WORKS)
  if(FOLIVANT_LINKER_${linker}_WORKS)
    add_link_options(-fuse-ld=${linker})
    message(STATUS "Linking with ${linker}")
    break()
  elseif(NOT FOLIVANT_LINKER STREQUAL "")
    message(FATAL_ERROR "FOLIVANT_LINKER=${FOLIVANT_LINKER}: the compiler cannot link with it")
  endif()
endforeach()
