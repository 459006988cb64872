// What one change costs in files of 1,000, 16,000 and 65,535 idea cards, each
// beside `cat FILE > /dev/null` on the same file: `crdtool import` of 1 and of
// 1,000 cards (run as a child process, the file restored before each run),
// into a file that the program itself closed last (the file restored, then
// one card imported untimed: its cards are noted whole and not read again)
// and, for one card, into a file that comes from elsewhere (read whole once),
// and, counted through the file system, the bytes written and the syncs of
// the same import, of one card saved on the Add screen (open, append, the
// screen's second save of the same card, close) and of one card edited.
//
// Goals: one card imported into the 65,535-card file in at most 10 ms, each
// change writing at most a few times its records plus the index, one saved
// card at most 4 syncs (counted per change in tests/cards/card_file_test.cpp;
// here the whole session, open and close included, is counted). The report
// says which are met; nothing fails.
//
//   build/notionex_bench --benchmark_filter=CardCost

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "big_idea_file.h"
#include "cards/card_file.h"
#include "cards/idea_card.h"
#include "idea_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"

namespace notionex {
namespace {

constexpr uint32_t kSizes[] = {1'000, 16'000, 65'535};
// Runs of each timed command; the median is taken. A run of one card lasts a
// few milliseconds, in which one slow sync of a shared disk weighs a lot.
constexpr int kRuns = 9;

// Bytes written and syncs (of files and folders) made through it.
struct Counts {
    uint64_t bytes = 0;
    uint64_t syncs = 0;
};

class CountingFile : public File {
  public:
    CountingFile(std::unique_ptr<File> base, Counts& counts) : m_base(std::move(base)), m_counts(counts) {}
    FsStatus read_at(uint64_t offset, std::span<uint8_t> buf, size_t* got) override {
        return m_base->read_at(offset, buf, got);
    }
    FsStatus write_at(uint64_t offset, std::span<const uint8_t> data) override {
        m_counts.bytes += data.size();
        return m_base->write_at(offset, data);
    }
    FsStatus size(uint64_t* out) override { return m_base->size(out); }
    FsStatus truncate(uint64_t length) override { return m_base->truncate(length); }
    FsStatus sync() override {
        ++m_counts.syncs;
        return m_base->sync();
    }
    FsStatus lock(LockKind kind) override { return m_base->lock(kind); }
    FsStatus identity(FileIdentity* out) override { return m_base->identity(out); }
    FsStatus set_attributes(const FileAttributes& a) override { return m_base->set_attributes(a); }
    FsStatus version(FileVersion* out) override { return m_base->version(out); }
    FsStatus set_changed_now() override { return m_base->set_changed_now(); }
    FsStatus read_note(const std::string& name, std::vector<uint8_t>* out) override {
        return m_base->read_note(name, out);
    }
    FsStatus write_note(const std::string& name, std::span<const uint8_t> bytes) override {
        return m_base->write_note(name, bytes);
    }

  private:
    std::unique_ptr<File> m_base;
    Counts& m_counts;
};

class CountingFileSystem : public ForwardingFileSystem {
  public:
    explicit CountingFileSystem(FileSystem& base) : ForwardingFileSystem(base) {}
    Counts counts;

    FsStatus open(const std::string& path, OpenMode mode, Access access,
                  std::unique_ptr<File>* out) override {
        return wrap(base().open(path, mode, access, out), out);
    }
    FsStatus open_any_kind(const std::string& path, OpenMode mode, Access access,
                           std::unique_ptr<File>* out) override {
        return wrap(base().open_any_kind(path, mode, access, out), out);
    }
    FsStatus open_no_follow(const std::string& path, OpenMode mode, Access access,
                            std::unique_ptr<File>* out) override {
        return wrap(base().open_no_follow(path, mode, access, out), out);
    }
    FsStatus sync_directory(const std::string& dir) override {
        ++counts.syncs;
        return base().sync_directory(dir);
    }

  private:
    FsStatus wrap(FsStatus st, std::unique_ptr<File>* out) {
        if (st.is_ok()) {
            *out = std::make_unique<CountingFile>(std::move(*out), counts);
        }
        return st;
    }
};

void fill(uint32_t i, IdeaCard& card) {
    (void)card.set_title("idea number " + std::to_string(i + 1));
    (void)card.set_category(i % 2 ? "Stories" : "Work");
    (void)card.set_day_name("Tuesday");
    (void)card.set_month_name("December");
    card.set_day_no(22);
    card.set_year(1992);
    std::vector<std::string> lines(1 + i % 35, "a line of the description of an idea, words");
    (void)card.set_description_lines(lines);
}

// The JSON of `n` cards for crdtool import.
std::string cards_json(uint32_t n) {
    std::string json = "[";
    for (uint32_t i = 0; i < n; ++i) {
        json += std::string(i ? "," : "") + R"({"weekday": "Friday", "month": "December", "day": 25, )" +
                R"("year": 2026, "title": "imported )" + std::to_string(i + 1) +
                R"(", "category": "Import", "description": "first line\nsecond line"})";
    }
    return json + "]";
}

// Copies in 1 MB pieces, so that this process stays small: its children
// (crdtool, cat) start as copies of it.
bool copy_file(const std::string& from, const std::string& to) {
    std::unique_ptr<File> in, out;
    (void)FileSystem::real().remove(to);
    if (!FileSystem::real().open(from, OpenMode::OpenExisting, Access::ReadOnly, &in).is_ok() ||
        !FileSystem::real().open(to, OpenMode::CreateNew, Access::ReadWrite, &out).is_ok()) {
        return false;
    }
    std::vector<uint8_t> chunk(size_t{1} << 20);
    for (uint64_t at = 0;; at += chunk.size()) {
        size_t got = 0;
        if (!in->read_at(at, chunk, &got).is_ok()) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!out->write_at(at, std::span(chunk).first(got)).is_ok()) {
            return false;
        }
    }
}

// A child's time in seconds through the benchmarks' one runner; -1 when it
// fails.
double run_child(const std::vector<std::string>& argv) {
    const bench::ChildRun run = bench::run_child(argv);
    if (run.exit_code != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        return -1;
    }
    return run.seconds;
}

// The median of kRuns runs of `run`, with `before` (not timed) ahead of each.
template <class Before, class Run>
double median(Before before, Run run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        before();
        times.push_back(run());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Measured {
    Counts counts;
    double seconds = 0;
};

// Runs `change` on a fresh copy of `original` through a counting file system,
// after one card imported from `prime` (not counted), so that the program
// closed the file last, as in a session of its user.
template <class Change>
Measured counted(const std::string& original, const std::string& work, const std::string& prime,
                 Change change) {
    if (!copy_file(original, work) || run_child({NOTIONEX_CRDTOOL, "import", work, "--from", prime}) < 0) {
        std::exit(1);
    }
    CountingFileSystem fs(FileSystem::real());
    VirtualClock clock(DateTime{2026, 12, 25, 5, 14, 0, 0, 0});
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    const auto start = std::chrono::steady_clock::now();
    if (file.open(CardOpenMode::OpenOrCreate, work, layout) != OpenStatus::Success || !change(file, layout) ||
        file.close() != CloseStatus::Success) {
        std::fprintf(stderr, "a change of %s failed\n", work.c_str());
        std::exit(1);
    }
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.counts = fs.counts;
    return m;
}

void BM_CardCost_ChangesBesideCat(benchmark::State& state) {
    const std::string json1 = path_join(bench::scratch_dir(), "one.json");
    const std::string json1000 = path_join(bench::scratch_dir(), "thousand.json");
    std::unique_ptr<File> out;
    for (const auto& [path, n] : {std::pair{json1, 1u}, std::pair{json1000, 1000u}}) {
        const std::string json = cards_json(n);
        if (!FileSystem::real().open(path, OpenMode::CreateNew, Access::ReadWrite, &out).is_ok() ||
            !out->write_at(0, std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()))
                 .is_ok()) {
            std::exit(1);
        }
    }
    // The import's records, as crdtool makes them from the JSON.
    CardLayout ideas = CardLayout::ideas();
    std::vector<uint8_t> records1000;
    for (uint32_t i = 0; i < 1000; ++i) {
        ideas.clear_buffer();
        IdeaCard card(ideas);
        fill(i, card);
        records1000.insert(records1000.end(), ideas.buffer().begin(), ideas.buffer().end());
    }
    const size_t r = ideas.buffer_size();
    bool import_goal = true, bytes_goal = true;
    for (auto _ : state) {
        for (uint32_t cards : kSizes) {
            const std::string original = path_join(bench::scratch_dir(), "ORIGINAL.CRD");
            const std::string work = path_join(bench::scratch_dir(), "WORK.CRD");
            bench::write_idea_file(original, cards, fill);
            const uint64_t index = 12ull * cards + 72;
            const double cat = median([] {}, [&] { return run_child({"cat", original}); });
            std::printf("\n%u idea cards (%.1f MB, index %.0f KB): cat FILE > /dev/null %.1f ms\n", cards,
                        (3846.0 + cards * (r + 12.0)) / 1e6, index / 1e3, cat * 1e3);
            const double first =
                median([&] { (void)copy_file(original, work); },
                       [&] {
                           return run_child({NOTIONEX_CRDTOOL, "import", work, "--from", json1});
                       });
            std::printf(
                "  crdtool import of    1 into the file as copied (its cards read once): %7.1f ms (%5.2f x cat)\n",
                first * 1e3, first / cat);
            for (const auto& import : {std::pair{json1, 1u}, std::pair{json1000, 1000u}}) {
                // Named apart: the lambdas below may not capture structured bindings (clang 14).
                const std::string& json = import.first;
                const uint32_t n = import.second;
                const double t = median(
                    [&] {
                        (void)copy_file(original, work);
                        (void)run_child({NOTIONEX_CRDTOOL, "import", work, "--from", json1});
                    },
                    [&] {
                        return run_child({NOTIONEX_CRDTOOL, "import", work, "--from", json});
                    });
                const Measured m = counted(original, work, json1, [&](CardFile& f, CardLayout&) {
                    return f.append_all(std::span(records1000).first(n * r), CardFile::Commit::AtClose) ==
                           CardStatus::Success;
                });
                const double record_bytes = double(n) * r;
                std::printf(
                    "  crdtool import of %4u: %7.1f ms (%5.2f x cat); %8.0f KB written "
                    "(%.1f x records + index), %2llu syncs\n",
                    n, t * 1e3, t / cat, m.counts.bytes / 1e3, m.counts.bytes / (record_bytes + index),
                    static_cast<unsigned long long>(m.counts.syncs));
                if (n == 1 && cards == 65'535) {
                    import_goal = t <= 0.010;
                }
                bytes_goal = bytes_goal && m.counts.bytes <= 4 * (record_bytes + index);
            }
            const Measured add = counted(original, work, json1, [](CardFile& f, CardLayout& layout) {
                f.move(MoveMode::End);
                layout.clear_buffer();
                IdeaCard card(layout);
                fill(7, card);
                // The Add screen saves a new card, then saves it again.
                return f.append() == CardStatus::Success && f.replace() == CardStatus::Success;
            });
            const Measured edit = counted(original, work, json1, [cards](CardFile& f, CardLayout& layout) {
                f.move(MoveMode::ToNumber, cards / 2);
                if (f.read() != CardStatus::Success) {
                    return false;
                }
                (void)IdeaCard(layout).set_title("edited");
                return f.replace() == CardStatus::Success;
            });
            for (const auto& [what, m] : {std::pair{"one Add ", add}, std::pair{"one edit", edit}}) {
                std::printf(
                    "  %s (open, save, close): %7.1f ms; %8.0f KB written (%.1f x record + index), "
                    "%2llu syncs\n",
                    what, m.seconds * 1e3, m.counts.bytes / 1e3, m.counts.bytes / (r + index + 0.0),
                    static_cast<unsigned long long>(m.counts.syncs));
                bytes_goal = bytes_goal && m.counts.bytes <= 4 * (r + index);
            }
            (void)FileSystem::real().remove(work);
            (void)FileSystem::real().remove(original);
        }
    }
    std::printf("\n  import of one card into 65,535 <= 10 ms: %s; bytes <= 4 x (records + index): %s\n",
                import_goal ? "met" : "NOT MET", bytes_goal ? "met" : "NOT MET");
}

BENCHMARK(BM_CardCost_ChangesBesideCat)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace notionex
