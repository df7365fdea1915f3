# Cross build for 64-bit ARM Linux with the cross compilers of a Debian
# machine (packages g++-aarch64-linux-gnu, binutils-aarch64-linux-gnu).
# Test programs run under user-mode emulation (package qemu-user), with the
# target's C and C++ libraries from Debian's cross root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(PULLFILE_CROSS_PREFIX aarch64-linux-gnu)
set(PULLFILE_CROSS_ROOT /usr/${PULLFILE_CROSS_PREFIX})

find_program(PULLFILE_CROSS_CC NAMES ${PULLFILE_CROSS_PREFIX}-gcc REQUIRED)
find_program(PULLFILE_CROSS_CXX NAMES ${PULLFILE_CROSS_PREFIX}-g++ REQUIRED)
set(CMAKE_C_COMPILER ${PULLFILE_CROSS_CC})
set(CMAKE_CXX_COMPILER ${PULLFILE_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH ${PULLFILE_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest (and the test discovery after each build) runs the programs through
# qemu, which takes the dynamic loader and the shared libraries of the
# target from the cross root.
find_program(PULLFILE_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
if(PULLFILE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PULLFILE_QEMU};-L;${PULLFILE_CROSS_ROOT})
endif()

# Binutils of the same target, for the export table check.
find_program(PULLFILE_NM NAMES ${PULLFILE_CROSS_PREFIX}-nm)
