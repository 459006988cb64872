// Finding and listing ideas in a file of 65,535 idea cards (about 120 MB):
// `crdtool find` with one description criterion and `crdtool list`, each run
// as a child process beside `grep -c -i` for the same word and `cat FILE >
// /dev/null` on the same file, with the peak memory of each child; and the
// search engine's own cost per card.
//
// Goals: find at most 0.5 x grep's time and 3 x cat's, peak memory at most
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

#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "cards/idea_card.h"
#include "cards/search_engine.h"
#include "idea_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace notionex {
namespace {

constexpr uint32_t kIdeaCards = 65'535;
// The word looked for, planted in the description of every 1024th card with
// its letters in mixed case; the generated text never holds it otherwise.
constexpr const char* kWord = "quokka";
constexpr uint32_t kWordEvery = 1024;
constexpr int kRuns = 5;

// The generated idea file, in a directory of its own that goes at exit.
class IdeaFile {
  public:
    static const IdeaFile& get() {
        static const IdeaFile file;
        return file;
    }
    const std::string& path() const { return m_path; }
    const std::string& dir() const { return m_dir; }

  private:
    IdeaFile() {
        char templ[] = "/tmp/notionex-search-bench-XXXXXX";
        if (mkdtemp(templ) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_dir = templ;
        m_path = path_join(m_dir, "BIG.CRD");
        write();
    }
    ~IdeaFile() {
        std::vector<DirEntry> left;
        if (FileSystem::real().list_directory(m_dir, &left).is_ok()) {
            for (const auto& e : left) {
                (void)FileSystem::real().remove(path_join(m_dir, e.name));
            }
        }
        ::rmdir(m_dir.c_str());
    }

    // Cards with ordinary dates, titles and categories and descriptions of 1
    // to 35 lines of words, the same on every run.
    void write() const {
        static const char* const kWords[] = {
            "garden",  "novel",   "engine",  "river",  "market",  "letter", "pattern", "window",
            "harbour", "teacher", "circuit", "season", "recipe",  "ledger", "planet",  "bridge",
            "signal",  "album",   "meeting", "sketch", "budget",  "forest", "lantern", "puzzle",
            "theory",  "voyage",  "and",     "the",    "of",      "to",     "with",    "for",
            "a",       "an",      "on",      "new",    "old",     "small",  "quiet",   "bright",
            "slow",    "plan",    "idea",    "story",  "chapter", "draft",  "notes",   "list"};
        static const char* const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
        static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
        static const char* const kCategories[] = {"Stories",    "Work",  "Garden", "Recipes",
                                                  "Inventions", "Music", "Travel", "Letters to write"};
        uint64_t seed = 0x9E3779B97F4A7C15ull;
        auto next = [&seed](uint32_t below) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            return static_cast<uint32_t>(seed % below);
        };
        auto words_up_to = [&](size_t width) {
            std::string line;
            for (;;) {
                const std::string word = kWords[next(std::size(kWords))];
                if (line.size() + (line.empty() ? 0 : 1) + word.size() > width) {
                    return line;
                }
                line += (line.empty() ? "" : " ") + word;
            }
        };
        bench::write_idea_file(m_path, kIdeaCards, [&](uint32_t i, IdeaCard& card) {
            (void)card.set_day_name(kDays[next(7)]);
            (void)card.set_month_name(kMonths[next(12)]);
            card.set_day_no(static_cast<uint16_t>(1 + next(28)));
            card.set_year(static_cast<uint16_t>(1985 + next(40)));
            (void)card.set_title(words_up_to(37));
            (void)card.set_category(kCategories[next(std::size(kCategories))]);
            std::vector<std::string> lines(1 + next(35));
            for (auto& line : lines) {
                line = words_up_to(48);
            }
            if (i % kWordEvery == kWordEvery / 2) {
                lines[next(static_cast<uint32_t>(lines.size()))] = "a line with a QuoKKa in it";
            }
            (void)card.set_description_lines(lines);
        });
    }

    std::string m_dir;
    std::string m_path;
};

struct ChildRun {
    double seconds = 0;
    long peak_kb = 0;  // maximum resident set size
    int exit_code = -1;
};

// Runs `argv` with its standard output going to `output` and waits for it.
ChildRun run_child(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
            _exit(127);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_kb = usage.ru_maxrss;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The median time and the largest peak of several runs.
ChildRun typical(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    std::vector<ChildRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(run_child(argv, output));
    }
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    ChildRun out = runs[runs.size() / 2];
    for (const auto& r : runs) {
        out.peak_kb = std::max(out.peak_kb, r.peak_kb);
    }
    return out;
}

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
    const IdeaFile& file = IdeaFile::get();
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
    const bool find_cat = t_find.seconds <= 3 * t_cat.seconds;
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
    std::printf("  find / cat   %5.2f (goal <= 3)    %s\n", t_find.seconds / t_cat.seconds,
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
    const IdeaFile& file = IdeaFile::get();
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

// The matching rule alone, on records already in memory.
void BM_Search_MatchingRule(benchmark::State& state) {
    const IdeaFile& file = IdeaFile::get();
    std::unique_ptr<File> f;
    (void)FileSystem::real().open(file.path(), OpenMode::OpenExisting, Access::ReadOnly, &f);
    CardFileImage image =
        read_card_file_image(FileSystem::real(), *f, file.path(), nullptr, DamagedIndex::Refuse, nullptr);
    const uint32_t r = image.record_size();
    std::vector<uint8_t> records(size_t{r} * image.index.size());
    size_t got = 0;
    (void)f->read_at(image.record_area_start(), records, &got);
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

BENCHMARK(BM_Search_CommandLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Search_EngineWholeFile)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Search_MatchingRule)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace notionex
