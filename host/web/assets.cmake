# The browser page's pictures, sounds and music: those a native build of the game generated
# (BELLFIRE_WEB_ASSETS, its assets/ build folder, whose bin/ holds the game's files), the same
# files the desktop game reads.
if(NOT BELLFIRE_WEB_ASSETS OR NOT EXISTS ${BELLFIRE_WEB_ASSETS}/builtin_pictures.cpp)
  message(FATAL_ERROR "BELLFIRE_WEB_ASSETS must name a native build's assets folder")
endif()
add_custom_target(bellfire_assets)
add_library(bellfire_builtin_pictures STATIC ${BELLFIRE_WEB_ASSETS}/builtin_pictures.cpp)
target_include_directories(bellfire_builtin_pictures PUBLIC ${CMAKE_SOURCE_DIR})
