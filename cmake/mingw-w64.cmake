# What both Windows cross builds share; the toolchain files set PIMORO_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${PIMORO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIMORO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PIMORO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${PIMORO_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${PIMORO_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# The prefixes given in CMAKE_PREFIX_PATH (a cross install of the library, say) are searched as
# they stand, beside the cross compiler's own root.
set(CMAKE_FIND_ROOT_PATH /usr/${PIMORO_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLLs beside the exe.
set(CMAKE_CXX_FLAGS_INIT "${PIMORO_MINGW_ARCH_FLAGS}")
# -O2, not -O3: GCC 12's -O3 inlining raises a false -Wrestrict inside std::string's operator+.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")
# No link time in the header, so that one commit always gives the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
# The same for the library's DLL: it needs nothing beside it either.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")

# Lets ctest run Windows binaries through Wine when a project adds any.
find_program(PIMORO_WINE NAMES ${PIMORO_WINE_NAMES} PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(PIMORO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PIMORO_WINE})
endif()

# GoogleTest is not built for mingw here: the unit tests run natively; the exe is tested under Wine.
set(PIMORO_TESTS OFF CACHE BOOL "Build the unit tests")
