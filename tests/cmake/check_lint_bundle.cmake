# Part of check_install.cmake, run once the tools are installed: a bundle
# author's project (AUTHOR_DIR) calls okel_lint_bundle() from the installed
# package, and its builds must fail on every broken bundle and pass good ones.
# Two build folders serve every case; each case changes the files or the
# arguments, as an author would between builds.
set(author ${WORK}/author)
file(COPY ${AUTHOR_DIR}/ DESTINATION ${author})

# The lists go in an initial cache, where they stay whole.
set(author_cache ${WORK}/author-cache.cmake)
file(WRITE ${author_cache} "set(CMAKE_PREFIX_PATH \"${prefix_path}\" CACHE STRING \"\")\n")
if(emulator)
    # okel-inspect is a program of the target platform too.
    file(APPEND ${author_cache}
        "set(CMAKE_CROSSCOMPILING_EMULATOR \"${emulator}\" CACHE STRING \"\")\n")
endif()

set(good [=["pid" = "1";
"BuyURL" = "https://example.com/buy?l=1";
]=])
set(broken [=["pid" = "1";
"BuyURL" = "https://example.com/buy?l=1"
]=])

function(write_strings path text)
    file(WRITE ${author}/${path} "${text}")
endfunction()

# CMake wraps the lines of its messages.
function(expect_in output text what)
    string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
    string(FIND "${output}" "${text}" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "okel_lint_bundle: ${what}, but the output does not name '${text}':\n${output}")
    endif()
endfunction()

# author_configure(<build folder> PASS|FAIL <case> <sources> <arguments>): the
# string files named as sources and the arguments of okel_lint_bundle, each a
# list with "|" between its items; the output in `output`.
function(author_configure dir expected what sources arguments)
    string(REPLACE "|" ";" sources "${sources}")
    string(REPLACE "|" ";" arguments "${arguments}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${author} -B ${WORK}/${dir} -G ${GENERATOR}
            -C ${author_cache} -DCMAKE_BUILD_TYPE=Release ${cross_options}
            "-DAPP_STRINGS=${sources}" "-DAPP_LINT=${arguments}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected STREQUAL "PASS" AND NOT result EQUAL 0)
        message(FATAL_ERROR "the bundle author's project (${what}) does not configure:\n${output}")
    elseif(expected STREQUAL "FAIL" AND result EQUAL 0)
        message(FATAL_ERROR "the bundle author's project (${what}) configures:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

function(author_build dir expected what)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/${dir}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected STREQUAL "PASS" AND NOT result EQUAL 0)
        message(FATAL_ERROR "the bundle author's build (${what}) fails:\n${output}")
    elseif(expected STREQUAL "FAIL" AND result EQUAL 0)
        message(FATAL_ERROR "the bundle author's build (${what}) passes:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

write_strings(Resources/en.lproj/InfoPlist.strings "${good}")
write_strings(Resources/zh-Hans.lproj/InfoPlist.strings "${good}")
write_strings(Misnamed/en.lproj/InfoPlist.strings "${good}")
write_strings(Misnamed/zh_CN.lproj/InfoPlist.strings "${good}")

# The string files named as sources: their bundle folder is linted whole.
author_configure(author-sources PASS "good sources"
    "Resources/en.lproj/InfoPlist.strings|Resources/zh-Hans.lproj/InfoPlist.strings"
    "STRICT|EXPECT|en|cn")
author_build(author-sources PASS "good sources")
# A file broken after a good build is linted again.
write_strings(Resources/en.lproj/InfoPlist.strings "${broken}")
author_build(author-sources FAIL "a source broken after a good build")
expect_in("${output}" "${author}/Resources/en.lproj/InfoPlist.strings:2: error" "a broken source")
write_strings(Resources/en.lproj/InfoPlist.strings "${good}")
author_build(author-sources PASS "the broken source mended")
# Chinese only in a folder the dealer never reads: cn is missing.
author_configure(author-sources PASS "zh_CN sources"
    "Misnamed/en.lproj/InfoPlist.strings|Misnamed/zh_CN.lproj/InfoPlist.strings"
    "STRICT|EXPECT|en|cn")
author_build(author-sources FAIL "EXPECT cn with zh_CN.lproj")
expect_in("${output}" "${author}/Misnamed: error" "EXPECT cn with zh_CN.lproj")

# RESOURCES, relative to the project's folder rather than the build folder.
author_configure(author-resources PASS "RESOURCES" "" "STRICT|EXPECT|en|cn|RESOURCES|Resources")
author_build(author-resources PASS "RESOURCES")
# A new language folder is seen at the next build.
write_strings(Resources/de.lproj/InfoPlist.strings "${broken}")
author_build(author-resources FAIL "a broken file in a new .lproj folder")
expect_in("${output}" "${author}/Resources/de.lproj/InfoPlist.strings:2: error"
    "a broken file in a new .lproj folder")
file(REMOVE_RECURSE ${author}/Resources/de.lproj)
author_build(author-resources PASS "the new folder removed")

# STRICT reaches the lint, and a change of the call alone lints again: a
# bundle whose only finding is a warning (an address without a query).
set(warned [=["pid" = "1";
"BuyURL" = "https://example.com/buy";
]=])
write_strings(Resources/en.lproj/InfoPlist.strings "${warned}")
author_configure(author-resources PASS "without STRICT" "" "EXPECT|en|cn|RESOURCES|Resources")
author_build(author-resources PASS "a warning without STRICT")
# A near miss of a dealer key is an error all the same: the dealer leaves
# the id empty.
write_strings(Resources/en.lproj/InfoPlist.strings "\"Pid\" = \"1\";\n")
author_build(author-resources FAIL "a near miss without STRICT")
expect_in("${output}" "${author}/Resources/en.lproj/InfoPlist.strings:1: error" "a near miss")
write_strings(Resources/en.lproj/InfoPlist.strings "${warned}")
author_build(author-resources PASS "the warning again, without STRICT")
author_configure(author-resources PASS "STRICT" "" "STRICT|EXPECT|en|cn|RESOURCES|Resources")
author_build(author-resources FAIL "a warning with STRICT, the files unchanged")
expect_in("${output}" "${author}/Resources/en.lproj/InfoPlist.strings:2: warning" "a warning with STRICT")
write_strings(Resources/en.lproj/InfoPlist.strings "${good}")
author_build(author-resources PASS "the warning mended")

# Mistakes in the call fail at configure time and say what is wrong.
author_configure(author-resources FAIL "a misspelt keyword" ""
    "STRICTT|EXPECT|en|RESOURCES|Resources")
expect_in("${output}" "okel_lint_bundle: unknown argument STRICTT" "a misspelt keyword")
author_configure(author-resources FAIL "a misspelt keyword after EXPECT" ""
    "EXPECT|en|STRICTT|RESOURCES|Resources")
expect_in("${output}" "okel_lint_bundle: EXPECT STRICTT is no language code"
    "a misspelt keyword after EXPECT")
author_configure(author-resources FAIL "a missing RESOURCES folder" "" "RESOURCES|NoSuchFolder")
expect_in("${output}" "okel_lint_bundle: the RESOURCES folder ${author}/NoSuchFolder does not exist"
    "a missing RESOURCES folder")

# Folder names are data, wherever the checkout lies. The project and its
# build under a folder of the given name, with string files also in .lproj
# folders whose names CMake, the generators and the shell take for syntax, and
# which the dealer never reads. path_case(<name> <generator> <sibling>
# <arguments of okel_lint_bundle>): a good bundle builds, and builds again
# without linting; broken, it fails; mended, it builds. SIBLING, when not
# empty, is a folder with a good copy that a shell would take <name> to mean.
# Ninja's dependency files cannot hold some characters, "?" and "'" among
# them: under such a folder Ninja reruns every step that has one, the lint
# as the compiler, at every build.
function(path_case name generator sibling arguments)
    set(root "${WORK}/paths/${name}")
    set(build "${root}/build")
    file(REMOVE_RECURSE "${root}")
    file(COPY ${AUTHOR_DIR}/ DESTINATION "${root}/project")
    file(WRITE "${root}/project/Resources/en.lproj/InfoPlist.strings" "${good}")
    file(WRITE "${root}/project/Resources/odd;name.lproj/InfoPlist.strings" "${broken}")
    file(WRITE "${root}/project/Resources/g$<x>.lproj/InfoPlist.strings" "${broken}")
    file(WRITE "${root}/project/Resources/br[ack]et.lproj/InfoPlist.strings" "${broken}")
    if(sibling)
        file(REMOVE_RECURSE "${WORK}/paths/${sibling}")
        file(COPY "${root}/project/" DESTINATION "${WORK}/paths/${sibling}/project")
    endif()
    string(REPLACE "|" ";" arguments "${arguments}")
    set(what "a project in '${name}', ${generator}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${root}/project" -B "${build}" -G "${generator}"
            -C ${author_cache} -DCMAKE_BUILD_TYPE=Release ${cross_options}
            "-DAPP_STRINGS=${APP_STRINGS}" "-DAPP_LINT=${arguments}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the bundle author's project (${what}) does not configure:\n${output}")
    endif()
    set(lint "okel-inspect lint: the bundle string files of app")
    set(reruns FALSE)
    if(generator MATCHES "Ninja" AND name MATCHES "[?']")
        set(reruns TRUE)
    endif()
    foreach(step "a good file" "nothing changed" "a broken file" "the file mended")
        if(step STREQUAL "a broken file")
            file(WRITE "${root}/project/Resources/en.lproj/InfoPlist.strings" "${broken}")
        elseif(step STREQUAL "the file mended")
            file(WRITE "${root}/project/Resources/en.lproj/InfoPlist.strings" "${good}")
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(step STREQUAL "a broken file" AND result EQUAL 0)
            message(FATAL_ERROR "the bundle author's build (${what}, ${step}) passes:\n${output}")
        elseif(NOT step STREQUAL "a broken file" AND NOT result EQUAL 0)
            message(FATAL_ERROR "the bundle author's build (${what}, ${step}) fails:\n${output}")
        endif()
        string(FIND "${output}" "${lint}" at)
        if(step STREQUAL "nothing changed" AND NOT reruns AND NOT at EQUAL -1)
            message(FATAL_ERROR "the bundle author's build (${what}) lints again with nothing "
                "changed:\n${output}")
        endif()
    endforeach()
    expect_in("${output}" "${lint}" "${what}, mended")
endfunction()

set(APP_STRINGS "")
path_case("glob[ab]q?z" "${GENERATOR}" "globaqxz" "RESOURCES|Resources")
path_case("Bündel バンドル, with spaces" "${GENERATOR}" "" "STRICT|RESOURCES|Resources")
set(APP_STRINGS "Resources/en.lproj/InfoPlist.strings")
path_case("it's here" "${GENERATOR}" "" "STRICT")
# Makefiles as well, where the build machine has make; Ninja is the
# generator of every leg. Make takes "[", "?" and "*" in a dependency for a
# pattern, which CMake leaves unquoted there for every source: a sibling
# folder that such a name matches would be watched instead, so none is made.
find_program(author_make make)
if(author_make AND NOT emulator AND NOT GENERATOR MATCHES "Makefiles")
    set(APP_STRINGS "")
    file(REMOVE_RECURSE "${WORK}/paths/globaqxz")
    path_case("glob[ab]q?z" "Unix Makefiles" "" "RESOURCES|Resources")
endif()

# A bundle path the build could not carry is refused when configuring, naming
# the character.
foreach(folder "hash#folder" "quote\"folder")
    file(WRITE "${WORK}/paths/${folder}/en.lproj/InfoPlist.strings" "${good}")
    author_configure(author-resources FAIL "a bundle folder named ${folder}" ""
        "RESOURCES|${WORK}/paths/${folder}")
    expect_in("${output}" "okel_lint_bundle: the bundle folder ${WORK}/paths/${folder} holds"
        "a bundle folder named ${folder}")
endforeach()
