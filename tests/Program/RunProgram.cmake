# Runs PROGRAM with ARGS (separated by |) and a fresh DATA_DIR, and checks its exit status and that
# EXPECTED_OUTPUT appears in what it printed.
string(REPLACE "|" ";" ARGS "${ARGS}")
file(REMOVE_RECURSE ${DATA_DIR})
execute_process(COMMAND ${PROGRAM} ${ARGS} --data-dir ${DATA_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL EXPECTED_STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED_STATUS}\n${out}\n${err}")
endif()
string(FIND "${out}${err}" "${EXPECTED_OUTPUT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "output lacks '${EXPECTED_OUTPUT}':\n${out}\n${err}")
endif()
