// Exporting a file of 65,535 idea cards (about 120 MB) in every format: each
// `crdtool export` run as a child process beside `cat FILE > /dev/null` on the
// same file, in one run, with the peak memory of each child.
//
// Goals: every format at most 5 x cat's time, peak memory at most 16 MB
// whatever the size of the file. The report says which are met; nothing fails
// when one is not.
//
//   build/notionex_bench --benchmark_filter=Export

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "big_idea_file.h"

namespace notionex {
namespace {

using bench::BigIdeaFile;
using bench::ChildRun;
using bench::kIdeaCards;
using bench::kRuns;
using bench::run_child;
using bench::typical;

void BM_Export_CommandLines(benchmark::State& state) {
    const BigIdeaFile& file = BigIdeaFile::get();
    const std::string crdtool = NOTIONEX_CRDTOOL;
    const std::vector<std::string> cat = {"cat", file.path()};
    const char* formats[] = {"json", "csv", "md"};

    // Warm the page cache, and check that every format is written whole.
    (void)run_child(cat);
    for (const char* format : formats) {
        if (run_child({crdtool, "export", file.path(), "--format", format}).exit_code != 0) {
            state.SkipWithError("crdtool export failed");
            return;
        }
    }
    ChildRun t_cat;
    ChildRun t_export[std::size(formats)];
    for (auto _ : state) {
        t_cat = typical(cat);
        for (size_t i = 0; i < std::size(formats); ++i) {
            t_export[i] = typical({crdtool, "export", file.path(), "--format", formats[i]});
        }
    }
    const double peak_limit_kb = 16 * 1024;
    std::printf("\n%u idea cards, %s; median of %d runs each, output to /dev/null\n", kIdeaCards,
                file.path().c_str(), kRuns);
    std::printf("  cat FILE                      %7.1f ms  peak %6.1f MB\n", t_cat.seconds * 1e3,
                t_cat.peak_kb / 1024.0);
    for (size_t i = 0; i < std::size(formats); ++i) {
        const ChildRun& t = t_export[i];
        const double ratio = t.seconds / t_cat.seconds;
        const bool fast = ratio <= 5;
        const bool small = t.peak_kb <= peak_limit_kb;
        std::printf(
            "  crdtool export --format %-5s %7.1f ms  peak %6.1f MB  %5.2f x cat (goal <= 5) %s, peak "
            "(goal <= 16 MB) %s\n",
            formats[i], t.seconds * 1e3, t.peak_kb / 1024.0, ratio, fast ? "met" : "NOT MET",
            small ? "met" : "NOT MET");
        state.counters[std::string(formats[i]) + "_per_cat"] = ratio;
        state.counters[std::string(formats[i]) + "_peak_MB"] = t.peak_kb / 1024.0;
    }
    std::printf("\n");
}

BENCHMARK(BM_Export_CommandLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace notionex
