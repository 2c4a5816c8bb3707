# A host that builds okel with it: the consumer project takes okel from this
# source tree by add_subdirectory and by FetchContent, with okel's defaults
# for a project that is not the top level. It builds as it does against an
# install, runs, and neither builds okel's tools, examples or tests nor
# installs what a host builds against.
# -DSOURCE_DIR=<okel's source tree> -DCONSUMER_DIR=... -DWORK=...
# -DGENERATOR=... -DCXX_COMPILER=... -DPREFIX_PATH=<a|b>; relative to the
# build folder and to the prefix: -DPLUGIN=<the plug-in file>,
# -DLIBRARY=<the library file>, -DLINK_NAME=<the name hosts link by>,
# -DLIBDIR=...
cmake_policy(VERSION 3.21)
file(REMOVE_RECURSE ${WORK})
string(REPLACE "|" ";" prefix_path "${PREFIX_PATH}")

# host(<name> <how> <options>...): configures, builds (everything, as a host
# developer does) and runs the consumer; its build folder in `dir`.
function(host name how)
    set(dir ${WORK}/${name})
    set(dir ${dir} PARENT_SCOPE)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${dir} -G ${GENERATOR}
            -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=${prefix_path}"
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
            -DOKEL_FROM=${how} -DOKEL_SOURCE_DIR=${SOURCE_DIR} ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer does not configure with okel by ${how}:\n${output}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer does not build with okel by ${how}:\n${output}")
    endif()

    # Okel_PLUGIN_FILE names the plug-in that okel's build made, by the name
    # the installed package gives.
    file(READ ${dir}/okel_plugin_file.txt plugin)
    if(NOT plugin STREQUAL "${dir}/_deps/okel-build/${PLUGIN}" OR NOT EXISTS ${plugin})
        message(FATAL_ERROR "Okel_PLUGIN_FILE is '${plugin}', not the build's ${PLUGIN}")
    endif()
    execute_process(COMMAND ${dir}/consumer ${plugin}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT output STREQUAL "https://example.com/go?pid=&a=db&v=5.0\n")
        message(FATAL_ERROR "the consumer with okel by ${how} failed (${result}):\n${output}")
    endif()

    # Nothing but the library and the code it is made of.
    file(GLOB_RECURSE built RELATIVE ${dir} ${dir}/*)
    foreach(file IN LISTS built)
        get_filename_component(file_name ${file} NAME)
        if(file_name MATCHES "^(okel-inspect|aboutbox|tst_|bench_|fuzz_|libokel_test|libokel_lintrules)")
            message(FATAL_ERROR "the consumer's build with okel by ${how} made ${file}, "
                "which a host does not ask for")
        endif()
    endforeach()
endfunction()

# install_host(<build folder> <prefix>): the host's own install, everything
# in it; the installed files, relative to the prefix, in `installed`.
function(install_host dir prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${dir} --prefix ${prefix}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer's install failed:\n${output}")
    endif()
    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
    set(installed ${installed} PARENT_SCOPE)
endfunction()

host(add_subdirectory add_subdirectory)
# The host ships the library, and only the library.
install_host(${dir} ${WORK}/add_subdirectory-prefix)
list(SORT installed)
set(expected ${PLUGIN} ${LIBRARY})
list(REMOVE_DUPLICATES expected)
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "the host's install holds [${installed}], not the library alone [${expected}]")
endif()

# With the development component asked for, the headers and the package
# go with it too.
host(FetchContent FetchContent -DOKEL_INSTALL_DEVELOPMENT=ON)
install_host(${dir} ${WORK}/FetchContent-prefix)
foreach(file include/okel/okelinterface.h ${LIBDIR}/cmake/Okel/OkelConfig.cmake
        ${LIBDIR}/pkgconfig/okel.pc ${LINK_NAME})
    if(NOT file IN_LIST installed)
        message(FATAL_ERROR "OKEL_INSTALL_DEVELOPMENT=ON: the host's install has no ${file}")
    endif()
endforeach()

# With the tools asked for, okel_lint_bundle() lints the consumer's bundle
# with the okel-inspect of the host's build (configured only: building the
# tool is the find_package check's part). A host without a build type keeps
# it: okel chooses Release only for a build of its own.
set(dir ${WORK}/tools)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${dir} -G ${GENERATOR}
        "-DCMAKE_PREFIX_PATH=${prefix_path}"
        -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        -DOKEL_FROM=add_subdirectory -DOKEL_SOURCE_DIR=${SOURCE_DIR} -DOKEL_BUILD_TOOLS=ON
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${dir}/okel_lint_bundle/consumer.arguments)
    message(FATAL_ERROR "with OKEL_BUILD_TOOLS=ON the consumer's bundle is not linted:\n${output}")
endif()
file(STRINGS ${dir}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(build_type MATCHES "Release")
    message(FATAL_ERROR "okel set the host's build type: ${build_type}")
endif()
