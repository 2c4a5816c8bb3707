include(CMakePackageConfigHelpers)

# Hosts link Okel::Okel.
set_target_properties(okel PROPERTIES EXPORT_NAME Okel)

install(TARGETS okel EXPORT OkelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${OKEL_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/okel)

# Where okel runs on the stand-in link manager, hosts and their tests drive it
# through Okel::LinkManagerStandIn.
if(TARGET okel_linkmanager)
    install(TARGETS okel_linkmanager EXPORT OkelTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/dealer/standin/okelstandinlinkmanager.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/okel)
endif()

set(okel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Okel)
install(EXPORT OkelTargets NAMESPACE Okel:: DESTINATION ${okel_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OkelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/OkelConfig.cmake
    INSTALL_DESTINATION ${okel_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OkelConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/OkelConfig.cmake
    ${PROJECT_BINARY_DIR}/OkelConfigVersion.cmake
    DESTINATION ${okel_cmake_dir})
