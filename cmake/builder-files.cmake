# The file writing the host builders (font_builder, image_builder) compile
# themselves, since they run before the program's libraries exist: their
# generated sources are put in place through replace_atomically.
set(NOTIONEX_BUILDER_FILE_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/base/atomic_replace.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/base/file_system.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/base/posix_file_system.cpp)
