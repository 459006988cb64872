#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cards/card_file_format.h"
#include "cards/card_file_image.h"
#include "cards/card_file_status.h"
#include "cards/card_layout.h"
#include "platform/base/clock.h"
#include "platform/base/device_error_handler.h"
#include "platform/base/file_problem.h"
#include "platform/base/file_system.h"
#include "platform/base/machine.h"

namespace notionex {

// "open on the machine HOST since 2027-01-04 09:26", for a file that open
// refused with HeldElsewhere.
std::string held_elsewhere_sentence(const WorkIndexHolder& holder);
// "2027-01-04 09:26".
std::string holder_time_text(const DateTime& t);

// What a reader that walks the cards itself (the search engine) needs of an
// open card file.
struct CardFileReadAccess {
    File* data = nullptr;  // the card file; null when it is not open
    DeviceErrorHandler* errors = nullptr;
    uint32_t record_size = 0;
    std::span<const IndexEntry> index;  // the cards in order
};

struct CardCountAndPosition {
    uint32_t count = 0;
    uint32_t position = 0;  // 1-based; count + 1 at the end position
};

// A card-file handle: one open card file bound to a card layout, whose card
// buffer every read fills and every append or replace writes. Positions given
// and returned are 1-based; the end position is count + 1.
//
// Durability: append, replace and delete report Success only once the record
// and the change are synced (for the first change of an open file, the
// folder that holds the work files too); a process killed or a machine
// stopped at any moment afterwards finds the card on the next open, and a
// change reported as failed is not there (but one whose journal entry was
// written when only its sync failed may still be found after a crash that
// comes before the next change or the close, which write over it: it is in
// doubt, never half made). A change never rewrites a record in place:
// replace writes the new version behind the records and swaps the index
// entry, so a crash leaves either the old or the new card.
//
// Cost of a change: nothing is written for a file that is only read. The
// work index file is made at the first change (or by prepare_changes), from
// the index as it stands; each change then appends its record (synced) and
// appends itself to the work journal beside the work index (see
// kWorkJournalSuffix) with its own check value, and syncs it: a few bytes per
// change instead of the whole index, so n changes write O(n) bytes. The
// journal's sync is the moment of the change: a crash before it leaves the
// change cut off (its check fails and the journal ends before it), after it
// the change is there. Once the journal outgrows the work index, a fresh work
// index is made under the next free number from the index as it stands and
// the header names it, so that recovery never replays more than about an
// index's worth of changes. Syncs per change: the record and the journal; the
// first change of an open file also makes the work index durable (its sync and
// its folder's) and syncs the header that names it. The index goes back into
// the file once, at close. Recovery takes the work index and replays the
// journal.
//
// Every file request that fails with a device error (disk full, read-only
// medium, media gone) is put to the DeviceErrorHandler, if any: TryAgain
// repeats the request, Cancel makes the operation fail with its status. A
// sync is never repeated by itself (after a failed write-back the host may
// count the lost pages as clean, so a second sync could succeed with nothing
// on disk): TryAgain writes the bytes again and then syncs. The records of
// cards appended for close to commit are not at hand to be written again, so
// a failed sync of them is final: the handle then refuses every change, and
// close leaves the file to be recovered as its last durable change made it.
//
// Other programs: while open, the handle holds an exclusive lock on the card
// file and, once they are made, on its work index file and journal, so a
// second handle, in this program or in another, is refused (InUse) and never
// takes a live file for one left open.
// A rebuilt file (pack, recovery) is locked before it takes the old one's
// name, so the lock never lapses, and it replaces only the file that was
// opened: a link or another file put in its place since is left alone.
// Work files are made exclusively and never through a link. Opening first removes the temporary files
// that programs which stopped left in the folder (remove_leftovers).
class CardFile {
  public:
    CardFile(FileSystem& fs, Clock& clock, DeviceErrorHandler* errors = nullptr);
    // Closes the file if it is still open (the status is lost; call close()
    // to see it).
    ~CardFile();
    CardFile(const CardFile&) = delete;
    CardFile& operator=(const CardFile&) = delete;

    void set_device_error_handler(DeviceErrorHandler* errors) { m_errors.set_inner(errors); }
    // The machine this program runs on (Machine::real() unless set), which
    // the work index files record as their holder and which open judges the
    // holder of a file left open by (judge_work_index_holder). `machine` must
    // outlive the handle.
    void set_machine(Machine& machine) { m_machine = &machine; }
    // Other machines: a file left open whose work index another machine holds
    // (a sync engine carried it over; the file may still be open there) is
    // never recovered by open, which refuses it with HeldElsewhere, writing
    // nothing, and held_elsewhere() names the machine and the time. ReadOnly
    // opens it to be read, as it would be recovered. After this call the next
    // open (only that one) takes such a file over instead: recovers it as one
    // left open here, for a machine that is gone. A work index of a program
    // of this machine that still runs is InUse.
    void take_over_next_open() { m_take_over = true; }
    const std::optional<WorkIndexHolder>& held_elsewhere() const { return m_held_elsewhere; }
    // Called before the first change of each open of a file that holds
    // cards (before the header on disk is marked open) with the file's path
    // and the open file, unchanged since it was opened: daily copies are made
    // there (an empty file has nothing worth a copy). Null: none.
    // What it does is no part of the change, which goes on whatever happens.
    using BeforeFirstChange = std::function<void(const std::string& path, File& data)>;
    void set_before_first_change(BeforeFirstChange before) { m_before_first_change = std::move(before); }
    // What the next opens do with a symbolic link at the file's name:
    // FollowLink (the default: a user's file may be a link they made) or
    // RefuseLink (the program's own files, such as the trash): the open fails
    // (NotCardFile, last_problem() NotRegularFile) without reading, making or
    // writing anything through the link, and what the handle writes anew under
    // the name (a new file, a pack, a recovery) replaces a link there as a name.
    void set_at_name(AtName at_name) { m_at_name = at_name; }

    // Opens `path` bound to `layout` (which must outlive the open file). A
    // handle that is open is closed first. Modes:
    //   OpenOrCreate: opens the file; creates an empty one only when no file of
    //     that name exists (CannotCreate when it cannot be made).
    //   OpenExisting, OpenWithFileLayout: NotFound when there is no file; the
    //     latter replaces `layout` by the layout stored in the file.
    //   Create: makes an empty file, replacing an existing one.
    //   CreateNew: CannotCreate when the file exists.
    //   ReadOnly: NotFound when there is no file. Nothing is written (a file
    //     left open is read as recovered, from its work index); append,
    //     replace, remove, append_all and pack fail with ChangeNotAllowed.
    // New files are written completely beside the target and then renamed to
    // it (WriteFailed when writing fails; nothing is left behind).
    // A file left open is recovered first (see recover_card_file). A file
    // that is not a card file or is inconsistent (NotCardFile: whatever
    // card_file_faults finds, such as a field with more lines than its layout
    // allows; last_reason() says what), has another layout
    // (LayoutMismatch) or a password (PasswordRefused) is left byte for byte
    // unchanged. NotCardFile also when the name is a folder, FIFO or device.
    // No work file is made (see prepare_changes). InUse when another handle has the
    // file open (Create: replacing it is refused as well). On success the
    // current card is the first (the end position when the file is empty) and
    // the card buffer is unchanged (OpenWithFileLayout: cleared); on failure the handle is
    // closed and last_problem() says what lay behind the status.
    OpenStatus open(CardOpenMode mode, const std::string& path, CardLayout& layout);

    // Writes the index back behind the records, marks the file closed and
    // removes the work index file. A changed file whose dead space (old
    // versions of edited cards, deleted cards) passes half its records or
    // 4 MB is packed instead: written anew without it, beside the file, and
    // renamed over it (if that fails, the index is written back as usual). NotOpen on a closed handle
    // (nothing changes). IndexNotWritten when the index cannot be written back: the handle is closed all the
    // same, the work index file stays, and the next open recovers the file from it (NoMemory likewise when
    // the index cannot be assembled).
    CloseStatus close();

    // Makes the work index file and its journal now rather than at the first
    // change, for a caller that is about to change the file and wants to know
    // at once that it cannot (a folder that takes no new file, a full disk):
    // the error is then reported (last_problem()) and the file stays open to
    // be read. Nothing happens when they are made already. Not for a file
    // opened ReadOnly (ChangeNotAllowed).
    [[nodiscard]] FsStatus prepare_changes();

    bool is_open() const { return m_data != nullptr; }
    // Opened with CardOpenMode::ReadOnly.
    bool is_read_only() const { return m_read_only; }
    // Card count and current position (1-based); both 0 when not open.
    CardCountAndPosition count_and_position() const;
    // Moves and returns the new position (1-based); the card is not read.
    // Clamps to the first card and the end position; 0 when not open.
    uint32_t move(MoveMode mode, uint32_t number = 0);

    // Fills the card buffer with the current card. NotOpen, NoCurrentCard at
    // the end position, WriteIncomplete when reading fails (the buffer is then
    // unchanged).
    CardStatus read();
    // Inserts the card buffer as a new card before the current one (at the end
    // position: as the last card); the current position then names it. On
    // failure (WriteIncomplete) the file's cards are as before.
    CardStatus append();
    // Like append, but the new card gets `stamp` when no card of the file has
    // it (a card put back from the trash keeps the stamp it had), a fresh one
    // otherwise.
    CardStatus append_keeping_stamp(const CardStamp& stamp);
    // Overwrites the current card with the card buffer, keeping its place and
    // stamp; at the end position appends instead. On failure the card is as
    // before.
    CardStatus replace();
    // Removes the current card and, with a `count` above 1, the cards after
    // it up to `count` cards in all (as many as there are), as one change;
    // the position then names the card that followed them (or the end
    // position). NoCurrentCard at the end position, nothing changes. On
    // failure the cards stay.
    CardStatus remove(uint32_t count = 1);
    // The current card's stamp. NotOpen, NoCurrentCard.
    CardStatus read_stamp(CardStamp* out) const;
    // Rebuilds the file without dead space: a complete new file is written
    // beside it, synced and renamed over it, so a crash leaves either file
    // whole. Then the same card number is current (or the end position) and
    // read into the buffer. Failed when the new file cannot be written (the
    // old one stays open and unchanged), when the name no longer stands for
    // the file that was opened (a link or another file put in its place: that
    // is left alone, and the handle keeps its file), when the folder cannot
    // be synced after the swap (the handle then has the new file, with the
    // same cards, open) or, after the swap, when the new file cannot be
    // opened again (the handle is then closed, the file on disk is whole).
    PackStatus pack();
    // Appends the cards in `records` (whole card buffers of the file's layout,
    // one after another) behind the last card as one change: the records are
    // written behind the others in one write and synced, then one journal
    // change names them all, so after a crash either all of them are there or
    // none, and the cost follows the cards added, not the file. The end
    // position is then current. NotOpen; NoMemory; WriteIncomplete when they
    // cannot be written (the file's cards are as they were; last_problem()
    // says why), or when `records` is not a whole number of cards.
    //
    // Commit::AtClose (for a batch that close follows at once, as an import):
    // no journal change; the records are synced with the index at close, so
    // the cards are there once close succeeds, and after a crash before that
    // the file is as it was. Two syncs fewer. A change made before close
    // journals them first, as if they had been appended with EachChange
    // (from then on they are there after a crash, even if that change
    // itself then fails).
    //
    // `stamps` (none, or one for each record): the stamp each card is to have,
    // kept when no other card of the file or of the batch has it (as a card
    // that comes from another copy of the file keeps its identity); none, or
    // one that is taken, gets a fresh one.
    enum class Commit : uint8_t { EachChange, AtClose };
    CardStatus append_all(std::span<const uint8_t> records, Commit commit = Commit::EachChange,
                          std::span<const std::optional<CardStamp>> stamps = {});
    // Takes back the cards that append_all(Commit::AtClose) left for close to
    // commit (none: nothing happens): the cards, the index and the header are
    // as before them, and close then leaves the file byte for byte as it was
    // before they were appended (their records are cut off again). For a batch
    // given in pieces that is refused after some were written, as an import
    // found faulty halfway. The end position is then current.
    void discard_left_to_close();
    // What lay behind the last failed open, pack or append_all in a user's
    // terms (in use, folder not writable, disk full ...); None after success.
    FileProblem last_problem() const { return m_problem; }
    // Why the last open refused a damaged or inconsistent file, in words
    // ("inconsistent: card 3 has ..."); empty after success.
    const std::string& last_reason() const { return m_reason; }

    // What the last successful open found (whether it had to recover the file).
    const RecoveryReport& last_recovery() const { return m_recovery; }
    const std::string& path() const { return m_path; }
    // The work index file's path; empty while the handle has none (before the
    // first change).
    const std::string& work_index_path() const { return m_work.path; }
    uint32_t dead_space() const { return m_header.dead_space; }
    // The open card file and its index in card order, for reading only.
    CardFileReadAccess read_access() const { return {m_data.get(), m_errors.get(), m_record_size, m_index}; }

  private:
    CardStatus append_with(const CardStamp* wanted);
    AtLink at_link() const { return m_at_name == AtName::RefuseLink ? AtLink::ReplaceLink : AtLink::Follow; }
    OpenStatus create_empty(const std::string& path, CardLayout& layout, ReplaceExisting replace);
    OpenStatus open_existing(const std::string& path, CardLayout& layout, CardOpenMode mode, bool take_over);
    // Takes up the open, locked card file `data` (whose image is read from it
    // afresh unless given) as this handle's file and makes its work index.
    // Files that came from outside have their cards checked (card_file_faults);
    // files this handle has just written from checked cards need not be.
    enum class CheckCards : uint8_t { No, Yes };
    OpenStatus take_up(const std::string& path, std::unique_ptr<File> data, CardLayout& layout,
                       const CardLayout* expected, bool use_file_layout, CheckCards check,
                       CardFileImage* image = nullptr);
    // Writes the file anew with its cards, without dead space, and takes the
    // new file up in place of the old one.
    BuildResult rebuild();
    // Close's pack: true when the file was written anew and the handle closed.
    bool pack_at_close();
    // Which file the handle has open: a rewrite replaces only that one, not
    // what the name stands for by then (a link swapped in after the open).
    std::optional<FileIdentity> opened_identity() const;
    // The work files of the open file: the work index and its journal, both
    // made exclusively and locked while the handle has them.
    struct WorkFiles {
        std::unique_ptr<File> index;
        std::unique_ptr<File> journal;
        std::string path;  // the work index's; the journal's adds kWorkJournalSuffix
        uint8_t number = 0;
        size_t cards = 0;         // cards in the work index
        uint64_t index_size = 0;  // bytes of the work index file
        FileIdentity journal_identity;
        uint64_t journal_size = 0;   // bytes of its whole changes, header included (0: none yet)
        uint32_t journal_check = 0;  // the check value of the last of them
        std::string journal_path() const { return path + std::string(kWorkJournalSuffix); }
    };
    // Makes the work index file (synced, and its folder) from the index as it
    // stands, and its empty journal, under the first free number.
    FsStatus make_work_index();
    // Records a change of the index in the work journal (appended and
    // synced); the caller then applies it to m_index and calls
    // after_change. On failure the change is not made (but see Durability).
    // `count`: the cards it inserts, replaces (the entries given) or removes.
    FsStatus commit_change(JournalChange kind, uint32_t position, uint32_t count,
                           std::span<const IndexEntry> entries);
    // True while the journal's name stands for the journal the handle has.
    bool journal_at_its_name();
    // Once the journal has outgrown the work index: a fresh work index.
    void after_change();
    // Makes a work index under the next free number from the index as it
    // stands and has the header name it; on failure the handle keeps the
    // work files it had.
    FsStatus move_to_next_work_index();
    // Removes the work files by their names, the journal's only while the
    // name stands for it (or for a link put there).
    void remove_work_files(const WorkFiles& files);
    FsStatus write_header();
    void write_header_hint();
    FsStatus mark_open();
    enum class SyncRecords : uint8_t { No, Yes };
    FsStatus write_records_at_end(std::span<const uint8_t> records, SyncRecords sync = SyncRecords::Yes);
    // Journals the cards an append_all(AtClose) left to close (synced first;
    // a sync that fails then is final, see m_lost_writes).
    FsStatus journal_left_to_close();
    // True (and last_problem() set) once a failed sync may have lost bytes
    // that the index names: the handle then makes no change.
    bool refuses_changes();
    // Leaves the record slots behind the records unused after a change whose
    // journal failed (see the definition).
    void abandon_record_slots(uint32_t bytes);
    // Makes `fresh` differ from each other and from every stamp in use.
    void make_stamps_unique(std::span<CardStamp> fresh) const;
    // A stamp from the handle's state as it would be at `position`.
    CardStamp handle_stamp(uint32_t position, uint32_t record_offset, uint32_t count_before) const;
    void reset();
    uint32_t current_record_offset() const;

    FileSystem& m_fs;
    Clock& m_clock;
    // Device errors go to the program's handler naming this card file, not
    // the work file a request may be on.
    mutable DeviceErrorsFor m_errors;
    AtName m_at_name = AtName::FollowLink;
    Machine* m_machine = &Machine::real();
    bool m_take_over = false;
    std::optional<WorkIndexHolder> m_held_elsewhere;
    BeforeFirstChange m_before_first_change;

    std::unique_ptr<File> m_data;  // locked while open
    WorkFiles m_work;              // none until the first change
    std::string m_path;
    CardLayout* m_layout = nullptr;
    std::vector<uint8_t> m_layout_block;  // as stored in the file
    CardFileHeader m_header;              // as it is to be on disk (flags: closed)
    uint32_t m_record_start = 0;          // 26 + L
    uint32_t m_record_size = 0;
    std::vector<IndexEntry> m_index;
    uint32_t m_position = 0;          // 0-based; == count at the end position
    bool m_read_only = false;         // opened ReadOnly: no work index, no change
    bool m_marked_open = false;       // the header on disk names the work index file
    bool m_needs_write_back = false;  // the header on disk may name it: close must write back
    // Every card in the file is whole (checked at open, or written by this
    // handle from whole card buffers): close may note the file as checked.
    bool m_cards_whole = false;
    // The cards from here to the end were appended for close to commit, not
    // journaled (kNoneLeftToClose: none).
    static constexpr size_t kNoneLeftToClose = SIZE_MAX;
    size_t m_left_to_close_from = kNoneLeftToClose;
    // Not ok once a sync failed on records that cannot be written again (the
    // cards left to close): the index names records that may not be on disk,
    // so the handle makes no more changes and close leaves the file to be
    // recovered from the work index and its journal, as it last was durably.
    FsStatus m_lost_writes;
    RecoveryReport m_recovery;
    FileProblem m_problem = FileProblem::None;
    std::string m_reason;
};

}  // namespace notionex
