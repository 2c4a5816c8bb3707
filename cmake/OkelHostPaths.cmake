# The build folder is laid out as an install is (programs in bin, libraries
# in lib, ...), so that a program finds what it needs by one relative path,
# fixed when it is built, in the build tree and once installed anywhere.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})

# okel_relative_path(<variable> <from-dir> <to-dir>): the path from one
# install folder to another, both relative to the prefix; empty for the same.
function(okel_relative_path variable from to)
    file(RELATIVE_PATH relative /${from} /${to})
    if(relative)
        string(APPEND relative /)
    endif()
    set(${variable} ${relative} PARENT_SCOPE)
endfunction()

# Where a plug-in file lies, relative to the prefix (and to the build
# folder), and the name it goes by: the library's own file, by the name that a
# runtime update of the same major version keeps (the SONAME link; on Windows
# the DLL, in the programs' folder, where Windows finds it).
if(WIN32)
    set(OKEL_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
    set(okel_plugin_name_expression TARGET_FILE_NAME)
else()
    set(OKEL_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR})
    set(okel_plugin_name_expression TARGET_SONAME_FILE_NAME)
endif()
# The installed product's plug-in file.
set(OKEL_PLUGIN_INSTALL_FILE ${OKEL_PLUGIN_INSTALL_DIR}/$<${okel_plugin_name_expression}:okel>)

# okel_host_program(<target> <install-dir>)
#
# A program installed in <install-dir> (relative to the prefix) that loads
# the okel plug-in as a host does: it gets OKEL_DEFAULT_PLUGIN, the path of
# OKEL_HOST_LIBRARY's file relative to its own folder, and is built into the
# same place below the build folder.
function(okel_host_program target install_dir)
    okel_relative_path(relative ${install_dir} ${OKEL_PLUGIN_INSTALL_DIR})
    set(plugin ${relative}$<${okel_plugin_name_expression}:${OKEL_HOST_LIBRARY}>)
    target_compile_definitions(${target} PRIVATE OKEL_DEFAULT_PLUGIN="${plugin}")
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${install_dir})
endfunction()
