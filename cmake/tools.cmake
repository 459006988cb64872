# Command-line tools over the core library.
find_package(CLI11 CONFIG QUIET)
add_executable(crdtool ${CMAKE_SOURCE_DIR}/src/tools/crdtool.cpp)
target_link_libraries(crdtool PRIVATE notionex_cards nlohmann_json::nlohmann_json)
if(TARGET CLI11::CLI11)
    target_link_libraries(crdtool PRIVATE CLI11::CLI11)
endif()
