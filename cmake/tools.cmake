# Command-line tools over the core library. (CLI11, their command-line
# parser, comes with the platform layer: see cmake/layers.cmake.)
# crdtool's commands as a library of their own, so that tests and fuzz targets
# reach them without the command line.
file(GLOB CRDTOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/tools/crdtool/*.cpp)
list(FILTER CRDTOOL_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(crdtool_commands STATIC ${CRDTOOL_SOURCES})
target_link_libraries(crdtool_commands PUBLIC notionex_cards nlohmann_json::nlohmann_json)
notionex_layer_include(tools tools_headers)
target_include_directories(crdtool_commands PUBLIC ${tools_headers})
add_executable(crdtool ${CMAKE_SOURCE_DIR}/src/tools/crdtool/main.cpp)
target_link_libraries(crdtool PRIVATE crdtool_commands)
# crdtool runs once per command, often a card at a time from a script: with
# the C++ run-time linked in, the loader has a millisecond or two less to do
# at every start. (The sanitizer builds keep their own run-time as it is.)
if(NOT NOTIONEX_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(crdtool PRIVATE -static-libstdc++ -static-libgcc)
endif()
target_compile_definitions(crdtool PRIVATE NOTIONEX_VERSION="${PROJECT_VERSION}")
