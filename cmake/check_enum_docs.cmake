# Fails when an enumerator in the API reference has no documentation: Debian's
# Doxygen (1.9.4) warns about every other undocumented member, but not about
# enumerators. The target docs runs it with -DXML_DIR=<Doxygen's XML output>.
cmake_minimum_required(VERSION 3.21)

file(GLOB xml_files "${XML_DIR}/*.xml")
set(undocumented "")
foreach(xml_file ${xml_files})
    file(READ "${xml_file}" xml)
    string(REGEX MATCH "<compoundname>([^<]*)</compoundname>" _ "${xml}")
    set(scope "${CMAKE_MATCH_1}")
    while(TRUE)
        string(FIND "${xml}" "<enumvalue " start)
        if(start EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${xml}" ${start} -1 xml)
        string(FIND "${xml}" "</enumvalue>" end)
        string(SUBSTRING "${xml}" 0 ${end} enumerator)
        string(SUBSTRING "${xml}" ${end} -1 xml)
        # A documented enumerator has a paragraph in its brief or detailed description.
        if(NOT enumerator MATCHES "<para>")
            string(REGEX MATCH "<name>([^<]*)</name>" _ "${enumerator}")
            list(APPEND undocumented "${scope}::${CMAKE_MATCH_1}")
        endif()
    endwhile()
endforeach()

if(undocumented)
    list(REMOVE_DUPLICATES undocumented)
    list(JOIN undocumented ", " names)
    message(FATAL_ERROR "Enumerators without documentation: ${names}")
endif()
