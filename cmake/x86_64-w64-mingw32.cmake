# 64-bit Windows programs, run here under Wine (wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUARZEL_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Windows XP x64 (NT 5.2) and later.
set(QUARZEL_WIN32_WINNT 0x0502)
