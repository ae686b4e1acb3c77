# cmake --install: the exchange library for other programs, as a CMake package and for
# pkg-config. The two static libraries, the shared library of the C API and their public headers
# only; nothing of the tool. Cross builds for Windows install the same.
include(CMakePackageConfigHelpers)

set(JWWGAIBU_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/JwwGaibu)

# Whatever the static libraries link, their users link too: the threads library, when the
# library uses threads.
get_target_property(jwwgaibu_links jwwgaibu LINK_LIBRARIES)
get_target_property(myfunc_links myfunc LINK_LIBRARIES)
set(JWWGAIBU_DEPENDENCIES "")
set(JWWGAIBU_PC_LIBS_EXTRA "")
if("Threads::Threads" IN_LIST jwwgaibu_links OR "Threads::Threads" IN_LIST myfunc_links)
  set(JWWGAIBU_DEPENDENCIES "find_dependency(Threads)")
  set(JWWGAIBU_PC_LIBS_EXTRA " -pthread")
endif()

install(TARGETS myfunc jwwgaibu jwwgaibu_c EXPORT JwwGaibuTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${jwwgaibu_public_include}/jwwgaibu DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_BINARY_DIR}/generated/JwwGaibuVersion.h ${PROJECT_SOURCE_DIR}/conv/MyFunc.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/jwwgaibu)
install(EXPORT JwwGaibuTargets NAMESPACE JwwGaibu:: DESTINATION ${JWWGAIBU_CMAKE_DIR})

configure_package_config_file(cmake/JwwGaibuConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/JwwGaibuConfig.cmake
                              INSTALL_DESTINATION ${JWWGAIBU_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/JwwGaibuConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/JwwGaibuConfig.cmake
              ${PROJECT_BINARY_DIR}/package/JwwGaibuConfigVersion.cmake
        DESTINATION ${JWWGAIBU_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so the package may be moved after install.
file(RELATIVE_PATH JWWGAIBU_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" JWWGAIBU_PC_TO_PREFIX "${JWWGAIBU_PC_TO_PREFIX}")
configure_file(cmake/jwwgaibu.pc.in ${PROJECT_BINARY_DIR}/package/jwwgaibu.pc @ONLY)
# The C API names its shared library: -ljwwgaibu would find the static C++ library on Windows.
if(WIN32)
  set(JWWGAIBU_C_PC_LIBS "\${libdir}/jwwgaibu.lib")
else()
  set(JWWGAIBU_C_PC_LIBS "-L\${libdir} -ljwwgaibu")
endif()
configure_file(cmake/jwwgaibu-c.pc.in ${PROJECT_BINARY_DIR}/package/jwwgaibu-c.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/jwwgaibu.pc ${PROJECT_BINARY_DIR}/package/jwwgaibu-c.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
