include(CMakePackageConfigHelpers)

# Install components, each whole on its own: runtime (the library a host
# ships), development (headers, import library, the CMake and pkg-config
# files), tools (okel-inspect, its export file and okel_lint_bundle) and
# examples (the About box). Nothing of the stand-in link manager is installed.

# Hosts link Okel::Okel.
set_target_properties(okel PROPERTIES EXPORT_NAME Okel)

install(TARGETS okel EXPORT OkelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${OKEL_PUBLIC_HEADERS} ${PROJECT_BINARY_DIR}/include/okel/okel_version.h
    ${OKEL_CLASS_HEADERS}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/okel COMPONENT development)

# Every configuration installs into one prefix (on Windows, Debug's files are
# okeld.*): the export writes a file per configuration beside OkelTargets.cmake,
# and an install removes the others' only where OkelTargets.cmake changes, so
# it and OkelConfig.cmake are the same from every configuration. The package
# finds the plug-in file of the host's configuration from the imported target.
set(okel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Okel)
install(EXPORT OkelTargets NAMESPACE Okel:: DESTINATION ${okel_cmake_dir} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OkelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/OkelConfig.cmake
    INSTALL_DESTINATION ${okel_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OkelConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/OkelConfig.cmake
    ${PROJECT_BINARY_DIR}/OkelConfigVersion.cmake
    DESTINATION ${okel_cmake_dir} COMPONENT development)

# The package's Tools component: read by OkelConfig.cmake where installed.
if(TARGET okel-inspect)
    install(EXPORT OkelToolsTargets NAMESPACE Okel:: DESTINATION ${okel_cmake_dir} COMPONENT tools)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/OkelLint.cmake
        DESTINATION ${okel_cmake_dir} COMPONENT tools)
endif()

# pkg-config, relocatable: the prefix is found from the file's own place.
# pkg-config knows no configurations, so each file name of the library has a
# .pc of that name: okel.pc, and on Windows okeld.pc for Debug.
file(RELATIVE_PATH okel_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" okel_pc_to_prefix "${okel_pc_to_prefix}")
set(okel_plugin_file ${OKEL_PLUGIN_INSTALL_FILE})
set(okel_link_name $<TARGET_LINKER_FILE_BASE_NAME:okel>)
set(okel_pc_file ${PROJECT_BINARY_DIR}/$<TARGET_FILE_BASE_NAME:okel>.pc)
configure_file(${PROJECT_SOURCE_DIR}/cmake/okel.pc.in ${PROJECT_BINARY_DIR}/okel.pc.configured @ONLY)
file(GENERATE OUTPUT ${okel_pc_file} INPUT ${PROJECT_BINARY_DIR}/okel.pc.configured)
install(FILES ${okel_pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)
