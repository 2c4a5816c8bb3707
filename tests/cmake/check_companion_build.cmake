# The shipped configuration, as closely as this build can make it: okel from
# the source tree, built as a shipping build is configured (against the
# companion library's import library, no tests, Release) with this build's
# toolchain and Qt, installed and checked as a packager installs it, and then
# used under the emulator by two hosts that have the companion DLL beside the
# installed okel.dll; then the library built in Debug is installed into the
# same prefix, and a Release and a Debug host each load their own file.
# -DSOURCE_DIR=... -DWORK=... -DGENERATOR=... -DCOMPANION_LIBRARY=<import
# library> -DCOMPANION_DLL=... -DHOSTS_DIR=... -DCONSUMER_DIR=...
# -DCHECK_INSTALL=<check_install.cmake> -DHEADERS=<okel/a.h|...>
# -DOBJDUMP=... -DDEVELOPER_MODE=<ON|OFF> -DEXECUTABLE_SUFFIX=...
# -DTOOLCHAIN_FILE=... -DPREFIX_PATH=<a|b> -DEMULATOR=<program|arguments>
set(build ${WORK}/okel)
set(install_work ${WORK}/install)
set(prefix ${install_work}/prefix)
set(hosts ${WORK}/hosts)
# The build of okel is kept between runs, so a second run only compiles what
# changed; everything made from it starts afresh.
file(REMOVE_RECURSE ${install_work} ${hosts})

string(REPLACE "|" ";" prefix_path "${PREFIX_PATH}")
set(cross_options "")
if(TOOLCHAIN_FILE)
    list(APPEND cross_options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
endif()
get_filename_component(companion_dir ${COMPANION_DLL} DIRECTORY)
get_filename_component(companion_name ${COMPANION_DLL} NAME)

# Only the library: no tools, examples or tests.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
        ${cross_options} "-DCMAKE_PREFIX_PATH=${prefix_path}" -DCMAKE_BUILD_TYPE=Release
        -DOKEL_LINKMANAGER_LIBRARY=${COMPANION_LIBRARY} -DOKEL_BUILD_TESTS=OFF
        -DOKEL_BUILD_TOOLS=OFF -DOKEL_BUILD_EXAMPLES=OFF -DOKEL_DEVELOPER_MODE=${DEVELOPER_MODE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "okel does not configure against the companion library:\n${output}")
endif()
if(NOT output MATCHES "okel: the product library links the companion library")
    message(FATAL_ERROR "configure does not say that the product links the companion library:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --config Release --parallel
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "okel does not build against the companion library")
endif()

# Installed and used as any product is: the package, its headers, no stand-in,
# and the consumer, which runs with the companion DLL on its path.
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(consumer_emulator ${emulator})
list(TRANSFORM consumer_emulator REPLACE "^--dlls=" "--dlls=${companion_dir}:")
string(REPLACE ";" "|" consumer_emulator "${consumer_emulator}")
execute_process(COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${build}
        -DCONSUMER_DIR=${CONSUMER_DIR}
        -DWORK=${install_work}
        -DGENERATOR=${GENERATOR}
        -DPLUGIN=bin/okel.dll
        -DLIBDIR=lib
        -DHEADERS=${HEADERS}
        -DWITH_TOOLS=0
        "-DLIBRARY_LISTER=${OBJDUMP}|-p"
        -DTOOLCHAIN_FILE=${TOOLCHAIN_FILE}
        -DPREFIX_PATH=${PREFIX_PATH}
        -DEMULATOR=${consumer_emulator}
        -DEXECUTABLE_SUFFIX=${EXECUTABLE_SUFFIX}
        -P ${CHECK_INSTALL}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the install of the companion build fails its checks")
endif()

# The product imports the factory from the companion DLL by its name, and
# defines no link manager of its own.
set(dll ${prefix}/bin/okel.dll)
execute_process(COMMAND ${OBJDUMP} -p ${dll} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list the imports of ${dll}")
endif()
string(REGEX MATCH "DLL Name: ${companion_name}\n[^\n]*\n[ \t]*[0-9a-f]+[ \t]+[0-9]+[ \t]+([^\n]*)\n\n"
    imports "${listing}")
if(NOT CMAKE_MATCH_1 STREQUAL "_ZN8ZuCommon17GetLinkManagerObjEv")
    string(REGEX MATCHALL "DLL Name: [^\n]*" dlls "${listing}")
    message(FATAL_ERROR "${dll} does not import ZuCommon::GetLinkManagerObj() alone from "
        "${companion_name}: ${imports}\n${dlls}")
endif()
string(REGEX MATCH "\\[ *[0-9]+\\] _ZN8ZuCommon17GetLinkManagerObjEv" exported "${listing}")
if(exported)
    message(FATAL_ERROR "${dll} exports a link manager factory of its own")
endif()

# The companion DLL beside the installed okel.dll, as a host ships them.
file(COPY ${COMPANION_DLL} DESTINATION ${prefix}/bin)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${HOSTS_DIR} -B ${hosts} -G ${GENERATOR}
        ${cross_options} "-DCMAKE_PREFIX_PATH=${prefix};${prefix_path}" -DCMAKE_BUILD_TYPE=Release
        -DCOMPANION_FILE=${prefix}/bin/${companion_name}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the hosts do not configure against the installed package")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${hosts} --config Release RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the hosts do not build")
endif()
set(host_emulator ${emulator})
list(TRANSFORM host_emulator REPLACE "^--dlls=" "--dlls=${prefix}/bin:")
foreach(host tst_companionplugin tst_companiondatacenter)
    execute_process(COMMAND ${host_emulator} ${hosts}/${host}${EXECUTABLE_SUFFIX} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${host} failed: ${result}")
    endif()
endforeach()

# Debug beside Release in the one prefix, as Qt's own files are: the library
# alone built in Debug (okeld.dll, against the same Qt and companion library)
# and installed over the Release install. Each configuration keeps its export
# file, its .pc and its plug-in file, and a host of each configuration loads
# its own file. This Qt (MinGW, release only) loads either file in either
# host, so nothing here is refused.
set(debug_build ${WORK}/okel-debug)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${debug_build} -G ${GENERATOR}
        ${cross_options} "-DCMAKE_PREFIX_PATH=${prefix_path}" -DCMAKE_BUILD_TYPE=Debug
        -DOKEL_LINKMANAGER_LIBRARY=${COMPANION_LIBRARY} -DOKEL_BUILD_TESTS=OFF
        -DOKEL_BUILD_TOOLS=OFF -DOKEL_BUILD_EXAMPLES=OFF -DOKEL_DEVELOPER_MODE=${DEVELOPER_MODE}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "okel does not configure in Debug")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${debug_build} --config Debug --parallel
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "okel does not build in Debug")
endif()
foreach(component runtime development)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${debug_build} --config Debug
            --prefix ${prefix} --component ${component}
        RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "installing the Debug build's ${component} component failed")
    endif()
endforeach()
foreach(file bin/okel.dll bin/okeld.dll
        lib/cmake/Okel/OkelTargets-release.cmake lib/cmake/Okel/OkelTargets-debug.cmake)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "after the Debug install the prefix lacks ${file}")
    endif()
endforeach()
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
    foreach(package_and_file okel|bin/okel.dll okeld|bin/okeld.dll)
        string(REPLACE "|" ";" package_and_file ${package_and_file})
        list(GET package_and_file 0 package)
        list(GET package_and_file 1 file)
        execute_process(COMMAND ${PKG_CONFIG} --variable=plugin ${package}
            OUTPUT_VARIABLE pc_plugin OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
        cmake_path(NORMAL_PATH pc_plugin)
        if(NOT result EQUAL 0 OR NOT pc_plugin STREQUAL "${prefix}/${file}")
            message(FATAL_ERROR "${package}.pc names the plug-in '${pc_plugin}', not ${prefix}/${file}")
        endif()
    endforeach()
endif()
# A host without a build type links, and loads, the release file, though
# CMake would take the first installed configuration, Debug.
foreach(row Release|bin/okel.dll Debug|bin/okeld.dll none|bin/okel.dll)
    string(REPLACE "|" ";" row ${row})
    list(GET row 0 label)
    list(GET row 1 file)
    set(configuration ${label})
    set(build_options --config ${label})
    if(label STREQUAL "none")
        set(configuration "")
        set(build_options "")
    endif()
    set(dir ${WORK}/consumer-${label})
    file(REMOVE_RECURSE ${dir})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${dir} -G ${GENERATOR}
            ${cross_options} "-DCMAKE_PREFIX_PATH=${prefix};${prefix_path}"
            -DCMAKE_BUILD_TYPE=${configuration}
        RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer (build type ${label}) does not configure against the prefix")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir} ${build_options} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer (build type ${label}) does not build")
    endif()
    execute_process(COMMAND ${host_emulator} ${dir}/consumer${EXECUTABLE_SUFFIX} ${prefix}/${file}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the consumer (build type ${label}), which must load ${file}, failed: ${result}")
    endif()
endforeach()

# A host of several configurations in one build folder (as Visual Studio
# builds) gets each configuration's file through a generator expression.
if(GENERATOR STREQUAL "Ninja")
    set(dir ${WORK}/consumer-multi)
    file(REMOVE_RECURSE ${dir})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${dir} -G "Ninja Multi-Config"
            ${cross_options} "-DCMAKE_PREFIX_PATH=${prefix};${prefix_path}"
        RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the multi-configuration consumer does not configure against the prefix")
    endif()
    foreach(row Release|bin/okel.dll Debug|bin/okeld.dll)
        string(REPLACE "|" ";" row ${row})
        list(GET row 0 configuration)
        list(GET row 1 file)
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir} --config ${configuration}
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "the multi-configuration consumer does not build in ${configuration}")
        endif()
        execute_process(COMMAND ${host_emulator} ${dir}/${configuration}/consumer${EXECUTABLE_SUFFIX}
                ${prefix}/${file}
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "the multi-configuration consumer's ${configuration} build, which must "
                "load ${file}, failed: ${result}")
        endif()
    endforeach()
endif()
