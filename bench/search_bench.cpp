// Finding and listing ideas in a file of 65,535 idea cards (about 120 MB):
// `crdtool find` with one description criterion and `crdtool list`, each run
// as a child process beside `grep -c -i` for the same word and `cat FILE >
// /dev/null` on the same file, with the peak memory of each child; and the
// search engine's own cost per card; and the same on a file whose
// descriptions were typed as paragraphs (soft breaks read across).
//
// Goals: find at most 0.5 x grep's time and 1.5 x cat's, peak memory at most
// 16 MB; list at most 5 x cat, peak memory at most 16 MB. The report says
// which are met; nothing fails when one is not.
//
//   build/notionex_bench --benchmark_filter=Search

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "big_idea_file.h"
#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "cards/idea_card.h"
#include "cards/search_engine.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/multi_line_text.h"

namespace notionex {
namespace {

using bench::BigIdeaFile;
using bench::ChildRun;
using bench::kIdeaCards;
using bench::kRuns;
using bench::kWord;
using bench::kWordEvery;
using bench::run_child;
using bench::typical;

size_t lines_in(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    size_t n = 0;
    for (int c; f != nullptr && (c = std::fgetc(f)) != EOF;) {
        n += c == '\n';
    }
    if (f != nullptr) {
        std::fclose(f);
    }
    return n;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// The command lines side by side on the same file, in one run.
void BM_Search_CommandLines(benchmark::State& state) {
    const BigIdeaFile& file = BigIdeaFile::get();
    const std::string crdtool = NOTIONEX_CRDTOOL;
    const std::vector<std::string> find = {crdtool, "find", file.path(), "--description", kWord};
    const std::vector<std::string> list = {crdtool, "list", file.path()};
    const std::vector<std::string> grep = {"grep", "-c", "-i", kWord, file.path()};
    const std::vector<std::string> cat = {"cat", file.path()};

    // Warm the page cache, and check that find answers what was planted.
    (void)run_child(cat);
    const std::string found = path_join(file.dir(), "found.txt");
    const ChildRun check = run_child(find, found);
    const size_t planted = (kIdeaCards + kWordEvery / 2) / kWordEvery;
    if (check.exit_code != 0 || lines_in(found) != planted) {
        state.SkipWithError("crdtool find did not list the planted cards");
        return;
    }

    ChildRun t_find, t_list, t_grep, t_cat;
    for (auto _ : state) {
        t_cat = typical(cat);
        // GNU grep stops at the first match when its output is /dev/null.
        t_grep = typical(grep, path_join(file.dir(), "grep.txt"));
        t_find = typical(find);
        t_list = typical(list);
    }
    const double peak_limit_kb = 16 * 1024;
    const bool find_grep = t_find.seconds <= 0.5 * t_grep.seconds;
    const bool find_cat = t_find.seconds <= 1.5 * t_cat.seconds;
    const bool find_peak = t_find.peak_kb <= peak_limit_kb;
    const bool list_cat = t_list.seconds <= 5 * t_cat.seconds;
    const bool list_peak = t_list.peak_kb <= peak_limit_kb;
    std::printf("\n%u idea cards, %s; median of %d runs each\n", kIdeaCards, file.path().c_str(), kRuns);
    std::printf("  cat FILE > /dev/null          %7.1f ms  peak %6.1f MB\n", t_cat.seconds * 1e3,
                t_cat.peak_kb / 1024.0);
    const char* locale = std::getenv("LC_ALL") && *std::getenv("LC_ALL") ? std::getenv("LC_ALL")
                         : std::getenv("LANG")                           ? std::getenv("LANG")
                                                                         : "C";
    std::printf("  grep -c -i %-18s %7.1f ms  peak %6.1f MB  (locale %s)\n", kWord, t_grep.seconds * 1e3,
                t_grep.peak_kb / 1024.0, locale);
    std::printf("  crdtool find --description    %7.1f ms  peak %6.1f MB  (%zu matches)\n",
                t_find.seconds * 1e3, t_find.peak_kb / 1024.0, planted);
    std::printf("  crdtool list                  %7.1f ms  peak %6.1f MB\n", t_list.seconds * 1e3,
                t_list.peak_kb / 1024.0);
    std::printf("  find / grep  %5.2f (goal <= 0.5)  %s\n", t_find.seconds / t_grep.seconds,
                verdict(find_grep));
    std::printf("  find / cat   %5.2f (goal <= 1.5)  %s\n", t_find.seconds / t_cat.seconds,
                verdict(find_cat));
    std::printf("  find peak    %5.1f MB (goal <= 16) %s\n", t_find.peak_kb / 1024.0, verdict(find_peak));
    std::printf("  list / cat   %5.2f (goal <= 5)    %s\n", t_list.seconds / t_cat.seconds,
                verdict(list_cat));
    std::printf("  list peak    %5.1f MB (goal <= 16) %s\n\n", t_list.peak_kb / 1024.0, verdict(list_peak));
    state.counters["find_per_grep"] = t_find.seconds / t_grep.seconds;
    state.counters["find_per_cat"] = t_find.seconds / t_cat.seconds;
    state.counters["list_per_cat"] = t_list.seconds / t_cat.seconds;
    state.counters["find_peak_MB"] = t_find.peak_kb / 1024.0;
    state.counters["list_peak_MB"] = t_list.peak_kb / 1024.0;
}

// Find next match over the whole open file with a criterion no card holds:
// every card's record is read and compared once.
void BM_Search_EngineWholeFile(benchmark::State& state) {
    const BigIdeaFile& file = BigIdeaFile::get();
    CardLayout ideas = CardLayout::ideas();
    CardFile cards(FileSystem::real(), Clock::system());
    if (cards.open(CardOpenMode::OpenExisting, file.path(), ideas) != OpenStatus::Success) {
        state.SkipWithError("cannot open the file");
        return;
    }
    ideas.clear_buffer();
    (void)IdeaCard(ideas).set_description_lines({"no such words"});
    double seconds = 0;
    for (auto _ : state) {
        (void)cards.move(MoveMode::First);
        uint32_t card = 0;
        const auto start = std::chrono::steady_clock::now();
        if (find_next_match(cards, ideas, SearchStart::AtCurrent, &card) != SearchStatus::NoMatch) {
            state.SkipWithError("unexpected match");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ns_per_card"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * kIdeaCards);
    (void)cards.close();
}

// The records of the big file, one after another, as read in one piece;
// `*record_size` their size.
std::vector<uint8_t> records_of(const BigIdeaFile& file, uint32_t* record_size) {
    std::unique_ptr<File> f;
    (void)FileSystem::real().open(file.path(), OpenMode::OpenExisting, Access::ReadOnly, &f);
    CardFileImage image =
        read_card_file_image(FileSystem::real(), *f, file.path(), nullptr, DamagedIndex::Refuse, nullptr);
    *record_size = image.record_size();
    std::vector<uint8_t> records(size_t{*record_size} * image.index.size());
    size_t got = 0;
    (void)f->read_at(image.record_area_start(), records, &got);
    records.resize(got);
    return records;
}

// The matching rule alone, on records already in memory.
void BM_Search_MatchingRule(benchmark::State& state) {
    uint32_t r = 0;
    const std::vector<uint8_t> records = records_of(BigIdeaFile::get(), &r);
    const size_t got = records.size();
    CardLayout ideas = CardLayout::ideas();
    (void)IdeaCard(ideas).set_description_lines({kWord});
    const SearchQuery query(ideas);
    size_t matches = 0;
    double seconds = 0;
    for (auto _ : state) {
        matches = 0;
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i + r <= got; i += r) {
            matches += query.matches(std::span(records).subspan(i, r));
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["ns_per_card"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * kIdeaCards);
    state.counters["matches"] = static_cast<double>(matches);
}

// The same file with its descriptions typed as paragraphs: every three lines
// of a card one paragraph, stored as the field wraps it, so that most lines
// end in a soft break that the matching reads across. crdtool find beside cat
// on that file, and the matching rule's cost per card on both files.
void BM_Search_Paragraphs(benchmark::State& state) {
    const BigIdeaFile& file = BigIdeaFile::get();
    uint32_t r = 0;
    std::vector<uint8_t> lines = records_of(file, &r);
    const size_t got = lines.size();
    std::vector<uint8_t> paragraphs(lines);
    size_t soft_cards = 0;
    for (size_t i = 0; i + r <= got; i += r) {
        IdeaCard card(std::span<uint8_t, IdeaCard::kSize>(paragraphs.data() + i, IdeaCard::kSize));
        const std::vector<std::string> stored = card.description_lines();
        std::vector<std::string> typed;
        for (size_t k = 0; k < stored.size(); ++k) {
            if (k % 3 == 0) {
                typed.push_back(stored[k]);
            } else {
                typed.back() += " " + stored[k];
            }
        }
        if (card.set_description_paragraphs(typed)) {
            soft_cards += MultiLineText::soft_breaks(card.description_field()) != 0;
        }
    }
    const std::string path = path_join(file.dir(), "PARAGRAPHS.CRD");
    bench::write_idea_file(path, static_cast<uint32_t>(got / r), [&](uint32_t i, IdeaCard& card) {
        std::copy_n(paragraphs.begin() + static_cast<ptrdiff_t>(size_t{i} * r), r, card.bytes().begin());
    });

    CardLayout ideas = CardLayout::ideas();
    (void)IdeaCard(ideas).set_description_lines({kWord});
    const SearchQuery query(ideas);
    const auto ns_per_card = [&](const std::vector<uint8_t>& records, size_t* matches) {
        const auto start = std::chrono::steady_clock::now();
        for (int run = 0; run < 10; ++run) {
            *matches = 0;
            for (size_t i = 0; i + r <= got; i += r) {
                *matches += query.matches(std::span(records).subspan(i, r));
            }
            benchmark::DoNotOptimize(*matches);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e9 /
               (10.0 * static_cast<double>(got / r));
    };
    const std::string crdtool = NOTIONEX_CRDTOOL;
    const std::vector<std::string> find = {crdtool, "find", path, "--description", kWord};
    const std::vector<std::string> cat = {"cat", path};
    (void)run_child(cat);
    ChildRun t_find, t_cat;
    double lines_ns = 0, paragraphs_ns = 0;
    size_t lines_matches = 0, paragraph_matches = 0;
    for (auto _ : state) {
        lines_ns = ns_per_card(lines, &lines_matches);
        paragraphs_ns = ns_per_card(paragraphs, &paragraph_matches);
        // The records go before the commands run: a child forked to measure
        // its peak would be charged them.
        std::vector<uint8_t>().swap(lines);
        std::vector<uint8_t>().swap(paragraphs);
        t_cat = typical(cat);
        t_find = typical(find);
    }
    std::printf("\n%zu of %zu cards with soft breaks, %s; median of %d runs each\n", soft_cards, got / r,
                path.c_str(), kRuns);
    std::printf("  cat FILE > /dev/null          %7.1f ms\n", t_cat.seconds * 1e3);
    std::printf("  crdtool find --description    %7.1f ms  peak %6.1f MB\n", t_find.seconds * 1e3,
                t_find.peak_kb / 1024.0);
    std::printf("  find / cat   %5.2f (goal <= 1.5)  %s\n", t_find.seconds / t_cat.seconds,
                verdict(t_find.seconds <= 1.5 * t_cat.seconds));
    std::printf(
        "  matching     %5.0f ns a card of lines, %5.0f ns a card of paragraphs (%zu and %zu matches)\n\n",
        lines_ns, paragraphs_ns, lines_matches, paragraph_matches);
    state.counters["find_per_cat"] = t_find.seconds / t_cat.seconds;
    state.counters["lines_ns_per_card"] = lines_ns;
    state.counters["paragraphs_ns_per_card"] = paragraphs_ns;
    (void)FileSystem::real().remove(path);
}

BENCHMARK(BM_Search_CommandLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Search_EngineWholeFile)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Search_MatchingRule)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Search_Paragraphs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace notionex
