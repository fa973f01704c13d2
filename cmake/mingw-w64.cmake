# What both Windows toolchains share: Debian's mingw-w64 cross compilers and
# programs that run alone on a bare Windows. QUARZEL_MINGW_TRIPLET names the
# compiler.
#
# The threads variant: posix by default, whose std::mutex GoogleTest needs;
# it brings winpthread, which calls GetTickCount64, so its programs need
# Windows Vista. The win32 variant's run-time runs on Windows XP, but builds
# no GoogleTest: the windows-xp preset builds the programs alone with it.
set(QUARZEL_MINGW_THREADS posix CACHE STRING "Threads variant of mingw-w64: posix or win32")
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QUARZEL_MINGW_TRIPLET}-gcc-${QUARZEL_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${QUARZEL_MINGW_TRIPLET}-g++-${QUARZEL_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${QUARZEL_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QUARZEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# libgcc, libstdc++ (and winpthread) linked in: the programs import nothing but
# Windows' own DLLs.
#
# The same source builds the same bytes in any folder at any time: no build
# path in the programs (__FILE__, debugging information) and no link time in
# the PE header.
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
