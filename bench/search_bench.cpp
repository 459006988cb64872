// Finding and listing ideas in the benchmarks' two files of 65,535 idea
// cards (about 120 MB each: descriptions of 1 to 35 lines, and every
// description full). `crdtool find` with one description criterion that 1
// card in 1,024 holds and one that most cards hold, and `crdtool list`, each
// run as a child process beside `cat FILE > /dev/null`, `LC_ALL=C grep -c -i`
// and ripgrep's `rg -c -i -a` for the same word on the same file, with each
// child's own peak memory and the bytes it read. The window's text search
// (Find Text, the word most cards hold typed into the description), in this
// process as the headless runner runs it, with the bytes it read from the
// Continue that starts it to the list of found ideas. The search engine's
// own cost per card; and find on a file whose descriptions were typed as
// paragraphs (soft breaks read across).
//
// Goals: find, whether few cards match or most, at most 1.5 x cat's time,
// reading at most 1.2 x the file, in at most 16 MB; list at most 5 x cat, in
// at most 16 MB; the window's search of every card reading at most 1.2 x the
// file. grep and rg are there to compare with. The report says which goals
// are met; nothing fails when one is not.
//
//   build/notionex_bench --benchmark_filter=Search

#include <benchmark/benchmark.h>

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
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/text/multi_line_text.h"
#include "timed_session.h"

namespace notionex {
namespace {

using bench::BigIdeaFile;
using bench::ChildRun;
using bench::Descriptions;
using bench::kCommonWord;
using bench::kIdeaCards;
using bench::kRuns;
using bench::kWord;
using bench::kWordEvery;
using bench::run_child;
using bench::typical;
using bench::verdict;

constexpr double kPeakGoalKb = 16 * 1024;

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

const char* kind_of(Descriptions d) {
    return d == Descriptions::Typical ? "descriptions of 1 to 35 lines" : "every description full";
}

// One line of the report: the time, its ratio to cat's, the peak and the
// bytes read against the file's size.
void report_line(const char* what, const ChildRun& run, const ChildRun& cat, double file_bytes) {
    std::printf("  %-36s %7.1f ms %5.2f x cat  peak %5.1f MB  read %5.2f x the file\n", what,
                run.seconds * 1e3, run.seconds / cat.seconds, run.peak_kb / 1024.0,
                static_cast<double>(run.bytes_read) / file_bytes);
}

// The command lines side by side on one file, in one run.
void command_lines(Descriptions kind, benchmark::State& state) {
    const BigIdeaFile& file = BigIdeaFile::get(kind);
    const double file_bytes = static_cast<double>(file.size());
    const std::string crdtool = NOTIONEX_CRDTOOL;
    const std::vector<std::string> sparse = {crdtool, "find", file.path(), "--description", kWord};
    const std::vector<std::string> dense = {crdtool, "find", file.path(), "--description", kCommonWord};
    const std::vector<std::string> list = {crdtool, "list", file.path()};
    const std::vector<std::string> cat = {"cat", file.path()};
    // grep in the C locale, which reads the bytes as they are (in a UTF-8
    // locale it decodes a binary file's bytes as text); rg with -a, which
    // searches a binary file whole instead of stopping at its first NUL.
    const std::vector<std::string> grep = {"env", "LC_ALL=C", "grep", "-c", "-i", kWord, file.path()};
    const std::vector<std::string> rg = {"rg", "-c", "-i", "-a", kWord, file.path()};
    const bool have_rg = run_child({"rg", "--version"}).exit_code == 0;

    // Warm the page cache, and check that find answers what was planted.
    (void)run_child(cat);
    const std::string found = path_join(file.dir(), "found.txt");
    const ChildRun check = run_child(sparse, found);
    const size_t planted = (kIdeaCards + kWordEvery / 2) / kWordEvery;
    if (check.exit_code != 0 || lines_in(found) != planted) {
        state.SkipWithError("crdtool find did not list the planted cards");
        return;
    }
    (void)run_child(dense, found);
    const size_t dense_matches = lines_in(found);

    ChildRun t_cat, t_grep, t_rg, t_sparse, t_dense, t_list;
    // GNU grep stops at the first match when its output is /dev/null.
    const std::string counted = path_join(file.dir(), "counted.txt");
    // Interleaved: the load of a shared machine changes from one second to
    // the next.
    std::vector<bench::Command> commands = {{cat}, {grep, counted}, {sparse}, {dense}, {list}};
    if (have_rg) {
        commands.push_back({rg, counted});
    }
    const std::vector<ChildRun> runs = bench::typical_interleaved(commands);
    t_cat = runs[0];
    t_grep = runs[1];
    t_sparse = runs[2];
    t_dense = runs[3];
    t_list = runs[4];
    if (have_rg) {
        t_rg = runs[5];
    }

    std::printf("\n%u idea cards, %s (%.0f MB); median of %d runs each\n", kIdeaCards, kind_of(kind),
                file_bytes / (1 << 20), kRuns);
    report_line("cat FILE > /dev/null", t_cat, t_cat, file_bytes);
    report_line("LC_ALL=C grep -c -i WORD", t_grep, t_cat, file_bytes);
    if (have_rg) {
        report_line("rg -c -i -a WORD", t_rg, t_cat, file_bytes);
        std::printf(
            "    (rg maps the file: it reads it without read calls, and its peak counts the file's pages)\n");
    } else {
        std::printf("  (rg is not installed: Debian's ripgrep)\n");
    }
    char what[64];
    std::snprintf(what, sizeof what, "find, 1 card in %u (%zu)", kWordEvery, planted);
    report_line(what, t_sparse, t_cat, file_bytes);
    std::snprintf(what, sizeof what, "find, most cards (%zu)", dense_matches);
    report_line(what, t_dense, t_cat, file_bytes);
    report_line("list", t_list, t_cat, file_bytes);
    for (const auto& [name, run] : {std::pair{"find, few", &t_sparse}, std::pair{"find, most", &t_dense}}) {
        const double time = run->seconds / t_cat.seconds,
                     read = static_cast<double>(run->bytes_read) / file_bytes;
        std::printf(
            "  %-10s %4.2f x cat (goal <= 1.5) %s, read %4.2f x the file (goal <= 1.2) %s, peak %4.1f MB (goal "
            "<= 16) %s; %4.2f x grep, %4.2f x rg\n",
            name, time, verdict(time <= 1.5), read, verdict(read <= 1.2), run->peak_kb / 1024.0,
            verdict(run->peak_kb <= kPeakGoalKb), run->seconds / t_grep.seconds,
            have_rg ? run->seconds / t_rg.seconds : 0.0);
    }
    const double list_time = t_list.seconds / t_cat.seconds;
    std::printf("  %-10s %4.2f x cat (goal <= 5) %s, peak %4.1f MB (goal <= 16) %s\n", "list", list_time,
                verdict(list_time <= 5), t_list.peak_kb / 1024.0, verdict(t_list.peak_kb <= kPeakGoalKb));
    const std::string prefix = kind == Descriptions::Typical ? "typical_" : "full_";
    state.counters[prefix + "few_per_cat"] = t_sparse.seconds / t_cat.seconds;
    state.counters[prefix + "most_per_cat"] = t_dense.seconds / t_cat.seconds;
    state.counters[prefix + "most_read_per_file"] = static_cast<double>(t_dense.bytes_read) / file_bytes;
    state.counters[prefix + "list_per_cat"] = list_time;
}

void BM_Search_CommandLines(benchmark::State& state) {
    for (auto _ : state) {
        command_lines(Descriptions::Typical, state);
        command_lines(Descriptions::Full, state);
    }
    std::printf("\n");
}

// The window's text search of the word most cards hold: the main menu's
// Search by Title, the word typed into the description, Continue (line 6 of
// the script), which runs the search and shows the list of found ideas.
void BM_Search_WindowTextSearch(benchmark::State& state) {
    const std::string script = std::string("key Enter\nchoose SEARCH BY TITLE\nchoose Continue\n") +
                               "choose IDEA_DESCRIPTION\ntype " + kCommonWord +
                               "\nchoose Continue\nchoose Return to Main Menu\n";
    constexpr int kSearchLine = 6;
    std::printf("\nthe window's text search of \"%s\" in the description, %u idea cards\n", kCommonWord,
                kIdeaCards);
    for (auto _ : state) {
        for (const Descriptions kind : {Descriptions::Typical, Descriptions::Full}) {
            const BigIdeaFile& file = BigIdeaFile::get(kind);
            std::vector<bench::Reply> replies;
            for (int i = 0; i < kRuns; ++i) {
                const std::vector<bench::Ask> asks =
                    bench::run_timed_session(script, file.dir(), file.path());
                const std::vector<size_t> search = bench::chosen_at(asks, kSearchLine);
                if (search.size() != 1) {
                    state.SkipWithError("the script did not reach the search");
                    return;
                }
                replies.push_back(bench::reply_to(asks, search[0]));
            }
            std::sort(replies.begin(), replies.end(),
                      [](const auto& a, const auto& b) { return a.ms < b.ms; });
            const bench::Reply median = replies[replies.size() / 2];
            const double read = static_cast<double>(median.bytes_read) / static_cast<double>(file.size());
            std::printf("  %-32s %7.1f ms to the list, read %4.2f x the file (goal <= 1.2) %s\n",
                        kind_of(kind), median.ms, read, verdict(read <= 1.2));
            state.counters[kind == Descriptions::Typical ? "typical_read_per_file" : "full_read_per_file"] =
                read;
        }
    }
    std::printf("\n");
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
        // The records go before the commands run: they are not needed again.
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
BENCHMARK(BM_Search_WindowTextSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Search_EngineWholeFile)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Search_MatchingRule)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Search_Paragraphs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace notionex
