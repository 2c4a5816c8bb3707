# Installs the product into fresh prefixes as a packager does, component by
# component, then configures, builds and runs a separate project that finds
# it with find_package(Okel CONFIG REQUIRED).
# -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK=... -DGENERATOR=...
# -DPLUGIN=<the plug-in file, relative to the prefix> -DLIBDIR=...
# -DHEADERS=<okel/a.h|okel/b.h...>, the installed headers;
# -DWITH_TOOLS=<1 when okel-inspect is built>; -DAUTHOR_DIR=<the bundle
# author's project, built with the tools by check_lint_bundle.cmake>;
# -DLIBRARY_LISTER=<program|arguments> that prints the library's dependencies;
# for a cross build also -DTOOLCHAIN_FILE=..., -DPREFIX_PATH=<a|b> and
# -DEMULATOR=<program|arguments>, which runs the consumer beside the
# installed DLLs.
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
set(plugin ${prefix}/${PLUGIN})

function(install_component component)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
            --component ${component}
        RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "installing the ${component} component failed")
    endif()
endfunction()

string(REPLACE "|" ";" prefix_path "${prefix};${PREFIX_PATH}")
set(cross_options "")
if(TOOLCHAIN_FILE)
    list(APPEND cross_options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
endif()
set(emulator "")
if(EMULATOR)
    # Beside the installed DLLs, never the build's.
    string(REPLACE "|" ";" emulator "${EMULATOR}")
    list(TRANSFORM emulator REPLACE "^--dlls=" "--dlls=${prefix}/bin:")
endif()

# consumer(<name> <options>...): configures, builds and runs the consumer.
function(consumer name)
    set(dir ${WORK}/${name})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${dir} -G ${GENERATOR}
            "-DCMAKE_PREFIX_PATH=${prefix_path}" -DCMAKE_BUILD_TYPE=Release ${cross_options} ${ARGN}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer project (${name}) does not configure against the installed package")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer project (${name}) does not build")
    endif()
    execute_process(COMMAND ${emulator} ${dir}/consumer${EXECUTABLE_SUFFIX} ${plugin}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer (${name}) failed: ${result}")
    endif()
endfunction()

# What a host ships and builds against, without the tools.
install_component(runtime)
install_component(development)
string(REPLACE "|" ";" headers "${HEADERS}")
foreach(header IN LISTS headers)
    if(NOT EXISTS ${prefix}/include/${header})
        message(FATAL_ERROR "${header} not installed")
    endif()
endforeach()
if(NOT EXISTS ${plugin})
    message(FATAL_ERROR "${PLUGIN} not installed")
endif()

# The product carries no test double: no file of the stand-in, and the
# library needs nothing of okel's but itself.
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS installed)
    if(file MATCHES "linkmanager|standin|okel_test")
        message(FATAL_ERROR "the install holds ${file}, which is no part of the product")
    endif()
endforeach()
if(LIBRARY_LISTER)
    string(REPLACE "|" ";" lister "${LIBRARY_LISTER}")
    execute_process(COMMAND ${lister} ${plugin} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot list the dependencies of ${plugin}")
    endif()
    string(REGEX MATCHALL "(NEEDED|DLL Name:)[^\n]*" needed "${listing}")
    foreach(line IN LISTS needed)
        if(line MATCHES "okel")
            message(FATAL_ERROR "the installed library depends on an okel library: ${line}")
        endif()
    endforeach()
endif()

# pkg-config names the same file as the package, by the same path: the one
# a runtime update keeps.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
    execute_process(COMMAND ${PKG_CONFIG} --variable=plugin okel
        OUTPUT_VARIABLE pc_plugin OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    cmake_path(NORMAL_PATH pc_plugin)
    if(NOT result EQUAL 0 OR NOT pc_plugin STREQUAL plugin)
        message(FATAL_ERROR "okel.pc names the plug-in '${pc_plugin}', not ${plugin}")
    endif()
endif()

consumer(consumer)

# A component that does not exist is refused, naming the ones that do.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK}/bogus -G ${GENERATOR}
        "-DCMAKE_PREFIX_PATH=${prefix_path}" ${cross_options} -DOKEL_COMPONENTS=Bogus
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "Okel has no component Bogus; its components are: Tools")
    message(FATAL_ERROR "find_package(Okel COMPONENTS Bogus) was not refused as it should be:\n${output}")
endif()

# Without the tools component installed, asking for Tools says how to get it.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK}/no-tools -G ${GENERATOR}
        "-DCMAKE_PREFIX_PATH=${prefix_path}" ${cross_options} -DOKEL_COMPONENTS=Tools
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \t\r\n]+" " " flat_output "${output}")
string(FIND "${flat_output}" "Okel's Tools component is not installed: install the tools component (cmake --install ... --component tools)" at)
if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "find_package(Okel COMPONENTS Tools) without the tools did not say how to get them:\n${output}")
endif()

# With the tools, the consumer's string files are linted as it is built.
if(WITH_TOOLS)
    install_component(tools)
    consumer(consumer-with-tools -DOKEL_COMPONENTS=Tools)
    include(${CMAKE_CURRENT_LIST_DIR}/check_lint_bundle.cmake)
endif()
