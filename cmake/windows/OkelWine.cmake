# The Windows build runs its programs under Wine through wine-run, which has
# to find the DLLs of Qt, of this build (in its bin folder) and of the MinGW
# runtime.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # The compiler's runtime and the POSIX thread library it needs.
    set(okel_mingw_runtime_dirs "")
    foreach(dll libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
            OUTPUT_VARIABLE okel_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(okel_dll_dir ${okel_dll} DIRECTORY)
        list(APPEND okel_mingw_runtime_dirs ${okel_dll_dir})
    endforeach()
    get_filename_component(okel_qt_bin_dir ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ABSOLUTE)
    # The installed-package test runs its consumer beside the installed DLLs,
    # so it names the build's folder itself.
    set(okel_wine_dll_dirs ${okel_qt_bin_dir} ${okel_mingw_runtime_dirs})
    string(REPLACE ";" ":" okel_wine_dll_dirs "${okel_wine_dll_dirs}")
    set(okel_wine_runner ${CMAKE_CURRENT_LIST_DIR}/wine-run)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${okel_wine_runner} --dlls=${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}:${okel_wine_dll_dirs})
    list(APPEND okel_wine_runner --dlls=${okel_wine_dll_dirs})
endif()
