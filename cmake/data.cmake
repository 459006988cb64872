# Shipped data, built from the readable sources in data/ into ${NOTIONEX_SHARE_DIR}.
set(NOTIONEX_SHARE_DIR ${CMAKE_BINARY_DIR}/share)
file(MAKE_DIRECTORY ${NOTIONEX_SHARE_DIR})

# The screen files shown at start (OVL0001, OVL0002) and at exit (OVL0003).
add_executable(screen_builder src/tools/screen_builder.cpp)
target_link_libraries(screen_builder PRIVATE notionex_platform)
set(NOTIONEX_DATA_OUTPUTS)
foreach(pair "title:OVL0001.OVL" "welcome:OVL0002.OVL" "farewell:OVL0003.OVL")
    string(REPLACE ":" ";" parts ${pair})
    list(GET parts 0 scene)
    list(GET parts 1 output)
    add_custom_command(
        OUTPUT ${NOTIONEX_SHARE_DIR}/${output}
        COMMAND screen_builder ${CMAKE_SOURCE_DIR}/data/screens/${scene}.scene ${NOTIONEX_SHARE_DIR}/${output}
        DEPENDS screen_builder ${CMAKE_SOURCE_DIR}/data/screens/${scene}.scene
        COMMENT "Drawing screen file ${output}")
    list(APPEND NOTIONEX_DATA_OUTPUTS ${NOTIONEX_SHARE_DIR}/${output})
endforeach()

# Further shipped files (quotations, resources, sample idea files) add their
# outputs to NOTIONEX_DATA_OUTPUTS in cmake/data-*.cmake.
file(GLOB NOTIONEX_DATA_PARTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/data-*.cmake)
foreach(part ${NOTIONEX_DATA_PARTS})
    include(${part})
endforeach()

add_custom_target(notionex_data ALL DEPENDS ${NOTIONEX_DATA_OUTPUTS})
