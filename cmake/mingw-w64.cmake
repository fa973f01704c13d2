# What both Windows toolchains share: Debian's mingw-w64 cross compilers in
# their posix threads variant (std::thread and the rest of <thread>, which the
# tests use), programs that run alone on a bare Windows, and Wine to run them
# here. QUARZEL_MINGW_TRIPLET names the compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QUARZEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUARZEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUARZEL_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QUARZEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# libgcc, libstdc++ and winpthread linked in: the programs import nothing but
# Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
