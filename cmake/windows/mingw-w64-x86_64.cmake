# Cross-building for Windows x86-64 with MinGW-w64 (Debian's POSIX-thread
# variant, which std::thread needs). Used both for Qt itself and for okel.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(okel_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${okel_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${okel_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${okel_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${okel_mingw_prefix})
# A Qt for MinGW given on the command line (CMAKE_PREFIX_PATH) is searched
# as it stands, not below the MinGW root.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
