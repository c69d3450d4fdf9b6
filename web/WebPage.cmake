# The page: figforge.js (the loader), figforge.wasm, figforge.data (content/ and the font the
# text is drawn in) and index.html, written into FF_WEB_SITE_DIR as a folder of static files.
#
# Asyncify lets the frame loop give the page back to the browser once a frame (Present waits
# for the next animation frame), so the program's own loops (the game's, the bot's) run
# unchanged on the page's one thread.
set(ff_web_dir ${PROJECT_SOURCE_DIR}/web)
set(ff_web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

add_executable(figforge_web figforge.web.cpp)
target_compile_options(figforge_web PRIVATE ${FF_WARNINGS})
target_link_libraries(figforge_web PRIVATE ff_app)
set_target_properties(figforge_web PROPERTIES OUTPUT_NAME figforge SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${FF_WEB_SITE_DIR})
target_link_options(figforge_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString
  # SDL's Web Audio backend calls these; the library build from source does not pull them in.
  # (read from a file: their names begin with a dollar sign, which no shell layer keeps).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${ff_web_dir}/library_funcs.json
  "SHELL:--pre-js ${ff_web_dir}/pre.js"
  # SHELL: keeps each flag with its value (CMake folds repeated options into one).
  "SHELL:--preload-file ${FF_CONTENT_ROOT}@/content"
  "SHELL:--preload-file ${ff_web_font}@${ff_web_font}")
set_property(TARGET figforge_web APPEND PROPERTY LINK_DEPENDS ${ff_web_dir}/pre.js)

# The privacy and terms pages sit beside index.html as files of their own: the configured links
# name them by a path relative to the page, which a new tab of the browser opens.
add_custom_command(TARGET figforge_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ff_web_dir}/index.html ${FF_WEB_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${FF_CONTENT_ROOT}/legal ${FF_WEB_SITE_DIR}/legal)

# figforge_frames: the headless game under node, for the frame cost beside the native build's
# (docs/PERFORMANCE.md). Reads content/ and writes its data folder on the real file system.
add_executable(figforge_frames ${ff_web_dir}/bench/FrameCost.cpp)
target_compile_options(figforge_frames PRIVATE ${FF_WARNINGS})
target_link_libraries(figforge_frames PRIVATE ff_app)
set_target_properties(figforge_frames PROPERTIES SUFFIX ".js")
target_link_options(figforge_frames PRIVATE -sENVIRONMENT=node -sNODERAWFS=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sEXIT_RUNTIME=1)
