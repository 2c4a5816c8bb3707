# The names the installed package gives a host, in this build tree too, so
# that a project that builds okel with it (add_subdirectory, or FetchContent)
# reads the same as one that finds it: Okel::Okel, Okel::okel-inspect where
# the tools are built, Okel_PLUGIN_FILE and okel_lint_bundle().
if(TARGET okel)
    add_library(Okel::Okel ALIAS okel)
    # This build's plug-in file, by the name that the installed package gives
    # (the SONAME link; on Windows the DLL). A cache entry, so that every
    # folder of the host sees it, however deep okel was added.
    set(Okel_PLUGIN_FILE "$<TARGET_FILE_DIR:okel>/$<${okel_plugin_name_expression}:okel>"
        CACHE INTERNAL "The okel plug-in file of this build tree")
else()
    unset(Okel_PLUGIN_FILE CACHE)
endif()
if(TARGET okel-inspect)
    add_executable(Okel::okel-inspect ALIAS okel-inspect)
endif()
# Defined also without the tools, so that a host calling it is told to turn
# them on rather than that the command does not exist.
include(${CMAKE_CURRENT_LIST_DIR}/OkelLint.cmake)
