// The quick find on the benchmarks' file of 65,535 idea cards with full
// descriptions (about 120 MB): the program runs as the headless runner runs
// it, on a key script that opens the quick find with Ctrl+F, types a query
// letter by letter (with a Backspace on the way), closes it with Esc and
// opens and closes it twice more; the time from each key to the next wait for
// input is the time from the key to the redrawn list. Each session is a new
// start of the program, on a file it has opened before (a file that comes
// from elsewhere has all its cards checked at its first open, shown apart).
// Beside it, `crdtool list` of the same file, run between the sessions (the
// report gives the medians of both), and the peak memory of
// notionex-headless running the same script against the text the quick find
// searches (and against the peak of the same program never opening it); and
// the open of the file alone, which every flow makes. The index's load and
// the searches of the typed keys are measured alone too.
//
// Goals: the first open at most 2 x crdtool list's time, a later open (the
// file unchanged) at most 5 ms, a key at most 10 ms to the redrawn list, the
// quick find's memory at most the text it searches plus 10 %. The report
// says which are met; nothing fails when one is not.
//
//   build/notionex_bench --benchmark_filter=QuickFind

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "big_idea_file.h"
#include "cards/card_file.h"
#include "cards/idea_card.h"
#include "cards/quick_find_index.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "timed_session.h"

namespace notionex {
namespace {

using bench::Ask;
using bench::BigIdeaFile;
using bench::ChildRun;
using bench::verdict;

// The keys typed after Ctrl+F: a query typed, one letter taken back, typed on.
constexpr const char* kTyped = "key w\nkey i\nkey n\nkey d\nkey Backspace\nkey d\nkey o\nkey w\n";
constexpr int kTypedKeys = 8;
constexpr int kOpens = 3;

// Ctrl+F, the typed keys, Esc; then Ctrl+F and Esc twice more.
std::string session_script() {
    std::string script = std::string("key Ctrl+F\n") + kTyped + "key Esc\n";
    for (int i = 1; i < kOpens; ++i) {
        script += "key Ctrl+F\nkey Esc\n";
    }
    return script;
}

// The bytes of the texts the quick find searches: each card's
// quick_find_texts with a NUL after each.
uint64_t searched_text_bytes(const std::string& path) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    if (file.open(CardOpenMode::ReadOnly, path, layout) != OpenStatus::Success) {
        return 0;
    }
    uint64_t bytes = 0;
    const uint32_t count = file.count_and_position().count;
    (void)file.move(MoveMode::First);
    for (uint32_t n = 1; n <= count; ++n, (void)file.move(MoveMode::Next)) {
        if (file.read() != CardStatus::Success) {
            return 0;
        }
        for (const std::string& text : quick_find_texts(IdeaCard(layout))) {
            bytes += text.size() + 1;
        }
    }
    (void)file.close();
    return bytes;
}

struct Opens {
    double first_ms = 0, later_ms = 0;         // the later opens: the slower
    double key_mean_ms = 0, key_worst_ms = 0;  // the keys typed: on the average, the slowest
};

// The opens and keys of one session.
bool measure_session(const std::vector<Ask>& asks, Opens* out) {
    std::vector<size_t> opens;
    for (size_t k = 0; k < asks.size(); ++k) {
        if (asks[k].event.type == InputEvent::Type::Key && is_control_key(asks[k].event.key, 'F')) {
            opens.push_back(k);
        }
    }
    if (opens.size() != kOpens || opens[0] + kTypedKeys + 1 >= asks.size()) {
        return false;
    }
    out->first_ms = bench::reply_to(asks, opens[0]).ms;
    out->later_ms = 0;
    for (size_t i = 1; i < opens.size(); ++i) {
        out->later_ms = std::max(out->later_ms, bench::reply_to(asks, opens[i]).ms);
    }
    double total = 0;
    out->key_worst_ms = 0;
    for (size_t k = opens[0] + 1; k <= opens[0] + kTypedKeys; ++k) {
        const double ms = bench::reply_to(asks, k).ms;
        out->key_worst_ms = std::max(out->key_worst_ms, ms);
        total += ms;
    }
    out->key_mean_ms = total / kTypedKeys;
    return true;
}

void BM_QuickFind_OpensAndKeys(benchmark::State& state) {
    const BigIdeaFile& file = BigIdeaFile::get(bench::Descriptions::Full);
    const std::string& dir = file.dir();
    const std::string script = session_script();

    // A file from elsewhere: its first open checks every card (and notes the
    // file as checked, so that later starts only read its index).
    Opens elsewhere;
    if (!measure_session(bench::run_timed_session(script, dir, file.path()), &elsewhere)) {
        state.SkipWithError("the script did not reach the quick find");
        return;
    }
    // Sessions, runs of crdtool list and opens of the file alone in turn, so
    // that all see the same load of a shared machine. The open alone is the
    // file opened as every flow opens the active file, the quick find's
    // included (its index read, its work index written and synced), and
    // closed.
    std::vector<Opens> sessions;
    std::vector<double> list_ms, open_ms;
    for (auto _ : state) {
        list_ms.push_back(bench::run_child({NOTIONEX_CRDTOOL, "list", file.path()}).seconds * 1e3);
        Opens o;
        if (!measure_session(bench::run_timed_session(script, dir, file.path()), &o)) {
            state.SkipWithError("the script did not reach the quick find");
            return;
        }
        sessions.push_back(o);
        CardLayout layout = CardLayout::ideas();
        CardFile cards(FileSystem::real(), Clock::system());
        const auto start = std::chrono::steady_clock::now();
        if (cards.open(CardOpenMode::OpenOrCreate, file.path(), layout) != OpenStatus::Success) {
            state.SkipWithError("cannot open the file");
            return;
        }
        open_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        (void)cards.close();
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> first, later, key_mean, key_worst;
    for (const Opens& o : sessions) {
        first.push_back(o.first_ms);
        later.push_back(o.later_ms);
        key_mean.push_back(o.key_mean_ms);
        key_worst.push_back(o.key_worst_ms);
    }
    const Opens typical{median(first), median(later), median(key_mean), median(key_worst)};
    const double later_worst = *std::max_element(later.begin(), later.end());
    const double key_worst_all = *std::max_element(key_worst.begin(), key_worst.end());
    const double list = median(list_ms);
    const double file_open = median(open_ms);
    // The runner's own peak for the same script, and for one that never opens
    // the quick find.
    const std::string script_path = path_join(dir, "quick-find-script.txt");
    const std::string idle_path = path_join(dir, "idle-script.txt");
    std::ofstream(script_path) << script;
    std::ofstream(idle_path) << "key Enter\nkey Enter\n";
    const std::string headless = NOTIONEX_HEADLESS;
    const ChildRun with = bench::run_child({headless, "--dir", dir, "--open", file.path(), script_path});
    const ChildRun without = bench::run_child({headless, "--dir", dir, "--open", file.path(), idle_path});
    const double text_mb = static_cast<double>(searched_text_bytes(file.path())) / (1 << 20);
    const double quick_find_mb = static_cast<double>(with.peak_kb - without.peak_kb) / 1024;

    const double file_mb = static_cast<double>(file.size()) / (1 << 20);
    std::printf(
        "\nquick find on %u cards with full descriptions (%.0f MB, %.0f MB of text searched); medians of %zu "
        "sessions, crdtool list run between them\n",
        bench::kIdeaCards, file_mb, text_mb, sessions.size());
    std::printf("  crdtool list of the file          %7.1f ms\n", list);
    std::printf("  first open                        %7.1f ms  %4.2f x list (goal <= 2) %s\n",
                typical.first_ms, typical.first_ms / list, verdict(typical.first_ms <= 2 * list));
    std::printf("  first open of a file from elsewhere (every card checked) %.1f ms\n", elsewhere.first_ms);
    std::printf("  a later open, the file unchanged  %7.1f ms (goal <= 5 ms) %s; %.1f ms at worst\n",
                typical.later_ms, verdict(typical.later_ms <= 5), later_worst);
    std::printf("    (the file's own open, as every flow opens the active file: %.1f ms)\n", file_open);
    std::printf(
        "  a key to the redrawn list         %7.1f ms on the average, %.1f ms the slowest (goal <= 10 ms) %s; %.1f "
        "ms at worst\n",
        typical.key_mean_ms, typical.key_worst_ms, verdict(typical.key_worst_ms <= 10), key_worst_all);
    std::printf(
        "  peak memory %.0f MB, without opening the quick find %.0f MB: the quick find %.1f MB, %.2f x the "
        "text (goal <= 1.1) %s\n\n",
        with.peak_kb / 1024.0, without.peak_kb / 1024.0, quick_find_mb, quick_find_mb / text_mb,
        verdict(quick_find_mb <= 1.1 * text_mb));
    state.counters["first_open_per_list"] = typical.first_ms / list;
    state.counters["later_open_ms"] = typical.later_ms;
    state.counters["key_slowest_ms"] = typical.key_worst_ms;
    state.counters["memory_per_text"] = quick_find_mb / text_mb;
}
BENCHMARK(BM_QuickFind_OpensAndKeys)->Unit(benchmark::kMillisecond)->Iterations(7);

// The index's load alone, on the file already open: reading every record
// and making the folded texts.
void BM_QuickFind_IndexLoad(benchmark::State& state) {
    const BigIdeaFile& file = BigIdeaFile::get(bench::Descriptions::Full);
    CardLayout layout = CardLayout::ideas();
    CardFile cards(FileSystem::real(), Clock::system());
    if (cards.open(CardOpenMode::ReadOnly, file.path(), layout) != OpenStatus::Success) {
        state.SkipWithError("cannot open the file");
        return;
    }
    for (auto _ : state) {
        QuickFindIndex index;
        if (index.load(cards) != CardStatus::Success) {
            state.SkipWithError("the load failed");
            break;
        }
        benchmark::DoNotOptimize(index.card_count());
    }
    (void)cards.close();
}
BENCHMARK(BM_QuickFind_IndexLoad)->Unit(benchmark::kMillisecond)->Iterations(20);

// The searches of the typed keys alone, on the index in memory: each key's
// query among the hits of the one before when it is narrower, else afresh.
void BM_QuickFind_KeySearches(benchmark::State& state) {
    const BigIdeaFile& file = BigIdeaFile::get(bench::Descriptions::Full);
    CardLayout layout = CardLayout::ideas();
    CardFile cards(FileSystem::real(), Clock::system());
    QuickFindIndex index;
    if (cards.open(CardOpenMode::ReadOnly, file.path(), layout) != OpenStatus::Success ||
        index.load(cards) != CardStatus::Success) {
        state.SkipWithError("cannot read the file");
        return;
    }
    const char* const queries[] = {"w", "wi", "win", "wind", "win", "wind", "windo", "window"};
    size_t hits = 0;
    for (auto _ : state) {
        std::vector<QuickFindHit> found = index.search("");
        std::string previous;
        for (const char* q : queries) {
            const std::string query = q;
            const bool narrower =
                query.size() > previous.size() && query.starts_with(previous) && !previous.empty();
            found = index.search(query, narrower ? &found : nullptr);
            previous = query;
        }
        hits = found.size();
    }
    state.counters["ms_per_key"] =
        benchmark::Counter(static_cast<double>(std::size(queries)) / 1e3,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hits"] = static_cast<double>(hits);
    (void)cards.close();
}
BENCHMARK(BM_QuickFind_KeySearches)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace notionex
