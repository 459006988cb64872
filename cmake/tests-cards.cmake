# Card files: the command-line tool's end-to-end tests, the kill test and the
# short fuzz run.

target_compile_definitions(notionex_tests PRIVATE NOTIONEX_CRDTOOL="$<TARGET_FILE:crdtool>")
add_dependencies(notionex_tests crdtool)
# Some of its commands' parts are tested in the test program itself.
target_link_libraries(notionex_tests PRIVATE crdtool_commands)

# The kill test: a helper changes a card file in a loop and is killed with
# SIGKILL at random moments; the checker verifies every acknowledged card.
add_executable(card_kill_helper ${CMAKE_SOURCE_DIR}/tests/cards/kill/card_kill_helper.cpp)
target_link_libraries(card_kill_helper PRIVATE notionex_cards)
add_executable(card_kill_check ${CMAKE_SOURCE_DIR}/tests/cards/kill/card_kill_check.cpp
                               ${CMAKE_SOURCE_DIR}/tests/test_support.cpp)
target_include_directories(card_kill_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(card_kill_check PRIVATE notionex_cards GTest::gtest GTest::gtest_main)
target_compile_definitions(card_kill_check PRIVATE
    NOTIONEX_CARD_KILL_HELPER="$<TARGET_FILE:card_kill_helper>"
    NOTIONEX_CRDTOOL="$<TARGET_FILE:crdtool>"
    NOTIONEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NOTIONEX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    NOTIONEX_SHARE_DIR="${NOTIONEX_SHARE_DIR}")
add_dependencies(card_kill_check card_kill_helper crdtool)
add_test(NAME card_kill COMMAND card_kill_check)
set_tests_properties(card_kill PROPERTIES TIMEOUT 420)
# The long run, by hand: cmake --build build --target card_kill_long
add_custom_target(card_kill_long
    COMMAND ${CMAKE_COMMAND} -E env NOTIONEX_KILLS=1200 NOTIONEX_KILL_SECONDS=3600 $<TARGET_FILE:card_kill_check>
    DEPENDS card_kill_check
    USES_TERMINAL)

# The fuzz target is built with clang and libFuzzer beside the main build and
# run briefly by ctest; run it by hand for longer (see the source).
find_program(NOTIONEX_CLANGXX NAMES clang++-14 clang++)
if(NOTIONEX_CLANGXX)
    # The whole card layer and the parts of the platform it stands on (no display).
    file(GLOB card_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/cards/*.cpp)
    set(card_fuzz_platform
        src/platform/base/atomic_replace.cpp src/platform/base/big_buffer.cpp src/platform/base/clock.cpp
        src/platform/base/file_copy.cpp src/platform/base/file_system.cpp src/platform/base/machine.cpp
        src/platform/text/multi_line_text.cpp src/platform/text/text_scan.cpp
        src/platform/testing/memory_file_system.cpp tests/cards/fuzz/card_file_fuzz.cpp)
    list(TRANSFORM card_fuzz_platform PREPEND ${CMAKE_SOURCE_DIR}/)
    list(APPEND card_fuzz_sources ${card_fuzz_platform})
    file(GLOB_RECURSE card_fuzz_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/cards/*.h
         ${CMAKE_SOURCE_DIR}/src/platform/*.h)
    set(card_fuzz ${CMAKE_BINARY_DIR}/card_file_fuzz)
    set(card_fuzz_werror "")
    if(NOTIONEX_WERROR)
        set(card_fuzz_werror -Werror)
    endif()
    add_custom_command(
        OUTPUT ${card_fuzz}
        COMMAND ${NOTIONEX_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra ${card_fuzz_werror}
                -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                -I${CMAKE_SOURCE_DIR}/src ${card_fuzz_sources} -o ${card_fuzz}
        DEPENDS ${card_fuzz_sources} ${card_fuzz_headers}
        COMMENT "Building the card-file fuzz target with clang"
        VERBATIM)
    # The target is not named after the file it makes: a make target of the same
    # name as its output depends on itself and is rebuilt on every build.
    add_custom_target(card_file_fuzz_build ALL DEPENDS ${card_fuzz})
    add_test(NAME card_file_fuzz
             COMMAND sh -c "mkdir -p card_fuzz_corpus && exec '${card_fuzz}' -max_total_time=30 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 card_fuzz_corpus '${CMAKE_SOURCE_DIR}/tests/cards/fuzz/seeds'"
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(card_file_fuzz PROPERTIES TIMEOUT 180)
endif()

# Two Syncthing instances on this machine carry one data directory between
# them; an idea added on each while they are apart, the conflict copy merged
# in the program (skipped without syncthing, failed under CI).
add_test(NAME syncthing_round_trip
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cards/syncthing_round_trip.sh
                 $<TARGET_FILE:notionex-headless> $<TARGET_FILE:crdtool>)
set_tests_properties(syncthing_round_trip PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 140)
