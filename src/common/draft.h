#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_file_format.h"
#include "common/draft_slot.h"
#include "common/program.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/display/screen_loop.h"

namespace notionex {

// What was typed on the Add or the Edit screen and not saved, kept in the
// drafts folder (the program's state folder, common/draft_slot.h: one draft a
// running program) so that a killed program or a power cut does not lose it.

enum class DraftScreen : uint8_t { Add = 1, Edit = 2 };

struct Draft {
    DraftScreen screen = DraftScreen::Add;
    // The active file as the screens show it, and the host file it is (empty:
    // the one its name stands for).
    std::string file;
    std::string host;
    // Edit: the stamp of the card being edited; none when the card was not in
    // the file yet.
    std::optional<CardStamp> stamp;
    // When it was last written.
    DateTime when;
    // The `IDEAS` card buffer as typed.
    std::vector<uint8_t> card;
    // Equal as stored: the time to the second, the weekday and hundredths left out.
    bool operator==(const Draft& other) const;
};

// The draft file, little-endian:
//   0   4   signature "NXDF"
//   4   u16 version (2; 1 has no host path)
//   6   u8  screen (1 Add, 2 Edit)
//   7   u8  1 when the stamp is a card's, else 0
//   8   8   the card's stamp (zeros without one)
//   16  u16 year; 18 u8 month, 19 day, 20 hour, 21 minute, 22 second, 23 0
//   24  u16 N, the file name's length; 26: N bytes of the name
//   .   u16 H, the host path's length; then H bytes of it (UTF-8)
//   .   u16 B, the card buffer's length; then B bytes of the buffer
//   .   u32 CRC-32 of every byte before it
inline constexpr std::string_view kDraftSignature = "NXDF";
inline constexpr uint16_t kDraftVersion = 2;
// Where an earlier version kept its one draft: in the data directory.
inline constexpr std::string_view kOldDraftFileName = "DRAFT.NXD";
// What a draft's temporary name adds to its name (DRAFT-1.NXD.~NX).
inline constexpr std::string_view kDraftTemporarySuffix = ".~NX";

std::vector<uint8_t> encode_draft(const Draft& draft);
// The CRC-32 (the zip and PNG one) a draft file ends with.
uint32_t draft_checksum(std::span<const uint8_t> bytes);

enum class DraftDecode : uint8_t { Ok, TooShort, BadSignature, BadVersion, BadChecksum, BadLength, BadCard };
std::string_view to_string(DraftDecode result);
// Why a draft file that could not even be read was set aside.
inline constexpr std::string_view kUnreadableDraft = "unreadable";

// Decodes a whole draft file. A card buffer of another size than
// `card_size` is BadCard. On failure `*out` is unchanged.
[[nodiscard]] DraftDecode decode_draft(std::span<const uint8_t> bytes, size_t card_size, Draft* out);

// The draft file at `path` (a slot's draft_path()). Writes the draft beside
// it (the path with kDraftTemporarySuffix, made exclusively, readable by its
// owner only) and renames it over, without syncing: a killed process finds
// either the old or the new draft whole.
[[nodiscard]] FsStatus write_draft(FileSystem& fs, const std::string& path, const Draft& draft);
// Syncs the draft file and its folder, so it survives a power cut.
[[nodiscard]] FsStatus sync_draft(FileSystem& fs, const std::string& path);
// Removes the draft (none there is no failure), with a temporary file a
// write cut short left beside it.
[[nodiscard]] FsStatus remove_draft(FileSystem& fs, const std::string& path);

enum class DraftFound : uint8_t { None, Found, SetAside };

// Reads the draft at `path`. One that cannot be decoded is renamed to
// set_aside_path_of(path) (an older one there is replaced) and SetAside is
// returned with the reason in `*why`; it never changes anything else. The
// caller holds the draft's slot.
[[nodiscard]] DraftFound find_draft(FileSystem& fs, const std::string& path, Draft* out, std::string* why);

// A draft that an earlier version kept in the data directory
// (kOldDraftFileName) is moved, once, into a free slot of the drafts folder,
// where it is offered like any other. Its bytes are written and synced in the
// slot before the old file is removed, and a slot that holds the same bytes
// already (a move cut short) takes its place without a second copy, so a kill
// at any moment loses nothing and the draft is offered once. A link at the
// old name is removed as a name, never followed; a folder, FIFO or device
// there is left alone. The old file is held locked while it is moved: another
// program starting at that moment leaves it to this one. Nothing to move is
// no failure.
[[nodiscard]] FsStatus move_old_draft(FileSystem& fs, const std::string& data_dir,
                                      const std::string& drafts_dir);

// Keeps the draft of one Add or Edit screen while its loops run: a change of
// the card buffer is written at once when the last write is kDraftWriteMs old,
// else when that time has passed (while the user types on, about ten times a
// second at most); an input that changes nothing (a move, a button: Save
// among them) writes what is pending at once. The draft is synced within
// kDraftSyncMs of the first change not yet synced, what is pending written
// first, and when the keeper ends (the screen is left, the program quits or
// its window is closed). The draft is that of the program's own slot
// (Program::draft_slot), taken in the drafts folder at the first write.
inline constexpr int kDraftSyncMs = 2000;
inline constexpr int kDraftWriteMs = 100;

enum class DraftOnDisk : uint8_t { No, Yes };

class DraftKeeper : public ScreenLoopWatcher {
  public:
    // For Edit the stamp is that of the active file's current card, if any.
    // DraftOnDisk::Yes: the draft on disk already holds the buffer (restored).
    DraftKeeper(Program& program, DraftScreen screen, DraftOnDisk on_disk = DraftOnDisk::No);
    // Syncs a draft not yet synced (the program is closing).
    ~DraftKeeper() override;
    DraftKeeper(const DraftKeeper&) = delete;
    DraftKeeper& operator=(const DraftKeeper&) = delete;

    // The buffer as it stands is what the screen shows untouched (a new
    // pass): nothing to keep until it changes, unless a draft is kept already.
    void start_pass();
    // The idea was saved, erased or deleted, or the screen is left: the
    // draft goes.
    void drop();
    // A save is about to store the buffer as it stands (its weekday set to
    // the date's own): the draft is written with it now, so that a draft left
    // by a stop between the save and drop() is the stored card byte for byte.
    void before_save();

    void after_input() override;
    int idle_after_ms() override;
    void idle() override;

  private:
    void write_now();
    void sync();

    Program& m_p;
    DraftScreen m_screen;
    std::optional<CardStamp> m_stamp;
    bool m_on_disk = false;
    std::vector<uint8_t> m_last;  // the buffer last written, or the untouched one
    std::vector<uint8_t> m_seen;  // the buffer after the last input
    std::optional<uint64_t> m_sync_due;
    std::optional<uint64_t> m_write_due;   // a change waits to be written
    std::optional<uint64_t> m_last_write;  // when the draft was last written
};

}  // namespace notionex
