# okel_lint_bundle(<target> [STRICT] [EXPECT <code>...] [RESOURCES <dir>])
#
# Lints the string files of <target>'s bundle with the installed okel-inspect
# before the target is built, and fails the build on errors (with STRICT on
# warnings too). The lint reruns whenever one of the files changes, until it
# passes.
#
# The bundle is the Resources folder named by RESOURCES (relative to the
# calling CMakeLists.txt; a .app folder stands for its Contents/Resources),
# or else every folder that holds the .lproj folder of one of <target>'s
# sources named InfoPlist.strings; call the function after those sources are
# added. The whole folder is linted, as the dealer reads it, so that the
# folder checks and EXPECT see every language. EXPECT names the language
# codes the bundle must have a file for.
function(okel_lint_bundle target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "STRICT" "RESOURCES" "EXPECT")
    # A misspelt keyword would otherwise be taken for nothing, and the bundle
    # linted less strictly than asked.
    set(usage "okel_lint_bundle(<target> [STRICT] [EXPECT <code>...] [RESOURCES <dir>])")
    if(arg_UNPARSED_ARGUMENTS)
        list(JOIN arg_UNPARSED_ARGUMENTS " " unknown)
        message(FATAL_ERROR "okel_lint_bundle: unknown argument ${unknown}; ${usage}")
    endif()
    # After EXPECT, a misspelt keyword would be taken for a code.
    foreach(code IN LISTS arg_EXPECT)
        if(NOT code MATCHES "^[a-z][a-z]$")
            message(FATAL_ERROR "okel_lint_bundle: EXPECT ${code} is no language code: EXPECT "
                "takes the product's two-letter codes, such as en, cn or jp; ${usage}")
        endif()
    endforeach()
    if("RESOURCES" IN_LIST arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "okel_lint_bundle: RESOURCES needs a folder")
    endif()
    if("EXPECT" IN_LIST arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "okel_lint_bundle: EXPECT needs one or more language codes")
    endif()
    if(NOT TARGET ${target})
        message(FATAL_ERROR "okel_lint_bundle: there is no target ${target}")
    endif()
    if(NOT TARGET Okel::okel-inspect)
        message(FATAL_ERROR "okel_lint_bundle: okel-inspect was not installed with Okel")
    endif()

    # The bundle folders, and every string file the lint reads in them: a new
    # <folder>.lproj is seen at the next build.
    set(bundles "")
    if(DEFINED arg_RESOURCES)
        get_filename_component(resources "${arg_RESOURCES}" ABSOLUTE
            BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT IS_DIRECTORY "${resources}")
            message(FATAL_ERROR "okel_lint_bundle: the RESOURCES folder ${resources} does not exist")
        endif()
        if(IS_DIRECTORY "${resources}/Contents/Resources")
            set(resources "${resources}/Contents/Resources")
        endif()
        list(APPEND bundles "${resources}")
    else()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        if(NOT sources)
            set(sources "")
        endif()
        foreach(source IN LISTS sources)
            get_filename_component(name "${source}" NAME)
            if(NOT name STREQUAL "InfoPlist.strings")
                continue()
            endif()
            get_filename_component(file "${source}" ABSOLUTE BASE_DIR "${source_dir}")
            get_filename_component(folder "${file}" DIRECTORY)
            # The dealer reads a string file only in a <folder>.lproj.
            if(NOT folder MATCHES "\\.lproj$")
                message(FATAL_ERROR "okel_lint_bundle: ${file} is not in a <folder>.lproj "
                    "folder, so the dealer never reads it; keep the string files in their "
                    ".lproj folders or name the bundle with RESOURCES")
            endif()
            get_filename_component(resources "${folder}" DIRECTORY)
            list(APPEND bundles "${resources}")
        endforeach()
        list(REMOVE_DUPLICATES bundles)
        if(NOT bundles)
            message(FATAL_ERROR "okel_lint_bundle: ${target} has no InfoPlist.strings source; "
                "name RESOURCES")
        endif()
    endif()
    set(files "")
    foreach(resources IN LISTS bundles)
        file(GLOB found CONFIGURE_DEPENDS "${resources}/*.lproj/InfoPlist.strings")
        list(APPEND files ${found})
    endforeach()

    # okel-inspect runs on the build machine.
    if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
        message(WARNING "okel_lint_bundle: okel-inspect cannot run on this machine; ${target} is not linted")
        return()
    endif()
    set(emulator "")
    if(CMAKE_CROSSCOMPILING)
        set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    endif()

    set(options "")
    if(arg_STRICT)
        list(APPEND options --strict)
    endif()
    if(arg_EXPECT)
        list(JOIN arg_EXPECT "," codes)
        list(APPEND options --expect ${codes})
    endif()

    set(lint_target ${target}_okel_lint)
    if(TARGET ${lint_target})
        message(FATAL_ERROR "okel_lint_bundle: ${target} is linted already; "
            "name all its bundle folders in one call")
    endif()
    set(stamp_dir "${CMAKE_CURRENT_BINARY_DIR}/okel_lint_bundle")
    set(stamp "${stamp_dir}/${target}.stamp")
    # The options as a file the lint depends on, rewritten only when they
    # change: a stricter lint reruns with every generator.
    set(options_file "${stamp_dir}/${target}.options")
    set(options_text "${options};${bundles}\n")
    set(old_options_text "")
    if(EXISTS "${options_file}")
        file(READ "${options_file}" old_options_text)
    endif()
    if(NOT old_options_text STREQUAL options_text)
        file(WRITE "${options_file}" "${options_text}")
    endif()

    # A failed lint leaves the stamp as it was, so the next build lints again.
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${emulator} $<TARGET_FILE:Okel::okel-inspect> lint ${options} ${bundles}
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        DEPENDS ${files} "${options_file}" $<TARGET_FILE:Okel::okel-inspect>
        COMMENT "okel-inspect lint: the bundle string files of ${target}"
        VERBATIM)
    add_custom_target(${lint_target} DEPENDS "${stamp}")
    add_dependencies(${target} ${lint_target})
endfunction()
