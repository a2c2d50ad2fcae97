# Starts the program, lets it run for two seconds and checks that it was
# still running then (timeout kills it), rather than failing at start.
foreach(dir "$ENV{HOME}" "$ENV{XDG_RUNTIME_DIR}" "$ENV{TMPDIR}")
  if(dir)
    file(MAKE_DIRECTORY "${dir}")
  endif()
endforeach()
execute_process(COMMAND timeout --signal=TERM 2 ${PROGRAM}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 124)
  message(FATAL_ERROR "folivant ended early with ${rc}: ${out} ${err}")
endif()
