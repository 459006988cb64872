# The shipped card files: the quotation file (stored as OVL0004.OVL), the
# resource file (stored as OVL0005.OVL) and the sample idea files, written by card_data_builder from the sources in data/.
add_executable(card_data_builder ${CMAKE_SOURCE_DIR}/src/tools/card_data_builder.cpp)
target_link_libraries(card_data_builder PRIVATE notionex_common)

set(NOTIONEX_CARD_SOURCES
    "quotations:quotations.txt:OVL0004.OVL"
    "resources:resources.txt:OVL0005.OVL"
    "ideas:samples/SAMPLE01.txt:SAMPLE01.CRD"
    "ideas:samples/SAMPLE02.txt:SAMPLE02.CRD"
    "ideas:samples/SAMPLE03.txt:SAMPLE03.CRD")
foreach(entry ${NOTIONEX_CARD_SOURCES})
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 kind)
    list(GET parts 1 source)
    list(GET parts 2 output)
    add_custom_command(
        OUTPUT ${NOTIONEX_SHARE_DIR}/${output}
        COMMAND card_data_builder ${kind} ${CMAKE_SOURCE_DIR}/data/${source} ${NOTIONEX_SHARE_DIR}/${output}
        DEPENDS card_data_builder ${CMAKE_SOURCE_DIR}/data/${source}
        COMMENT "Writing card file ${output}")
    list(APPEND NOTIONEX_DATA_OUTPUTS ${NOTIONEX_SHARE_DIR}/${output})
endforeach()
