/*
 * Keeps deleted ideas in a trash card file, puts them back into a card file on request, and tracks
 * where each came from in a text file beside the trash. The two are tied together only by the
 * stamp a card has in the trash. Each change to the trash therefore ends the same way: the
 * remaining stamps are collected while the trash is open, the trash is closed, and the origins are
 * rewritten for those stamps. A card is always written to its destination before it is removed
 * from its source. Failures come back as a TrashResult that trash_problem_text turns into a
 * sentence.
 */
#include "cards/trash.h"

#include <algorithm>
#include <cstdio>

#include "platform/atomic_replace.h"

namespace notionex {
namespace {

// Two lower-case digits a byte, zero-padded, so byte 10 gives "0a" and the 8 bytes of a stamp
// always fill 16 characters. The fixed width is what lets read_trash_origins cut a line by
// position. The buffer holds the two digits and the closing NUL.
std::string hex_of(const CardStamp& s) {
    std::string out;
    char buf[3];
    for (uint8_t b : s.bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// The inverse of hex_of, and as strict: exactly 16 digits, lower case only. Anything else gives no
// stamp, which makes the caller pass over the line.
std::optional<CardStamp> stamp_of_hex(std::string_view hex) {
    if (hex.size() != 16)
        return std::nullopt;
    CardStamp s;
    for (size_t i = 0; i < 8; ++i) {
        unsigned v = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char c = hex[i * 2 + j];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return std::nullopt;
            // The high digit comes first: "3f" gives 3, then 3 * 16 + 15 = 63.
            v = v * 16 + static_cast<unsigned>(d);
        }
        s.bytes[i] = static_cast<uint8_t>(v);
    }
    return s;
}

// Writes the whole list anew, so callers must pass every origin that is to survive, not just a new
// one. The path stands last on the line because it may hold blanks itself; the two stamps before
// it cannot.
[[nodiscard]] FsStatus write_trash_origins(FileSystem& fs, const std::string& trash_path,
                                           const std::vector<TrashOrigin>& origins) {
    std::string text;
    for (const TrashOrigin& o : origins)
        text += hex_of(o.trash_stamp) + ' ' + hex_of(o.stamp) + ' ' + o.file + '\n';
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return replace_with_copy(fs, trash_origins_path(trash_path), std::span<const uint8_t>(bytes, text.size()))
        .status;
}

// The stamps of every card of an open file, in card order.
std::vector<CardStamp> stamps_of(CardFile& file) {
    std::vector<CardStamp> stamps;
    const uint32_t count = file.count_and_position().count;
    (void)file.move(MoveMode::First);
    // Walks by the count taken at the start, one move per card. A card whose stamp cannot be read
    // is left out but still stepped over, so the result can be shorter than the count. The walk
    // moves the file's current card, so callers must position again before working on a particular
    // one.
    for (uint32_t n = 1; n <= count; ++n) {
        CardStamp s;
        if (file.read_stamp(&s) == CardStatus::Success)
            stamps.push_back(s);
        (void)file.move(MoveMode::Next);
    }
    return stamps;
}

// Keeps the origins of the cards the trash still holds.
std::vector<TrashOrigin> still_held(std::vector<TrashOrigin> origins, const std::vector<CardStamp>& stamps) {
    // Origins are matched by the stamp in the trash, not by the stamp in the old file, which says
    // nothing about what the trash holds.
    std::erase_if(origins, [&](const TrashOrigin& o) {
        return std::find(stamps.begin(), stamps.end(), o.trash_stamp) == stamps.end();
    });
    return origins;
}

TrashResult failed(TrashStatus status, FileProblem problem = FileProblem::None,
                   OpenStatus open_status = OpenStatus::Success) {
    TrashResult r;
    r.status = status;
    r.problem = problem;
    r.open_status = open_status;
    return r;
}

}  // namespace

// The dot is looked for in the last part of the path only, so a dot in a folder's name is left
// alone: "/a.b/TRASH" gives "/a.b/TRASH.NXT". Only the last extension is replaced.
std::string trash_origins_path(const std::string& trash_path) {
    const std::string dir = path_dirname(trash_path), name = path_basename(trash_path);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    return path_join(dir, stem + ".NXT");
}

std::vector<TrashOrigin> read_trash_origins(FileSystem& fs, const std::string& trash_path) {
    std::vector<uint8_t> bytes;
    std::vector<TrashOrigin> origins;
    if (!fs.read_whole_file(trash_origins_path(trash_path), &bytes).is_ok())
        return origins;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line counts even without a line end; pos then lands past the text and the loop
        // stops.
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Fixed places in a line: the first stamp at 0 to 15, a blank at 16, the second stamp at
        // 17 to 32, a blank at 33 and the path from 34. With a path of at least one character that
        // makes 35. The size is tested first, so the indexing after it stays inside the line.
        if (line.size() < 35 || line[16] != ' ' || line[33] != ' ')
            continue;
        const auto trash_stamp = stamp_of_hex(line.substr(0, 16));
        const auto stamp = stamp_of_hex(line.substr(17, 16));
        if (trash_stamp && stamp)
            origins.push_back({*trash_stamp, *stamp, std::string(line.substr(34))});
    }
    return origins;
}

// The steps depend on their order: append, read the new card's stamp while it is still the current
// one, trim, collect the stamps, close, and only then write the origins. A failure up to the close
// is reported as a failed put; what follows it is not.
TrashResult put_in_trash(FileSystem& fs, Clock& clock, const std::string& trash_path,
                         std::span<const uint8_t> card, const CardStamp& stamp, const std::string& from,
                         DeviceErrorHandler* errors) {
    CardLayout layout = CardLayout::ideas();
    CardFile trash(fs, clock, errors);
    if (const OpenStatus st = trash.open(CardOpenMode::OpenOrCreate, trash_path, layout);
        st != OpenStatus::Success)
        return failed(TrashStatus::CannotOpenTrash, trash.last_problem(), st);
    // The card must be exactly as long as the idea layout's buffer, since it is copied over that
    // buffer and append takes the record from there.
    if (card.size() != layout.buffer_size())
        return failed(TrashStatus::CannotWrite);
    std::copy(card.begin(), card.end(), layout.buffer().begin());
    (void)trash.move(MoveMode::End);
    if (trash.append() != CardStatus::Success)
        return failed(TrashStatus::CannotWrite);
    CardStamp trash_stamp;
    (void)trash.read_stamp(&trash_stamp);

    // The oldest cards go once the trash holds more than its limit.
    bool trimmed = false;
    // Normally one pass: with a limit of 1000, the append makes 1001 cards and removing the first
    // leaves 1000. A trash that was already larger is cut down here too. New cards go to the end,
    // so the first is the oldest. A failed removal ends the loop, as the count might otherwise
    // never fall.
    while (trash.count_and_position().count > kTrashLimit) {
        (void)trash.move(MoveMode::First);
        if (trash.remove() != CardStatus::Success)
            break;
        trimmed = true;
    }
    if (trimmed)
        (void)trash.pack();  // a file that is not packed is whole all the same
    const std::vector<CardStamp> stamps = stamps_of(trash);
    if (trash.close() != CloseStatus::Success)
        return failed(TrashStatus::CannotWrite);

    // Filtering by the stamps left after trimming drops the lines of the cards just trimmed. The
    // new card has no line in the file yet, so it is added afterwards.
    std::vector<TrashOrigin> origins = still_held(read_trash_origins(fs, trash_path), stamps);
    origins.push_back({trash_stamp, stamp, from});
    // The card is in the trash; a line that cannot be written only leaves its
    // file unknown, and the delete goes on.
    (void)write_trash_origins(fs, trash_path, origins);
    return {};
}

// Works in two halves: read the card and append it to the target, then take it out of the trash.
// Until the target is closed successfully the trash is unchanged, so an earlier failure loses
// nothing. A CannotWrite from the second half means the card is already back in its file and may
// also still be in the trash.
TrashResult restore_from_trash(FileSystem& fs, Clock& clock, const std::string& trash_path, uint32_t number,
                               const std::string& to) {
    CardLayout layout = CardLayout::ideas();
    CardFile trash(fs, clock);
    if (const OpenStatus st = trash.open(CardOpenMode::OpenExisting, trash_path, layout);
        st != OpenStatus::Success)
        return failed(TrashStatus::CannotOpenTrash, trash.last_problem(), st);
    // Numbers start at 1, so 0 is refused like one past the end, before the move.
    if (number == 0 || number > trash.count_and_position().count)
        return failed(TrashStatus::NoSuchCard);
    (void)trash.move(MoveMode::ToNumber, number);
    CardStamp trash_stamp;
    if (trash.read() != CardStatus::Success || trash.read_stamp(&trash_stamp) != CardStatus::Success)
        return failed(TrashStatus::CannotWrite);

    std::vector<TrashOrigin> origins = read_trash_origins(fs, trash_path);
    const auto origin = std::find_if(origins.begin(), origins.end(),
                                     [&](const TrashOrigin& o) { return o.trash_stamp == trash_stamp; });
    std::string target = to;
    // The recorded origin matters only when the caller names no file; a card without an origin can
    // still be restored to a named one.
    if (target.empty()) {
        if (origin == origins.end())
            return failed(TrashStatus::NoTarget);
        target = origin->file;
    }

    // The target gets a layout of its own, so opening it leaves alone the buffer that holds the
    // card read from the trash.
    CardLayout target_layout = CardLayout::ideas();
    CardFile file(fs, clock);
    if (const OpenStatus st = file.open(CardOpenMode::OpenOrCreate, target, target_layout);
        st != OpenStatus::Success)
        return failed(TrashStatus::CannotOpenTarget, file.last_problem(), st);
    std::copy(layout.buffer().begin(), layout.buffer().end(), target_layout.buffer().begin());
    (void)file.move(MoveMode::End);
    // The close counts as part of the write: the card leaves the trash only when both have
    // succeeded.
    if (file.append() != CardStatus::Success || file.close() != CloseStatus::Success)
        return failed(TrashStatus::CannotWrite);

    // Back in its file: now it leaves the trash.
    (void)trash.move(MoveMode::ToNumber, number);
    if (trash.remove() != CardStatus::Success)
        return failed(TrashStatus::CannotWrite);
    (void)trash.pack();
    const std::vector<CardStamp> stamps = stamps_of(trash);
    if (trash.close() != CloseStatus::Success)
        return failed(TrashStatus::CannotWrite);
    (void)write_trash_origins(fs, trash_path, still_held(std::move(origins), stamps));
    // The target is a copy of the path, so it outlives the origins list moved away just before.
    TrashResult r;
    r.target = target;
    return r;
}

// Create mode replaces the trash with a file without cards. Here the origins write is reported
// when it fails, unlike in the other two operations, where the card itself is what matters.
TrashResult empty_trash(FileSystem& fs, Clock& clock, const std::string& trash_path) {
    CardLayout layout = CardLayout::ideas();
    CardFile trash(fs, clock);
    if (const OpenStatus st = trash.open(CardOpenMode::Create, trash_path, layout); st != OpenStatus::Success)
        return failed(TrashStatus::CannotOpenTrash, trash.last_problem(), st);
    if (trash.close() != CloseStatus::Success)
        return failed(TrashStatus::CannotWrite);
    if (!write_trash_origins(fs, trash_path, {}).is_ok())
        return failed(TrashStatus::CannotWrite);
    return {};
}

// The problem is added in brackets only where an open failed, and only when it has a text. Success
// gives an empty string. The switch has no default, so compilers that check enum switches can
// point out a status added without a sentence.
std::string trash_problem_text(const TrashResult& r) {
    const std::string_view problem = to_string(r.problem);
    const std::string because = problem.empty() ? std::string() : " (" + std::string(problem) + ")";
    switch (r.status) {
        case TrashStatus::Success:
            return {};
        case TrashStatus::CannotOpenTrash:
            return "the trash cannot be opened" + because;
        case TrashStatus::CannotWrite:
            return "a card could not be written (the disk may be full)";
        case TrashStatus::NoSuchCard:
            return "the trash has no card of that number";
        case TrashStatus::CannotOpenTarget:
            return "the file to restore into cannot be opened" + because;
        case TrashStatus::NoTarget:
            return "the file this card came from is not known: name one with --to FILE";
    }
    return {};
}

}  // namespace notionex
