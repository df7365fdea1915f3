# Cross build of the Windows x64 DLL with the mingw-w64 compilers of a
# Debian machine (packages g++-mingw-w64-x86-64-posix, binutils-mingw-w64).
# The posix thread model is the one whose C++ runtime has std::thread.
# Test programs run through Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(PULLFILE_MINGW_PREFIX x86_64-w64-mingw32)

find_program(PULLFILE_MINGW_CC NAMES ${PULLFILE_MINGW_PREFIX}-gcc-posix ${PULLFILE_MINGW_PREFIX}-gcc
             REQUIRED)
find_program(PULLFILE_MINGW_CXX NAMES ${PULLFILE_MINGW_PREFIX}-g++-posix ${PULLFILE_MINGW_PREFIX}-g++
             REQUIRED)
set(CMAKE_C_COMPILER ${PULLFILE_MINGW_CC})
set(CMAKE_CXX_COMPILER ${PULLFILE_MINGW_CXX})
set(CMAKE_RC_COMPILER ${PULLFILE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PULLFILE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes (libgcc, libstdc++, winpthread) go into every
# binary, so that pullfile.dll needs only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest (and the test discovery after each build) runs the .exe files
# through Wine, with its debug chatter off.
find_program(PULLFILE_WINE NAMES wine wine64)
if(PULLFILE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND};-E;env;WINEDEBUG=-all;${PULLFILE_WINE})
endif()

# Binutils of the same target, for the export table check.
find_program(PULLFILE_OBJDUMP NAMES ${PULLFILE_MINGW_PREFIX}-objdump)
find_program(PULLFILE_NM NAMES ${PULLFILE_MINGW_PREFIX}-nm)
