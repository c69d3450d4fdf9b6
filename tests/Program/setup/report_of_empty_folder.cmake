# A data folder without analytics records.
file(MAKE_DIRECTORY ${DATA_DIR})
set(EXTRA_ARGS --report ${DATA_DIR})
