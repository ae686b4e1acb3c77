# Cross build for 32-bit Windows (x86, also run by 64-bit and ARM Windows), one static exe.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PIMORO_MINGW_TRIPLE i686-w64-mingw32)
set(PIMORO_WINE_NAMES wine)
# Doubles computed in SSE2 registers, not in x87 extended precision: the number text of the file
# must come out byte for byte as in the 64-bit program.
set(PIMORO_MINGW_ARCH_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
