# Cross-compiling the Windows edition (64-bit) with Debian's mingw-w64, posix thread model.
# The build-time tools are not built here: KUIMARU_HOST_TOOLS names the host-tools.cmake file
# that a native build of them exported (see ./build-windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C++ runtime, libgcc and winpthread linked in, so that
# only Windows' own DLLs are needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# A release carries no symbols: half the size. Stripped here, once: the install rules leave it.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

