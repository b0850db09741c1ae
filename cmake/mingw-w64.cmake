# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix thread
# model (the win32 model of GCC 12 lacks std::mutex and std::thread).
# Test programs run under Wine through scripts/wine-run.sh.
# Libraries are looked for in the mingw sysroot and in the prefix that
# scripts/windows-deps.sh fills (VINEGRID_MINGW_PREFIX in the environment,
# ~/.cache/vinegrid-mingw when unset).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
if(NOT VINEGRID_MINGW_PREFIX)
  if(DEFINED ENV{VINEGRID_MINGW_PREFIX})
    set(VINEGRID_MINGW_PREFIX $ENV{VINEGRID_MINGW_PREFIX} CACHE PATH "Windows libraries")
  else()
    set(VINEGRID_MINGW_PREFIX $ENV{HOME}/.cache/vinegrid-mingw CACHE PATH "Windows libraries")
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH ${VINEGRID_MINGW_PREFIX} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
