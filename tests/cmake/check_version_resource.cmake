# Compiles the Windows version resource with MinGW's windres and reads it back.
# -DWINDRES=... -DRC=<configured .rc> -DWORK=<folder>
file(MAKE_DIRECTORY ${WORK})
# A Debug build's resource (OKEL_DEBUG_BUILD, which the build defines for it)
# names okeld.dll and carries the debug flag.
foreach(build Release Debug)
    set(definitions "")
    set(name okel.dll)
    set(flags "")
    if(build STREQUAL "Debug")
        set(definitions -DOKEL_DEBUG_BUILD)
        set(name okeld.dll)
        set(flags "FILEFLAGS 0x1\n")
    endif()
    execute_process(COMMAND ${WINDRES} --preprocessor=cpp ${definitions} -i ${RC}
            -o ${WORK}/okel_version_${build}.res
        RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "windres failed: ${error}")
    endif()
    execute_process(COMMAND ${WINDRES} -i ${WORK}/okel_version_${build}.res -O rc
        OUTPUT_VARIABLE decompiled RESULT_VARIABLE result)
    foreach(expected
            "FILEVERSION 1, 2, 1, 0"
            "PRODUCTVERSION 1, 2, 1, 0"
            "FILETYPE 0x2"
            "VALUE \"FileVersion\", \"1.2.1.0\""
            "VALUE \"ProductVersion\", \"1.2.1\""
            "VALUE \"OriginalFilename\", \"${name}\"")
        string(FIND "${decompiled}" "${expected}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the ${build} version resource lacks '${expected}':\n${decompiled}")
        endif()
    endforeach()
    string(REGEX MATCH "FILEFLAGS [^\n]*\n" found_flags "${decompiled}")
    if(NOT found_flags STREQUAL flags)
        message(FATAL_ERROR "the ${build} version resource has flags '${found_flags}', not '${flags}'")
    endif()
endforeach()
