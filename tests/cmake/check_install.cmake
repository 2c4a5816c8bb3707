# Installs the build into a fresh prefix, then configures, builds and runs a
# separate project that finds it with find_package(Okel CONFIG REQUIRED).
# -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK=... -DGENERATOR=...
# -DPLUGIN=<the plug-in file, relative to the prefix> -DLIBDIR=...
# -DHEADERS=<okel/a.h|okel/b.h...>, the public headers; for a cross build also
# -DTOOLCHAIN_FILE=..., -DPREFIX_PATH=<a|b> and -DEMULATOR=<program|arguments>,
# which runs the consumer beside the installed DLLs.
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed")
endif()
string(REPLACE "|" ";" headers "${HEADERS}")
foreach(header IN LISTS headers)
    if(NOT EXISTS ${prefix}/include/${header})
        message(FATAL_ERROR "${header} not installed")
    endif()
endforeach()
string(REPLACE "|" ";" prefix_path "${prefix};${PREFIX_PATH}")
set(cross_options "")
if(TOOLCHAIN_FILE)
    list(APPEND cross_options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK}/consumer -G ${GENERATOR}
        "-DCMAKE_PREFIX_PATH=${prefix_path}" -DCMAKE_BUILD_TYPE=Release ${cross_options}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer project does not configure against the installed package")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/consumer RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer project does not build")
endif()
set(plugin ${prefix}/${PLUGIN})
if(NOT EXISTS ${plugin})
    message(FATAL_ERROR "${PLUGIN} not installed")
endif()
# pkg-config names the same plug-in file.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
    execute_process(COMMAND ${PKG_CONFIG} --variable=plugin okel
        OUTPUT_VARIABLE pc_plugin OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    file(REAL_PATH "${pc_plugin}" pc_plugin)
    file(REAL_PATH "${plugin}" real_plugin)
    if(NOT result EQUAL 0 OR NOT pc_plugin STREQUAL real_plugin)
        message(FATAL_ERROR "okel.pc names the plug-in '${pc_plugin}', not ${real_plugin}")
    endif()
endif()
set(emulator "")
if(EMULATOR)
    # Beside the installed DLLs, never the build's.
    string(REPLACE "|" ";" emulator "${EMULATOR}")
    list(TRANSFORM emulator REPLACE "^--dlls=" "--dlls=${prefix}/bin:")
endif()
execute_process(COMMAND ${emulator} ${WORK}/consumer/consumer${EXECUTABLE_SUFFIX} ${plugin} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer failed: ${result}")
endif()
