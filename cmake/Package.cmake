# cmake --install: the exchange library for other programs, as a CMake package and for
# pkg-config. The two static libraries and their public headers only; nothing of the tool.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(JWWGAIBU_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/JwwGaibu)

install(TARGETS myfunc jwwgaibu EXPORT JwwGaibuTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/jwwgaibu)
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
install(FILES ${PROJECT_BINARY_DIR}/package/jwwgaibu.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
