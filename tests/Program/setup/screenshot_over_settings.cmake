# --screenshot points at the settings file by another name (through the data folder's parent).
file(WRITE ${DATA_DIR}/persistent/settings.db "the player's save")
get_filename_component(name ${DATA_DIR} NAME)
set(EXTRA_ARGS --screenshot ${DATA_DIR}/../${name}/persistent/./settings.db)
set(CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/save_untouched.cmake)
