# Runs the runner on a script and compares what it prints (stdout and stderr) with a golden file.
execute_process(COMMAND ${RUNNER} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "runner exited with ${status}\n${out}\n${err}")
endif()
file(READ ${GOLDEN} expected)
if(NOT "${out}${err}" STREQUAL "${expected}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/tour.actual "${out}${err}")
  message(FATAL_ERROR "output differs from ${GOLDEN}; actual output in ${CMAKE_CURRENT_BINARY_DIR}/tour.actual\n${out}${err}")
endif()
