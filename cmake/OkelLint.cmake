# okel_lint_bundle(<target> [STRICT] [EXPECT <code>...] [RESOURCES <dir>])
#
# Lints the string files of <target>'s bundle with the installed okel-inspect
# each time the target is built, and fails the build on errors (with STRICT
# on warnings too). The files are <target>'s sources named InfoPlist.strings,
# or every <folder>.lproj/InfoPlist.strings below RESOURCES. EXPECT names the
# language codes the bundle must have a file for.
function(okel_lint_bundle target)
    cmake_parse_arguments(arg "STRICT" "RESOURCES" "EXPECT" ${ARGN})
    if(NOT TARGET Okel::okel-inspect)
        message(FATAL_ERROR "okel_lint_bundle: okel-inspect was not installed with Okel")
    endif()
    if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
        message(WARNING "okel_lint_bundle: okel-inspect cannot run on this machine; ${target} is not linted")
        return()
    endif()
    set(paths "")
    if(arg_RESOURCES)
        list(APPEND paths ${arg_RESOURCES})
    else()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            get_filename_component(name ${source} NAME)
            if(name STREQUAL "InfoPlist.strings")
                get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
                list(APPEND paths ${path})
            endif()
        endforeach()
    endif()
    if(NOT paths)
        message(FATAL_ERROR "okel_lint_bundle: ${target} has no InfoPlist.strings source; name RESOURCES")
    endif()
    set(options "")
    if(arg_STRICT)
        list(APPEND options --strict)
    endif()
    if(arg_EXPECT)
        string(REPLACE ";" "," codes "${arg_EXPECT}")
        list(APPEND options --expect ${codes})
    endif()
    add_custom_command(TARGET ${target} PRE_LINK
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:Okel::okel-inspect> lint ${options} ${paths}
        COMMENT "okel-inspect lint: the bundle string files of ${target}"
        VERBATIM)
endfunction()
