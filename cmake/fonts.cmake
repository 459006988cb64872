# The seven bitmap fonts, rasterised at build time from freely licensed outline fonts
# into compiled-in tables: the program needs no font files at run time.

set(NOTIONEX_FONT_SOURCES
    "sans-narrow=/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf=fonts-liberation"
    "sans=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf=fonts-liberation"
    "sans-bold=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf=fonts-liberation"
    "serif=/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf=fonts-liberation"
    "dejavu-sans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf=fonts-dejavu-core"
    "dejavu-sans-bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf=fonts-dejavu-core"
    "dejavu-mono=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf=fonts-dejavu-core")

set(NOTIONEX_FONT_ARGS)
set(NOTIONEX_FONT_FILES)
foreach(entry ${NOTIONEX_FONT_SOURCES})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 key)
    list(GET parts 1 file)
    list(GET parts 2 package)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "Font file ${file} not found: install the Debian package ${package} "
                            "(apt-get install ${package}).")
    endif()
    list(APPEND NOTIONEX_FONT_ARGS --font "${key}=${file}")
    list(APPEND NOTIONEX_FONT_FILES "${file}")
endforeach()

# The builder runs on the build machine before the program's libraries exist, so it
# compiles the character-set table it needs itself.
add_executable(font_builder ${CMAKE_SOURCE_DIR}/src/tools/font_builder.cpp ${CMAKE_SOURCE_DIR}/src/platform/text/dos_charset.cpp
                            ${NOTIONEX_BUILDER_FILE_SOURCES})
target_include_directories(font_builder PRIVATE ${CMAKE_SOURCE_DIR}/src)
find_package(ZLIB REQUIRED)
target_link_libraries(font_builder PRIVATE Freetype::Freetype ZLIB::ZLIB)

# The fixed 8 x 8 face of the fields comes from the PC console font of console-setup-linux.
set(NOTIONEX_CONSOLE_FONT /usr/share/consolefonts/Uni1-VGA8.psf.gz)
if(NOT EXISTS ${NOTIONEX_CONSOLE_FONT})
    message(FATAL_ERROR "Font file ${NOTIONEX_CONSOLE_FONT} not found: install the Debian package "
                        "console-setup-linux (apt-get install console-setup-linux).")
endif()

add_custom_command(
    OUTPUT ${NOTIONEX_GENERATED}/fonts.cpp
    COMMAND font_builder --output ${NOTIONEX_GENERATED}/fonts.cpp
            --pixels ${CMAKE_SOURCE_DIR}/src/tools/pixel_font_8.txt --console ${NOTIONEX_CONSOLE_FONT}
            ${NOTIONEX_FONT_ARGS}
    DEPENDS font_builder ${CMAKE_SOURCE_DIR}/src/tools/pixel_font_8.txt ${NOTIONEX_FONT_FILES} ${NOTIONEX_CONSOLE_FONT}
    COMMENT "Rasterising the bitmap fonts"
    VERBATIM)

add_library(notionex_fonts STATIC ${NOTIONEX_GENERATED}/fonts.cpp)
notionex_layer_include(platform platform_headers)
target_include_directories(notionex_fonts PUBLIC ${platform_headers})

# A PNG sheet of every font, to look at the glyphs: font_sheet OUT.png
add_executable(font_sheet ${CMAKE_SOURCE_DIR}/src/tools/font_sheet.cpp ${NOTIONEX_BUILDER_FILE_SOURCES})
target_link_libraries(font_sheet PRIVATE notionex_fonts PNG::PNG)
