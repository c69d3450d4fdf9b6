# Records a headless run's touches, then replays them twice with the same seed and a remote
# configuration of the data folder's own, each time in a fresh data folder: the log lines,
# the analytics and crash records (times aside) and the settings file must be the same.
set(seed 7)
set(frames 900)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --seed ${seed}
                        --data-dir ${WORK_DIR}/recorder --record ${WORK_DIR}/touches.txt
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "recording run: exit status ${status}")
endif()

foreach(run a b)
  set(dir ${WORK_DIR}/${run})
  file(WRITE ${dir}/remote_config.json
       "{\"INTERSTITIALS_ACTIVE\": \"true\", \"BANNERS_ACTIVE\": \"false\"}")
  execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --seed ${seed}
                          --data-dir ${dir} --replay ${WORK_DIR}/touches.txt
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE log_${run} TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run}: exit status ${status}\n${log_${run}}")
  endif()
  set(records_${run} "")
  foreach(name analytics.jsonl crash_reports.jsonl)
    if(EXISTS ${dir}/${name})
      file(READ ${dir}/${name} text)
      string(REGEX REPLACE "\"time\":\"[^\"]*\"" "" text "${text}")
      string(APPEND records_${run} "${text}")
    endif()
  endforeach()
  file(SHA256 ${dir}/persistent/settings.db settings_${run})
endforeach()

string(FIND "${log_a}" "remote configuration: 2 values" seen)
if(seen EQUAL -1)
  message(FATAL_ERROR "the remote configuration was not seen:\n${log_a}")
endif()
if(NOT log_a STREQUAL log_b)
  message(FATAL_ERROR "the log lines differ:\n--- a\n${log_a}\n--- b\n${log_b}")
endif()
if(records_a STREQUAL "" OR NOT records_a STREQUAL records_b)
  message(FATAL_ERROR "the records differ:\n--- a\n${records_a}\n--- b\n${records_b}")
endif()
if(NOT settings_a STREQUAL settings_b)
  message(FATAL_ERROR "the settings files differ")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
