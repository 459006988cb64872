// Importing the export of a file of 65,535 idea cards into a new file, from
// CSV and from JSON, beside sqlite3's `.import` of the same CSV into a new
// database (one table, a row a card), in one run: for the benchmarks' file
// (descriptions of 1 to 35 lines, about 60 MB of CSV) and for one whose every
// card has a full description (35 lines of words, about 110 MB of CSV).
// Each command is run as a child process with a fresh target each time, with
// its own peak memory.
//
// Goals: each import at most the time of sqlite3's `.import` of the CSV,
// peak memory at most 32 MB whatever the size of the input. The report says
// which are met; nothing fails when one is not. Without sqlite3 the
// comparison is left out, and the report says why.
//
//   build/notionex_bench --benchmark_filter=Import

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "big_idea_file.h"
#include "idea_file.h"

namespace notionex {
namespace {

using bench::BigIdeaFile;
using bench::ChildRun;
using bench::kIdeaCards;
using bench::kRuns;
using bench::run_child;

constexpr double kPeakGoalMb = 32;

// The median time of runs of `argv` that each make `target` anew (it is
// removed before each), with the highest peak of them.
ChildRun typical_fresh(const std::vector<std::string>& argv, const std::string& target) {
    std::vector<ChildRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        (void)FileSystem::real().remove(target);
        runs.push_back(run_child(argv));
    }
    (void)FileSystem::real().remove(target);
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    ChildRun out = runs[runs.size() / 2];
    for (const ChildRun& r : runs) {
        out.peak_kb = std::max(out.peak_kb, r.peak_kb);
        out.exit_code = std::max(out.exit_code, r.exit_code);
    }
    return out;
}

struct Measured {
    ChildRun csv, json, sqlite;
    bool have_sqlite = false;
};

// Exports `file` as CSV and JSON beside it and imports each (and, with
// sqlite3, the CSV into a database); false when a command fails.
bool measure(const std::string& file, const std::string& name, bool have_sqlite, Measured* m) {
    const std::string crdtool = NOTIONEX_CRDTOOL;
    const std::string dir = bench::scratch_dir();
    const std::string csv = path_join(dir, name + ".csv"), json = path_join(dir, name + ".json");
    const std::string target = path_join(dir, "IMPORTED.CRD"), db = path_join(dir, "imported.db");
    if (run_child({crdtool, "export", file, "--format", "csv"}, csv).exit_code != 0 ||
        run_child({crdtool, "export", file, "--format", "json"}, json).exit_code != 0) {
        return false;
    }
    // The page cache holds both inputs before anything is timed.
    (void)run_child({"cat", csv, json});
    m->csv = typical_fresh({crdtool, "import", target, "--from", csv}, target);
    m->json = typical_fresh({crdtool, "import", target, "--from", json}, target);
    m->have_sqlite = have_sqlite;
    if (have_sqlite) {
        m->sqlite = typical_fresh({"sqlite3", db, ".mode csv", ".import " + csv + " cards"}, db);
    }
    (void)FileSystem::real().remove(csv);
    (void)FileSystem::real().remove(json);
    return m->csv.exit_code == 0 && m->json.exit_code == 0 && (!have_sqlite || m->sqlite.exit_code == 0);
}

void report(const char* what, const Measured& m, benchmark::State& state, const std::string& prefix) {
    std::printf("\n%u idea cards, %s; median of %d runs each, a new target each run\n", kIdeaCards, what,
                kRuns);
    if (m.have_sqlite) {
        std::printf("  sqlite3 .import of the CSV      %7.1f ms  peak %6.1f MB\n", m.sqlite.seconds * 1e3,
                    m.sqlite.peak_kb / 1024.0);
    }
    for (const auto& [format, run] : {std::pair{"CSV", &m.csv}, std::pair{"JSON", &m.json}}) {
        const bool small = run->peak_kb <= kPeakGoalMb * 1024;
        std::printf("  crdtool import from %-4s        %7.1f ms  peak %6.1f MB (goal <= %.0f MB) %s", format,
                    run->seconds * 1e3, run->peak_kb / 1024.0, kPeakGoalMb, small ? "met" : "NOT MET");
        if (m.have_sqlite) {
            const double ratio = run->seconds / m.sqlite.seconds;
            std::printf(", %4.2f x sqlite3 (goal <= 1) %s", ratio, ratio <= 1 ? "met" : "NOT MET");
            state.counters[prefix + format + "_per_sqlite"] = ratio;
        }
        std::printf("\n");
        state.counters[prefix + format + "_peak_MB"] = run->peak_kb / 1024.0;
    }
}

void BM_Import_CommandLines(benchmark::State& state) {
    const bool have_sqlite = run_child({"sqlite3", "-version"}).exit_code == 0;
    Measured typical_cards, full_cards;
    for (auto _ : state) {
        if (!measure(BigIdeaFile::get().path(), "big", have_sqlite, &typical_cards) ||
            !measure(BigIdeaFile::get(bench::Descriptions::Full).path(), "full", have_sqlite, &full_cards)) {
            state.SkipWithError("an export or an import failed");
            return;
        }
    }
    if (!have_sqlite) {
        std::printf(
            "\nsqlite3 is not installed (Debian's sqlite3): the comparison with its .import is left out\n");
    }
    report("descriptions of 1 to 35 lines", typical_cards, state, "typical_");
    report("every description full (35 lines)", full_cards, state, "full_");
    std::printf("\n");
}

BENCHMARK(BM_Import_CommandLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace notionex
