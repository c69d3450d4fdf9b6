# A data folder with a saved game; --record points at its settings file.
file(WRITE ${DATA_DIR}/persistent/settings.db "the player's save")
set(EXTRA_ARGS --record ${DATA_DIR}/persistent/settings.db)
set(CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/save_untouched.cmake)
