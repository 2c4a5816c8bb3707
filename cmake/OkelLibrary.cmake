# okel_add_common_objects(<target> SOURCES <file>...)
#
# The sources that every variant of the library compiles alike, as an object
# library that okel_add_library(... COMMON <target>) links in: compiled once
# however many variants a build makes. Its meta-objects are compiled here
# too, so a variant must not list the same headers again.
function(okel_add_common_objects target)
    cmake_parse_arguments(arg "" "" "SOURCES" ${ARGN})
    add_library(${target} OBJECT ${arg_SOURCES})
    okel_library_settings(${target})
    # The objects end up in shared libraries.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# okel_add_library(<target> DEALER <win|mac> SOURCES <file>... COMMON <objects>
#                  [LINK <library>...] [DEFINITIONS <definition>...])
#
# Builds the okel shared library, which is also the Qt plug-in, from SOURCES
# and the objects of okel_add_common_objects(). The dealer only changes what
# the plug-in object creates, so the tests can build a second plug-in with
# the other dealer from the same sources. LINK and DEFINITIONS bring the link
# manager the top-level build chose; they reach SOURCES only, so what the
# link manager's declaration changes belongs there.
function(okel_add_library target)
    cmake_parse_arguments(arg "" "DEALER;COMMON" "SOURCES;LINK;DEFINITIONS" ${ARGN})

    # Not qt_add_plugin: in Qt 6.4 that makes a MODULE library, which hosts
    # cannot link against.
    qt_add_library(${target} SHARED ${arg_SOURCES} $<TARGET_OBJECTS:${arg_COMMON}>)
    okel_library_settings(${target})
    if(arg_DEALER STREQUAL "win")
        target_compile_definitions(${target} PRIVATE OKEL_DEALER_WIN)
    endif()
    target_link_libraries(${target} PRIVATE ${arg_LINK})
    target_compile_definitions(${target} PRIVATE ${arg_DEFINITIONS})
    set_target_properties(${target} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    # On Windows a Debug build is named as Qt names its own (okeld.dll,
    # okeld.lib), so that one prefix holds both configurations and a host of
    # each finds its own file.
    if(WIN32)
        set_target_properties(${target} PROPERTIES DEBUG_POSTFIX d)
    endif()
    # On ELF a host that links one okel file and loads another would have the
    # linked file's definitions answer for both: its vtables, meta-objects and
    # constructors are found first. Each file binds its own definitions.
    # (-Bsymbolic-functions is not enough: vtables and meta-objects are data.)
    if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        target_link_options(${target} PRIVATE "LINKER:-Bsymbolic")
    endif()
    if(WIN32)
        configure_file(${PROJECT_SOURCE_DIR}/cmake/okel_version.rc.in
            ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
        target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
        set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc APPEND PROPERTY
            COMPILE_DEFINITIONS $<$<CONFIG:Debug>:OKEL_DEBUG_BUILD>)
    endif()
endfunction()

# What the library's own code is compiled with, in the shared libraries and
# in their common objects alike: the exports, the include folders and Qt.
function(okel_library_settings target)
    target_compile_definitions(${target} PRIVATE
        OKEL_LIBRARY
        QT_NO_CAST_FROM_ASCII
        QT_NO_CAST_TO_ASCII)
    foreach(dir interface plugin dealer datacenter aes)
        target_include_directories(${target} PUBLIC
            $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${dir}>)
    endforeach()
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui)
    target_link_libraries(${target} PRIVATE okel_bundle)
endfunction()

# Copies of the public headers in the build tree's include/okel/, so that
# code in this tree includes <okel/name.h> exactly as a host does against the
# installed headers, and nothing there names the source tree. An edited header
# is copied again when CMake next runs, which the edit itself triggers.
function(okel_public_header_copies)
    foreach(header ${ARGN})
        get_filename_component(name ${header} NAME)
        configure_file(${PROJECT_SOURCE_DIR}/${header} ${PROJECT_BINARY_DIR}/include/okel/${name} COPYONLY)
    endforeach()
endfunction()

# okel_class_headers(<Class> <header> ...): <okel/Class>, which includes the
# class's header; the names go to OKEL_CLASS_HEADERS for the install.
function(okel_class_headers)
    set(files "")
    while(ARGN)
        list(POP_FRONT ARGN class header)
        set(file ${PROJECT_BINARY_DIR}/include/okel/${class})
        file(CONFIGURE OUTPUT ${file} CONTENT "#include \"${header}\"\n")
        list(APPEND files ${file})
    endwhile()
    set(OKEL_CLASS_HEADERS ${files} PARENT_SCOPE)
endfunction()
