# Installs the game's generated files, listed one a line in BELLFIRE_GAME_FILE_LIST and found in
# BELLFIRE_BIN_DIR, under BELLFIRE_DATA_DESTINATION, keeping their names and sub-folders.
file(STRINGS "${BELLFIRE_GAME_FILE_LIST}" files ENCODING UTF-8)
if(NOT files)
  message(FATAL_ERROR "No game files listed in ${BELLFIRE_GAME_FILE_LIST}: build the game first")
endif()
foreach(file IN LISTS files)
  get_filename_component(folder "${CMAKE_INSTALL_PREFIX}/${BELLFIRE_DATA_DESTINATION}/${file}" DIRECTORY)
  file(INSTALL DESTINATION "${folder}" TYPE FILE FILES "${BELLFIRE_BIN_DIR}/${file}")
endforeach()
