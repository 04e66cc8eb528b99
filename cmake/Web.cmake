# The web build (emscripten): included by the top-level CMakeLists in place of
# the desktop's package look-ups. The libraries come from scripts/web/deps,
# under TANGLET_WEB_PREFIX: SDL2 and Bullet built for wasm, the Dear ImGui
# core, and the header-only libraries copied from their Debian packages (their
# own CMake configs would add the host's /usr/include). pkg-config reads only
# the prefix's .pc files.
set(TANGLET_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "scripts/web/deps' output")
if(NOT EXISTS "${TANGLET_WEB_PREFIX}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "no wasm libraries in ${TANGLET_WEB_PREFIX}: run scripts/web/deps first")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${TANGLET_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
list(APPEND CMAKE_FIND_ROOT_PATH "${TANGLET_WEB_PREFIX}")

set(TANGLET_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(TANGLET_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# The tree throws and catches: WebAssembly's own exceptions (emscripten's
# JavaScript-based ones cost a trampoline per call that may throw, which
# halved the physics' speed). Worker threads decode images and sound and
# write the journals (wasm threads: the page is served cross-origin isolated).
add_compile_options(-fwasm-exceptions -pthread)
add_link_options(-fwasm-exceptions -pthread)
# libc++ 13 has only the Coroutines TS header (engine/core/Coroutine.h); clang
# warns on every coroutine that it resolves to it.
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(tanglet_web_headers INTERFACE)
target_include_directories(tanglet_web_headers SYSTEM INTERFACE "${TANGLET_WEB_PREFIX}/include")
add_library(fmt::fmt ALIAS tanglet_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS tanglet_web_headers)
add_library(glm::glm ALIAS tanglet_web_headers)
target_compile_definitions(tanglet_web_headers INTERFACE FMT_HEADER_ONLY=1)
add_library(tanglet_web_threads INTERFACE)
add_library(Threads::Threads ALIAS tanglet_web_threads)

# Where the packaged data sits in the page's file system.
set(TANGLET_ASSETS_DIR "/assets")
set(TANGLET_DEFAULT_FONT "/fonts/DejaVuSans.ttf")
set(TANGLET_FALLBACK_FONT "/fonts/NotoSansCJK-Subset.otf")
