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
// Beside it: n edits in one session (1 to 1,000), whose cost per edit must
// not grow with n; deletes into a full trash, each of which must cost a small
// part of packing the trash; and whole sessions of the program (run here, on
// the file system counted), in which a file that is only read, and the
// quotations, cost no sync at all.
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
#include <functional>
#include <string>
#include <vector>

#include "big_idea_file.h"
#include "cards/card_file.h"
#include "cards/idea_card.h"
#include "cards/trash.h"
#include "idea_file.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/display/headless_presenter.h"
#include "platform/testing/forwarding_file_system.h"
#include "shell/startup.h"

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
    Counts operator-(const Counts& o) const { return {bytes - o.bytes, syncs - o.syncs}; }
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

// Counts what goes through it, into `counts`; a file or folder for which
// `apart` (when given) is true is counted in `apart_counts` instead.
class CountingFileSystem : public ForwardingFileSystem {
  public:
    explicit CountingFileSystem(FileSystem& base, std::function<bool(const std::string&)> apart = nullptr)
        : ForwardingFileSystem(base), m_apart(std::move(apart)) {}
    Counts counts;
    Counts apart_counts;

    FsStatus open(const std::string& path, OpenMode mode, Access access,
                  std::unique_ptr<File>* out) override {
        return wrap(path, base().open(path, mode, access, out), out);
    }
    FsStatus open_any_kind(const std::string& path, OpenMode mode, Access access,
                           std::unique_ptr<File>* out) override {
        return wrap(path, base().open_any_kind(path, mode, access, out), out);
    }
    FsStatus open_no_follow(const std::string& path, OpenMode mode, Access access,
                            std::unique_ptr<File>* out) override {
        return wrap(path, base().open_no_follow(path, mode, access, out), out);
    }
    FsStatus sync_directory(const std::string& dir) override {
        ++counts_for(dir).syncs;
        return base().sync_directory(dir);
    }

  private:
    Counts& counts_for(const std::string& path) { return m_apart && m_apart(path) ? apart_counts : counts; }
    FsStatus wrap(const std::string& path, FsStatus st, std::unique_ptr<File>* out) {
        if (st.is_ok()) {
            *out = std::make_unique<CountingFile>(std::move(*out), counts_for(path));
        }
        return st;
    }
    std::function<bool(const std::string&)> m_apart;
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

// Writes the JSON of `n` cards for crdtool import to `path` (replacing it).
void write_cards_json(const std::string& path, uint32_t n) {
    const std::string json = cards_json(n);
    std::unique_ptr<File> out;
    (void)FileSystem::real().remove(path);
    if (!FileSystem::real().open(path, OpenMode::CreateNew, Access::ReadWrite, &out).is_ok() ||
        !out->write_at(0, std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size())).is_ok()) {
        std::exit(1);
    }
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
    write_cards_json(json1, 1);
    write_cards_json(json1000, 1000);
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

// n edits in one session, each of a card spread through the file (open, n
// times read, change the title and save, close), counted through the file
// system. Before, the journal was written whole at each change: change k
// wrote 72 + 24 k bytes of it, n changes 72 n + 12 n (n + 1). Goals: each
// edit past the first writes at most 1.1 x its record, the header and its
// journal entry, and makes at most 2.1 syncs on average, whatever n.
void BM_CardCost_ManyChangesInOneSession(benchmark::State& state) {
    const std::string json1 = path_join(bench::scratch_dir(), "one.json");
    write_cards_json(json1, 1);
    const double r = CardLayout::ideas().buffer_size();
    // The record, the header written behind each change, an edit's entry.
    const double one_change = r + 26 + 28;
    bool bytes_goal = true, syncs_goal = true;
    for (auto _ : state) {
        for (uint32_t cards : kSizes) {
            const std::string original = path_join(bench::scratch_dir(), "ORIGINAL.CRD");
            const std::string work = path_join(bench::scratch_dir(), "WORK.CRD");
            bench::write_idea_file(original, cards, fill);
            std::printf("\n%u idea cards (index %.0f KB): n edits in one session\n", cards,
                        (12.0 * cards + 72) / 1e3);
            Measured first;
            for (const uint32_t n : {1u, 10u, 100u, 1000u}) {
                const Measured m = counted(original, work, json1, [&](CardFile& f, CardLayout& layout) {
                    for (uint32_t k = 0; k < n; ++k) {
                        f.move(MoveMode::ToNumber,
                               1 + static_cast<uint32_t>((uint64_t{k} * 7919) % (cards + 1)));
                        if (f.read() != CardStatus::Success) {
                            return false;
                        }
                        (void)IdeaCard(layout).set_title("edited " + std::to_string(k));
                        if (f.replace() != CardStatus::Success) {
                            return false;
                        }
                    }
                    return true;
                });
                if (n == 1) {
                    first = m;
                }
                const double before_journal = 72.0 * n + 12.0 * n * (n + 1);
                std::printf("  %4u edits: %8.1f ms (%6.2f ms each); %9.0f KB written, %5llu syncs", n,
                            m.seconds * 1e3, m.seconds * 1e3 / n, m.counts.bytes / 1e3,
                            static_cast<unsigned long long>(m.counts.syncs));
                if (n > 1) {
                    const Counts past = m.counts - first.counts;
                    const double bytes_each = double(past.bytes) / (n - 1),
                                 syncs_each = double(past.syncs) / (n - 1);
                    std::printf(
                        "; each past the first %6.0f bytes (%.2f x record, header, entry), %.2f syncs",
                        bytes_each, bytes_each / one_change, syncs_each);
                    bytes_goal = bytes_goal && bytes_each <= 1.1 * one_change;
                    syncs_goal = syncs_goal && syncs_each <= 2.1;
                }
                std::printf(
                    "\n              (the journal written whole at each change: %.0f KB of journal alone)\n",
                    before_journal / 1e3);
            }
            (void)FileSystem::real().remove(work);
            (void)FileSystem::real().remove(original);
        }
    }
    std::printf("\n  an edit past the first <= 1.1 x (record + header + entry): %s; <= 2.1 syncs: %s\n",
                bytes_goal ? "met" : "NOT MET", syncs_goal ? "met" : "NOT MET");
}

BENCHMARK(BM_CardCost_ManyChangesInOneSession)->Unit(benchmark::kMillisecond)->Iterations(1);

// Deletes into a full trash (TRASH.CRD holding its limit, then twice a batch
// and one more deleted into it), counted through the file system: what the
// trash file and its work files take, what TRASH.NXT (rewritten whole at each
// delete) takes, the syncs and the time, on average and for the worst delete.
// Before, a full trash was packed at every delete: its 1,000 records written
// anew each time. Goal: the trash file and its work files take at most a
// tenth of that per delete on average.
void BM_CardCost_DeletesIntoAFullTrash(benchmark::State& state) {
    const std::string trash = path_join(bench::scratch_dir(), kTrashFileName);
    CardLayout layout = CardLayout::ideas();
    const double r = layout.buffer_size();
    const double pack_before = 3846 + kTrashLimit * (r + 12);
    constexpr uint32_t kDeletes = 2 * (kTrashDropBatch + 1);
    bool goal = true;
    for (auto _ : state) {
        (void)FileSystem::real().remove(trash_origins_path(trash));
        bench::write_idea_file(trash, kTrashLimit, fill);
        CountingFileSystem fs(FileSystem::real(),
                              [](const std::string& path) { return path.find(".NXT") != std::string::npos; });
        VirtualClock clock(DateTime{2026, 12, 25, 5, 14, 0, 0, 0});
        Counts worst;
        double worst_ms = 0;
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < kDeletes; ++i) {
            layout.clear_buffer();
            IdeaCard card(layout);
            fill(i, card);
            CardStamp stamp;
            stamp.set_word(1, static_cast<uint16_t>(i));
            const Counts before = fs.counts;
            const auto t0 = std::chrono::steady_clock::now();
            if (!put_in_trash(fs, clock, trash, layout.buffer(), stamp, "/home/user/NOTIONEX/IDEAS.CRD")
                     .ok()) {
                std::fprintf(stderr, "a delete into the trash failed\n");
                std::exit(1);
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const Counts took = fs.counts - before;
            if (took.bytes > worst.bytes) {
                worst = took;
            }
            worst_ms = std::max(worst_ms, ms);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double bytes_each = double(fs.counts.bytes) / kDeletes;
        std::printf("\n%u deletes into a trash of %u cards (up to %u, then the oldest %u go together):\n",
                    kDeletes, kTrashLimit, kTrashLimit + kTrashDropBatch, kTrashDropBatch + 1);
        std::printf(
            "  each on average %.2f ms; TRASH.CRD and its work files %.1f KB (%.1f records), %.1f syncs;\n",
            seconds * 1e3 / kDeletes, bytes_each / 1e3, bytes_each / r, double(fs.counts.syncs) / kDeletes);
        std::printf("  TRASH.NXT %.1f KB, %.1f syncs\n", double(fs.apart_counts.bytes) / kDeletes / 1e3,
                    double(fs.apart_counts.syncs) / kDeletes);
        std::printf(
            "  the worst delete (the batch dropped, the trash packed): %.1f ms, %.0f KB, %llu syncs\n",
            worst_ms, worst.bytes / 1e3, static_cast<unsigned long long>(worst.syncs));
        std::printf("  before, a pack of the full trash at every delete: %.0f KB each\n", pack_before / 1e3);
        goal = goal && bytes_each <= pack_before / 10;
    }
    std::printf("\n  a delete into a full trash <= 1/10 of a pack of it: %s\n", goal ? "met" : "NOT MET");
}

BENCHMARK(BM_CardCost_DeletesIntoAFullTrash)->Unit(benchmark::kMillisecond)->Iterations(1);

// Whole sessions of the program on a data directory prepared before (the
// shipped files in place) with an idea file of 1,000 cards active, from start
// to exit, run here on the file system counted: the syncs and bytes of the
// idea file and its work files, and the rest (the draft, the quotations and
// resources, the data directory, a report printed to a file). Goals: a session that only reads, or shows
// a quote of the day, makes no sync and writes nothing of card files; one Add
// makes at most 8 syncs in all.
void BM_CardCost_ProgramSessions(benchmark::State& state) {
    const std::string data = path_join(bench::scratch_dir(), "data");
    const std::string ideas = path_join(data, "IDEAS.CRD");
    constexpr const char* kExit = "key Enter\nchoose \"EXIT  \"\n";
    struct Session {
        const char* what;
        std::string script;
        bool only_reads;
    };
    const Session sessions[] = {
        {"start and exit", kExit, true},
        {"a quote of the day", std::string("key Enter\nchoose INSPIRATIONS\nchoose NO\n") + kExit, true},
        {"View List",
         std::string("key Enter\nchoose SEARCH LIST\nchoose Continue\nchoose Return to Main Menu\n") + kExit,
         true},
        {"Find Text",
         std::string("key Enter\nchoose SEARCH BY TITLE\nchoose Continue\nchoose IDEA_TITLE\ntype number 7\n"
                     "choose Continue\nchoose Return to Main Menu\n") +
             kExit,
         true},
        {"Print Titles Only (to a file)",
         std::string("key Enter\nchoose PRINT TITLES ONLY\nkey Enter\nchoose NO\n") + kExit, true},
        {"one Add (with a quote of the day)",
         std::string("key Enter\nchoose ADD A NEW IDEA\nchoose NO\nchoose Category\ntype Business\n"
                     "choose IDEA_TITLE\ntype Repair cafe\nchoose IDEA_DESCRIPTION\ntype Lamps and toasters\n"
                     "choose ADD IDEA\nchoose Continue\n") +
             kExit,
         false},
    };
    const auto is_card_file = [](const std::string& path) {
        const std::string name = path_basename(path);
        return name.ends_with(".CRD") || name.starts_with("~LW~") || name.starts_with("~LC~");
    };
    bool reads_goal = true, add_goal = true;
    for (auto _ : state) {
        (void)FileSystem::real().create_directories(data);
        StartOptions options;
        options.work_dir = data;
        options.share_dir = NOTIONEX_SHARE_DIR;
        options.printer = path_join(bench::scratch_dir(), "printout.txt");
        {
            VirtualClock clock(DateTime{2026, 12, 22, 2, 10, 30, 0, 0});
            std::string error;
            if (!prepare_data_directory(FileSystem::real(), clock, options, &error,
                                        &options.start_problems)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(1);
            }
        }
        bench::write_idea_file(ideas, 1000, fill);
        options.active_file = ideas;
        std::printf(
            "\nSessions of the program, from start to exit, with an idea file of 1,000 cards active:\n");
        for (const Session& s : sessions) {
            std::vector<ScriptStep> steps;
            std::string error;
            if (!parse_script(s.script, &steps, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(1);
            }
            // The card files apart, the rest (draft, shipped files, folder) in counts.
            CountingFileSystem fs(FileSystem::real(), is_card_file);
            VirtualClock clock(DateTime{2026, 12, 22, 2, 10, 30, 0, 0});
            HeadlessPresenter presenter(std::move(steps), clock, bench::scratch_dir());
            if (run_notionex(presenter, fs, clock, options) != RunEnd::Exited ||
                !presenter.script_error().empty()) {
                std::fprintf(stderr, "the session \"%s\" did not reach the exit: %s\n", s.what,
                             presenter.script_error().c_str());
                std::exit(1);
            }
            const Counts& cards = fs.apart_counts;
            std::printf(
                "  %-34s idea file and work files: %2llu syncs, %7.1f KB; the rest: %llu syncs, %.1f KB\n",
                s.what, static_cast<unsigned long long>(cards.syncs), cards.bytes / 1e3,
                static_cast<unsigned long long>(fs.counts.syncs), fs.counts.bytes / 1e3);
            if (s.only_reads) {
                reads_goal = reads_goal && cards.syncs == 0 && cards.bytes == 0;
            } else {
                add_goal = add_goal && cards.syncs + fs.counts.syncs <= 8;
            }
        }
    }
    std::printf(
        "\n  a session that only reads: no sync, nothing written of card files: %s; one Add <= 8 syncs: %s\n",
        reads_goal ? "met" : "NOT MET", add_goal ? "met" : "NOT MET");
}

BENCHMARK(BM_CardCost_ProgramSessions)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace notionex
