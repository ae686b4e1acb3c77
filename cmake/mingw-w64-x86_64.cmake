# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads), one static exe.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PIMORO_MINGW_TRIPLE x86_64-w64-mingw32)
set(PIMORO_WINE_NAMES wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
