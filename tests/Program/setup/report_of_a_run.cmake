# A data folder with the analytics records of a short run; --report points at it.
file(WRITE ${DATA_DIR}/analytics.jsonl
     "{\"granted\":true,\"time\":\"2026-12-23T16:00:00.000Z\",\"type\":\"consent\"}\n"
     "{\"name\":\"level_start\",\"params\":{\"level_id\":0},\"time\":\"2026-12-23T16:00:01.000Z\",\"type\":\"event\"}\n"
     "{\"name\":\"ad_impression\",\"params\":{\"value\":0.012},\"time\":\"2026-12-23T16:00:30.000Z\",\"type\":\"event\"}\n"
     "{\"name\":\"level_complete\",\"params\":{\"level_id\":0},\"time\":\"2026-12-23T16:01:00.000Z\",\"type\":\"event\"}\n")
set(EXTRA_ARGS --report ${DATA_DIR})
set(CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/report_written.cmake)
