#pragma once

// The benchmarks' two files of 65,535 idea cards, generated once a run (one
// of descriptions of 1 to 35 lines, about 120 MB, and one whose every card
// has a full description, about 120 MB as well), and the running of command
// lines as child processes, timed, with their own peak memory and the bytes
// they read.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "idea_file.h"
#include "platform/base/file_system.h"

namespace notionex::bench {

constexpr uint32_t kIdeaCards = 65'535;
// A word planted in the description of every 1024th card with its letters
// in mixed case; the generated text never holds it otherwise.
constexpr const char* kWord = "quokka";
constexpr uint32_t kWordEvery = 1024;
// A word that most cards hold (in their descriptions, and in words such as
// "theory"), for searches where most cards match.
constexpr const char* kCommonWord = "the";
// Runs of each command line; the median is taken.
constexpr int kRuns = 5;

// What the descriptions of a generated file hold: 1 to 35 lines of words, or
// all 35 lines (one of them with quotes and a comma, as CSV quotes them).
enum class Descriptions { Typical, Full };

// A generated idea file, in a directory of its own that goes at exit. Its
// time of change is set a minute back, as a user's file that has not just
// been written: the program trusts such a file's time to tell whether it
// has changed since it last read it.
class BigIdeaFile {
  public:
    static const BigIdeaFile& get(Descriptions descriptions = Descriptions::Typical) {
        static const BigIdeaFile typical(Descriptions::Typical);
        if (descriptions == Descriptions::Typical) {
            return typical;
        }
        static const BigIdeaFile full(Descriptions::Full);
        return full;
    }
    const std::string& path() const { return m_path; }
    const std::string& dir() const { return m_dir; }
    uint64_t size() const {
        struct stat st {};
        return ::stat(m_path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }

  private:
    explicit BigIdeaFile(Descriptions descriptions) {
        char templ[] = "/tmp/notionex-search-bench-XXXXXX";
        if (mkdtemp(templ) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_dir = templ;
        m_path = path_join(m_dir, "BIG.CRD");
        descriptions == Descriptions::Typical ? write_typical() : write_full();
        struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
        (void)::utimensat(AT_FDCWD, m_path.c_str(), times, 0);
    }
    ~BigIdeaFile() {
        std::vector<DirEntry> left;
        if (FileSystem::real().list_directory(m_dir, &left).is_ok()) {
            for (const auto& e : left) {
                (void)FileSystem::real().remove(path_join(m_dir, e.name));
            }
        }
        ::rmdir(m_dir.c_str());
    }

    // The same numbers on every run.
    struct Draw {
        uint64_t seed;
        uint32_t operator()(uint32_t below) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            return static_cast<uint32_t>(seed % below);
        }
        // Words of `words` up to `width` characters.
        template <size_t N>
        std::string words_up_to(const char* const (&words)[N], size_t width) {
            std::string line;
            for (;;) {
                const std::string word = words[(*this)(N)];
                if (line.size() + (line.empty() ? 0 : 1) + word.size() > width) {
                    return line;
                }
                line += (line.empty() ? "" : " ") + word;
            }
        }
    };

    // Cards with ordinary dates, titles and categories and descriptions of 1
    // to 35 lines of words.
    void write_typical() const {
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
        Draw next{0x9E3779B97F4A7C15ull};
        bench::write_idea_file(m_path, kIdeaCards, [&](uint32_t i, IdeaCard& card) {
            (void)card.set_day_name(kDays[next(7)]);
            (void)card.set_month_name(kMonths[next(12)]);
            card.set_day_no(static_cast<uint16_t>(1 + next(28)));
            card.set_year(static_cast<uint16_t>(1985 + next(40)));
            (void)card.set_title(next.words_up_to(kWords, 37));
            (void)card.set_category(kCategories[next(std::size(kCategories))]);
            std::vector<std::string> lines(1 + next(35));
            for (auto& line : lines) {
                line = next.words_up_to(kWords, 48);
            }
            if (i % kWordEvery == kWordEvery / 2) {
                lines[next(static_cast<uint32_t>(lines.size()))] = "a line with a QuoKKa in it";
            }
            (void)card.set_description_lines(lines);
        });
    }

    // Cards whose 35 lines of description are all written: ordinary words,
    // one line with quotes and a comma, and the planted word in every 1024th.
    void write_full() const {
        static const char* const kWords[] = {"garden", "window", "letter", "river",   "market", "pattern",
                                             "the",    "and",    "of",     "a",       "new",    "quiet",
                                             "plan",   "story",  "draft",  "harbour", "season", "bridge"};
        Draw next{0x2545F4914F6CDD1Dull};
        bench::write_idea_file(m_path, kIdeaCards, [&](uint32_t i, IdeaCard& card) {
            (void)card.set_day_name("Monday");
            (void)card.set_month_name("March");
            card.set_day_no(static_cast<uint16_t>(1 + next(28)));
            card.set_year(static_cast<uint16_t>(1990 + next(30)));
            (void)card.set_title(next.words_up_to(kWords, 37));
            (void)card.set_category(next.words_up_to(kWords, 25));
            std::vector<std::string> lines(35);
            for (auto& line : lines) {
                line = next.words_up_to(kWords, 48);
            }
            lines[i % 35] = "a line, with \"quotes\" and a comma, in card " + std::to_string(i + 1);
            if (i % kWordEvery == kWordEvery / 2) {
                lines[(i + 1) % 35] = "a line with a QuoKKa in it";
            }
            (void)card.set_description_lines(lines);
        });
    }

    std::string m_dir;
    std::string m_path;
};

struct ChildRun {
    double seconds = 0;
    long peak_kb = 0;          // the child's own maximum resident set size
    int exit_code = -1;        // 127: it could not be started
    long long bytes_read = 0;  // what its read calls took in (-1: not known)
};

// Runs `argv` with its standard output going to `output` and waits for it.
// The command is started by the benchmarks' launcher (bench/child_launcher.c),
// itself started with posix_spawn: the launcher starts the command, times it
// and takes its peak memory and the bytes it read, as they are for a command
// run from a small shell. (A child of this process itself, forked or spawned,
// would be charged this process's resident pages as its peak, and its start
// would copy or share this process's memory maps.)
inline ChildRun run_child(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    std::vector<char*> args;
    static std::string launcher = NOTIONEX_CHILD_LAUNCHER;
    args.push_back(launcher.data());
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    ChildRun run;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    std::string line;
    if (spawned == 0) {
        char chunk[256];
        for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) > 0;) {
            line.append(chunk, static_cast<size_t>(n));
        }
        int status = 0;
        (void)waitpid(pid, &status, 0);
    }
    ::close(report[0]);
    if (std::sscanf(line.c_str(), "%lf %ld %d %lld", &run.seconds, &run.peak_kb, &run.exit_code,
                    &run.bytes_read) != 4) {
        run = ChildRun{};
    }
    return run;
}

// The run of median time among `runs`, with the highest peak of them all.
inline ChildRun median_of(std::vector<ChildRun> runs) {
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    ChildRun out = runs[runs.size() / 2];
    for (const ChildRun& r : runs) {
        out.peak_kb = std::max(out.peak_kb, r.peak_kb);
    }
    return out;
}

// The median time of several runs, with the highest peak and the bytes read
// of the median run.
inline ChildRun typical(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    std::vector<ChildRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(run_child(argv, output));
    }
    return median_of(std::move(runs));
}

// A command line and where its output goes.
struct Command {
    std::vector<std::string> argv;
    std::string output = "/dev/null";
};

// The typical run of each command, the commands run in turn, one run of each
// a round, so that a change in the machine's load between rounds reaches all
// of them alike.
inline std::vector<ChildRun> typical_interleaved(const std::vector<Command>& commands) {
    std::vector<std::vector<ChildRun>> runs(commands.size());
    for (int i = 0; i < kRuns; ++i) {
        for (size_t c = 0; c < commands.size(); ++c) {
            runs[c].push_back(run_child(commands[c].argv, commands[c].output));
        }
    }
    std::vector<ChildRun> out;
    for (std::vector<ChildRun>& r : runs) {
        out.push_back(median_of(std::move(r)));
    }
    return out;
}

// "met" or "NOT MET", for the reports' goals.
inline const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

}  // namespace notionex::bench
