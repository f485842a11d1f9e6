# The web edition with Debian's emscripten: C++ to WebAssembly, with wasm exceptions.
# The build-time tools are not built here: KUIMARU_HOST_TOOLS names the host-tools.cmake file
# that a native build of them exported (see ./build-web).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Debian's compiler cache is frozen and lies under /usr/share; the build uses a cache of its
# own, links to the frozen one, so that nothing is written there (not even the cache's lock).
get_filename_component(kuimaru_emscripten_cache ${CMAKE_CURRENT_LIST_DIR}/../build/emscripten-cache
                       ABSOLUTE)
if(NOT EXISTS ${kuimaru_emscripten_cache}/sysroot)
  file(MAKE_DIRECTORY ${kuimaru_emscripten_cache})
  execute_process(COMMAND cp -rs /usr/share/emscripten/cache/. ${kuimaru_emscripten_cache}/
                  RESULT_VARIABLE copied)
  file(REMOVE ${kuimaru_emscripten_cache}/cache.lock)
  if(NOT copied EQUAL 0)
    message(FATAL_ERROR "cannot make the emscripten cache ${kuimaru_emscripten_cache}")
  endif()
endif()
# emcc's optimizer finds Debian's acorn only through NODE_PATH. The configure checks take the
# variables from here, the build's compilations and links from the launcher.
set(kuimaru_emscripten_environment NODE_PATH=/usr/share/nodejs EM_CACHE=${kuimaru_emscripten_cache})
set(ENV{NODE_PATH} /usr/share/nodejs)
set(ENV{EM_CACHE} ${kuimaru_emscripten_cache})
set(CMAKE_CXX_COMPILER_LAUNCHER env ${kuimaru_emscripten_environment})
set(CMAKE_CXX_LINKER_LAUNCHER env ${kuimaru_emscripten_environment})

# Without an exceptions flag em++ ignores every catch and the first error ends the program.
# Wasm's own exceptions: smaller and faster than those emulated in JavaScript.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
# Node's fetch cannot load a file: the command-line build loads its .wasm from the disk.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch CACHE STRING "" FORCE)
