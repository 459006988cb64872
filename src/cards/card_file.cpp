#include "cards/card_file.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <unordered_map>
#include <utility>

#include "cards/card_file_leftovers.h"
#include "platform/base/atomic_replace.h"
#include "platform/base/little_endian.h"

namespace notionex {

namespace {

// Room left below 4 GB that the index area of a file must still fit into.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;

// The card-file handle as a record of 56 16-bit words, from which word 1 of a
// new card's stamp is taken:
//   0 data handle, 1 work handle, 2-3 current record offset, 4-5 current
//   position, 6-15 header bytes 0-19, 16 flags, 17-51 work file name (70
//   bytes), 52-55 the moment (hundredths and second, minute and hour, date).
constexpr size_t kHandleRecordWords = 56;
constexpr size_t kWorkNameBytes = 70;

// Dead space past which close packs the file whatever its share.
constexpr uint64_t kPackAtCloseDeadSpace = uint64_t{4} << 20;

// True when anything at all stands under the name (a link is not followed).
bool name_taken(FileSystem& fs, const std::string& path) {
    NameKind kind = NameKind::Missing;
    return !fs.name_kind(path, &kind).is_ok() || kind != NameKind::Missing;
}

uint64_t stamp_key(const CardStamp& stamp) {
    uint64_t key = 0;
    for (uint8_t b : stamp.bytes) {
        key = key << 8 | b;
    }
    return key;
}

}  // namespace

std::string holder_time_text(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return text;
}

std::string held_elsewhere_sentence(const WorkIndexHolder& holder) {
    return "open on the machine " + holder.machine.host_name + " since " + holder_time_text(holder.since);
}

CardFile::CardFile(FileSystem& fs, Clock& clock, DeviceErrorHandler* errors)
    : m_fs(fs), m_clock(clock), m_errors(errors) {}

CardFile::~CardFile() {
    if (is_open()) {
        (void)close();
    }
}

void CardFile::reset() {
    // The work index first: the card file's lock is the last to go.
    m_work = WorkFiles{};
    m_data.reset();
    m_path.clear();
    m_layout = nullptr;
    m_layout_block.clear();
    m_header = CardFileHeader{};
    m_record_start = 0;
    m_record_size = 0;
    m_index.clear();
    m_position = 0;
    m_read_only = false;
    m_marked_open = false;
    m_needs_write_back = false;
    m_cards_whole = false;
    m_left_to_close_from = kNoneLeftToClose;
    m_lost_writes = FsStatus::ok();
}

OpenStatus CardFile::open(CardOpenMode mode, const std::string& path, CardLayout& layout) {
    if (is_open()) {
        (void)close();
    }
    reset();
    m_errors.set_file(path);
    m_recovery = RecoveryReport{};
    m_problem = FileProblem::None;
    m_reason.clear();
    m_held_elsewhere.reset();
    const bool take_over = std::exchange(m_take_over, false);
    try {
        // Leftovers of programs that stopped: beside the name, and beside the
        // file it links to, where rebuilt files are made. A file only read
        // changes nothing in its folder.
        const std::string dir = path_dirname(path);
        const bool read_only = mode == CardOpenMode::ReadOnly;
        if (!read_only) {
            (void)remove_leftovers(m_fs, dir);
        }
        std::string target;
        if (!read_only && m_at_name == AtName::FollowLink && m_fs.resolve_links(path, &target).is_ok() &&
            path_dirname(target) != dir) {
            (void)remove_leftovers(m_fs, path_dirname(target));
        }
        OpenStatus st = OpenStatus::Success;
        switch (mode) {
            case CardOpenMode::Create: {
                // Replacing a file that another program has open would take it
                // from under that program: refused like opening it.
                std::unique_ptr<File> held;
                FsStatus locked = m_fs.open_locked(path, OpenMode::OpenExisting, Access::ReadOnly,
                                                   LockKind::Exclusive, &held, m_at_name);
                if (locked.code() == FsCode::InUse) {
                    m_problem = FileProblem::InUse;
                    return OpenStatus::InUse;
                }
                if (locked.code() == FsCode::IsLink) {
                    m_problem = FileProblem::NotRegularFile;
                    return OpenStatus::NotCardFile;
                }
                st = create_empty(path, layout, ReplaceExisting::Yes);
                break;
            }
            case CardOpenMode::CreateNew:
                st = m_fs.file_exists(path) ? OpenStatus::CannotCreate
                                            : create_empty(path, layout, ReplaceExisting::No);
                break;
            case CardOpenMode::OpenOrCreate:
                // Only a missing file is created: an existing one that cannot be
                // read is reported, never replaced.
                st = open_existing(path, layout, mode, take_over);
                if (st == OpenStatus::NotFound) {
                    m_problem = FileProblem::None;
                    st = create_empty(path, layout, ReplaceExisting::No);
                }
                break;
            case CardOpenMode::OpenExisting:
            case CardOpenMode::OpenWithFileLayout:
            case CardOpenMode::ReadOnly:
                st = open_existing(path, layout, mode, take_over);
                break;
        }
        if (st != OpenStatus::Success) {
            reset();
        }
        return st;
    } catch (const std::bad_alloc&) {
        reset();
        return OpenStatus::NoMemory;
    }
}

OpenStatus CardFile::create_empty(const std::string& path, CardLayout& layout, ReplaceExisting replace) {
    CardFileContent content;
    content.layout_block = layout.block();
    content.record_size = static_cast<uint32_t>(layout.buffer_size());
    content.count = 0;
    content.read_records = [](uint32_t, uint32_t, std::span<uint8_t>) { return FsStatus::ok(); };
    content.stamp = [](uint32_t) { return CardStamp{}; };
    BuildResult built =
        build_card_file(m_fs, m_errors.get(), path, content, replace, KeepOpen::Yes, std::nullopt, at_link());
    if (!built.ok()) {
        m_problem = problem_of(built.status, FileRequest::MakeFile);
        return built.step == ReplaceStep::Write || built.step == ReplaceStep::SyncFolder
                   ? OpenStatus::WriteFailed
                   : OpenStatus::CannotCreate;
    }
    return take_up(path, std::move(built.file), layout, &layout, false, CheckCards::No);
}

OpenStatus CardFile::open_existing(const std::string& path, CardLayout& layout, CardOpenMode mode,
                                   bool take_over) {
    const bool use_file_layout = mode == CardOpenMode::OpenWithFileLayout;
    const bool read_only = mode == CardOpenMode::ReadOnly;
    const CardLayout* expected = use_file_layout ? nullptr : &layout;
    std::unique_ptr<File> data;
    FsStatus st = run_with_retry(m_errors.get(), [&] {
        return read_only ? m_fs.open_locked(path, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Shared,
                                            &data, m_at_name)
                         : m_fs.open_locked(path, OpenMode::OpenExisting, Access::ReadWrite,
                                            LockKind::Exclusive, &data, m_at_name);
    });
    if (!st.is_ok()) {
        m_problem = problem_of(st, FileRequest::OpenFile);
        if (st.code() == FsCode::NotFound) {
            return OpenStatus::NotFound;
        }
        if (m_problem == FileProblem::InUse) {
            return OpenStatus::InUse;
        }
        if (m_problem == FileProblem::NotRegularFile) {
            return OpenStatus::NotCardFile;
        }
        return mode == CardOpenMode::OpenOrCreate ? OpenStatus::CannotCreate : OpenStatus::NotFound;
    }
    CardFileImage image =
        read_card_file_image(m_fs, *data, path, expected, DamagedIndex::Refuse, m_errors.get());
    if (image.status != OpenStatus::Success) {
        m_reason = image.reason;
        return image.status;
    }
    if (read_only) {
        // A file left open is read as it would be recovered, from its work
        // index and journal; nothing is written back.
        m_read_only = true;
        return take_up(path, std::move(data), layout, expected, use_file_layout, CheckCards::Yes, &image);
    }
    if (!image.left_open) {
        return take_up(path, std::move(data), layout, expected, use_file_layout, CheckCards::Yes, &image);
    }
    // A work index that a sync engine brought from another machine, where
    // the file may still be open: recovering it here would fork the file.
    if (image.work_index_holder && !take_over) {
        const WorkIndexHolder& holder = *image.work_index_holder;
        switch (judge_work_index_holder(holder, *m_machine)) {
            case HolderIs::ThisProgramGone:
                break;
            case HolderIs::ThisProgramLive:
                m_problem = FileProblem::InUse;
                return OpenStatus::InUse;
            case HolderIs::OtherMachine:
                m_held_elsewhere = holder;
                m_reason = held_elsewhere_sentence(holder);
                return OpenStatus::HeldElsewhere;
        }
    }
    // The cards are checked before anything is written: an inconsistent file
    // is refused as it is.
    if (const auto faults = card_file_faults(*data, image, m_errors.get()); !faults.empty()) {
        m_reason = "inconsistent: " + faults.front();
        return OpenStatus::NotCardFile;
    }
    // Left open by a program that stopped (a live one would hold the lock we
    // have): write a whole file from what survived, then take that up.
    std::unique_ptr<File> rebuilt;
    OpenStatus recovered = recover_open_card_file(m_fs, m_clock, m_errors.get(), path, *data, image,
                                                  DamagedIndex::Refuse, &m_recovery, &rebuilt, at_link());
    if (recovered != OpenStatus::Success) {
        m_problem = m_recovery.problem;
        m_reason = m_recovery.detail;
        return recovered;
    }
    data.reset();
    return take_up(path, std::move(rebuilt), layout, expected, use_file_layout, CheckCards::No);
}

OpenStatus CardFile::take_up(const std::string& path, std::unique_ptr<File> data, CardLayout& layout,
                             const CardLayout* expected, bool use_file_layout, CheckCards check,
                             CardFileImage* given) {
    CardFileImage read;
    if (given == nullptr) {
        read = read_card_file_image(m_fs, *data, path, expected, DamagedIndex::Refuse, m_errors.get());
        // A file just written whole that does not read back whole is damaged.
        if (read.status == OpenStatus::Success && read.left_open) {
            read.status = OpenStatus::NotCardFile;
        }
        if (read.status != OpenStatus::Success) {
            m_reason = read.reason;
            return read.status;
        }
    }
    CardFileImage& image = given != nullptr ? *given : read;
    // An inconsistent file is never written to as if it were whole: it is
    // refused as damaged until the user has it repaired.
    // A file noted whole and unchanged since has only its index checked (by
    // read_card_file_image), not its cards read again.
    if (check == CheckCards::Yes) {
        const bool noted = noted_whole(*data);
        const std::vector<std::string> faults =
            noted ? image.warnings : card_file_faults(*data, image, m_errors.get());
        if (!faults.empty()) {
            m_reason = "inconsistent: " + faults.front();
            return OpenStatus::NotCardFile;
        }
        if (!noted && !m_read_only) {
            note_whole(*data, WholeBecause::Checked);
        }
    }
    m_cards_whole = true;
    m_data = std::move(data);
    m_path = path;
    m_layout_block.assign(image.layout.block().begin(), image.layout.block().end());
    m_header = image.header;
    m_header.flags = static_cast<uint16_t>(m_header.flags & ~kCardFlagWorkFileMask);
    m_header.dead_space = image.dead_space;
    m_header.index_offset = image.record_area_end;
    m_header.card_count = static_cast<uint32_t>(image.index.size());
    m_record_start = image.record_area_start();
    m_record_size = image.record_size();
    m_index = std::move(image.index);
    if (use_file_layout) {
        layout = std::move(image.layout);
    }
    m_layout = &layout;
    m_position = 0;
    return OpenStatus::Success;
}

FsStatus CardFile::prepare_changes() {
    if (!is_open()) {
        return FsStatus(FsCode::Other, 0, "the card file is not open");
    }
    if (m_read_only) {
        return FsStatus(FsCode::ReadOnlyFs, 0, m_path + ": opened to be read only");
    }
    m_problem = FileProblem::None;
    return m_work.index ? FsStatus::ok() : make_work_index();
}

FsStatus CardFile::make_work_index() {
    const std::string dir = path_dirname(m_path);
    // The index is as private as the card file it belongs to.
    FileAttributes attributes;
    const bool has_attributes = m_fs.attributes(m_path, &attributes).is_ok();
    const auto owner = work_index_owner(path_basename(m_path));
    const auto holder = encode_work_index_holder({m_machine->id(), m_machine->this_process(), m_clock.now()});
    // Cards appended for close to commit are not in it: their records are
    // not durable yet, and the change that journals them names them.
    const std::span<const IndexEntry> index = std::span(m_index).first(
        m_left_to_close_from == kNoneLeftToClose ? m_index.size() : m_left_to_close_from);
    for (unsigned n = 1; n <= kCardFlagWorkFileMask;) {
        WorkFiles made;
        made.path = path_join(dir, work_index_name(n));
        made.number = static_cast<uint8_t>(n);
        made.cards = index.size();
        made.index_size = index_area_size(index.size(), 0, 0) + owner.size();
        const std::string journal_path = made.journal_path();
        // A number whose journal has its name taken is not this file's: a
        // journal kept for a file left open whose work index is lost (looked
        // at first, so nothing is made under it), or a folder, FIFO or link
        // there. (The leftovers were removed on open.)
        if (name_taken(m_fs, journal_path)) {
            ++n;
            continue;
        }
        const auto make = [&](const std::string& name, std::unique_ptr<File>* out) {
            return run_with_retry(m_errors.get(), [&] {
                return m_fs.open_locked(name, OpenMode::CreateNew, Access::ReadWrite, LockKind::Exclusive,
                                        out, AtName::RefuseLink);
            });
        };
        FsStatus st = make(made.path, &made.index);
        // Taken by another program's work index, kept for a file left open,
        // or not a file: the next number.
        if (name_not_free(st)) {
            ++n;
            continue;
        }
        if (st.is_ok()) {
            st = make(journal_path, &made.journal);
            if (name_not_free(st)) {
                made.index.reset();
                (void)m_fs.remove(made.path);
                ++n;
                continue;
            }
        }
        bool attributes_set = false;
        if (st.is_ok()) {
            st = write_then_sync_with_retry(
                m_errors.get(),
                [&] {
                    FsStatus written = write_index_area(
                        [&](uint64_t offset, std::span<const uint8_t> bytes) {
                            return run_with_retry(m_errors.get(),
                                                  [&] { return made.index->write_at(offset, bytes); });
                        },
                        0, index, owner, holder);
                    if (written.is_ok() && has_attributes && !attributes_set) {
                        (void)made.index->set_attributes(attributes);
                        (void)made.journal->set_attributes(attributes);
                        attributes_set = true;
                    }
                    return written;
                },
                [&] { return made.index->sync(); });
        }
        if (st.is_ok()) {
            st = made.journal->identity(&made.journal_identity);
        }
        const auto remove_made = [&] {
            if (made.index)
                (void)m_fs.remove(made.path);
            if (made.journal)
                (void)m_fs.remove(journal_path);
        };
        if (!st.is_ok()) {
            remove_made();
            m_problem = problem_of(st, FileRequest::MakeFile);
            return st;
        }
        // The header will name these files: their names must be durable
        // first. A folder sync that fails is not made again by itself: the
        // files are made anew under their number, and the folder synced after
        // that.
        st = m_fs.sync_directory(dir);
        if (!st.is_ok()) {
            remove_made();
            if (try_again(m_errors.get(), st))
                continue;
            m_problem = problem_of(st, FileRequest::MakeFile);
            return st;
        }
        m_work = std::move(made);
        return FsStatus::ok();
    }
    m_problem = FileProblem::Other;
    return FsStatus(FsCode::Other, 0, m_path + ": no work index file can be made");
}

bool CardFile::journal_at_its_name() {
    NameKind kind = NameKind::Missing;
    FileIdentity now;
    return m_fs.name_kind(m_work.journal_path(), &kind).is_ok() && kind == NameKind::RegularFile &&
           m_fs.identity(m_work.journal_path(), &now).is_ok() && now == m_work.journal_identity;
}

FsStatus CardFile::commit_change(JournalChange kind, uint32_t position, uint32_t count,
                                 std::span<const IndexEntry> entries) {
    // Something else has come to stand under the journal's name since it was
    // made (a folder, a FIFO, a link, another file): what is appended to the
    // journal the handle holds would not be found there after a crash. As at
    // the making, the work files take the next free number, from the index
    // as it stands, and the change goes to the new journal.
    if (!journal_at_its_name()) {
        if (FsStatus st = move_to_next_work_index(); !st.is_ok()) {
            return st;
        }
    }
    // The header goes with the first change, in the same write, so a failed
    // sync writes them both again.
    std::vector<uint8_t> bytes;
    uint32_t previous = m_work.journal_check;
    if (m_work.journal_size == 0) {
        const auto header = work_journal_header(static_cast<uint32_t>(m_work.cards), path_basename(m_path));
        bytes.assign(header.begin(), header.end());
        previous = load_u32(header, kWorkJournalNamedSize);
    }
    const std::vector<uint8_t> change = work_journal_change(kind, position, count, entries, previous);
    bytes.insert(bytes.end(), change.begin(), change.end());
    // Written where the last whole change ends: over one that failed, whose
    // bytes behind it no longer read as a change (the check values chain).
    File& journal = *m_work.journal;
    const uint64_t at = m_work.journal_size;
    FsStatus st = write_then_sync_with_retry(
        m_errors.get(),
        [&] { return run_with_retry(m_errors.get(), [&] { return journal.write_at(at, bytes); }); },
        [&] { return journal.sync(); });
    if (!st.is_ok()) {
        return st;
    }
    m_work.journal_size += bytes.size();
    m_work.journal_check = load_u32(change, change.size() - 4);
    return FsStatus::ok();
}

void CardFile::after_change() {
    // Recovery replays the journal onto the work index: once the journal is
    // the larger, a fresh work index costs less than the changes still to
    // come would make it. It fails harmlessly: the work files stay as they are.
    if (m_work.journal_size > m_work.index_size) {
        (void)move_to_next_work_index();
    }
}

FsStatus CardFile::move_to_next_work_index() {
    WorkFiles old = std::move(m_work);
    m_work = WorkFiles{};
    // The new work index holds the index as it stands, so its journal starts
    // empty; the header names it once it is whole, and from then on the old
    // work files are nobody's. (The old ones stay held while the new number
    // is looked for, so it is another.)
    FsStatus st = make_work_index();
    const bool made = st.is_ok();
    if (made) {
        st = write_header();
    }
    if (!st.is_ok()) {
        // The handle goes on with the old work files. When the header may
        // name the new ones (its sync failed), they are left for the next
        // open, and the header is written again, naming the old, before the
        // next change: either work index holds the index as it stands.
        m_work = std::move(old);
        if (made) {
            m_marked_open = false;
        }
        return st;
    }
    remove_work_files(old);
    return FsStatus::ok();
}

void CardFile::remove_work_files(const WorkFiles& files) {
    if (files.path.empty()) {
        return;
    }
    (void)m_fs.remove(files.path);
    // A link put at the journal's name is removed as a name; a folder, FIFO
    // or another file there is not the handle's to remove.
    const std::string journal_path = files.journal_path();
    NameKind kind = NameKind::Missing;
    FileIdentity now;
    if (!m_fs.name_kind(journal_path, &kind).is_ok()) {
        return;
    }
    if (kind == NameKind::Link ||
        (kind == NameKind::RegularFile && m_fs.identity(journal_path, &now).is_ok() &&
         now == files.journal_identity)) {
        (void)m_fs.remove(journal_path);
    }
}

void CardFile::write_header_hint() {
    // Not synced, and a failure changes nothing: the journal holds the
    // change. The header's index offset only tells a rebuild from the records
    // (when the work index is lost) how far the records go.
    CardFileHeader h = m_header;
    h.flags = static_cast<uint16_t>((h.flags & ~kCardFlagWorkFileMask) | m_work.number);
    std::array<uint8_t, kCardHeaderSize> bytes{};
    h.encode(bytes);
    (void)m_data->write_at(0, bytes);
}

FsStatus CardFile::write_header() {
    CardFileHeader h = m_header;
    h.flags = static_cast<uint16_t>((h.flags & ~kCardFlagWorkFileMask) | (m_marked_open ? m_work.number : 0));
    std::array<uint8_t, kCardHeaderSize> bytes{};
    h.encode(bytes);
    return write_then_sync_with_retry(
        m_errors.get(),
        [&] { return run_with_retry(m_errors.get(), [&] { return m_data->write_at(0, bytes); }); },
        [&] { return m_data->sync(); });
}

FsStatus CardFile::mark_open() {
    if (!m_work.index) {
        if (FsStatus st = make_work_index(); !st.is_ok()) {
            return st;
        }
    }
    if (m_marked_open) {
        return FsStatus::ok();
    }
    if (m_before_first_change && !m_needs_write_back && !m_index.empty()) {
        m_before_first_change(m_path, *m_data);
    }
    // From here on the header on disk may name the work index file, so close
    // must write the index back whatever happens next.
    m_needs_write_back = true;
    m_marked_open = true;
    FsStatus st = write_header();
    if (!st.is_ok()) {
        m_marked_open = false;
    }
    return st;
}

FsStatus CardFile::journal_left_to_close() {
    if (m_left_to_close_from == kNoneLeftToClose) {
        return FsStatus::ok();
    }
    // Not made again when it fails: the records it is to make durable are
    // no longer at hand to be written again.
    FsStatus st = m_data->sync();
    if (!st.is_ok()) {
        m_lost_writes = st;
        return st;
    }
    const std::span<const IndexEntry> left = std::span(m_index).subspan(m_left_to_close_from);
    st = commit_change(JournalChange::Insert, static_cast<uint32_t>(m_left_to_close_from),
                       static_cast<uint32_t>(left.size()), left);
    if (st.is_ok()) {
        m_left_to_close_from = kNoneLeftToClose;
        after_change();
    }
    return st;
}

bool CardFile::refuses_changes() {
    if (m_lost_writes.is_ok()) {
        return false;
    }
    m_problem = problem_of(m_lost_writes, FileRequest::MakeFile);
    return true;
}

void CardFile::abandon_record_slots(uint32_t bytes) {
    // The journal on disk may name the records all the same (its rename was
    // made, the folder's sync failed), so their slots are never written
    // again: they are dead space, as old versions of cards are.
    m_header.index_offset += bytes;
    m_header.dead_space += bytes;
}

FsStatus CardFile::write_records_at_end(std::span<const uint8_t> records, SyncRecords sync) {
    const uint64_t end = uint64_t{m_header.index_offset} + records.size();
    const uint64_t cards = m_index.size() + records.size() / m_record_size;
    if (end + cards * kIndexEntrySize + kIndexTrailerSize > kMaxFileSize) {
        return FsStatus(FsCode::NoSpace, 0, "the card file is full");
    }
    // A card buffer that is not whole is stored as it is, but then the file
    // is not noted whole at close: the next open checks its cards.
    for (size_t at = 0; m_cards_whole && at < records.size(); at += m_record_size) {
        m_cards_whole = card_fault(*m_layout, records.subspan(at, m_record_size)).empty();
    }
    const auto write = [&] {
        return run_with_retry(m_errors.get(),
                              [&] { return m_data->write_at(m_header.index_offset, records); });
    };
    if (sync == SyncRecords::No) {
        return write();
    }
    return write_then_sync_with_retry(m_errors.get(), write, [&] { return m_data->sync(); });
}

void CardFile::make_stamps_unique(std::span<CardStamp> fresh) const {
    // Stamps are identities: two cards never share one. The fresh ones are
    // looked for in one pass over the index, so the cost follows the file once
    // per change and no table of all stamps is kept; a stamp found taken is
    // moved on and the pass made again (rare: stamps hold the time).
    const auto move_on = [](CardStamp& s) { s.set_word(1, static_cast<uint16_t>(s.word(1) + 1)); };
    for (;;) {
        std::unordered_map<uint64_t, size_t> wanted;
        wanted.reserve(fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            while (!wanted.emplace(stamp_key(fresh[i]), i).second) {
                move_on(fresh[i]);
            }
        }
        std::vector<size_t> taken;
        if (fresh.size() == 1) {
            for (const auto& e : m_index) {
                if (e.stamp.bytes == fresh[0].bytes) {
                    taken.push_back(0);
                    break;
                }
            }
        } else {
            for (const auto& e : m_index) {
                if (const auto it = wanted.find(stamp_key(e.stamp)); it != wanted.end()) {
                    taken.push_back(it->second);
                    wanted.erase(it);
                }
            }
        }
        if (taken.empty()) {
            return;
        }
        for (size_t i : taken) {
            move_on(fresh[i]);
        }
    }
}

CardStamp CardFile::handle_stamp(uint32_t position, uint32_t record_offset, uint32_t count_before) const {
    const DateTime t = m_clock.now();
    std::array<uint8_t, kHandleRecordWords * 2> record{};
    store_u16(record, 0, 5);
    store_u16(record, 2, m_work.number);
    store_u32(record, 4, record_offset);
    store_u32(record, 8, position);
    CardFileHeader h = m_header;
    h.card_count = count_before;
    std::array<uint8_t, kCardHeaderSize> header{};
    h.encode(header);
    std::copy_n(header.begin(), 20, record.begin() + 12);
    store_u16(record, 32, static_cast<uint16_t>(m_header.flags | m_work.number));
    std::copy_n(m_work.path.begin(), std::min(m_work.path.size(), kWorkNameBytes), record.begin() + 34);
    record[104] = static_cast<uint8_t>(t.hundredths);
    record[105] = static_cast<uint8_t>(t.second);
    record[106] = static_cast<uint8_t>(t.minute);
    record[107] = static_cast<uint8_t>(t.hour);
    store_u16(record, 108, static_cast<uint16_t>(t.year));
    record[110] = static_cast<uint8_t>(t.month);
    record[111] = static_cast<uint8_t>(t.day);
    std::array<uint16_t, kHandleRecordWords> words{};
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = load_u16(record, i * 2);
    }
    return make_card_stamp(words, count_before, t);
}

uint32_t CardFile::current_record_offset() const {
    return m_position < m_index.size() ? m_index[m_position].record_offset : m_header.index_offset;
}

CloseStatus CardFile::close() {
    if (!is_open()) {
        return CloseStatus::NotOpen;
    }
    if (m_read_only) {
        reset();
        return CloseStatus::Success;
    }
    CloseStatus result = CloseStatus::Success;
    if (!m_lost_writes.is_ok()) {
        // The index names records that a failed sync may have lost: the file
        // is left as its last durable change made it, for the next open to
        // recover from the work index and its journal.
        reset();
        return CloseStatus::IndexNotWritten;
    }
    if (m_needs_write_back && pack_at_close()) {
        return CloseStatus::Success;
    }
    if (m_needs_write_back) {
        FsStatus st;
        try {
            // The index, the file's end and their sync as one unit. With
            // cards left to close, whose records this sync makes durable and
            // which are not at hand to be written again, a failed sync is
            // final: the work index file stays and the file is as it was.
            const bool cards_left = m_left_to_close_from != kNoneLeftToClose;
            st = write_then_sync_with_retry(
                cards_left ? nullptr : m_errors.get(),
                [&] {
                    FsStatus written = write_index_area(
                        [&](uint64_t offset, std::span<const uint8_t> bytes) {
                            return run_with_retry(m_errors.get(),
                                                  [&] { return m_data->write_at(offset, bytes); });
                        },
                        m_header.index_offset, m_index);
                    if (written.is_ok()) {
                        written = run_with_retry(m_errors.get(), [&] {
                            return m_data->truncate(m_header.index_offset +
                                                    index_area_size(m_index.size(), 0, 0));
                        });
                    }
                    return written;
                },
                [&] { return m_data->sync(); });
        } catch (const std::bad_alloc&) {
            // The work index file stays; the next open recovers from it.
            reset();
            return CloseStatus::NoMemory;
        }
        if (st.is_ok()) {
            m_marked_open = false;
            st = write_header();
        }
        if (!st.is_ok()) {
            result = CloseStatus::IndexNotWritten;
        } else if (m_cards_whole) {
            note_whole(*m_data, WholeBecause::Written);
        }
    }
    // Removed while its lock is held, so no other program takes it up first.
    if (result == CloseStatus::Success) {
        remove_work_files(m_work);
    }
    reset();
    return result;
}

bool CardFile::pack_at_close() {
    // Edits leave the old versions of their cards behind as dead space; a
    // file that is more dead than alive, or carries more than a few MB of it,
    // is written anew without it instead of having its index written back.
    const uint64_t records = uint64_t{m_header.index_offset} - m_record_start;
    if (uint64_t{m_header.dead_space} * 2 <= records && m_header.dead_space < kPackAtCloseDeadSpace) {
        return false;
    }
    try {
        CardFileContent content;
        content.layout_block = m_layout_block;
        content.record_size = m_record_size;
        content.count = static_cast<uint32_t>(m_index.size());
        content.read_records = records_from(*m_data, m_index, m_record_size, m_errors.get());
        content.stamp = [&](uint32_t i) { return m_index[i].stamp; };
        // A failure leaves the file as it was, open: the ordinary close
        // follows, through the open file. So does a failed sync of the folder
        // after the rename: the new file has the name (or, after a power
        // loss, the old one has it again, then written back whole).
        if (!build_card_file(m_fs, m_errors.get(), m_path, content, ReplaceExisting::Yes, KeepOpen::No,
                             opened_identity(), at_link())
                 .ok()) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The new file is whole and in place: the old work files are nobody's.
    remove_work_files(m_work);
    reset();
    return true;
}

CardCountAndPosition CardFile::count_and_position() const {
    if (!is_open()) {
        return {};
    }
    return {static_cast<uint32_t>(m_index.size()), m_position + 1};
}

uint32_t CardFile::move(MoveMode mode, uint32_t number) {
    if (!is_open()) {
        return 0;
    }
    const auto count = static_cast<uint32_t>(m_index.size());
    switch (mode) {
        case MoveMode::Next:
            if (m_position < count) {
                ++m_position;
            }
            break;
        case MoveMode::Previous:
            if (m_position > 0) {
                --m_position;
            }
            break;
        case MoveMode::First:
            m_position = 0;
            break;
        case MoveMode::End:
            m_position = count;
            break;
        case MoveMode::ToNumber:
            m_position = number == 0 ? 0 : std::min(number - 1, count);
            break;
    }
    return m_position + 1;
}

CardStatus CardFile::read() {
    if (!is_open()) {
        return CardStatus::NotOpen;
    }
    if (m_position >= m_index.size()) {
        return CardStatus::NoCurrentCard;
    }
    try {
        std::vector<uint8_t> record(m_record_size);
        size_t got = 0;
        FsStatus st = run_with_retry(
            m_errors.get(), [&] { return m_data->read_at(m_index[m_position].record_offset, record, &got); });
        if (!st.is_ok() || got != record.size()) {
            return CardStatus::WriteIncomplete;
        }
        std::copy(record.begin(), record.end(), m_layout->buffer().begin());
        return CardStatus::Success;
    } catch (const std::bad_alloc&) {
        return CardStatus::NoMemory;
    }
}

CardStatus CardFile::append() {
    return append_with(nullptr);
}

CardStatus CardFile::append_keeping_stamp(const CardStamp& stamp) {
    return append_with(&stamp);
}

CardStatus CardFile::append_with(const CardStamp* wanted) {
    if (!is_open()) {
        return CardStatus::NotOpen;
    }
    if (m_read_only) {
        return CardStatus::ChangeNotAllowed;
    }
    if (refuses_changes()) {
        return CardStatus::WriteIncomplete;
    }
    try {
        // The record goes behind the others and is synced before the journal
        // names it, so the journal never names a record that is not there.
        if (!journal_left_to_close().is_ok() || !mark_open().is_ok() ||
            !write_records_at_end(m_layout->buffer()).is_ok()) {
            return CardStatus::WriteIncomplete;
        }
        IndexEntry entry{m_header.index_offset, {}};
        const bool wanted_free =
            wanted != nullptr && std::none_of(m_index.begin(), m_index.end(),
                                              [&](const IndexEntry& e) { return e.stamp == *wanted; });
        if (wanted_free) {
            entry.stamp = *wanted;
        } else {
            entry.stamp = handle_stamp(m_position, current_record_offset(), m_header.card_count);
            make_stamps_unique(std::span(&entry.stamp, 1));
        }
        if (!commit_change(JournalChange::Insert, m_position, 1, std::span(&entry, 1)).is_ok()) {
            abandon_record_slots(m_record_size);
            return CardStatus::WriteIncomplete;
        }
        m_index.insert(m_index.begin() + m_position, entry);
        m_header.index_offset += m_record_size;
        m_header.card_count = static_cast<uint32_t>(m_index.size());
        write_header_hint();
        after_change();
        return CardStatus::Success;
    } catch (const std::bad_alloc&) {
        return CardStatus::NoMemory;
    }
}

CardStatus CardFile::replace() {
    if (!is_open()) {
        return CardStatus::NotOpen;
    }
    if (m_read_only) {
        return CardStatus::ChangeNotAllowed;
    }
    if (m_position >= m_index.size()) {
        return append();
    }
    if (refuses_changes()) {
        return CardStatus::WriteIncomplete;
    }
    try {
        // Rewriting a card with the bytes it already holds changes nothing: the
        // Add screen saves every new card a second time this way, and that must
        // not leave a dead copy behind each time.
        {
            std::vector<uint8_t> on_disk(m_record_size);
            size_t got = 0;
            const auto buffer = m_layout->buffer();
            if (m_data->read_at(m_index[m_position].record_offset, on_disk, &got).is_ok() &&
                got == on_disk.size() &&
                std::equal(on_disk.begin(), on_disk.end(), buffer.begin(), buffer.end())) {
                return CardStatus::Success;
            }
        }
        // The new version goes behind the records; the old one becomes dead
        // space once the journal names the new one.
        if (!journal_left_to_close().is_ok() || !mark_open().is_ok() ||
            !write_records_at_end(m_layout->buffer()).is_ok()) {
            return CardStatus::WriteIncomplete;
        }
        const IndexEntry entry{m_header.index_offset, m_index[m_position].stamp};
        if (!commit_change(JournalChange::Replace, m_position, 1, std::span(&entry, 1)).is_ok()) {
            abandon_record_slots(m_record_size);
            return CardStatus::WriteIncomplete;
        }
        m_index[m_position] = entry;
        m_header.index_offset += m_record_size;
        m_header.dead_space += m_record_size;
        write_header_hint();
        after_change();
        return CardStatus::Success;
    } catch (const std::bad_alloc&) {
        return CardStatus::NoMemory;
    }
}

CardStatus CardFile::remove(uint32_t count) {
    if (!is_open()) {
        return CardStatus::NotOpen;
    }
    if (m_read_only) {
        return CardStatus::ChangeNotAllowed;
    }
    if (m_position >= m_index.size()) {
        return CardStatus::NoCurrentCard;
    }
    if (refuses_changes()) {
        return CardStatus::WriteIncomplete;
    }
    try {
        const auto removed = static_cast<uint32_t>(std::clamp<size_t>(count, 1, m_index.size() - m_position));
        if (!journal_left_to_close().is_ok() || !mark_open().is_ok() ||
            !commit_change(JournalChange::Remove, m_position, removed, {}).is_ok()) {
            return CardStatus::WriteIncomplete;
        }
        const auto first = m_index.begin() + m_position;
        m_index.erase(first, first + removed);
        m_header.card_count = static_cast<uint32_t>(m_index.size());
        m_header.dead_space += removed * m_record_size;
        write_header_hint();
        after_change();
        return CardStatus::Success;
    } catch (const std::bad_alloc&) {
        return CardStatus::NoMemory;
    }
}

CardStatus CardFile::read_stamp(CardStamp* out) const {
    if (!is_open()) {
        return CardStatus::NotOpen;
    }
    if (m_position >= m_index.size()) {
        return CardStatus::NoCurrentCard;
    }
    *out = m_index[m_position].stamp;
    return CardStatus::Success;
}

BuildResult CardFile::rebuild() {
    const auto old_records = records_from(*m_data, m_index, m_record_size, m_errors.get());
    CardFileContent content;
    content.layout_block = m_layout_block;
    content.record_size = m_record_size;
    content.count = static_cast<uint32_t>(m_index.size());
    content.read_records = old_records;
    content.stamp = [&](uint32_t i) { return m_index[i].stamp; };
    BuildResult built = build_card_file(m_fs, m_errors.get(), m_path, content, ReplaceExisting::Yes,
                                        KeepOpen::Yes, opened_identity(), at_link());
    if (!built.ok()) {
        m_problem = problem_of(built.status, FileRequest::MakeFile);
        // Only the folder's sync failed: the new file has the name and is
        // taken up, so that changes go on to the file under it.
        if (built.step != ReplaceStep::SyncFolder || !built.file) {
            return built;
        }
    }
    // The new file has taken the old one's place, locked: the old work index
    // is nobody's now (removed while still held).
    const std::string path = m_path;
    CardLayout* layout = m_layout;
    remove_work_files(m_work);
    std::unique_ptr<File> data = std::move(built.file);
    reset();
    if (take_up(path, std::move(data), *layout, layout, false, CheckCards::No) != OpenStatus::Success) {
        reset();
        built.status = FsStatus(FsCode::Other, 0, path + ": the new file cannot be opened again");
    }
    return built;
}

std::optional<FileIdentity> CardFile::opened_identity() const {
    FileIdentity identity;
    if (!m_data || !m_data->identity(&identity).is_ok()) {
        return std::nullopt;
    }
    return identity;
}

PackStatus CardFile::pack() {
    if (!is_open()) {
        return PackStatus::NotOpen;
    }
    if (m_read_only) {
        return PackStatus::ChangeNotAllowed;
    }
    m_problem = FileProblem::None;
    if (refuses_changes()) {
        return PackStatus::Failed;
    }
    try {
        const uint32_t remembered = m_position;
        BuildResult built = rebuild();
        if (!built.ok()) {
            // A handle that took up the new file all the same (only the
            // folder's sync failed) keeps its place.
            (void)move(MoveMode::ToNumber, remembered + 1);
            return PackStatus::Failed;
        }
        (void)move(MoveMode::ToNumber, remembered + 1);
        (void)read();
        return PackStatus::Success;
    } catch (const std::bad_alloc&) {
        return PackStatus::Failed;
    }
}

CardStatus CardFile::append_all(std::span<const uint8_t> records, Commit commit,
                                std::span<const std::optional<CardStamp>> stamps) {
    if (!is_open()) {
        return CardStatus::NotOpen;
    }
    if (m_read_only) {
        return CardStatus::ChangeNotAllowed;
    }
    m_problem = FileProblem::None;
    if (records.size() % m_record_size != 0 || refuses_changes() ||
        (!stamps.empty() && stamps.size() != records.size() / m_record_size)) {
        return CardStatus::WriteIncomplete;
    }
    try {
        const auto added = static_cast<uint32_t>(records.size() / m_record_size);
        if (added == 0) {
            (void)move(MoveMode::End);
            return CardStatus::Success;
        }
        // All records in one write behind the others, synced, then one change
        // in the journal that names them all: after a crash all are there or
        // none.
        const bool at_close = commit == Commit::AtClose;
        FsStatus st = at_close ? FsStatus::ok() : journal_left_to_close();
        if (st.is_ok()) {
            st = mark_open();
        }
        if (st.is_ok()) {
            st = write_records_at_end(records, at_close ? SyncRecords::No : SyncRecords::Yes);
        }
        std::vector<IndexEntry> entries;
        if (st.is_ok()) {
            const auto count = static_cast<uint32_t>(m_index.size());
            entries.reserve(added);
            std::vector<CardStamp> given;
            given.reserve(added);
            for (uint32_t i = 0; i < added; ++i) {
                const uint32_t offset = m_header.index_offset + i * m_record_size;
                const bool wanted = !stamps.empty() && stamps[i].has_value();
                given.push_back(wanted ? *stamps[i] : handle_stamp(count + i, offset, count + i));
            }
            // A wanted stamp that is taken is moved on like a fresh one that is.
            make_stamps_unique(given);
            for (uint32_t i = 0; i < added; ++i) {
                entries.push_back({m_header.index_offset + i * m_record_size, given[i]});
            }
            if (!at_close) {
                st = commit_change(JournalChange::Insert, count, added, entries);
                if (!st.is_ok()) {
                    abandon_record_slots(static_cast<uint32_t>(records.size()));
                }
            } else if (m_left_to_close_from == kNoneLeftToClose) {
                m_left_to_close_from = count;
            }
        }
        if (!st.is_ok()) {
            m_problem = problem_of(st, FileRequest::MakeFile);
            return CardStatus::WriteIncomplete;
        }
        m_index.insert(m_index.end(), entries.begin(), entries.end());
        m_header.index_offset += static_cast<uint32_t>(records.size());
        m_header.card_count = static_cast<uint32_t>(m_index.size());
        write_header_hint();
        after_change();
        (void)move(MoveMode::End);
        return CardStatus::Success;
    } catch (const std::bad_alloc&) {
        return CardStatus::NoMemory;
    }
}

void CardFile::discard_left_to_close() {
    if (!is_open() || m_left_to_close_from == kNoneLeftToClose) {
        return;
    }
    // The cards left to close are the last ones, their records one run from
    // where the index lay before the first of them (every other change
    // journals them first, and then they are no longer left to close).
    const size_t from = m_left_to_close_from;
    m_header.index_offset = m_index[from].record_offset;
    m_index.resize(from);
    m_header.card_count = static_cast<uint32_t>(m_index.size());
    m_left_to_close_from = kNoneLeftToClose;
    write_header_hint();
    (void)move(MoveMode::End);
}

}  // namespace notionex
