include(CMakePackageConfigHelpers)

# Install components: runtime (the libraries a host ships), development
# (headers, import libraries, the CMake and pkg-config files), tools
# (okel-inspect) and examples (the About box).

# Hosts link Okel::Okel.
set_target_properties(okel PROPERTIES EXPORT_NAME Okel)

install(TARGETS okel EXPORT OkelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${OKEL_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/okel
    COMPONENT development)

# Where okel runs on the stand-in link manager, hosts and their tests drive it
# through Okel::LinkManagerStandIn.
if(TARGET okel_linkmanager)
    install(TARGETS okel_linkmanager EXPORT OkelTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
    install(FILES ${PROJECT_SOURCE_DIR}/dealer/standin/okelstandinlinkmanager.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/okel COMPONENT development)
endif()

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
    ${PROJECT_SOURCE_DIR}/cmake/OkelLint.cmake
    DESTINATION ${okel_cmake_dir} COMPONENT development)

# pkg-config, relocatable: the prefix is found from the file's own place.
if(WIN32)
    set(okel_plugin ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:okel>)
else()
    set(okel_plugin ${CMAKE_INSTALL_LIBDIR}/$<TARGET_SONAME_FILE_NAME:okel>)
endif()
file(RELATIVE_PATH okel_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" okel_pc_to_prefix "${okel_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/okel.pc.in ${PROJECT_BINARY_DIR}/okel.pc.configured @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/okel.pc INPUT ${PROJECT_BINARY_DIR}/okel.pc.configured)
install(FILES ${PROJECT_BINARY_DIR}/okel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)
