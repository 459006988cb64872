// The draft file: its encoding, each way a damaged one is refused, setting it
// aside, the keeper that writes it while a screen runs, the slots of the
// programs that run at once and the move of an earlier version's draft.
#include "common/draft.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "cards/card_test_support.h"
#include "cards/idea_card.h"
#include "platform/base/little_endian.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "test_support.h"

namespace notionex {
namespace {

// The card size that sample() fills and that decode_draft is told to expect.
constexpr size_t kCard = 1820;

// An Edit draft carries the stamp of its card and an Add draft has none, so the two cover both
// forms of the optional field. The name takes 28 bytes and the host path 29, because the accented
// letter is one byte in the first and two in the second.
Draft sample(DraftScreen screen) {
    Draft d;
    d.screen = screen;
    d.file = "/home/someone/Caf\x82 QUILL.CRD";
    d.host = "/home/someone/Caf\xC3\xA9 QUILL.CRD";
    if (screen == DraftScreen::Edit) {
        CardStamp s;
        s.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
        d.stamp = s;
    }
    d.when = {2026, 12, 22, 2, 10, 30, 5, 0};
    d.card.assign(kCard, 0);
    // The value is cut to a byte, and as 7 is odd the pattern repeats only after 256 bytes. A card
    // read from a slightly wrong offset therefore does not compare equal.
    for (size_t i = 0; i < kCard; ++i)
        d.card[i] = static_cast<uint8_t>(i * 7);
    return d;
}

// The bytes with their checksum made right again after a change.
std::vector<uint8_t> resealed(std::vector<uint8_t> bytes) {
    // The last four bytes hold the checksum of all that comes before them. The input must have at
    // least four bytes, or this subtraction wraps round.
    const size_t body = bytes.size() - 4;
    store_u32(bytes, body, draft_checksum(std::span<const uint8_t>(bytes).first(body)));
    return bytes;
}

// Writes the bytes as they are, without going through write_draft, so that a damaged draft can be
// put in place. A failed assertion here ends this helper but not the test that called it.
void put_file(FileSystem& fs, const std::string& path, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<File> file;
    ASSERT_TRUE(fs.open(path, OpenMode::CreateOrTruncate, Access::ReadWrite, &file).is_ok());
    ASSERT_TRUE(file->write_at(0, bytes).is_ok());
}

TEST(DraftFile, EncodesAndDecodesBothScreens) {
    for (const DraftScreen screen : {DraftScreen::Add, DraftScreen::Edit}) {
        const Draft d = sample(screen);
        const std::vector<uint8_t> bytes = encode_draft(d);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "NXDF");
        EXPECT_EQ(load_u16(bytes, 4), 2);
        EXPECT_EQ(bytes[6], static_cast<uint8_t>(screen));
        // Each text follows its own two-byte length. With a 28-byte name at 26, the host length is
        // at 54 and the host path starts at 56.
        EXPECT_EQ(load_u16(bytes, 24), d.file.size());
        EXPECT_EQ(load_u16(bytes, 26 + d.file.size()), d.host.size());
        Draft back;
        ASSERT_EQ(decode_draft(bytes, kCard, &back), DraftDecode::Ok);
        EXPECT_EQ(back, d);

        // A draft of version 1, written before host paths were kept: read,
        // its host file then the one its name stands for.
        std::vector<uint8_t> v1 = bytes;
        store_u16(v1, 4, 1);
        // Cuts out the host length and the host path together, bytes 54 to 84 for this sample, so
        // that the card length follows the name directly.
        v1.erase(v1.begin() + static_cast<std::ptrdiff_t>(26 + d.file.size()),
                 v1.begin() + static_cast<std::ptrdiff_t>(28 + d.file.size() + d.host.size()));
        Draft old;
        ASSERT_EQ(decode_draft(resealed(v1), kCard, &old), DraftDecode::Ok);
        Draft expected = d;
        // The decoder leaves the host path empty for the older version and does not work it out
        // from the name.
        expected.host.clear();
        EXPECT_EQ(old, expected);
    }
}

TEST(DraftFile, EachDamageIsRefusedWithItsReason) {
    const std::vector<uint8_t> good = encode_draft(sample(DraftScreen::Edit));
    // For this sample the host length is at 54 and the card length at 85. Both are computed from
    // the sample, so a change to its texts does not break the cases.
    const size_t host_length_at = 26 + sample(DraftScreen::Edit).file.size();
    const size_t card_length_at = host_length_at + 2 + sample(DraftScreen::Edit).host.size();
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
        DraftDecode expected;
    };
    // A change that should be refused for its own reason is resealed first, or the checksum would
    // be reported instead. The two checksum cases are left unsealed on purpose. Each function gets
    // its own copy, so one case cannot damage the next.
    const Case cases[] = {
        {"empty", [](auto) { return std::vector<uint8_t>{}; }, DraftDecode::TooShort},
        {"cut short", [](auto b) { return std::vector<uint8_t>(b.begin(), b.begin() + 20); },
         DraftDecode::TooShort},
        {"another signature",
         [](auto b) {
             b[0] = 'X';
             return resealed(b);
         },
         DraftDecode::BadSignature},
        {"version 3",
         [](auto b) {
             // The version is stored low byte first, so changing this one byte turns 2 into 3.
             b[4] = 3;
             return resealed(b);
         },
         DraftDecode::BadVersion},
        {"a byte of the card flipped",
         [](auto b) {
             b[500] ^= 0x10;
             return b;
         },
         DraftDecode::BadChecksum},
        {"the last byte lost",
         [](auto b) {
             // Without the last byte, the four bytes now at the end are no longer the stored
             // checksum.
             b.pop_back();
             return b;
         },
         DraftDecode::BadChecksum},
        {"a name longer than the file",
         [](auto b) {
             store_u16(b, 24, 0xFFFF);
             return resealed(b);
         },
         DraftDecode::BadLength},
        {"a host path longer than the file",
         [&](auto b) {
             store_u16(b, host_length_at, 0xFFFF);
             return resealed(b);
         },
         DraftDecode::BadLength},
        {"a card length that does not end at the checksum",
         [&](auto b) {
             // One byte less than the real length leaves a byte between the end of the card and
             // the checksum, and a length that is too short is refused like one that is too long.
             store_u16(b, card_length_at, kCard - 1);
             return resealed(b);
         },
         DraftDecode::BadLength},
        {"screen 3",
         [](auto b) {
             b[6] = 3;
             return resealed(b);
         },
         DraftDecode::BadCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The output starts as an Add draft while the input is an Edit draft, so even a partly
        // filled result would differ from what was there before.
        Draft out = sample(DraftScreen::Add);
        EXPECT_EQ(decode_draft(c.damage(good), kCard, &out), c.expected);
        EXPECT_EQ(out, sample(DraftScreen::Add)) << "left unchanged";
    }
    // The draft itself is whole here; it is refused because the caller expects a card of 1822
    // bytes.
    Draft out;
    EXPECT_EQ(decode_draft(good, kCard + 2, &out), DraftDecode::BadCard) << "a card of another size";
}

// The first slot's draft in the folder /d, where a program that holds no
// other slot keeps its first draft.
const std::string kDraftPath = "/d/DRAFT-1.NXD";

TEST(DraftFile, ADamagedDraftIsSetAsideAndAWholeOneFound) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    const Draft d = sample(DraftScreen::Add);
    Draft found;
    std::string why;
    EXPECT_EQ(find_draft(fs, kDraftPath, &found, &why), DraftFound::None);

    ASSERT_TRUE(write_draft(fs, kDraftPath, d).is_ok());
    EXPECT_FALSE(fs.file_exists(kDraftPath + ".~NX"));
    ASSERT_EQ(find_draft(fs, kDraftPath, &found, &why), DraftFound::Found);
    EXPECT_EQ(found, d);

    std::vector<uint8_t> bytes = encode_draft(d);
    bytes[100] ^= 1;
    put_file(fs, kDraftPath, bytes);
    EXPECT_EQ(find_draft(fs, kDraftPath, &found, &why), DraftFound::SetAside);
    EXPECT_EQ(why, "damaged");
    EXPECT_FALSE(fs.file_exists(kDraftPath));
    std::vector<uint8_t> aside;
    ASSERT_TRUE(fs.read_whole_file("/d/DRAFT-1.BAD", &aside).is_ok());
    EXPECT_EQ(aside, bytes);
    EXPECT_EQ(find_draft(fs, kDraftPath, &found, &why), DraftFound::None) << "offered once";
}

struct KeeperFixture {
    KeeperFixture() { (void)mem.create_directories("/d"); }
    bool has_draft() { return mem.file_exists(kDraftPath); }
    void type_title(const std::string& title) { EXPECT_TRUE(IdeaCard(program.ideas).set_title(title)); }

    MemoryFileSystem mem;
    FaultInjectingFileSystem fs{mem};
    testing::QueuePresenter presenter;
    VirtualClock clock{testing::test_moment()};
    Display display{presenter};
    Program program{display, fs, clock, "/d"};
};

TEST(DraftKeeper, WritesEachChangeAndSyncsWithinTwoSecondsOfTheFirstUnsynced) {
    KeeperFixture f;
    f.program.active_file = "QUILL   .CRD";
    DraftKeeper keeper(f.program, DraftScreen::Add);
    keeper.start_pass();
    keeper.after_input();
    EXPECT_FALSE(f.has_draft()) << "nothing typed yet";
    EXPECT_EQ(keeper.idle_after_ms(), -1);

    f.type_title("B");
    keeper.after_input();
    ASSERT_TRUE(f.has_draft());
    EXPECT_EQ(f.fs.calls(FsOp::Sync), 0u) << "renamed over, not synced, after a key";
    EXPECT_EQ(keeper.idle_after_ms(), kDraftSyncMs);

    // Typing on does not put the sync off.
    f.clock.sleep_ms(1500);
    f.type_title("Bi");
    keeper.after_input();
    EXPECT_EQ(keeper.idle_after_ms(), 500);
    const uint64_t replaces = f.fs.calls(FsOp::Replace);
    f.clock.sleep_ms(500);
    keeper.after_input();
    EXPECT_EQ(f.fs.calls(FsOp::Replace), replaces) << "no change, no write";
    EXPECT_EQ(f.fs.calls(FsOp::Sync), 1u);
    EXPECT_EQ(f.fs.calls(FsOp::SyncDirectory), 1u);
    EXPECT_EQ(keeper.idle_after_ms(), -1);

    // A pause syncs what was typed last.
    f.type_title("Bik");
    keeper.after_input();
    f.clock.sleep_ms(keeper.idle_after_ms());
    keeper.idle();
    EXPECT_EQ(f.fs.calls(FsOp::Sync), 2u);
    Draft d;
    std::string why;
    ASSERT_EQ(find_draft(f.mem, kDraftPath, &d, &why), DraftFound::Found);
    EXPECT_EQ(d.file, "QUILL   .CRD");
    EXPECT_FALSE(d.stamp.has_value());
    EXPECT_EQ(std::vector<uint8_t>(f.program.ideas.buffer().begin(), f.program.ideas.buffer().end()), d.card);

    f.type_title("Bike");
    keeper.after_input();
    keeper.drop();
    EXPECT_FALSE(f.has_draft());
    EXPECT_EQ(keeper.idle_after_ms(), -1);
}

// A key that comes within kDraftWriteMs of the last write waits; the next
// input that changes nothing (the focus moved, a button chosen) writes it at
// once, and a save writes the card as it is about to be stored.
TEST(DraftKeeper, AnInputThatChangesNothingAndASaveWriteWhatWaits) {
    KeeperFixture f;
    DraftKeeper keeper(f.program, DraftScreen::Add);
    keeper.start_pass();
    const auto draft_card = [&] {
        Draft d;
        std::string why;
        EXPECT_EQ(find_draft(f.mem, kDraftPath, &d, &why), DraftFound::Found) << why;
        return d.card;
    };
    const auto buffer = [&] {
        return std::vector<uint8_t>(f.program.ideas.buffer().begin(), f.program.ideas.buffer().end());
    };
    f.type_title("B");
    keeper.after_input();
    f.clock.sleep_ms(10);
    f.type_title("Bi");
    keeper.after_input();
    EXPECT_NE(draft_card(), buffer()) << "the second key waits";
    keeper.after_input();
    EXPECT_EQ(draft_card(), buffer()) << "a move writes what waits";

    f.clock.sleep_ms(10);
    EXPECT_TRUE(IdeaCard(f.program.ideas).set_day_name("Saturday"));
    keeper.before_save();
    EXPECT_EQ(draft_card(), buffer()) << "the card as saved";
}

TEST(DraftKeeper, AFailedWriteNeverStopsTheScreenAndTheNextChangeTriesAgain) {
    KeeperFixture f;
    DraftKeeper keeper(f.program, DraftScreen::Add);
    f.fs.fail(FsOp::Write, FsCode::NoSpace);
    f.type_title("B");
    keeper.after_input();
    EXPECT_FALSE(f.has_draft());
    EXPECT_FALSE(f.mem.file_exists(kDraftPath + ".~NX")) << "nothing half written is left";
    EXPECT_EQ(keeper.idle_after_ms(), kDraftWriteMs) << "a pause tries again";
    f.fs.clear();
    f.clock.sleep_ms(kDraftWriteMs);
    f.type_title("Bi");
    keeper.after_input();
    EXPECT_TRUE(f.has_draft()) << "the next change writes what the failed one did not";
}

// Typing at various speeds: the draft is renamed into place at most about
// ten times a second, every key of slow typing is kept at once, the sync
// comes within two seconds of the first change however fast one types, and
// when the keeper ends (the screen left, the program quitting) the last keys
// are written and synced.
TEST(DraftKeeper, WritesAtMostTenTimesASecondAndAlwaysBeforeTheSyncAndTheEnd) {
    struct Case {
        const char* what;
        int keys;
        int key_ms;  // between keys
    };
    const Case cases[] = {
        {"fast typing for three seconds", 300, 10},
        {"typing", 73, 60},
        {"slow typing, every key written", 73, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeeperFixture f;
        f.program.active_file = "QUILL   .CRD";
        std::string title;
        uint64_t synced_by = 0;  // when the first sync came, after the first key
        const uint64_t start = f.clock.monotonic_ms();
        {
            DraftKeeper keeper(f.program, DraftScreen::Add);
            keeper.start_pass();
            for (int i = 0; i < c.keys; ++i) {
                title = std::string(static_cast<size_t>(i % 37 + 1), static_cast<char>('A' + i % 26));
                f.type_title(title);
                keeper.after_input();
                if (synced_by == 0 && f.fs.calls(FsOp::Sync) > 0)
                    synced_by = f.clock.monotonic_ms();
                // The screen loop's wait for the next key.
                for (int left = c.key_ms; left > 0;) {
                    const int idle = keeper.idle_after_ms();
                    if (idle < 0 || idle >= left) {
                        f.clock.sleep_ms(left);
                        break;
                    }
                    f.clock.sleep_ms(idle);
                    left -= idle;
                    keeper.idle();
                    if (synced_by == 0 && f.fs.calls(FsOp::Sync) > 0)
                        synced_by = f.clock.monotonic_ms();
                }
            }
            const uint64_t typed_ms = static_cast<uint64_t>(c.keys) * static_cast<uint64_t>(c.key_ms);
            const uint64_t renames = f.fs.calls(FsOp::Replace);
            EXPECT_LE(renames, typed_ms / kDraftWriteMs + 2);
            if (c.key_ms >= kDraftWriteMs) {
                EXPECT_EQ(renames, static_cast<uint64_t>(c.keys));
            }
            if (typed_ms > kDraftSyncMs) {
                ASSERT_NE(synced_by, 0u);
                EXPECT_LE(synced_by - start, static_cast<uint64_t>(kDraftSyncMs));
            }
        }
        // The keeper has ended: the last title is in the synced draft.
        const std::unique_ptr<MemoryFileSystem> after = f.mem.snapshot();
        after->drop_unsynced_data();
        Draft d;
        std::string why;
        ASSERT_EQ(find_draft(*after, kDraftPath, &d, &why), DraftFound::Found) << why;
        EXPECT_EQ(std::vector<uint8_t>(f.program.ideas.buffer().begin(), f.program.ideas.buffer().end()),
                  d.card);
    }
}

// On the host's disk, something planted at the draft's names after its first
// write (a link to a file of the user's, a FIFO): the next key writes the
// draft all the same, and what a link points to is left byte for byte as it
// was.
TEST(DraftKeeper, WhatIsPlantedAtTheDraftsNamesIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* name;
        bool fifo;
    };
    const Case cases[] = {
        {"a link at the temporary name", "DRAFT-1.NXD.~NX", false},
        {"a link at the draft's name", "DRAFT-1.NXD", false},
        {"a FIFO at the temporary name", "DRAFT-1.NXD.~NX", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir top;
        const std::string dir = top.file("data");
        ASSERT_TRUE(FileSystem::real().create_directories(dir).is_ok());
        const std::string victim = top.file("victim");
        testing::write_file(victim, "the user's own file");
        testing::QueuePresenter presenter;
        VirtualClock clock{testing::test_moment()};
        Display display{presenter};
        Program program{display, FileSystem::real(), clock, dir};
        program.active_file = "QUILL   .CRD";
        DraftKeeper keeper(program, DraftScreen::Add);
        keeper.start_pass();
        ASSERT_TRUE(IdeaCard(program.ideas).set_title("B"));
        keeper.after_input();
        ASSERT_EQ(program.draft_slot.draft_path(), dir + "/DRAFT-1.NXD");

        const std::string planted = dir + "/" + c.name;
        (void)::unlink(planted.c_str());
        ASSERT_EQ(c.fifo ? ::mkfifo(planted.c_str(), 0600) : ::symlink(victim.c_str(), planted.c_str()), 0);
        clock.sleep_ms(kDraftWriteMs);
        ASSERT_TRUE(IdeaCard(program.ideas).set_title("Bi"));
        keeper.after_input();
        EXPECT_EQ(testing::read_file(victim), "the user's own file");
        Draft d;
        std::string why;
        ASSERT_EQ(find_draft(FileSystem::real(), dir + "/DRAFT-1.NXD", &d, &why), DraftFound::Found) << why;
        EXPECT_EQ(std::vector<uint8_t>(program.ideas.buffer().begin(), program.ideas.buffer().end()), d.card);
        EXPECT_FALSE(FileSystem::real().file_exists(dir + "/DRAFT-1.NXD.~NX"));
        keeper.drop();
    }
}

// Each running program holds a slot of its own: a slot held is refused to
// another (its draft is its program's), a free slot with a draft in it is not
// taken for a new draft (that one waits for its offer), and a slot let go is
// free again, its lock file gone.
TEST(DraftSlots, AHeldSlotIsNoOneElsesAndAKeptDraftWaitsForItsOffer) {
    MemoryFileSystem fs;
    DraftSlot first, second;
    ASSERT_TRUE(claim_free_draft_slot(fs, "/state", &first).is_ok()) << "the folder is made";
    EXPECT_EQ(first.number(), 1u);
    ASSERT_TRUE(claim_free_draft_slot(fs, "/state", &second).is_ok());
    EXPECT_EQ(second.number(), 2u);
    DraftSlot taken;
    EXPECT_EQ(take_draft_slot(fs, "/state", 1, &taken).code(), FsCode::InUse);
    EXPECT_FALSE(taken.held());

    ASSERT_TRUE(write_draft(fs, first.draft_path(), sample(DraftScreen::Add)).is_ok());
    first.release();
    EXPECT_FALSE(fs.file_exists("/state/DRAFT-1.LCK"));
    EXPECT_EQ(kept_draft_numbers(fs, "/state"), std::vector<unsigned>{1});
    DraftSlot third;
    ASSERT_TRUE(claim_free_draft_slot(fs, "/state", &third).is_ok());
    EXPECT_EQ(third.number(), 3u) << "slot 1 keeps a draft to be offered";
    ASSERT_TRUE(take_draft_slot(fs, "/state", 1, &taken).is_ok()) << "its program is gone";
    EXPECT_EQ(taken.draft_path(), "/state/DRAFT-1.NXD");
}

// A draft of an earlier version, in the data directory, moved into the drafts
// folder while the move is stopped at each of its file calls in turn (what was
// not synced lost, no locks kept): once a second start has moved it, it is in
// exactly one slot, byte for byte, and the old file is gone.
TEST(DraftSlots, AnOldDraftMovedWithAStopAtAnyFileCallIsKeptOnce) {
    const std::vector<uint8_t> old = encode_draft(sample(DraftScreen::Edit));
    for (uint64_t n = 0;; ++n) {
        SCOPED_TRACE("stopped at file call " + std::to_string(n));
        MemoryFileSystem mem;
        (void)mem.create_directories("/data");
        mem.set_contents("/data/DRAFT.NXD", old);
        FaultInjectingFileSystem fs(mem);
        fs.fail_all_after(n);
        const FsStatus moved = move_old_draft(fs, "/data", "/state");
        const bool stopped = fs.injected_failures() > 0;
        const std::unique_ptr<MemoryFileSystem> after = mem.snapshot();
        after->drop_unsynced_data();
        ASSERT_TRUE(move_old_draft(*after, "/data", "/state").is_ok());
        EXPECT_FALSE(after->file_exists("/data/DRAFT.NXD"));
        const std::vector<unsigned> kept = kept_draft_numbers(*after, "/state");
        ASSERT_EQ(kept.size(), 1u);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(after->read_whole_file(draft_path_in("/state", kept[0]), &bytes).is_ok());
        EXPECT_EQ(bytes, old);
        if (!stopped) {
            EXPECT_TRUE(moved.is_ok()) << moved.message();
            break;
        }
        ASSERT_LT(n, 500u) << "the move never ends";
    }
}

// On the host's disk: a link at the old draft's name is removed as a name and
// what it points to is neither read as a draft nor changed; a folder there is
// left alone.
TEST(DraftSlots, WhatStandsAtTheOldDraftsNameIsNeverFollowed) {
    testing::TempDir top;
    FileSystem& fs = FileSystem::real();
    const std::string data = top.file("data"), state = top.file("state");
    ASSERT_TRUE(fs.create_directories(data).is_ok());
    const std::string victim = top.file("victim");
    const std::vector<uint8_t> bytes = encode_draft(sample(DraftScreen::Add));
    testing::write_file(victim, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(::symlink(victim.c_str(), (data + "/DRAFT.NXD").c_str()), 0);
    ASSERT_TRUE(move_old_draft(fs, data, state).is_ok());
    NameKind kind = NameKind::Other;
    ASSERT_TRUE(fs.name_kind(data + "/DRAFT.NXD", &kind).is_ok());
    EXPECT_EQ(kind, NameKind::Missing);
    EXPECT_TRUE(kept_draft_numbers(fs, state).empty());
    EXPECT_EQ(testing::read_file(victim), std::string(bytes.begin(), bytes.end()));

    ASSERT_EQ(::mkdir((data + "/DRAFT.NXD").c_str(), 0700), 0);
    ASSERT_TRUE(move_old_draft(fs, data, state).is_ok());
    EXPECT_TRUE(fs.directory_exists(data + "/DRAFT.NXD"));
}

}  // namespace
}  // namespace notionex
