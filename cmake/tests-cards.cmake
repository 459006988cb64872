# Card files: the command-line tool's end-to-end tests, the kill test and the
# short fuzz run.

target_compile_definitions(notionex_tests PRIVATE NOTIONEX_CRDTOOL="$<TARGET_FILE:crdtool>")
add_dependencies(notionex_tests crdtool)

# The kill test: a helper changes a card file in a loop and is killed with
# SIGKILL at random moments; the checker verifies every acknowledged card.
add_executable(card_kill_helper ${CMAKE_SOURCE_DIR}/tests/cards/kill/card_kill_helper.cpp)
target_link_libraries(card_kill_helper PRIVATE notionex_core)
add_executable(card_kill_check ${CMAKE_SOURCE_DIR}/tests/cards/kill/card_kill_check.cpp
                               ${CMAKE_SOURCE_DIR}/tests/test_support.cpp)
target_include_directories(card_kill_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(card_kill_check PRIVATE notionex_core GTest::gtest GTest::gtest_main)
target_compile_definitions(card_kill_check PRIVATE
    NOTIONEX_CARD_KILL_HELPER="$<TARGET_FILE:card_kill_helper>"
    NOTIONEX_CRDTOOL="$<TARGET_FILE:crdtool>"
    NOTIONEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NOTIONEX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    NOTIONEX_SHARE_DIR="${NOTIONEX_SHARE_DIR}")
add_dependencies(card_kill_check card_kill_helper crdtool)
add_test(NAME card_kill COMMAND card_kill_check)
set_tests_properties(card_kill PROPERTIES TIMEOUT 300)
