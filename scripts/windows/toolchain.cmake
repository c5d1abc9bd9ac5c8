# Windows x86-64 with Debian 12's mingw-w64 gcc (POSIX threads), against a prefix of libraries
# built for it: -DTONNELIX_WINDOWS_LIBRARIES=DIR, or the environment's TONNELIX_WINDOWS_LIBRARIES
# (scripts/windows/libraries.sh prints the folder).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
if(NOT TONNELIX_WINDOWS_LIBRARIES AND DEFINED ENV{TONNELIX_WINDOWS_LIBRARIES})
    set(TONNELIX_WINDOWS_LIBRARIES "$ENV{TONNELIX_WINDOWS_LIBRARIES}")
endif()
if(NOT TONNELIX_WINDOWS_LIBRARIES)
    message(FATAL_ERROR "TONNELIX_WINDOWS_LIBRARIES names no folder: run scripts/windows/libraries.sh")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TONNELIX_WINDOWS_LIBRARIES)
# Headers, libraries and packages from mingw-w64 and the prefix only; programs from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TONNELIX_WINDOWS_LIBRARIES})
set(CMAKE_PREFIX_PATH ${TONNELIX_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config is this machine's, reading the prefix's own .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "${TONNELIX_WINDOWS_LIBRARIES}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# Qt's moc, rcc and uic are Debian's own, of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
# try_run(), CTest and the test discovery run the programs under Wine (scripts/windows/wine.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
