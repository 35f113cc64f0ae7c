# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix thread
# model, so std::thread and std::mutex work). Used to build Qt for Windows and,
# chain-loaded by that Qt's qt.toolchain.cmake, to build Kromlo.exe with it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KROMLO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KROMLO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KROMLO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KROMLO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KROMLO_MINGW_TRIPLE}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${KROMLO_MINGW_TRIPLE}-ranlib CACHE FILEPATH "Ranlib")

# Headers and libraries come from the MinGW sysroot (and the Qt prefix that
# qt.toolchain.cmake adds); programs such as moc and rcc from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KROMLO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
