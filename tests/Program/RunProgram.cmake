# Runs PROGRAM with ARGS (separated by |) and a fresh DATA_DIR, and checks its exit status, that
# EXPECTED_OUTPUT appears in what it printed and that FORBIDDEN_OUTPUT (when given) does not.
# ENVIRONMENT (NAME=value pairs separated by |) is set for the run; SETUP_SCRIPT (when given) is
# run first with DATA_DIR set, to lay out the data folder; it may set DATA_DIR_ARG (the folder
# passed to --data-dir), EXTRA_ARGS (more flags) and CHECK_SCRIPT (run after the program).
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" ENVIRONMENT "${ENVIRONMENT}")
file(REMOVE_RECURSE ${DATA_DIR} ${DATA_DIR}-back)
set(DATA_DIR_ARG ${DATA_DIR})
set(EXTRA_ARGS "")
set(CHECK_SCRIPT "")
if(SETUP_SCRIPT)
  include(${SETUP_SCRIPT})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} ${PROGRAM} ${ARGS} ${EXTRA_ARGS}
                        --data-dir ${DATA_DIR_ARG}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL EXPECTED_STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED_STATUS}\n${out}\n${err}")
endif()
string(FIND "${out}${err}" "${EXPECTED_OUTPUT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "output lacks '${EXPECTED_OUTPUT}':\n${out}\n${err}")
endif()
if(FORBIDDEN_OUTPUT)
  string(FIND "${out}${err}" "${FORBIDDEN_OUTPUT}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "output has '${FORBIDDEN_OUTPUT}':\n${out}\n${err}")
  endif()
endif()
if(CHECK_SCRIPT)
  include(${CHECK_SCRIPT})
endif()
