# The shipped configuration, as closely as this build can make it: okel from
# the source tree, built as a shipping build is configured (against the
# companion library's import library, no tests, Release) with this build's
# toolchain and Qt, installed and checked as a packager installs it, and then
# used under the emulator by two hosts that have the companion DLL beside the
# installed okel.dll.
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
