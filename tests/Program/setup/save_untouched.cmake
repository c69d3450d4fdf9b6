file(READ ${DATA_DIR}/persistent/settings.db save)
if(NOT save STREQUAL "the player's save")
  message(FATAL_ERROR "the settings file was changed: '${save}'")
endif()
