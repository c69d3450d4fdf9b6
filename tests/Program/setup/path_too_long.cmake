# A data folder whose path is longer than the system allows.
string(REPEAT "x" 250 part)
string(REPEAT "/${part}" 20 tail)
set(DATA_DIR_ARG "${DATA_DIR}${tail}")
