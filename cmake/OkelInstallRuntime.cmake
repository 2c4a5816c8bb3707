# The install of a build whose development component is off
# (OKEL_INSTALL_DEVELOPMENT), as when okel is built within a host's project:
# the library that the host ships goes with the host's install, and nothing a
# host builds against (headers, import library, link name, package files),
# which is the host's own build's business.
install(TARGETS okel
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_SKIP
    # Named only because CMake would otherwise install the import library by
    # default.
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development EXCLUDE_FROM_ALL)
