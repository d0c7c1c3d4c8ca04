# Runs the runner on a script and compares what it prints (stdout and stderr) with a golden file.
# The files the script writes go to a temporary folder made for this run and removed after it.
execute_process(COMMAND mktemp -d RESULT_VARIABLE made OUTPUT_VARIABLE out_folder OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make a temporary folder")
endif()
execute_process(COMMAND ${RUNNER} --out ${out_folder} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(REMOVE_RECURSE ${out_folder})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "runner exited with ${status}\n${out}\n${err}")
endif()
file(READ ${GOLDEN} expected)
if(NOT "${out}${err}" STREQUAL "${expected}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/tour.actual "${out}${err}")
  message(FATAL_ERROR "output differs from ${GOLDEN}; actual output in ${CMAKE_CURRENT_BINARY_DIR}/tour.actual\n${out}${err}")
endif()
