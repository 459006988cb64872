# libFuzzer targets for the readers of outside bytes beside the card-file one
# (tests-cards.cmake): the draft file, the program's own data files (screen,
# quotation and resource files) as it reads them, crdtool's JSON and CSV
# import, and the headless key script parser. Each is built with clang and
# runs a few seconds in ctest; the long run, by hand, gives each a set number
# of executions (the card-file target too):
#   cmake --build build-test --target fuzz_long -j4
find_program(NOTIONEX_CLANGXX NAMES clang++-14 clang++)
if(NOTIONEX_CLANGXX)
    set(NOTIONEX_FUZZ_SECONDS 3 CACHE STRING "Seconds each fuzz target runs in ctest")
    set(fuzz_werror "")
    if(NOTIONEX_WERROR)
        set(fuzz_werror -Werror)
    endif()
    # Linked by lld, which drops the functions a target does not reach (and
    # their coverage tables) with what they would need, such as the display.
    # What every target stands on: the card layer, the platform's OS services,
    # text codecs and test doubles, and of the display only the presenters and
    # images (not the screen toolkit, which needs the fonts).
    file(GLOB fuzz_base CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/cards/*.cpp
         ${CMAKE_SOURCE_DIR}/src/platform/base/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/text/*.cpp
         ${CMAKE_SOURCE_DIR}/src/platform/testing/*.cpp)
    foreach(display_file headless_presenter input png_writer picture_icon window_layout)
        list(APPEND fuzz_base ${CMAKE_SOURCE_DIR}/src/platform/display/${display_file}.cpp)
    endforeach()
    file(GLOB_RECURSE fuzz_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
    file(GLOB crdtool_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/tools/crdtool/*.cpp)
    list(FILTER crdtool_fuzz_sources EXCLUDE REGEX "/main\\.cpp$")

    # notionex_fuzz(NAME TARGET_SOURCE SEEDS_DIR LONG_RUNS [more sources...]):
    # LONG_RUNS is the number of executions in fuzz_long, chosen so that each
    # target takes a few minutes on one core.
    function(notionex_fuzz name target_source seeds long_runs)
        set(binary ${CMAKE_BINARY_DIR}/${name})
        set(sources ${CMAKE_SOURCE_DIR}/${target_source} ${fuzz_base} ${ARGN})
        add_custom_command(
            OUTPUT ${binary}
            COMMAND ${NOTIONEX_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra ${fuzz_werror}
                    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                    -ffunction-sections -fdata-sections -fuse-ld=lld -Wl,--gc-sections
                    -I${CMAKE_SOURCE_DIR}/src ${sources} -lpng -o ${binary}
            DEPENDS ${sources} ${fuzz_headers}
            COMMENT "Building the fuzz target ${name} with clang"
            VERBATIM)
        add_custom_target(${name}_build ALL DEPENDS ${binary})
        set(run_options -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1)
        string(REPLACE ";" " " run_words "${run_options}")
        add_test(NAME ${name}
                 COMMAND sh -c "mkdir -p ${name}_corpus && exec '${binary}' -max_total_time=${NOTIONEX_FUZZ_SECONDS} ${run_words} ${name}_corpus '${seeds}'"
                 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        set_tests_properties(${name} PROPERTIES TIMEOUT 120)
        add_custom_target(fuzz_long_${name}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${name}_corpus
            COMMAND ${binary} -runs=${long_runs} ${run_options} ${name}_corpus ${seeds}
            DEPENDS ${name}_build
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
            VERBATIM USES_TERMINAL)
        set_property(GLOBAL APPEND PROPERTY NOTIONEX_FUZZ_LONG fuzz_long_${name})
    endfunction()

    notionex_fuzz(draft_fuzz tests/common/fuzz/draft_fuzz.cpp ${CMAKE_SOURCE_DIR}/tests/common/fuzz/seeds 2500000
                  ${CMAKE_SOURCE_DIR}/src/common/draft.cpp ${CMAKE_SOURCE_DIR}/src/common/draft_slot.cpp
                  ${CMAKE_SOURCE_DIR}/src/common/active_file.cpp
                  ${CMAKE_SOURCE_DIR}/src/platform/display/name_fit.cpp)
    notionex_fuzz(shipped_files_fuzz tests/extras/fuzz/shipped_files_fuzz.cpp ${NOTIONEX_SHARE_DIR} 1500000
                  ${CMAKE_SOURCE_DIR}/src/platform/display/screen_file.cpp)
    add_dependencies(shipped_files_fuzz_build notionex_data)
    notionex_fuzz(import_fuzz tests/tools/fuzz/import_fuzz.cpp ${CMAKE_SOURCE_DIR}/tests/tools/fuzz/seeds 2500000
                  ${crdtool_fuzz_sources})
    notionex_fuzz(script_fuzz tests/platform/fuzz/script_fuzz.cpp ${CMAKE_SOURCE_DIR}/tests/platform/fuzz/seeds
                  4000000)

    get_property(fuzz_long_targets GLOBAL PROPERTY NOTIONEX_FUZZ_LONG)
    if(TARGET card_file_fuzz_build)
        add_custom_target(fuzz_long_card_file_fuzz
            COMMAND ${CMAKE_COMMAND} -E make_directory card_fuzz_corpus
            COMMAND ${CMAKE_BINARY_DIR}/card_file_fuzz -runs=500000 -timeout=10 -rss_limit_mb=4096
                    -print_final_stats=1 card_fuzz_corpus ${CMAKE_SOURCE_DIR}/tests/cards/fuzz/seeds
            DEPENDS card_file_fuzz_build
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
            VERBATIM USES_TERMINAL)
        list(APPEND fuzz_long_targets fuzz_long_card_file_fuzz)
    endif()
    add_custom_target(fuzz_long DEPENDS ${fuzz_long_targets})
endif()
