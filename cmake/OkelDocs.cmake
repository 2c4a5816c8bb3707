# The API reference: the target docs runs Doxygen over the public headers and
# writes HTML into <build>/docs/html, never into the source tree. Doxygen's
# warnings are errors there (cmake/Doxyfile.in), and so is an undocumented
# enumerator (cmake/check_enum_docs.cmake).

find_package(Doxygen 1.9 REQUIRED)

set(okel_docs_headers ${OKEL_PUBLIC_HEADERS} dealer/standin/okelstandinlinkmanager.h)
set(OKEL_DOCS_INPUT "")
foreach(header ${okel_docs_headers} cmake/mainpage.md)
    string(APPEND OKEL_DOCS_INPUT " \"${PROJECT_SOURCE_DIR}/${header}\"")
endforeach()
set(OKEL_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
configure_file(cmake/Doxyfile.in ${OKEL_DOCS_DIR}/Doxyfile @ONLY)

add_custom_target(docs
    COMMAND Doxygen::doxygen ${OKEL_DOCS_DIR}/Doxyfile
    COMMAND ${CMAKE_COMMAND} -DXML_DIR=${OKEL_DOCS_DIR}/xml
            -P ${PROJECT_SOURCE_DIR}/cmake/check_enum_docs.cmake
    WORKING_DIRECTORY ${OKEL_DOCS_DIR}
    COMMENT "API reference: ${OKEL_DOCS_DIR}/html/index.html"
    VERBATIM)
