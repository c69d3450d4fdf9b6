# The browser build (emscripten; scripts/web.sh sets it up): flags every target shares.
#
# - The C++ library of Debian's emscripten lacks a few C++20 headers; the web build alone puts
#   the platform layer's stand-ins for them ahead of the library's own (src/Platform/WebCompat).
# - Exceptions are off by default there; the framework catches and logs them, so they are on.
#   They stay JavaScript's: the frame loop's Asyncify cannot rewrite WebAssembly's own.
# - Link-time optimisation over the project's code: the game logic's frame is some 20% faster.
# - One thread: the page runs without the headers that shared memory needs, so nothing here
#   links pthreads.

set(FF_WEB_SITE_DIR "${PROJECT_BINARY_DIR}/site" CACHE PATH "Folder of the page's static files")

add_compile_options(-fexceptions -flto)
add_link_options(-fexceptions -flto)
# An optimised link looks for libraries in the sysroot's lto folder alone; the dependencies
# (scripts/web.sh) are plain objects beside it.
link_directories(${EMSCRIPTEN_SYSROOT}/lib/wasm32-emscripten)
include_directories(BEFORE SYSTEM ${FF_SOURCE_ROOT}/Platform/WebCompat)
