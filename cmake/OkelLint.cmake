# okel_lint_bundle(<target> [STRICT] [EXPECT <code>...] [RESOURCES <dir>])
#
# Lints the string files of <target>'s bundle with the installed okel-inspect
# before the target is built, and fails the build on errors (with STRICT on
# warnings too). The lint reruns whenever a string file the dealer reads
# changes, a .lproj folder is added, removed or renamed, or the call's
# arguments change, until it passes. Needs CMake 3.20 (3.21 with Visual
# Studio and Xcode), whose generators take the lint's dependency file.
#
# The bundle is the Resources folder named by RESOURCES (relative to the
# calling CMakeLists.txt; a .app folder stands for its Contents/Resources),
# or else every folder that holds the .lproj folder of one of <target>'s
# sources named InfoPlist.strings; call the function after those sources are
# added. The whole folder is linted, as the dealer reads it, so that the
# folder checks and EXPECT see every language. EXPECT names the language
# codes the bundle must have a file for.
#
# Folder and file names are data: the bundle paths reach the lint through a
# file, never a command line or a pattern, and only the folders and files the
# dealer reads enter the build's dependencies, so a stray .lproj of any name
# never reaches a build file. A bundle path holding a character that CMake or
# the generator cannot carry in a dependency is refused at configure time.

# Relative paths in the lint's dependency file are relative to the calling
# folder's build folder, with every generator; the function keeps the policy
# it is defined with.
if(POLICY CMP0116)
    cmake_policy(SET CMP0116 NEW)
endif()

# Why a bundle path cannot be carried into the build's dependencies, or
# nothing: the characters that CMake's lists, its generator expressions, the
# dependency file's form or the generator take for syntax.
function(_okel_lint_bundle_unfit path out)
    set(unfit "")
    set(names "")
    foreach(character ";" "#" "\"" "$<")
        string(FIND "${path}" "${character}" at)
        if(NOT at EQUAL -1)
            list(APPEND names "\"${character}\"")
        endif()
    endforeach()
    # A backslash is a folder separator to the dependency file.
    if(NOT CMAKE_HOST_WIN32)
        string(FIND "${path}" "\\" at)
        if(NOT at EQUAL -1)
            list(APPEND names "a backslash")
        endif()
    endif()
    # Makefiles take ":" and "%" in a dependency for rule syntax; a drive's
    # colon is the only one they carry.
    if(CMAKE_GENERATOR MATCHES "Makefiles")
        string(REGEX REPLACE "^[A-Za-z]:/" "" rest "${path}")
        foreach(character ":" "%")
            string(FIND "${rest}" "${character}" at)
            if(NOT at EQUAL -1)
                list(APPEND names "\"${character}\" (with ${CMAKE_GENERATOR})")
            endif()
        endforeach()
    endif()
    # One argument per line: no line break or other control character.
    foreach(code RANGE 1 31)
        string(ASCII ${code} character)
        string(FIND "${path}" "${character}" at)
        if(NOT at EQUAL -1)
            list(APPEND names "a control character")
            break()
        endif()
    endforeach()
    if(names)
        list(JOIN names ", " unfit)
    endif()
    set(${out} "${unfit}" PARENT_SCOPE)
endfunction()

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
        # Only a build tree reaches this: the package defines the function
        # only where the tools are installed.
        message(FATAL_ERROR "okel_lint_bundle: okel-inspect is not built with okel here: "
            "set OKEL_BUILD_TOOLS to ON where okel is part of this project's build")
    endif()
    set(needed 3.20)
    if(CMAKE_GENERATOR MATCHES "Visual Studio|Xcode")
        set(needed 3.21)
    endif()
    if(CMAKE_VERSION VERSION_LESS needed)
        message(FATAL_ERROR "okel_lint_bundle: needs CMake ${needed} or later with the "
            "${CMAKE_GENERATOR} generator, for the lint's dependency file; this is CMake "
            "${CMAKE_VERSION}")
    endif()

    # The bundle folders.
    set(bundles "")
    if(DEFINED arg_RESOURCES)
        # A ";" would make the one folder a list of two.
        string(FIND "${arg_RESOURCES}" ";" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "okel_lint_bundle: the RESOURCES folder ${arg_RESOURCES} holds "
                "\";\", which CMake cannot carry in a path; move the bundle to a folder without")
        endif()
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
    foreach(resources IN LISTS bundles)
        _okel_lint_bundle_unfit("${resources}" unfit)
        if(unfit)
            message(FATAL_ERROR "okel_lint_bundle: the bundle folder ${resources} holds ${unfit}, "
                "which CMake or the ${CMAKE_GENERATOR} generator cannot carry into the build's "
                "dependencies; move the bundle to a folder without")
        endif()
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
    # The stamp, the dependency file and the arguments, relative to this
    # build folder, where the lint runs: no path of the checkout or the build
    # reaches its command line.
    set(stamp okel_lint_bundle/${target}.stamp)
    set(depfile okel_lint_bundle/${target}.d)
    set(arguments_file okel_lint_bundle/${target}.arguments)
    list(APPEND options --stamp ${stamp} --depfile ${depfile} --)
    # Rewritten only when it changes: a new option or bundle reruns the lint
    # with every generator, and nothing else does.
    set(arguments_text "")
    foreach(argument IN LISTS options bundles)
        string(APPEND arguments_text "${argument}\n")
    endforeach()
    set(old_arguments_text "")
    if(EXISTS "${CMAKE_CURRENT_BINARY_DIR}/${arguments_file}")
        file(READ "${CMAKE_CURRENT_BINARY_DIR}/${arguments_file}" old_arguments_text)
    endif()
    if(NOT old_arguments_text STREQUAL arguments_text)
        file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${arguments_file}" "${arguments_text}")
    endif()

    # The lint makes the stamp only when it passes, so a failed lint runs
    # again at the next build.
    add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${stamp}"
        COMMAND ${emulator} $<TARGET_FILE:Okel::okel-inspect> lint --arguments-from ${arguments_file}
        DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/${arguments_file}" $<TARGET_FILE:Okel::okel-inspect>
        DEPFILE "${CMAKE_CURRENT_BINARY_DIR}/${depfile}"
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        COMMENT "okel-inspect lint: the bundle string files of ${target}"
        VERBATIM)
    add_custom_target(${lint_target} DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/${stamp}")
    add_dependencies(${target} ${lint_target})
endfunction()
