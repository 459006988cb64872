# Every bench/*_bench.cpp goes into one Google Benchmark program. Benchmarks are
# run by hand, not by ctest: build/notionex_bench [--benchmark_filter=...]
find_package(benchmark REQUIRED)
file(GLOB NOTIONEX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
if(NOTIONEX_BENCH_SOURCES)
    add_executable(notionex_bench ${NOTIONEX_BENCH_SOURCES})
    target_link_libraries(notionex_bench PRIVATE notionex_shell benchmark::benchmark benchmark::benchmark_main)
    # The search benchmark runs crdtool as a child process.
    target_compile_definitions(notionex_bench PRIVATE NOTIONEX_CRDTOOL="$<TARGET_FILE:crdtool>")
    add_dependencies(notionex_bench crdtool)
    # The quick-find benchmark runs the headless runner too, on the shipped data.
    target_compile_definitions(notionex_bench PRIVATE NOTIONEX_HEADLESS="$<TARGET_FILE:notionex-headless>"
                                                      NOTIONEX_SHARE_DIR="${NOTIONEX_SHARE_DIR}")
    add_dependencies(notionex_bench notionex-headless notionex_data)
endif()
