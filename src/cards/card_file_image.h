#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cards/card_file_format.h"
#include "cards/card_file_status.h"
#include "cards/card_layout.h"
#include "platform/base/atomic_replace.h"
#include "platform/base/clock.h"
#include "platform/base/device_error_handler.h"
#include "platform/base/file_problem.h"
#include "platform/base/file_system.h"

namespace notionex {

// Where the card index of a file came from.
enum class IndexSource : uint8_t {
    DataFile,   // the index area of a closed file
    WorkIndex,  // the work index file of a file that was left open
    Records,    // rebuilt from the records themselves (order is physical order,
                // stamps are new, deleted or superseded cards may come back)
};

// What to do with a closed file whose index is damaged.
enum class DamagedIndex : uint8_t { Refuse, RebuildFromRecords };

// Everything a card file holds, as read and checked without changing it.
struct CardFileImage {
    OpenStatus status = OpenStatus::NotCardFile;
    std::string reason;  // why status is not Success, in words
    uint64_t file_size = 0;
    CardFileHeader header;
    CardLayout layout;  // the layout stored in the file
    bool left_open = false;
    std::string work_index_path;     // the work index file a left-open file names
    std::string work_index_problem;  // why it was not used, when it was not
    // Who holds the work index file, as it records (work indexes written
    // before holders were recorded: none), even when it was not used.
    std::optional<WorkIndexHolder> work_index_holder;
    IndexSource index_source = IndexSource::DataFile;
    std::vector<IndexEntry> index;  // the cards in order
    uint32_t record_area_end = 0;   // where the next record goes
    uint32_t dead_space = 0;        // as the records area and the count show it
    uint64_t trailing_bytes = 0;    // bytes after the index area of a closed file
    // Inconsistencies that do not stop the file from being used (a wrong
    // dead-space counter, bytes after the end).
    std::vector<std::string> warnings;

    uint32_t record_area_start() const {
        return static_cast<uint32_t>(kCardLayoutBlockOffset + layout.buffer_offset());
    }
    uint32_t record_size() const { return static_cast<uint32_t>(layout.buffer_size()); }
};

// Reads and checks the card file open in `file` (found at `path`); nothing is
// written. With `expected`, a file of another layout gives LayoutMismatch. A
// file left open (flags low byte not 0) takes its index from the work index
// file named in the flags with the changes of its journal applied, when both
// are whole and belong to this file, otherwise from the records. A closed file with a damaged index is
// refused with NotCardFile, or with RebuildFromRecords rebuilt like a left-open one.
//
// Counts, offsets and sizes are checked against the file's size before
// anything is read or allocated, so no file can make this read outside it. A
// file larger than 4 GB, which 32-bit offsets cannot span, is refused. A work
// index file that another program holds locked is not its (a live program's
// work index cannot belong to a file that nobody has open) and is not used.
CardFileImage read_card_file_image(FileSystem& fs, File& file, const std::string& path,
                                   const CardLayout* expected, DamagedIndex damaged,
                                   DeviceErrorHandler* errors);

// The header and the layout of the card file open in `file`, checked as
// read_card_file_image checks them (status Success when both can be taken),
// without reading the index: for a caller that needs only the layout and
// opens the file as a CardFile afterwards, which reads the rest.
CardFileImage read_card_file_head(File& file, DeviceErrorHandler* errors);

// What is wrong with a card's record, or "" when it is whole: every text field
// NUL-terminated inside its width; every multi-line field with a line count no
// larger than its maximum and a NUL inside its text. Check and repair judge
// cards by this one rule.
std::string card_fault(const CardLayout& layout, std::span<const uint8_t> record);

// Makes a card whole by the rule above, changing as little as it can: a text
// without its NUL loses its last character to it, a line count above the
// maximum becomes the number of lines the text holds (at most the maximum).
// Returns true when anything changed; `*cut_text` (when given) says whether
// a text lost a character.
bool mend_card(const CardLayout& layout, std::span<uint8_t> record, bool* cut_text = nullptr);

// What repair would find in the cards of a file that read_card_file_image
// took (status Success), by card number (1-based, in order): the cards that
// cannot be read, which it drops, and those it makes whole by mend_card, of
// which `cut` lose the last character of a text.
struct CardsToMend {
    std::vector<uint32_t> unreadable;
    std::vector<uint32_t> mended;
    std::vector<uint32_t> cut;
    bool empty() const { return unreadable.empty() && mended.empty(); }
};
CardsToMend cards_to_mend(File& file, const CardFileImage& image, DeviceErrorHandler* errors);

// What is inconsistent in a file that read_card_file_image took (status
// Success): the image's warnings (of a closed file), then every card that
// cannot be read or is not whole (card_fault), each as "card N has ...".
// Empty when the file is whole. Open refuses a file for which this is not empty, and
// check reports the same list, so the program and the tool judge a file
// alike; repair makes such a file whole.
std::vector<std::string> card_file_faults(File& file, const CardFileImage& image, DeviceErrorHandler* errors);

// A file whose cards were all found whole carries a note naming the file as
// it was then: its identity, size and time of change. While the file is
// unchanged, open need not read its cards again; any write changes the time
// (and a copy or a replaced file is another file), so the note then no longer
// names it. A file system without notes just has its cards read each time.
bool noted_whole(File& file);
// Notes `file` as it is now as whole; a note that cannot be written is none.
// Checked: its cards were just read, and a file changed within the last
// second is not noted (a change by another program in the same tick of a
// coarse clock would keep its time). Written: this handle has just written
// it from whole cards; its time of change is first set to this moment, finely,
// so that any later change shows.
enum class WholeBecause : uint8_t { Checked, Written };
void note_whole(File& file, WholeBecause because);

// The rule by which a record slot is taken for a card when the index has to be
// rebuilt: not all zero bytes, and whole (card_fault).
bool looks_like_card(const CardLayout& layout, std::span<const uint8_t> record);

// The content of a complete card file to write.
struct CardFileContent {
    std::span<const uint8_t> layout_block;
    uint32_t record_size = 0;
    uint32_t count = 0;
    // Fills `out` with records first .. first + n - 1 (n * record_size bytes).
    std::function<FsStatus(uint32_t first, uint32_t n, std::span<uint8_t> out)> read_records;
    std::function<CardStamp(uint32_t)> stamp;
};

// How building a file went: the step at which it failed, if it did.
using BuildResult = ReplaceResult;

// Writes `content` as a closed card file (no dead space, empty password block)
// under the first temporary name "~LC~1", "~LC~2", ... that can be created
// beside `target`, syncs it, and renames it to `target` (replacing a file
// there only with ReplaceExisting::Yes) and syncs the directory, by
// replace_atomically. On failure the temporary file is removed and `target` is
// as it was (but see ReplaceStep::SyncFolder). With `replacing`, the file
// that `target` must still stand for (the caller's open file that is written
// anew): anything else under the name by then is left alone, and the build
// fails (AtomicReplace::replaces).
// A new file is readable and writable by its owner alone; one that is
// replaced keeps its permissions and owner.
// With KeepOpen::Yes the result holds the new file, open and locked;
// AtLink::ReplaceLink replaces a link at `target` as a name (the program's own
// files) instead of the file it points to.
BuildResult build_card_file(FileSystem& fs, DeviceErrorHandler* errors, const std::string& target,
                            const CardFileContent& content, ReplaceExisting replace,
                            KeepOpen keep_open = KeepOpen::No,
                            std::optional<FileIdentity> replacing = std::nullopt,
                            AtLink at_link = AtLink::Follow);

// Record source for build_card_file: the records of `index` read from `file`,
// neighbouring records in one read.
std::function<FsStatus(uint32_t, uint32_t, std::span<uint8_t>)> records_from(
    File& file, const std::vector<IndexEntry>& index, uint32_t record_size, DeviceErrorHandler* errors);

// A new card stamp: word 1 from `handle_words` (the 16-bit words of the
// card-file handle's state), then count, second and hundredths, time, date.
CardStamp make_card_stamp(std::span<const uint16_t> handle_words, uint32_t count_before, const DateTime& t);

// What recover_card_file did.
struct RecoveryReport {
    bool rewritten = false;  // a new file replaced the old one
    bool was_left_open = false;
    IndexSource source = IndexSource::DataFile;
    uint32_t cards = 0;
    uint32_t mended = 0;            // cards made whole (mend_card)
    std::vector<uint32_t> dropped;  // cards left out: they could not be read (numbers as they were)
    std::string work_index_path;
    // Who held the work index of a file left open, as it records.
    std::optional<WorkIndexHolder> holder;
    std::string detail;                       // a sentence for the user
    FileProblem problem = FileProblem::None;  // why it failed, when it did
};

// Makes the card file at `path` whole again when it was left open (and, with
// RebuildFromRecords, when its index is damaged or a card is not whole, see
// mend_card, or cannot be read, which is then left out: cards_to_mend says
// which): the cards found (see read_card_file_image) are written into a
// complete new file beside it, which is synced and renamed over the old one;
// then the old work index file is removed. A whole file is left alone. The file
// is locked throughout: one that another program has open is refused with
// InUse, since it is not left open but in use. Refused files (no signature,
// other layout, password) are left byte for byte unchanged and their status is
// returned; if writing fails, returns WriteFailed and the old file is as it
// was. `report->problem` then says why, in a user's terms.
OpenStatus recover_card_file(FileSystem& fs, Clock& clock, DeviceErrorHandler* errors,
                             const std::string& path, const CardLayout* expected, DamagedIndex damaged,
                             RecoveryReport* report);

// The same for a file that the caller holds open and locked in `file`, where
// read_card_file_image found `image` (with status Success). With `rebuilt`,
// a rewritten file is handed back open and locked in it (it stays empty when
// nothing had to be written). `at_link` as for build_card_file.
OpenStatus recover_open_card_file(FileSystem& fs, Clock& clock, DeviceErrorHandler* errors,
                                  const std::string& path, File& file, const CardFileImage& image,
                                  DamagedIndex damaged, RecoveryReport* report,
                                  std::unique_ptr<File>* rebuilt, AtLink at_link = AtLink::Follow);

}  // namespace notionex
