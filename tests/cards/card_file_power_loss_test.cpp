// Stops the machine after every single file request of a session, throws away
// what was not synced (or keeps it, as a killed process would), and checks
// that the file then opens and holds exactly the cards whose changes had been
// reported as done.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "platform/testing/fault_injecting_file_system.h"

namespace notionex {
namespace {

using testing::fill_idea;
using testing::test_moment;

constexpr const char* kPath = "/p/IDEAS.CRD";

struct Card {
    std::string title;
    CardStamp stamp;
    bool operator==(const Card&) const = default;
};
using Cards = std::vector<Card>;

// Batch: append_all of one card committed at close (an import), done only
// once close, or a later change, has succeeded. Plant: a folder put at the
// name of the second work index's journal, so that the fresh work index which
// the first session's growing journal calls for takes the third number.
enum class Kind { Append, Replace, Delete, Pack, Close, Open, Batch, Plant };
struct Step {
    Kind kind;
    uint32_t position;  // 1-based; 0 = end position
    const char* title;
};

const Step kScript[] = {
    {Kind::Open, 0, ""},    {Kind::Plant, 0, ""},     {Kind::Append, 0, "a"}, {Kind::Append, 0, "b"},
    {Kind::Append, 0, "c"}, {Kind::Replace, 2, "b2"}, {Kind::Append, 1, "z"}, {Kind::Delete, 3, ""},
    {Kind::Pack, 0, ""},    {Kind::Replace, 0, "d"},  {Kind::Close, 0, ""},   {Kind::Open, 0, ""},
    {Kind::Delete, 1, ""},  {Kind::Append, 2, "e"},   {Kind::Close, 0, ""},   {Kind::Open, 0, ""},
    {Kind::Batch, 0, "f"},  {Kind::Append, 0, "h"},   {Kind::Batch, 0, "g"},  {Kind::Close, 0, ""},
};

// What a session left behind when it stopped at a failed request.
struct Outcome {
    // The cards as they stood after the last change reported as done.
    Cards acked;
    bool finished = false;
    // Batches that close was to commit when a change that failed may have
    // journaled them, or the close that failed may have written them: they
    // may stand behind `acked` or not.
    Cards maybe;
    // The cards as the change that failed would have left them, when only
    // its journal's sync failed: its entry is in the journal, so a program
    // that stops there (no power lost) may find it done. An added card's
    // stamp is not known (left empty).
    std::optional<Cards> in_doubt;
};

// Runs the script until a request fails; `acknowledged` (if any) is called
// with the cards after each change and close reported as done.
Outcome run_script(FaultInjectingFileSystem& fs, Clock& clock, DeviceErrorHandler* errors = nullptr,
                   const std::function<void(const Cards&)>& acknowledged = nullptr) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock, errors);
    Outcome out;
    Cards left_to_close;  // batches that close commits
    for (const Step& s : kScript) {
        if (s.kind == Kind::Open) {
            if (file.open(CardOpenMode::OpenOrCreate, kPath, layout) != OpenStatus::Success) {
                return out;
            }
            continue;
        }
        if (s.kind == Kind::Close) {
            // A close that fails at its last sync may have written them.
            if (file.close() != CloseStatus::Success) {
                out.maybe = left_to_close;
                return out;
            }
            out.acked.insert(out.acked.end(), left_to_close.begin(), left_to_close.end());
            left_to_close.clear();
            if (acknowledged) {
                acknowledged(out.acked);
            }
            continue;
        }
        if (s.kind == Kind::Batch) {
            fill_idea(layout, s.title);
            const std::vector<uint8_t> record(layout.buffer().begin(), layout.buffer().end());
            if (file.append_all(record, CardFile::Commit::AtClose) != CardStatus::Success) {
                return out;
            }
            file.move(MoveMode::ToNumber, file.count_and_position().count);
            CardStamp stamp;
            EXPECT_EQ(file.read_stamp(&stamp), CardStatus::Success);
            left_to_close.push_back(Card{s.title, stamp});
            continue;
        }
        if (s.kind == Kind::Plant) {
            (void)fs.create_directories(path_join(path_dirname(kPath), work_index_name(2)) +
                                        std::string(kWorkJournalSuffix));
            continue;
        }
        if (s.kind == Kind::Pack) {
            if (file.pack() != PackStatus::Success) {
                return out;
            }
            continue;
        }
        uint32_t pos = s.position == 0 ? file.move(MoveMode::End) : file.move(MoveMode::ToNumber, s.position);
        fill_idea(layout, s.title);
        CardStamp old_stamp;
        (void)file.read_stamp(&old_stamp);
        CardStatus st = s.kind == Kind::Append    ? file.append()
                        : s.kind == Kind::Replace ? file.replace()
                                                  : file.remove();
        // A change journals the batches before it (when it fails, they may
        // have been journaled or not).
        Cards next = out.acked;
        next.insert(next.end(), left_to_close.begin(), left_to_close.end());
        CardStamp stamp;
        if (s.kind == Kind::Delete) {
            next.erase(next.begin() + (pos - 1));
        } else if (s.kind == Kind::Replace && pos <= next.size()) {
            next[pos - 1].title = s.title;
        } else {
            if (st == CardStatus::Success) {
                EXPECT_EQ(file.read_stamp(&stamp), CardStatus::Success);
            }
            next.insert(next.begin() + (pos - 1), Card{s.title, stamp});
        }
        if (st != CardStatus::Success) {
            out.maybe = left_to_close;
            if (fs.first_failed() == FsOp::Sync && fs.first_failed_path().ends_with(kWorkJournalSuffix)) {
                out.in_doubt = next;
            }
            return out;
        }
        left_to_close.clear();
        out.acked = std::move(next);
        if (acknowledged) {
            acknowledged(out.acked);
        }
    }
    out.finished = true;
    return out;
}

// True when `found` are `expected`, a card with an empty stamp standing for
// one with that title and any stamp.
bool same_cards(const Cards& found, const Cards& expected) {
    return found.size() == expected.size() &&
           std::equal(found.begin(), found.end(), expected.begin(), [](const Card& f, const Card& e) {
               return f.title == e.title && (e.stamp.bytes == CardStamp{}.bytes || f.stamp == e.stamp);
           });
}

Cards cards_in(FileSystem& fs, Clock& clock) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
    Cards out;
    for (uint32_t n = 1; n <= file.count_and_position().count; ++n) {
        file.move(MoveMode::ToNumber, n);
        EXPECT_EQ(file.read(), CardStatus::Success);
        Card c{IdeaCard(layout).title(), {}};
        EXPECT_EQ(file.read_stamp(&c.stamp), CardStatus::Success);
        out.push_back(c);
    }
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return out;
}

void expect_whole(MemoryFileSystem& fs) {
    std::unique_ptr<File> f;
    ASSERT_TRUE(fs.open(kPath, OpenMode::OpenExisting, Access::ReadOnly, &f).is_ok());
    CardFileImage image = read_card_file_image(fs, *f, kPath, nullptr, DamagedIndex::Refuse, nullptr);
    EXPECT_EQ(image.status, OpenStatus::Success) << image.reason;
    EXPECT_FALSE(image.left_open);
    EXPECT_TRUE(image.warnings.empty());
}

// What a stopped session may have left: its acknowledged cards, with the
// batches that were under way or without them, or (no power lost) the
// change in doubt.
void expect_left_behind(const Outcome& out, const Cards& found) {
    Cards with_maybe = out.acked;
    with_maybe.insert(with_maybe.end(), out.maybe.begin(), out.maybe.end());
    if (found == out.acked || (!out.maybe.empty() && found == with_maybe) ||
        (out.in_doubt && same_cards(found, *out.in_doubt)))
        return;
    ADD_FAILURE() << "found " << found.size() << " cards, acknowledged " << out.acked.size()
                  << (out.in_doubt ? " (a change in doubt)" : "");
    EXPECT_EQ(found, out.acked);
}

TEST(CardFilePowerLossTest, EveryAcknowledgedCardSurvivesAStopAtAnyRequest) {
    VirtualClock clock(test_moment());
    int stops = 0;
    // Far more requests than the script makes: a script that cannot finish
    // even without a fault fails rather than runs on.
    constexpr uint64_t kMostRequests = 5000;
    for (uint64_t k = 0; k < kMostRequests; ++k) {
        for (bool drop_unsynced : {true, false}) {
            SCOPED_TRACE("stopped before request " + std::to_string(k) +
                         (drop_unsynced ? ", power lost" : ""));
            MemoryFileSystem disk;
            (void)disk.create_directories("/p");
            FaultInjectingFileSystem fs(disk);
            fs.fail_all_after(k);
            Outcome out = run_script(fs, clock);
            if (out.finished) {
                ASSERT_GT(stops, 10);
                EXPECT_EQ(cards_in(disk, clock).size(), 7u);
                return;
            }
            ++stops;
            if (drop_unsynced) {
                disk.drop_unsynced_data();
                // Only a rename that its folder's sync made durable lasts.
                out.in_doubt.reset();
            }
            if (!disk.file_exists(kPath)) {
                EXPECT_TRUE(out.acked.empty());
                continue;
            }
            expect_left_behind(out, cards_in(disk, clock));
            expect_whole(disk);
        }
    }
    ADD_FAILURE() << "the script did not finish within " << kMostRequests << " requests";
}

// A change whose journal entry is cut short at any byte (a disk that fills up
// in the middle of the write, a machine that stops there) fails and is not
// found after a stop, whether the power went or not, as the first change of
// a journal (its header in the same write) and as a later one; the next change
// is written over what it left, and is found.
TEST(CardFilePowerLossTest, AJournalEntryCutShortAtAnyByteIsNeverFound) {
    VirtualClock clock(test_moment());
    using Change = std::function<CardStatus(CardFile&, CardLayout&)>;
    const auto titles = [](const Cards& cards) {
        std::vector<std::string> out;
        for (const Card& c : cards)
            out.push_back(c.title);
        return out;
    };
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"an append",
         [](CardFile& file, CardLayout& layout) {
             file.move(MoveMode::First);
             fill_idea(layout, "new");
             return file.append();
         }},
        {"a replace",
         [](CardFile& file, CardLayout& layout) {
             file.move(MoveMode::First);
             fill_idea(layout, "replaced");
             return file.replace();
         }},
        {"a delete",
         [](CardFile& file, CardLayout&) {
             file.move(MoveMode::First);
             return file.remove();
         }},
        {"three cards in one change",
         [](CardFile& file, CardLayout& layout) {
             std::vector<uint8_t> records;
             for (const char* title : {"x", "y", "z"}) {
                 fill_idea(layout, title);
                 records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
             }
             return file.append_all(records);
         }},
    };
    const auto journal_of = [](MemoryFileSystem& disk) {
        for (const std::string& name : disk.file_names())
            if (name.ends_with(kWorkJournalSuffix))
                return disk.contents(name).size();
        return size_t{0};
    };
    for (const Case& c : cases) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (first ? ", the journal's first change" : ", a later change"));
            // The session up to the change: a file of two cards, opened, and
            // for a later change one change made before it.
            const auto session = [&](MemoryFileSystem& disk, CardFile& file, CardLayout& layout) {
                (void)disk.create_directories("/p");
                {
                    CardFile made(disk, clock);
                    ASSERT_EQ(made.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
                    testing::append_titles(made, layout, {"one", "two"});
                    ASSERT_EQ(made.close(), CloseStatus::Success);
                }
                ASSERT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
                if (!first) {
                    file.move(MoveMode::End);
                    fill_idea(layout, "before");
                    ASSERT_EQ(file.append(), CardStatus::Success);
                }
            };
            // How long the change's journal entry is.
            size_t before = 0, after = 0;
            {
                MemoryFileSystem disk;
                FaultInjectingFileSystem fs(disk);
                CardLayout layout = CardLayout::ideas();
                CardFile file(fs, clock);
                session(disk, file, layout);
                before = journal_of(disk);
                ASSERT_EQ(c.change(file, layout), CardStatus::Success);
                after = journal_of(disk);
            }
            ASSERT_GT(after, before);
            for (size_t cut = 0; cut < after - before; ++cut) {
                SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(after - before) +
                             " bytes");
                MemoryFileSystem disk;
                FaultInjectingFileSystem fs(disk);
                CardLayout layout = CardLayout::ideas();
                CardFile file(fs, clock);
                session(disk, file, layout);
                const std::vector<std::string> cards = titles(cards_in(*disk.snapshot(), clock));
                fs.set_path_filter(
                    [](const std::string& path) { return path.ends_with(kWorkJournalSuffix); });
                fs.fail_writes_after(cut);
                EXPECT_EQ(c.change(file, layout), CardStatus::WriteIncomplete);
                fs.clear();
                EXPECT_EQ(journal_of(disk), before + cut) << "the entry is cut there";
                for (const bool power_lost : {false, true}) {
                    const auto stopped = disk.snapshot();
                    if (power_lost)
                        stopped->drop_unsynced_data();
                    EXPECT_EQ(titles(cards_in(*stopped, clock)), cards)
                        << (power_lost ? "power lost" : "stopped");
                }
                file.move(MoveMode::End);
                fill_idea(layout, "next");
                ASSERT_EQ(file.append(), CardStatus::Success);
                std::vector<std::string> with_next = cards;
                with_next.push_back("next");
                EXPECT_EQ(titles(cards_in(*disk.snapshot(), clock)), with_next)
                    << "stopped after the next change";
                ASSERT_EQ(file.close(), CloseStatus::Success);
                EXPECT_EQ(titles(cards_in(disk, clock)), with_next);
            }
        }
    }
}

// After a failed write-back the host may count the pages it could not write
// as clean, so a second sync "succeeds" with the bytes never on disk (the
// fault-injecting file loses them so). Each sync of the session, and each
// sync of a folder, fails once in turn with the user choosing Try Again: the
// session either goes on and every card it reported as done is on disk after
// a power loss right after it, or the change reports its failure.
TEST(CardFilePowerLossTest, ASyncThatFailedOnceNeverCountsWithoutTheBytesWrittenAgain) {
    struct TryAgain : DeviceErrorHandler {
        DeviceErrorAnswer on_device_error(const FsStatus&, std::string_view) override {
            return DeviceErrorAnswer::TryAgain;
        }
    } try_again;
    VirtualClock clock(test_moment());
    for (FsOp op : {FsOp::Sync, FsOp::SyncDirectory}) {
        // The session makes many syncs of files, and a few of folders (new
        // files, work files, packs).
        const int least = op == FsOp::Sync ? 10 : 5;
        int finished = 0;
        for (uint64_t k = 0;; ++k) {
            SCOPED_TRACE(std::string(op == FsOp::Sync ? "sync " : "folder sync ") + std::to_string(k) +
                         " failed once");
            MemoryFileSystem disk;
            (void)disk.create_directories("/p");
            FaultInjectingFileSystem fs(disk);
            fs.fail(op, FsCode::IoError, k, 1);
            // A power loss right after any change reported as done keeps it.
            const auto power_lost_now = [&](const Cards& acked) {
                if (fs.injected_failures() == 0) {
                    return;
                }
                const auto after = disk.snapshot();
                after->drop_unsynced_data();
                EXPECT_EQ(cards_in(*after, clock), acked);
            };
            Outcome out = run_script(fs, clock, &try_again, power_lost_now);
            if (fs.injected_failures() == 0) {
                EXPECT_GT(k, uint64_t(least));
                break;
            }
            finished += out.finished;
            disk.drop_unsynced_data();
            out.in_doubt.reset();
            ASSERT_TRUE(disk.file_exists(kPath));
            expect_left_behind(out, cards_in(disk, clock));
            expect_whole(disk);
        }
        // Only the syncs of records that are no longer at hand (a batch left
        // to close) are final; every other one is made good by Try Again.
        EXPECT_GT(finished, least);
    }
}

}  // namespace
}  // namespace notionex
