# Every bench/*_bench.cpp goes into one Google Benchmark program. Benchmarks are
# run by hand, not by ctest: build/notionex_bench [--benchmark_filter=...]
find_package(benchmark REQUIRED)
file(GLOB NOTIONEX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
if(NOTIONEX_BENCH_SOURCES)
    add_executable(notionex_bench ${NOTIONEX_BENCH_SOURCES})
    target_link_libraries(notionex_bench PRIVATE notionex_shell notionex_platform_testing
                                                 benchmark::benchmark benchmark::benchmark_main)
    # The search benchmark runs crdtool as a child process.
    target_compile_definitions(notionex_bench PRIVATE NOTIONEX_CRDTOOL="$<TARGET_FILE:crdtool>")
    add_dependencies(notionex_bench crdtool)
    # The quick-find benchmark runs the headless runner too, on the shipped data.
    target_compile_definitions(notionex_bench PRIVATE NOTIONEX_HEADLESS="$<TARGET_FILE:notionex-headless>"
                                                      NOTIONEX_SHARE_DIR="${NOTIONEX_SHARE_DIR}")
    add_dependencies(notionex_bench notionex-headless notionex_data)

    # Every child process is started by a small launcher of its own, which
    # measures it (bench/child_launcher.c). It is built plain, without the
    # sanitizers of the test build, so that it stays small: its child is
    # charged its pages.
    add_executable(notionex_child_launcher ${CMAKE_SOURCE_DIR}/bench/child_launcher.c)
    set_property(TARGET notionex_child_launcher PROPERTY COMPILE_OPTIONS -O2 -Wall -Wextra
                                                                         $<$<BOOL:${NOTIONEX_WERROR}>:-Werror>)
    set_property(TARGET notionex_child_launcher PROPERTY LINK_OPTIONS "")
    target_compile_definitions(notionex_bench
                               PRIVATE NOTIONEX_CHILD_LAUNCHER="$<TARGET_FILE:notionex_child_launcher>")
    add_dependencies(notionex_bench notionex_child_launcher)

    # The benchmarks are compiled by clang as well (its C++ front end is
    # stricter in places, such as structured bindings captured by lambdas),
    # checked without building: every bench source, with the include folders
    # and definitions of notionex_bench, when the test build runs.
    find_program(NOTIONEX_CLANGXX NAMES clang++-14 clang++)
    if(NOTIONEX_TESTS AND NOTIONEX_CLANGXX)
        set(bench_clang_stamp ${CMAKE_BINARY_DIR}/bench_clang_check.stamp)
        file(GLOB bench_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.h)
        file(GLOB_RECURSE bench_src_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
        set(bench_includes "$<TARGET_PROPERTY:notionex_bench,INCLUDE_DIRECTORIES>")
        foreach(layer ${NOTIONEX_LAYERS})
            if(TARGET notionex_${layer})
                list(APPEND bench_includes "$<TARGET_PROPERTY:notionex_${layer},INTERFACE_INCLUDE_DIRECTORIES>")
            endif()
        endforeach()
        list(APPEND bench_includes "$<TARGET_PROPERTY:notionex_fonts,INTERFACE_INCLUDE_DIRECTORIES>"
                                   "$<TARGET_PROPERTY:notionex_images,INTERFACE_INCLUDE_DIRECTORIES>")
        add_custom_command(
            OUTPUT ${bench_clang_stamp}
            COMMAND ${NOTIONEX_CLANGXX} -std=c++20 -fsyntax-only -Wall -Wextra
                    "$<$<BOOL:${NOTIONEX_WERROR}>:-Werror>"
                    "-I$<JOIN:$<FILTER:$<REMOVE_DUPLICATES:${bench_includes}>,EXCLUDE,^$>,;-I>"
                    "-D$<JOIN:$<TARGET_PROPERTY:notionex_bench,COMPILE_DEFINITIONS>,;-D>"
                    ${NOTIONEX_BENCH_SOURCES}
            COMMAND ${CMAKE_COMMAND} -E touch ${bench_clang_stamp}
            DEPENDS ${NOTIONEX_BENCH_SOURCES} ${bench_headers} ${bench_src_headers}
            COMMENT "Checking that the benchmarks compile with clang"
            COMMAND_EXPAND_LISTS
            VERBATIM)
        add_custom_target(bench_clang_check ALL DEPENDS ${bench_clang_stamp})
        # Generated headers (fonts, images) come first.
        add_dependencies(bench_clang_check notionex_shell)
    endif()
endif()
