# Cross build for 64-bit Windows with MinGW-w64. The posix thread model is named explicitly: the
# win32 one has no std::thread or std::mutex, and the default alternative may point at either.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUMBREL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMBREL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMBREL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMBREL_MINGW}-windres)
set(CMAKE_AR ${LUMBREL_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${LUMBREL_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMBREL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and add_test run the Windows executables through Wine, in a prefix of the build's own.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH LUMBREL_SOURCE_DIR)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMBREL_SOURCE_DIR}/scripts/wine-run.sh)
