// Stops the machine after every single file request of a session, throws away
// what was not synced (or keeps it, as a killed process would), and checks
// that the file then opens and holds exactly the cards whose changes had been
// reported as done.

#include <gtest/gtest.h>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "platform/fault_injecting_file_system.h"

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
// once close, or a later change, has succeeded.
enum class Kind { Append, Replace, Delete, Pack, Close, Open, Batch };
struct Step {
    Kind kind;
    uint32_t position;  // 1-based; 0 = end position
    const char* title;
};

const Step kScript[] = {
    {Kind::Open, 0, ""},      {Kind::Append, 0, "a"}, {Kind::Append, 0, "b"}, {Kind::Append, 0, "c"},
    {Kind::Replace, 2, "b2"}, {Kind::Append, 1, "z"}, {Kind::Delete, 3, ""},  {Kind::Pack, 0, ""},
    {Kind::Replace, 0, "d"},  {Kind::Close, 0, ""},   {Kind::Open, 0, ""},    {Kind::Delete, 1, ""},
    {Kind::Append, 2, "e"},   {Kind::Close, 0, ""},   {Kind::Open, 0, ""},    {Kind::Batch, 0, "f"},
    {Kind::Append, 0, "h"},   {Kind::Batch, 0, "g"},  {Kind::Close, 0, ""},
};

// Runs the script until a request fails; returns the cards as they stood
// after the last change that was reported as done. `*maybe`: batches that
// close was to commit when a change that failed may have journaled them, or
// the close that failed may have written them: they may stand behind those
// cards or not.
Cards run_script(FileSystem& fs, Clock& clock, bool* finished, Cards* maybe) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    Cards acked;
    Cards left_to_close;  // batches that close commits
    *finished = false;
    for (const Step& s : kScript) {
        if (s.kind == Kind::Open) {
            if (file.open(CardOpenMode::OpenOrCreate, kPath, layout) != OpenStatus::Success) {
                return acked;
            }
            continue;
        }
        if (s.kind == Kind::Close) {
            // A close that fails at its last sync may have written them.
            if (file.close() != CloseStatus::Success) {
                *maybe = left_to_close;
                return acked;
            }
            acked.insert(acked.end(), left_to_close.begin(), left_to_close.end());
            left_to_close.clear();
            continue;
        }
        if (s.kind == Kind::Batch) {
            fill_idea(layout, s.title);
            const std::vector<uint8_t> record(layout.buffer().begin(), layout.buffer().end());
            if (file.append_all(record, CardFile::Commit::AtClose) != CardStatus::Success) {
                return acked;
            }
            file.move(MoveMode::ToNumber, file.count_and_position().count);
            CardStamp stamp;
            EXPECT_EQ(file.read_stamp(&stamp), CardStatus::Success);
            left_to_close.push_back(Card{s.title, stamp});
            continue;
        }
        if (s.kind == Kind::Pack) {
            if (file.pack() != PackStatus::Success) {
                return acked;
            }
            continue;
        }
        uint32_t pos = s.position == 0 ? file.move(MoveMode::End) : file.move(MoveMode::ToNumber, s.position);
        fill_idea(layout, s.title);
        CardStatus st = s.kind == Kind::Append    ? file.append()
                        : s.kind == Kind::Replace ? file.replace()
                                                  : file.remove();
        if (st != CardStatus::Success) {
            *maybe = left_to_close;
            return acked;
        }
        // A change journals the batches before it.
        acked.insert(acked.end(), left_to_close.begin(), left_to_close.end());
        left_to_close.clear();
        Cards next = acked;
        if (s.kind == Kind::Delete) {
            next.erase(next.begin() + (pos - 1));
        } else if (s.kind == Kind::Replace && pos <= next.size()) {
            next[pos - 1].title = s.title;
        } else {
            CardStamp stamp;
            EXPECT_EQ(file.read_stamp(&stamp), CardStatus::Success);
            next.insert(next.begin() + (pos - 1), Card{s.title, stamp});
        }
        acked = std::move(next);
    }
    *finished = true;
    return acked;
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

TEST(CardFilePowerLossTest, EveryAcknowledgedCardSurvivesAStopAtAnyRequest) {
    VirtualClock clock(test_moment());
    int stops = 0;
    for (uint64_t k = 0;; ++k) {
        for (bool drop_unsynced : {true, false}) {
            SCOPED_TRACE("stopped before request " + std::to_string(k) +
                         (drop_unsynced ? ", power lost" : ""));
            MemoryFileSystem disk;
            (void)disk.create_directories("/p");
            FaultInjectingFileSystem fs(disk);
            fs.fail_all_after(k);
            bool finished = false;
            Cards maybe;
            Cards acked = run_script(fs, clock, &finished, &maybe);
            if (finished) {
                ASSERT_GT(stops, 10);
                EXPECT_EQ(cards_in(disk, clock).size(), 7u);
                return;
            }
            ++stops;
            if (drop_unsynced) {
                disk.drop_unsynced_data();
            }
            if (!disk.file_exists(kPath)) {
                EXPECT_TRUE(acked.empty());
                continue;
            }
            const Cards found = cards_in(disk, clock);
            if (!maybe.empty() && found.size() == acked.size() + maybe.size()) {
                acked.insert(acked.end(), maybe.begin(), maybe.end());
            }
            EXPECT_EQ(found, acked);
            expect_whole(disk);
        }
    }
}

}  // namespace
}  // namespace notionex
