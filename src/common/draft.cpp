/*
 * Keeps the card being typed in a draft file, so that it can be offered again after the program
 * ends without saving. A Draft is encoded with a checksum, written to a temporary name and moved
 * into place; find_draft reads it back and sets aside what does not decode. DraftKeeper decides
 * when this happens: it compares the card buffer after each input with what was last written, and
 * holds one due time for writing and one for syncing to disk. Writing and syncing are separate
 * steps, so frequent writes need not wait for the disk. The draft's path comes from the slot in
 * Program, claimed at the first write.
 */
#include "common/draft.h"

#include <algorithm>
#include <array>

#include "common/active_file.h"
#include "platform/base/little_endian.h"

namespace notionex {
namespace {

// Signature 0-3, version 4-5, screen 6, stamp flag 7, stamp 8-15, year 16-17, month to second
// 18-22, a zero at 23, name length 24-25. decode_draft reads by these offsets, so encode_draft
// must keep them.
constexpr size_t kFixedSize = 26;  // up to the file name
constexpr size_t kChecksumSize = 4;

}  // namespace

// The common CRC-32, worked a byte at a time through a table built on the first call. No bytes at
// all give 0. Drafts already on disk depend on this result staying the same.
uint32_t draft_checksum(std::span<const uint8_t> bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (const uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The weekday is left out of the comparison: it is not stored, and decode_draft works it out from
// the date.
bool Draft::operator==(const Draft& o) const {
    const auto moment = [](const DateTime& t) {
        return std::array<int, 6>{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    return screen == o.screen && file == o.file && host == o.host && stamp == o.stamp &&
           moment(when) == moment(o.when) && card == o.card;
}

std::vector<uint8_t> encode_draft(const Draft& d) {
    std::vector<uint8_t> out(kDraftSignature.begin(), kDraftSignature.end());
    append_u16(out, kDraftVersion);
    append_u8(out, static_cast<uint8_t>(d.screen));
    append_u8(out, d.stamp ? 1 : 0);
    // Without a stamp a default one fills the space, so the later fields keep their offsets; the
    // flag before it tells the two cases apart.
    const CardStamp stamp = d.stamp.value_or(CardStamp{});
    out.insert(out.end(), stamp.bytes.begin(), stamp.bytes.end());
    append_u16(out, static_cast<uint16_t>(d.when.year));
    for (const int v : {d.when.month, d.when.day, d.when.hour, d.when.minute, d.when.second, 0})
        append_u8(out, static_cast<uint8_t>(v));
    // The length field has 16 bits, so a longer name is cut to 65535 bytes and length and text
    // still agree. The card is not cut: its size has to fit 16 bits.
    const size_t name_size = std::min<size_t>(d.file.size(), 0xFFFF);
    append_u16(out, static_cast<uint16_t>(name_size));
    out.insert(out.end(), d.file.begin(), d.file.begin() + static_cast<std::ptrdiff_t>(name_size));
    const size_t host_size = std::min<size_t>(d.host.size(), 0xFFFF);
    append_u16(out, static_cast<uint16_t>(host_size));
    out.insert(out.end(), d.host.begin(), d.host.begin() + static_cast<std::ptrdiff_t>(host_size));
    append_u16(out, static_cast<uint16_t>(d.card.size()));
    out.insert(out.end(), d.card.begin(), d.card.end());
    // Comes last, because the checksum covers every byte before it.
    append_u32(out, draft_checksum(out));
    return out;
}

std::string_view to_string(DraftDecode result) {
    switch (result) {
        case DraftDecode::Ok:
            return "whole";
        case DraftDecode::TooShort:
            return "too short";
        case DraftDecode::BadSignature:
            return "not a draft";
        case DraftDecode::BadVersion:
            return "of an unknown version";
        case DraftDecode::BadChecksum:
            return "damaged";
        case DraftDecode::BadLength:
            return "of a wrong length";
        case DraftDecode::BadCard:
            return "not of an idea card";
    }
    return "damaged";
}

// Checks from the general to the particular, so that the result names the first thing wrong: a
// foreign file is "not a draft" rather than "damaged". *out is written only on Ok.
DraftDecode decode_draft(std::span<const uint8_t> in, size_t card_size, Draft* out) {
    // At least 26 + 2 + 4 = 32 bytes, which makes the fixed fields, one length and the checksum
    // readable without further checks.
    if (in.size() < kFixedSize + 2 + kChecksumSize)
        return DraftDecode::TooShort;
    if (!std::equal(kDraftSignature.begin(), kDraftSignature.end(), in.begin()))
        return DraftDecode::BadSignature;
    const uint16_t version = load_u16(in, 4);
    if (version != 1 && version != kDraftVersion)
        return DraftDecode::BadVersion;
    const size_t body = in.size() - kChecksumSize;
    if (draft_checksum(in.first(body)) != load_u32(in, body))
        return DraftDecode::BadChecksum;
    const size_t name_size = load_u16(in, 24);
    // The two bytes after the name must lie before the checksum: they hold the host length, or in
    // version 1 the card length.
    if (kFixedSize + name_size + 2 > body)
        return DraftDecode::BadLength;
    // Version 1 has no host path.
    const size_t host_at = kFixedSize + name_size + 2;
    size_t host_size = 0;
    if (version != 1) {
        host_size = load_u16(in, kFixedSize + name_size);
        if (host_at + host_size + 2 > body)
            return DraftDecode::BadLength;
    }
    // With a name of 10 bytes, version 1 has the card length at 36 and the card at 38. In the
    // current version a host of 5 bytes runs from 38 to 42, the card length is at 43 and the card
    // at 45.
    const size_t card_size_at = version == 1 ? kFixedSize + name_size : host_at + host_size;
    const size_t card_at = card_size_at + 2;
    const size_t card_bytes = load_u16(in, card_size_at);
    // The card must end exactly where the checksum begins, so surplus bytes are refused as well.
    if (card_at + card_bytes != body)
        return DraftDecode::BadLength;
    const uint8_t screen = in[6];
    // The screen is checked before it is cast to DraftScreen below, and a card of another size
    // would not fit the idea layout.
    if (card_bytes != card_size || (screen != 1 && screen != 2) || in[7] > 1)
        return DraftDecode::BadCard;

    Draft d;
    d.screen = static_cast<DraftScreen>(screen);
    if (in[7] == 1) {
        CardStamp stamp;
        std::copy_n(in.begin() + 8, stamp.bytes.size(), stamp.bytes.begin());
        d.stamp = stamp;
    }
    d.when.year = load_u16(in, 16);
    d.when.month = in[18];
    d.when.day = in[19];
    d.when.hour = in[20];
    d.when.minute = in[21];
    d.when.second = in[22];
    d.when.weekday = weekday_of(d.when.year, d.when.month, d.when.day);
    d.file.assign(in.begin() + kFixedSize, in.begin() + static_cast<std::ptrdiff_t>(kFixedSize + name_size));
    if (version != 1)
        d.host.assign(in.begin() + static_cast<std::ptrdiff_t>(host_at),
                      in.begin() + static_cast<std::ptrdiff_t>(host_at + host_size));
    d.card.assign(in.begin() + static_cast<std::ptrdiff_t>(card_at),
                  in.begin() + static_cast<std::ptrdiff_t>(body));
    *out = std::move(d);
    return DraftDecode::Ok;
}

namespace {

std::string temporary_of(const std::string& path) {
    return path + std::string(kDraftTemporarySuffix);
}

// Puts `bytes` in place at `path` as write_draft describes.
FsStatus write_draft_bytes(FileSystem& fs, const std::string& path, std::span<const uint8_t> bytes) {
    // Until the replace at the end, a draft already at `path` keeps its content; a failure before
    // that removes the temporary file and leaves the draft alone. Nothing is synced here: that is
    // left to sync_draft.
    const std::string temporary = temporary_of(path);
    {
        // Made anew each time, never opened through what stands under the
        // name: a leftover, or a link planted there, is removed as a name
        // (what a link points to is not touched) and the file made again.
        std::unique_ptr<File> file;
        const auto create = [&] { return fs.open(temporary, OpenMode::CreateNew, Access::ReadWrite, &file); };
        FsStatus made = create();
        if (made.code() == FsCode::Exists && fs.remove(temporary).is_ok())
            made = create();
        if (!made.is_ok())
            return made;
        if (FsStatus s = file->write_at(0, bytes); !s.is_ok()) {
            // Closed before its name is removed; on success the end of the block closes it before
            // the replace.
            file.reset();
            (void)fs.remove(temporary);
            return s;
        }
    }
    FsStatus s = fs.replace(temporary, path);
    if (!s.is_ok())
        (void)fs.remove(temporary);
    return s;
}

}  // namespace

FsStatus write_draft(FileSystem& fs, const std::string& path, const Draft& draft) {
    return write_draft_bytes(fs, path, encode_draft(draft));
}

// The file's content goes to disk first, then the directory, which holds the name that the replace
// changed.
FsStatus sync_draft(FileSystem& fs, const std::string& path) {
    std::unique_ptr<File> file;
    if (FsStatus s = fs.open_no_follow(path, OpenMode::OpenExisting, Access::ReadOnly, &file); !s.is_ok())
        return s;
    if (FsStatus s = file->sync(); !s.is_ok())
        return s;
    return fs.sync_directory(path_dirname(path));
}

FsStatus remove_draft(FileSystem& fs, const std::string& path) {
    // A temporary file left by an interrupted write goes too, but only a regular file, and failing
    // to remove it does not count. A draft that is already gone is a success.
    NameKind kind = NameKind::Missing;
    if (fs.name_kind(temporary_of(path), &kind).is_ok() && kind == NameKind::RegularFile)
        (void)fs.remove(temporary_of(path));
    if (!fs.file_exists(path))
        return FsStatus::ok();
    if (FsStatus s = fs.remove(path); !s.is_ok())
        return s;
    return fs.sync_directory(path_dirname(path));
}

// *out is filled only for Found and *why only for SetAside. A read that fails, as for a link or a
// file over the limit, is set aside like a damaged draft.
DraftFound find_draft(FileSystem& fs, const std::string& path, Draft* out, std::string* why) {
    // Only a file (or a link planted in its place) is looked at: a folder,
    // FIFO or device under the name is left alone.
    NameKind kind = NameKind::Missing;
    if (!fs.name_kind(path, &kind).is_ok() || (kind != NameKind::RegularFile && kind != NameKind::Link))
        return DraftFound::None;
    std::vector<uint8_t> bytes;
    // A link at the name is no draft the program wrote: it is never followed.
    const FsStatus read = fs.read_whole_file(path, &bytes, FileSystem::kWholeFileLimit, AtName::RefuseLink);
    DraftDecode decoded = DraftDecode::TooShort;
    if (read.is_ok()) {
        decoded = decode_draft(bytes, CardLayout::ideas().buffer_size(), out);
        if (decoded == DraftDecode::Ok)
            return DraftFound::Found;
    }
    *why = read.is_ok() ? std::string(to_string(decoded)) : std::string(kUnreadableDraft);
    if (!fs.replace(path, set_aside_path_of(path)).is_ok())
        (void)fs.remove(path);  // never offered again either way
    return DraftFound::SetAside;
}

namespace {

// The bytes of a file that is no link, through an open file of it.
FsStatus read_open_file(File& file, std::vector<uint8_t>* out) {
    // The size is checked before the memory is taken. The second resize drops the tail if fewer
    // bytes were read than the size promised.
    uint64_t size = 0;
    if (FsStatus s = file.size(&size); !s.is_ok())
        return s;
    if (size > FileSystem::kWholeFileLimit)
        return FsStatus(FsCode::Other, 0, "file too large");
    out->resize(static_cast<size_t>(size));
    size_t got = 0;
    if (FsStatus s = file.read_at(0, *out, &got); !s.is_ok())
        return s;
    out->resize(got);
    return FsStatus::ok();
}

// True when a slot of `dir` keeps exactly these bytes already.
bool kept_already(FileSystem& fs, const std::string& dir, const std::vector<uint8_t>& bytes) {
    // Lets move_old_draft be repeated: if it stopped after copying but before removing the old
    // file, the next run finds the copy and makes no second one. A slot that cannot be read counts
    // as different.
    for (const unsigned n : kept_draft_numbers(fs, dir)) {
        std::vector<uint8_t> kept;
        if (fs.read_whole_file(draft_path_in(dir, n), &kept, FileSystem::kWholeFileLimit, AtName::RefuseLink)
                .is_ok() &&
            kept == bytes)
            return true;
    }
    return false;
}

}  // namespace

// Moves the draft from its former place in data_dir into a slot of drafts_dir, byte for byte and
// without decoding it. A link is removed as a name, and a folder or device is left alone.
FsStatus move_old_draft(FileSystem& fs, const std::string& data_dir, const std::string& drafts_dir) {
    const std::string old = path_join(data_dir, std::string(kOldDraftFileName));
    NameKind kind = NameKind::Missing;
    if (FsStatus s = fs.name_kind(old, &kind); !s.is_ok() || kind == NameKind::Missing)
        return s;
    if (kind == NameKind::Link) {
        if (FsStatus s = fs.remove(old); !s.is_ok())
            return s;
        return fs.sync_directory(data_dir);
    }
    if (kind != NameKind::RegularFile)
        return FsStatus::ok();
    // The lock is held until the function returns, so it covers copying and removing. NotFound
    // means the file vanished after name_kind saw it, for example moved by another running
    // program, and nothing is left to do.
    std::unique_ptr<File> held;
    if (FsStatus s = fs.open_locked(old, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Exclusive, &held,
                                    AtName::RefuseLink);
        !s.is_ok())
        return s.code() == FsCode::NotFound ? FsStatus::ok() : s;
    std::vector<uint8_t> bytes;
    if (FsStatus s = read_open_file(*held, &bytes); !s.is_ok())
        return s;
    if (!kept_already(fs, drafts_dir, bytes)) {
        DraftSlot slot;
        if (FsStatus s = claim_free_draft_slot(fs, drafts_dir, &slot); !s.is_ok())
            return s;
        if (FsStatus s = write_draft_bytes(fs, slot.draft_path(), bytes); !s.is_ok())
            return s;
        if (FsStatus s = sync_draft(fs, slot.draft_path()); !s.is_ok())
            return s;
        // The slot is let go with its draft in it, to be offered.
    }
    // Reached only once a slot holds the same bytes, so a failure before this point leaves the old
    // file to be tried again.
    if (FsStatus s = fs.remove(old); !s.is_ok())
        return s;
    return fs.sync_directory(data_dir);
}

// The buffer must already hold the card to be edited, since it becomes the baseline for later
// comparisons. A stamp that cannot be read leaves the draft without one.
DraftKeeper::DraftKeeper(Program& p, DraftScreen screen, DraftOnDisk on_disk)
    : m_p(p), m_screen(screen), m_on_disk(on_disk == DraftOnDisk::Yes) {
    if (screen == DraftScreen::Edit) {
        CardStamp stamp;
        if (p.active_card.read_stamp(&stamp) == CardStatus::Success)
            m_stamp = stamp;
    }
    const auto buffer = p.ideas.buffer();
    m_last.assign(buffer.begin(), buffer.end());
    m_seen = m_last;
}

// Writes and syncs what is still waiting. After drop() both due times are empty, so a dropped
// draft is not written again here.
DraftKeeper::~DraftKeeper() {
    if (m_sync_due || m_write_due)
        sync();
}

// With no draft on disk and no write waiting, the card as it now stands becomes the new baseline,
// so changes made outside the typing do not count as typing. Otherwise m_last must stay what was
// last written, or the waiting change would be lost.
void DraftKeeper::start_pass() {
    const auto buffer = m_p.ideas.buffer();
    m_seen.assign(buffer.begin(), buffer.end());
    if (m_on_disk || m_write_due)
        return;
    m_last.assign(buffer.begin(), buffer.end());
}

void DraftKeeper::drop() {
    // The due times are cleared first, so that neither idle() nor the destructor brings the draft
    // back.
    m_sync_due.reset();
    m_write_due.reset();
    m_on_disk = false;
    // A draft that cannot be removed is offered at the next start, where it
    // can be discarded; it never changes an idea file by itself.
    if (m_p.draft_slot.held())
        (void)remove_draft(m_p.fs, m_p.draft_slot.draft_path());
}

// Writes at once, whatever the due time, but does not sync; a sync already promised stays due.
void DraftKeeper::before_save() {
    write_now();
}

// Two comparisons answer different questions: m_seen tells whether this input changed the card,
// m_last whether the card differs from what was written.
void DraftKeeper::after_input() {
    const auto buffer = m_p.ideas.buffer();
    const uint64_t now = m_p.clock.monotonic_ms();
    // Whether this input changed the card (a key typed) or not (the focus
    // moved, a button was chosen).
    const bool changed = !std::ranges::equal(buffer, m_seen);
    m_seen.assign(buffer.begin(), buffer.end());
    if (!std::ranges::equal(buffer, m_last)) {
        // The sync is promised from the first change, written or not.
        if (!m_sync_due)
            m_sync_due = now + kDraftSyncMs;
        // The first write is due at once, later ones kDraftWriteMs after the last attempt. If that
        // were 1000, a key at 5400 after a write at 5000 would be due at 6000. More keys do not
        // move the time, so steady typing cannot put the write off.
        if (!m_write_due)
            m_write_due = m_last_write ? std::max(now, *m_last_write + kDraftWriteMs) : now;
        // An input that changed nothing writes what waits at once, so the
        // draft holds the card as it stands before a save.
        if (!changed || now >= *m_write_due)
            write_now();
    } else if (m_write_due) {
        // Typed back to what was written: nothing waits any more.
        write_now();
    }
    if (m_sync_due && now >= *m_sync_due)
        sync();
}

// Gives the wait until the earlier of the two due times, 0 if it has passed and -1 if nothing
// waits. With a write due at 6000, a sync at 9000 and the clock at 5400 it is 600.
int DraftKeeper::idle_after_ms() {
    std::optional<uint64_t> due = m_sync_due;
    if (m_write_due && (!due || *m_write_due < *due))
        due = m_write_due;
    if (!due)
        return -1;
    const uint64_t now = m_p.clock.monotonic_ms();
    return now >= *due ? 0 : static_cast<int>(*due - now);
}

void DraftKeeper::idle() {
    const uint64_t now = m_p.clock.monotonic_ms();
    // The write comes before the sync, so that the sync takes in the newest card.
    if (m_write_due && now >= *m_write_due)
        write_now();
    if (m_sync_due && now >= *m_sync_due)
        sync();
}

void DraftKeeper::write_now() {
    m_write_due.reset();
    const auto buffer = m_p.ideas.buffer();
    // m_last, not m_seen, decides: a card equal to the last written one needs no new file.
    if (std::equal(buffer.begin(), buffer.end(), m_last.begin(), m_last.end()))
        return;
    const uint64_t now = m_p.clock.monotonic_ms();
    // Noted before the attempt, so that failed writes are spaced like successful ones.
    m_last_write = now;
    Draft d{m_screen, m_p.active_file, active_file_path(m_p),
            m_stamp,  m_p.clock.now(), {buffer.begin(), buffer.end()}};
    // Keeping a draft is a safeguard: a failure to write it never stops the
    // typing; the next input, or the next pause, tries again.
    DraftSlot& slot = m_p.draft_slot;
    const bool have_slot = slot.held() || claim_free_draft_slot(m_p.fs, m_p.drafts_dir, &slot).is_ok();
    if (have_slot && write_draft(m_p.fs, slot.draft_path(), d).is_ok()) {
        // m_last moves on only after a successful write. After a failure it keeps the older card,
        // so the change still counts as unwritten and a new due time is set.
        m_last = std::move(d.card);
        m_on_disk = true;
    } else {
        m_write_due = now + kDraftWriteMs;
    }
}

void DraftKeeper::sync() {
    // A waiting write is not left for its due time here, or the sync would put an older card on
    // disk.
    if (m_write_due)
        write_now();
    m_sync_due.reset();
    // A failed sync is ignored like a failed write, so it does not interrupt the typing.
    if (m_on_disk && m_p.draft_slot.held())
        (void)sync_draft(m_p.fs, m_p.draft_slot.draft_path());
}

}  // namespace notionex
