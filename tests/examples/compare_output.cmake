# Runs the runner on a script and compares what it prints (stdout and stderr) with a golden file,
# and optionally checks a file it wrote with a program.
# The files the script writes go to a temporary folder made for this run and removed after it.
execute_process(COMMAND mktemp -d RESULT_VARIABLE made OUTPUT_VARIABLE out_folder OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make a temporary folder")
endif()
execute_process(COMMAND ${RUNNER} --out ${out_folder} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
# SOUND_CHECK: a program and a file the script wrote, which the program checks.
if(SOUND_CHECK)
  list(GET SOUND_CHECK 0 check_program)
  list(GET SOUND_CHECK 1 check_file)
  execute_process(COMMAND ${check_program} ${out_folder}/${check_file}
                  ERROR_VARIABLE check_err RESULT_VARIABLE check_status)
endif()
file(REMOVE_RECURSE ${out_folder})
if(SOUND_CHECK AND NOT check_status EQUAL 0)
  message(FATAL_ERROR "${check_file} fails its check:\n${check_err}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "runner exited with ${status}\n${out}\n${err}")
endif()
file(READ ${GOLDEN} expected)
if(NOT "${out}${err}" STREQUAL "${expected}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/tour.actual "${out}${err}")
  message(FATAL_ERROR "output differs from ${GOLDEN}; actual output in ${CMAKE_CURRENT_BINARY_DIR}/tour.actual\n${out}${err}")
endif()
