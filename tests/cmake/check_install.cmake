# Installs the build into a fresh prefix, then configures, builds and runs a
# separate project that finds it with find_package(Okel CONFIG REQUIRED).
# -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK=... -DGENERATOR=...
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed")
endif()
foreach(header okel/okel_global.h okel/okelinterface.h okel/okelplugin.h okel/okeldealer.h
        okel/okelmacdealer.h okel/okelwindealer.h okel/okeldatacenter.h okel/aescodec.h)
    if(NOT EXISTS ${prefix}/include/${header})
        message(FATAL_ERROR "${header} not installed")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK}/consumer -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer project does not configure against the installed package")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/consumer RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer project does not build")
endif()
file(GLOB plugin ${prefix}/lib*/libokel.so.1)
execute_process(COMMAND ${WORK}/consumer/consumer ${plugin} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer failed: ${result}")
endif()
