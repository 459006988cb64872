#pragma once

// The benchmarks' file of 65,535 idea cards (about 120 MB), generated once a
// run, and the running of command lines on it as child processes, timed and
// with their peak memory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "idea_file.h"
#include "platform/file_system.h"

namespace notionex::bench {

constexpr uint32_t kIdeaCards = 65'535;
// A word planted in the description of every 1024th card with its letters
// in mixed case; the generated text never holds it otherwise.
constexpr const char* kWord = "quokka";
constexpr uint32_t kWordEvery = 1024;
// Runs of each command line; the median is taken.
constexpr int kRuns = 5;

// The generated idea file, in a directory of its own that goes at exit.
class BigIdeaFile {
  public:
    static const BigIdeaFile& get() {
        static const BigIdeaFile file;
        return file;
    }
    const std::string& path() const { return m_path; }
    const std::string& dir() const { return m_dir; }

  private:
    BigIdeaFile() {
        char templ[] = "/tmp/notionex-search-bench-XXXXXX";
        if (mkdtemp(templ) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_dir = templ;
        m_path = path_join(m_dir, "BIG.CRD");
        write();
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
    long peak_kb = 0;  // maximum resident set size (measured runs only)
    int exit_code = -1;
};

// How a child is started. Timed: by posix_spawn, which does not copy this
// process's memory maps first as fork does (on a virtual machine that copy
// and its tear-down at exec took 1.5-5 ms), so that the time is the
// command's own, as from a small shell. Measured: by fork, for its peak
// memory: a spawned child shares this process's memory until it runs the
// command and is charged this process's peak, while a forked one starts
// with the pages it copied (as the figures before have been measured).
enum class Start { Timed, Measured };

// Runs `argv` with its standard output going to `output` and waits for it.
inline ChildRun run_child(const std::vector<std::string>& argv, const std::string& output = "/dev/null",
                          Start how = Start::Timed) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    ChildRun run;
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    if (how == Start::Timed) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            return run;
        }
    } else {
        pid = fork();
        if (pid == 0) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
                _exit(127);
            }
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (how == Start::Measured) {
        run.peak_kb = usage.ru_maxrss;
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The median time of several timed runs and the peak of one measured run.
inline ChildRun typical(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    std::vector<ChildRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(run_child(argv, output));
    }
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    ChildRun out = runs[runs.size() / 2];
    out.peak_kb = run_child(argv, output, Start::Measured).peak_kb;
    return out;
}

}  // namespace notionex::bench
