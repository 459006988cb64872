set(NOTIONEX_SHARE_DIR ${CMAKE_BINARY_DIR}/share)
file(MAKE_DIRECTORY ${NOTIONEX_SHARE_DIR})
add_custom_target(notionex_data)
