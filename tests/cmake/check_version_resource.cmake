# Compiles the Windows version resource with MinGW's windres and reads it back.
# -DWINDRES=... -DRC=<configured .rc> -DWORK=<folder>
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${WINDRES} --preprocessor=cpp -i ${RC} -o ${WORK}/okel_version.res
    RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres failed: ${error}")
endif()
execute_process(COMMAND ${WINDRES} -i ${WORK}/okel_version.res -O rc
    OUTPUT_VARIABLE decompiled RESULT_VARIABLE result)
foreach(expected
        "FILEVERSION 1, 2, 1, 0"
        "PRODUCTVERSION 1, 2, 1, 0"
        "FILETYPE 0x2"
        "VALUE \"FileVersion\", \"1.2.1.0\""
        "VALUE \"ProductVersion\", \"1.2.1\"")
    string(FIND "${decompiled}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "version resource lacks '${expected}':\n${decompiled}")
    endif()
endforeach()
