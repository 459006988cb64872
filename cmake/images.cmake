# Pixel art: data/images/*.txt (one character a pixel, see data/images/README.md)
# is turned into compiled-in tables by the image_builder host tool.

# The tool, its parser of the text form (src/tools/image_source.cpp) and the
# program's own icon drawing (src/platform/display/picture_icon.cpp), which it compiles
# itself as it runs before the program's libraries exist: the installed icons
# are drawn exactly as the window's icon is.
add_executable(image_builder ${CMAKE_SOURCE_DIR}/src/tools/image_builder.cpp
                             ${CMAKE_SOURCE_DIR}/src/tools/image_source.cpp
                             ${CMAKE_SOURCE_DIR}/src/platform/display/picture_icon.cpp
                             ${NOTIONEX_BUILDER_FILE_SOURCES})
target_include_directories(image_builder PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(image_builder PRIVATE PNG::PNG)

file(GLOB NOTIONEX_IMAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/images/*.txt)
list(SORT NOTIONEX_IMAGE_SOURCES)

add_custom_command(
    OUTPUT ${NOTIONEX_GENERATED}/images.cpp
    COMMAND image_builder --out ${NOTIONEX_GENERATED}/images.cpp ${NOTIONEX_IMAGE_SOURCES}
    DEPENDS image_builder ${NOTIONEX_IMAGE_SOURCES}
    COMMENT "Compiling the pixel art of data/images"
    VERBATIM)

add_library(notionex_images STATIC ${NOTIONEX_GENERATED}/images.cpp)
notionex_layer_include(platform platform_headers)
target_include_directories(notionex_images PUBLIC ${platform_headers})

# `cmake --build <dir> --target notionex_image_previews` writes every picture as a
# scaled-up PNG (stretched to the display's pixel shape) to <dir>/image-previews.
add_custom_target(notionex_image_previews
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/image-previews
    COMMAND image_builder --preview ${CMAKE_BINARY_DIR}/image-previews ${NOTIONEX_IMAGE_SOURCES}
    DEPENDS image_builder ${NOTIONEX_IMAGE_SOURCES}
    COMMENT "Writing image previews to ${CMAKE_BINARY_DIR}/image-previews"
    VERBATIM)

# The tests run the tool on good and malformed sources (its parser is not linked
# into them). The test program is defined after this file is read, so this is
# attached at the end of the including (top-level) directory.
function(notionex_images_attach_tests)
    if(TARGET notionex_tests)
        target_compile_definitions(notionex_tests PRIVATE NOTIONEX_IMAGE_BUILDER="$<TARGET_FILE:image_builder>")
        add_dependencies(notionex_tests image_builder)
    endif()
endfunction()
cmake_language(DEFER CALL notionex_images_attach_tests)
