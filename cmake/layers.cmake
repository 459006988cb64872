# The layers of the program, bottom to top, and what each may use: the one table
# that both the build and the include-direction test (tests/layers/) read. Each
# layer is the folder src/<layer>/ and the static library notionex_<layer>, which
# links only the layers it may use; a folder without sources yet has no library.
#
#   platform   the stand-in for the machine, in rooms (src/platform/<room>/):
#                base      OS services: files, the clock, atomic replace, base
#                          directories, the program's place, the command line,
#                          little-endian numbers
#                text      text codecs: the DOS character set, multi-line fields,
#                          text search, character names, text shown on a terminal
#                display   the screen toolkit: drawing, fonts, images, screen
#                          objects, the screen loop, the presenters (headless, PNG)
#                printer   the printer ports and the PDF of a report
#              and, each a library of its own that the layer does not link:
#                sdl       the SDL window, linked only by the window program
#                testing   test doubles (memory and fault-injecting file systems),
#                          linked only by the tests and the benchmarks
#   cards      the card-file format, the handle, layouts, the idea card; no screens
#   common     the shared screen layer: program state, common lists, the message
#              panel, the date box, the active file, the device-error panel
#   ideas ... help   one folder per subsystem of screens; never each other
#   shell      start-up, the main screen, the main menu and its dispatch
#   programs   the programs' entry points (the window and the headless runner)
#   tools      the command-line and build-time tools (programs, not a library)
set(NOTIONEX_LAYERS platform cards common ideas finding printing files extras help shell programs tools)
set(NOTIONEX_SUBSYSTEMS ideas finding printing files extras help)
# The rooms of the platform library, and the rooms that are libraries of their own.
set(NOTIONEX_PLATFORM_ROOMS base text display printer)
set(NOTIONEX_PLATFORM_OWN_LIBRARIES sdl testing)

set(NOTIONEX_USES_platform "")
set(NOTIONEX_USES_cards platform)
set(NOTIONEX_USES_common cards platform)
foreach(subsystem ${NOTIONEX_SUBSYSTEMS})
    set(NOTIONEX_USES_${subsystem} common cards platform)
endforeach()
set(NOTIONEX_USES_shell ${NOTIONEX_SUBSYSTEMS} common cards platform)
set(NOTIONEX_USES_programs shell ${NOTIONEX_SUBSYSTEMS} common cards platform platform/sdl)
set(NOTIONEX_USES_tools common cards platform)

# The table as the include-direction test reads it: one line a folder under
# src/, "folder: folders it may include", bottom to top. The platform layer is
# its rooms, which use each other freely; platform/sdl and platform/testing use
# the platform, and only the programs use platform/sdl. No folder of the
# product uses platform/testing: the tests and the benchmarks include it.
set(NOTIONEX_LAYER_TABLE ${NOTIONEX_GENERATED}/layers.txt)
set(platform_folders "")
foreach(room ${NOTIONEX_PLATFORM_ROOMS})
    list(APPEND platform_folders platform/${room})
endforeach()
set(table_text "")
foreach(room ${NOTIONEX_PLATFORM_ROOMS} ${NOTIONEX_PLATFORM_OWN_LIBRARIES})
    string(REPLACE ";" " " uses "${platform_folders}")
    string(APPEND table_text "platform/${room}: ${uses}\n")
endforeach()
foreach(layer ${NOTIONEX_LAYERS})
    if(layer STREQUAL "platform")
        continue()
    endif()
    set(uses "${NOTIONEX_USES_${layer}}")
    list(TRANSFORM uses REPLACE "^platform$" "${platform_folders}")
    string(REPLACE ";" " " uses "${uses}")
    string(APPEND table_text "${layer}: ${uses}\n")
endforeach()
file(CONFIGURE OUTPUT ${NOTIONEX_LAYER_TABLE} CONTENT "${table_text}")

# The libraries, one a layer; the programs and the tools are programs. The
# platform library is its rooms; sdl and testing are libraries of their own.
foreach(layer ${NOTIONEX_LAYERS})
    if(layer STREQUAL "tools" OR layer STREQUAL "programs")
        continue()
    endif()
    if(layer STREQUAL "platform")
        set(sources "")
        foreach(room ${NOTIONEX_PLATFORM_ROOMS})
            file(GLOB_RECURSE room_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/${room}/*.cpp)
            list(APPEND sources ${room_sources})
        endforeach()
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
    endif()
    if(NOT sources)
        continue()
    endif()
    add_library(notionex_${layer} STATIC ${sources})
    notionex_layer_include(${layer} own_headers)
    target_include_directories(notionex_${layer} PUBLIC ${own_headers})
    foreach(used ${NOTIONEX_USES_${layer}})
        if(TARGET notionex_${used})
            target_link_libraries(notionex_${layer} PUBLIC notionex_${used})
        endif()
    endforeach()
endforeach()
target_link_libraries(notionex_platform PUBLIC notionex_fonts notionex_images PNG::PNG Cups::Cups)
# The command-line programs read their arguments through one parser,
# platform/base/command_line.h (header-only CLI11).
find_package(CLI11 CONFIG REQUIRED)
target_link_libraries(notionex_platform PUBLIC CLI11::CLI11)
# The printer port makes each job's PDF with cairo, in the build's monospaced
# face, whose font file is compiled in; only the platform layer sees either.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft)
target_link_libraries(notionex_platform PRIVATE PkgConfig::CAIRO Freetype::Freetype)
foreach(entry ${NOTIONEX_FONT_SOURCES})
    if(entry MATCHES "^dejavu-mono=([^=]+)=")
        set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/printer/report_pdf.cpp PROPERTIES
            COMPILE_DEFINITIONS "NOTIONEX_PDF_FONT_FILE=\"${CMAKE_MATCH_1}\""
            OBJECT_DEPENDS "${CMAKE_MATCH_1}")
    endif()
endforeach()

# The SDL window, linked only by the window program.
file(GLOB NOTIONEX_SDL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/sdl/*.cpp)
add_library(notionex_platform_sdl STATIC ${NOTIONEX_SDL_SOURCES})
target_link_libraries(notionex_platform_sdl PUBLIC notionex_platform PRIVATE PkgConfig::SDL2 PkgConfig::X11)

# The test doubles, linked only by the tests and the benchmarks.
file(GLOB NOTIONEX_TESTING_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/testing/*.cpp)
add_library(notionex_platform_testing STATIC ${NOTIONEX_TESTING_SOURCES})
target_link_libraries(notionex_platform_testing PUBLIC notionex_platform)

# What each library hands on as its include folders, as the include-direction
# test reads it: one line a library, "library: folders" (separated by ";").
set(exports_text "")
foreach(library notionex_fonts notionex_images)
    string(APPEND exports_text "${library}: $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>\n")
endforeach()
foreach(layer ${NOTIONEX_LAYERS})
    if(TARGET notionex_${layer})
        string(APPEND exports_text
               "notionex_${layer}: $<TARGET_PROPERTY:notionex_${layer},INTERFACE_INCLUDE_DIRECTORIES>\n")
    endif()
endforeach()
file(GENERATE OUTPUT ${NOTIONEX_GENERATED}/layer_exports.txt CONTENT "${exports_text}")
