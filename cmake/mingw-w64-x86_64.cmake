# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so std::thread and
# std::mutex work), tests run under Wine. Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PM_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PM_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PM_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PM_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PM_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A program with no DLL of the compiler beside it: the C++ run-time and the thread library
# are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs every test binary through Wine, in the prefix that scripts/test-windows.sh makes.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
