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
