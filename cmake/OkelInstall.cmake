include(CMakePackageConfigHelpers)

# Hosts link Okel::Okel.
set_target_properties(okel PROPERTIES EXPORT_NAME Okel)

install(TARGETS okel EXPORT OkelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${OKEL_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/okel)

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
