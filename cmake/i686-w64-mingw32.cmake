# 32-bit Windows programs, run here under 32-bit Wine through qemu-i386 where
# scripts/setup-wine32.sh could set that up (this kernel runs no 32-bit code).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUARZEL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Windows XP (NT 5.1) and later: a function newer than that does not compile.
set(QUARZEL_WIN32_WINNT 0x0501)
