# Static 32-bit x86 programs, run under qemu-i386 user-mode emulation: the
# kernel of our build machines does not execute 32-bit programs itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
# Debian's qemu-user-static names its program qemu-i386-static; without
# binfmt_misc nothing else would run the tests.
find_program(QUARZEL_QEMU_I386 NAMES qemu-i386-static qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARZEL_QEMU_I386})
