#include "cards/trash.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "cards/conflict_copies.h"
#include "platform/base/atomic_replace.h"

namespace notionex {
namespace {

// How often a program that finds the trash held looks again.
constexpr int kTrashWaitStepMs = 10;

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

int hex_digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<CardStamp> stamp_of_hex(std::string_view hex) {
    if (hex.size() != 16)
        return std::nullopt;
    CardStamp s;
    for (size_t i = 0; i < 8; ++i) {
        const int high = hex_digit(hex[i * 2]), low = hex_digit(hex[i * 2 + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        s.bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return s;
}

// --- The path of an origin line --------------------------------------------------

// A path that a line could not hold as it stands: one with a line break, or
// one that would read as a quoted path.
bool needs_quotes(std::string_view path) {
    return path.find_first_of("\r\n") != std::string_view::npos || path.starts_with('"');
}

std::string quoted_path(std::string_view path) {
    std::string out = "\"";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7F) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// The path a quoted field stands for; nullopt when it is not one (a path
// written as it stands, as every line was before paths were quoted).
std::optional<std::string> unquoted_path(std::string_view field) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < field.size(); ++i) {
        const char c = field[i];
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i + 1 >= field.size())
            return std::nullopt;
        switch (field[i]) {
            case '\\':
            case '"':
                out += field[i];
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                if (i + 3 >= field.size())
                    return std::nullopt;
                const int high = hex_digit(field[i + 1]), low = hex_digit(field[i + 2]);
                if (high < 0 || low < 0)
                    return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

// --- The origins file -------------------------------------------------------------

std::vector<TrashOrigin> parse_origins(std::string_view text) {
    std::vector<TrashOrigin> origins;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() < 35 || line[16] != ' ' || line[33] != ' ')
            continue;
        const auto trash_stamp = stamp_of_hex(line.substr(0, 16));
        const auto stamp = stamp_of_hex(line.substr(17, 16));
        if (!trash_stamp || !stamp)
            continue;
        const std::string_view field = line.substr(34);
        origins.push_back({*trash_stamp, *stamp, unquoted_path(field).value_or(std::string(field))});
    }
    return origins;
}

// Reads the origins beside the trash, never through a link: a missing file,
// or a link at its name (which the next write replaces), holds none. Any
// other failure is reported, so that origins which cannot be read are never
// written over with fewer.
[[nodiscard]] FsStatus read_origins(FileSystem& fs, const std::string& trash_path,
                                    std::vector<TrashOrigin>* out) {
    std::vector<uint8_t> bytes;
    out->clear();
    const FsStatus st = fs.read_whole_file(trash_origins_path(trash_path), &bytes,
                                           FileSystem::kWholeFileLimit, AtName::RefuseLink);
    if (st.code() == FsCode::NotFound || st.code() == FsCode::IsLink)
        return FsStatus::ok();
    if (!st.is_ok())
        return st;
    *out = parse_origins(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return FsStatus::ok();
}

// Replaces the origins file as a whole, as a plain copy put in place (a link
// at its name is replaced as a name; a new one is its owner's alone, as the
// trash is). Device errors go to `errors`.
[[nodiscard]] FsStatus write_origins(FileSystem& fs, const std::string& trash_path,
                                     const std::vector<TrashOrigin>& origins, DeviceErrorHandler* errors) {
    std::string text;
    for (const TrashOrigin& o : origins)
        text += hex_of(o.trash_stamp) + ' ' + hex_of(o.stamp) + ' ' +
                (needs_quotes(o.file) ? quoted_path(o.file) : o.file) + '\n';
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return replace_with_copy(fs, trash_origins_path(trash_path), std::span<const uint8_t>(bytes, text.size()),
                             AtLink::ReplaceLink, errors, private_file_attributes())
        .status;
}

// --- The trash file -----------------------------------------------------------------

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

TrashResult origins_failed(const std::string& trash_path, const FsStatus& st) {
    TrashResult r = failed(TrashStatus::CannotWriteOrigins, problem_of(st, FileRequest::MakeFile));
    r.origins_name = path_basename(trash_origins_path(trash_path));
    return r;
}

// Opens the trash without following a link at its name, waiting a moment for
// another program that is changing it. What stands at the name is looked at
// first, so that a link, a folder or a FIFO is named as what it is (the open
// itself refuses one planted after the look all the same).
TrashResult open_trash(FileSystem& fs, Clock& clock, CardFile& trash, CardOpenMode mode,
                       const std::string& trash_path, CardLayout& layout) {
    NameKind kind = NameKind::Missing;
    if (fs.name_kind(trash_path, &kind).is_ok() && kind != NameKind::Missing &&
        kind != NameKind::RegularFile) {
        TrashResult r =
            failed(TrashStatus::CannotOpenTrash, FileProblem::NotRegularFile, OpenStatus::NotCardFile);
        r.trash_kind = kind;
        return r;
    }
    trash.set_at_name(AtName::RefuseLink);
    const uint64_t start = clock.monotonic_ms();
    for (;;) {
        const OpenStatus st = trash.open(mode, trash_path, layout);
        if (st == OpenStatus::Success)
            return {};
        const TrashResult refused = failed(TrashStatus::CannotOpenTrash, trash.last_problem(), st);
        // Made by another program at the moment this one would have made it:
        // opened as it is.
        if (st == OpenStatus::CannotCreate && mode == CardOpenMode::OpenOrCreate &&
            fs.name_kind(trash_path, &kind).is_ok() && kind == NameKind::RegularFile &&
            clock.monotonic_ms() - start < static_cast<uint64_t>(kTrashWaitMs))
            continue;
        if (st != OpenStatus::InUse)
            return refused;
        // Held by another program: its lock alone is looked at until it lets
        // the trash go (an open would sweep the folder each time).
        for (;;) {
            if (clock.monotonic_ms() - start >= static_cast<uint64_t>(kTrashWaitMs))
                return refused;
            clock.sleep_ms(kTrashWaitStepMs);
            std::unique_ptr<File> probe;
            if (fs.open_locked(trash_path, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Exclusive,
                               &probe, AtName::RefuseLink)
                    .code() != FsCode::InUse)
                break;
        }
    }
}

// The position of the card of `file` that has `stamp` and, in `layout`'s
// buffer, the bytes of `card`; 0 when there is none.
uint32_t position_of(CardFile& file, CardLayout& layout, const CardStamp& stamp,
                     std::span<const uint8_t> card) {
    const uint32_t count = file.count_and_position().count;
    (void)file.move(MoveMode::First);
    for (uint32_t n = 1; n <= count; ++n, (void)file.move(MoveMode::Next)) {
        CardStamp s;
        if (file.read_stamp(&s) != CardStatus::Success || s != stamp)
            continue;
        if (file.read() == CardStatus::Success &&
            std::equal(card.begin(), card.end(), layout.buffer().begin()))
            return n;
    }
    return 0;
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
    std::vector<TrashOrigin> origins;
    if (!read_origins(fs, trash_path, &origins).is_ok())
        origins.clear();
    return origins;
}

std::vector<DeletedCard> cards_deleted_from(FileSystem& fs, Clock& clock, const std::string& trash_path,
                                            std::string_view file_name) {
    // The trash's card of each origin that names a file of that name, by its
    // stamp in the trash.
    std::map<std::array<uint8_t, 8>, CardStamp> wanted;
    std::vector<std::string> origins = conflict_copies_of(fs, trash_origins_path(trash_path));
    origins.insert(origins.begin(), trash_origins_path(trash_path));
    for (const std::string& nxt : origins)
        for (const TrashOrigin& o : read_trash_origins(fs, nxt))
            if (path_basename(o.file) == file_name)
                wanted.emplace(o.trash_stamp.bytes, o.stamp);
    std::vector<DeletedCard> deleted;
    if (wanted.empty())
        return deleted;
    std::vector<std::string> trashes = conflict_copies_of(fs, trash_path);
    trashes.insert(trashes.begin(), trash_path);
    for (const std::string& path : trashes) {
        CardLayout layout = CardLayout::ideas();
        CardFile trash(fs, clock);
        trash.set_at_name(AtName::RefuseLink);
        if (trash.open(CardOpenMode::ReadOnly, path, layout) != OpenStatus::Success)
            continue;
        const std::vector<CardStamp> stamps = stamps_of(trash);
        for (uint32_t n = 1; n <= stamps.size(); ++n) {
            const auto it = wanted.find(stamps[n - 1].bytes);
            if (it == wanted.end())
                continue;
            (void)trash.move(MoveMode::ToNumber, n);
            if (trash.read() == CardStatus::Success)
                deleted.push_back({it->second, {layout.buffer().begin(), layout.buffer().end()}});
        }
        (void)trash.close();
    }
    return deleted;
}

TrashResult put_in_trash(FileSystem& fs, Clock& clock, const std::string& trash_path,
                         std::span<const uint8_t> card, const CardStamp& stamp, const std::string& from,
                         DeviceErrorHandler* errors) {
    CardLayout layout = CardLayout::ideas();
    if (card.size() != layout.buffer_size())
        return failed(TrashStatus::CannotWrite);
    CardFile trash(fs, clock, errors);
    if (TrashResult r = open_trash(fs, clock, trash, CardOpenMode::OpenOrCreate, trash_path, layout); !r.ok())
        return r;
    // From here to the close the trash is held: the origins are read and
    // written back under its lock, so no other program's line is lost.
    std::vector<TrashOrigin> origins;
    if (const FsStatus st = read_origins(fs, trash_path, &origins); !st.is_ok())
        return origins_failed(trash_path, st);
    std::copy(card.begin(), card.end(), layout.buffer().begin());
    (void)trash.move(MoveMode::End);
    if (trash.append() != CardStatus::Success)
        return failed(TrashStatus::CannotWrite);
    CardStamp trash_stamp;
    (void)trash.read_stamp(&trash_stamp);

    // The oldest cards go together, as one change, once the trash holds
    // more than its limit and a batch.
    bool trimmed = false;
    if (const uint32_t count = trash.count_and_position().count; count > kTrashLimit + kTrashDropBatch) {
        (void)trash.move(MoveMode::First);
        trimmed = trash.remove(count - kTrashLimit) == CardStatus::Success;
    }
    origins = still_held(std::move(origins), stamps_of(trash));
    origins.push_back({trash_stamp, stamp, from});
    if (const FsStatus st = write_origins(fs, trash_path, origins, errors); !st.is_ok()) {
        // A card whose file is not noted could not go back by itself: it
        // leaves the trash again, and the delete is refused with the reason.
        (void)trash.move(MoveMode::ToNumber, trash.count_and_position().count);
        (void)trash.remove();
        return origins_failed(trash_path, st);
    }
    if (trimmed)
        (void)trash.pack();  // a file that is not packed is whole all the same
    if (trash.close() != CloseStatus::Success)
        return failed(TrashStatus::CannotWrite);
    return {};
}

TrashResult restore_from_trash(FileSystem& fs, Clock& clock, const std::string& trash_path, uint32_t number,
                               const std::string& to, const CardStamp* expected) {
    CardLayout layout = CardLayout::ideas();
    CardFile trash(fs, clock);
    if (TrashResult r = open_trash(fs, clock, trash, CardOpenMode::OpenExisting, trash_path, layout); !r.ok())
        return r;
    if (expected) {
        const uint32_t count = trash.count_and_position().count;
        number = 0;
        (void)trash.move(MoveMode::First);
        for (uint32_t n = 1; n <= count && number == 0; ++n, (void)trash.move(MoveMode::Next)) {
            CardStamp s;
            if (trash.read_stamp(&s) == CardStatus::Success && s == *expected)
                number = n;
        }
    }
    if (number == 0 || number > trash.count_and_position().count)
        return failed(TrashStatus::NoSuchCard);
    (void)trash.move(MoveMode::ToNumber, number);
    CardStamp trash_stamp;
    if (trash.read() != CardStatus::Success || trash.read_stamp(&trash_stamp) != CardStatus::Success)
        return failed(TrashStatus::CannotWrite);
    const std::span<const uint8_t> card = layout.buffer();

    std::vector<TrashOrigin> origins;
    if (const FsStatus st = read_origins(fs, trash_path, &origins); !st.is_ok())
        return origins_failed(trash_path, st);
    const auto origin = std::find_if(origins.begin(), origins.end(),
                                     [&](const TrashOrigin& o) { return o.trash_stamp == trash_stamp; });
    // Its own file must still be there: one that was renamed or removed is
    // never made anew under the old name, the user names the file instead.
    std::string target = to;
    CardOpenMode mode = CardOpenMode::OpenOrCreate;
    if (target.empty()) {
        if (origin == origins.end())
            return failed(TrashStatus::NoTarget);
        target = origin->file;
        mode = CardOpenMode::OpenExisting;
    }
    // The card goes back with the stamp it had in its file (the trash's own
    // when that is not known), by which a second restore finds it there.
    const CardStamp stamp = origin != origins.end() ? origin->stamp : trash_stamp;

    CardLayout target_layout = CardLayout::ideas();
    CardFile file(fs, clock);
    if (const OpenStatus st = file.open(mode, target, target_layout); st != OpenStatus::Success) {
        TrashResult r =
            failed(st == OpenStatus::NotFound ? TrashStatus::TargetGone : TrashStatus::CannotOpenTarget,
                   file.last_problem(), st);
        r.target = target;
        return r;
    }
    // The card is to go into it: a file whose work files cannot be made (its
    // folder read-only, the disk full) is refused as one that cannot be opened.
    if (!file.prepare_changes().is_ok()) {
        TrashResult r = failed(TrashStatus::CannotOpenTarget, file.last_problem(), OpenStatus::NotCardFile);
        r.target = target;
        return r;
    }
    TrashResult result;
    result.target = target;
    result.already_there = position_of(file, target_layout, stamp, card) != 0;
    if (!result.already_there) {
        std::copy(card.begin(), card.end(), target_layout.buffer().begin());
        (void)file.move(MoveMode::End);
        if (file.append_keeping_stamp(stamp) != CardStatus::Success)
            return failed(TrashStatus::CannotWrite);
    }
    if (file.close() != CloseStatus::Success)
        return failed(TrashStatus::CannotWrite);

    // Safely in its file: now it leaves the trash.
    (void)trash.move(MoveMode::ToNumber, number);
    if (trash.remove() != CardStatus::Success)
        return failed(TrashStatus::CannotWrite);
    (void)trash.pack();
    // A line left for a card that is gone is passed over by the next change.
    (void)write_origins(fs, trash_path, still_held(std::move(origins), stamps_of(trash)), nullptr);
    if (trash.close() != CloseStatus::Success)
        return failed(TrashStatus::CannotWrite);
    return result;
}

TrashResult empty_trash(FileSystem& fs, Clock& clock, const std::string& trash_path) {
    CardLayout layout = CardLayout::ideas();
    CardFile trash(fs, clock);
    // Only a trash is emptied: a file of another kind under its name stays,
    // and so does the trash when its origins file cannot be replaced.
    if (fs.file_exists(trash_path)) {
        if (TrashResult r = open_trash(fs, clock, trash, CardOpenMode::OpenExisting, trash_path, layout);
            !r.ok())
            return r;
        if (trash.close() != CloseStatus::Success)
            return failed(TrashStatus::CannotWrite);
    }
    std::vector<TrashOrigin> origins;
    if (const FsStatus st = read_origins(fs, trash_path, &origins); !st.is_ok())
        return origins_failed(trash_path, st);
    if (TrashResult r = open_trash(fs, clock, trash, CardOpenMode::Create, trash_path, layout); !r.ok())
        return r;
    if (const FsStatus st = write_origins(fs, trash_path, {}, nullptr); !st.is_ok())
        return origins_failed(trash_path, st);
    if (trash.close() != CloseStatus::Success)
        return failed(TrashStatus::CannotWrite);
    return {};
}

std::string trash_problem_text(const TrashResult& r) {
    const std::string_view problem = to_string(r.problem);
    const std::string because = problem.empty() ? std::string() : " (" + std::string(problem) + ")";
    switch (r.status) {
        case TrashStatus::Success:
            return {};
        case TrashStatus::CannotOpenTrash:
            switch (r.trash_kind) {
                case NameKind::Link:
                    return "the trash is a link, which is never followed";
                case NameKind::Directory:
                    return "the trash is a folder, not a file";
                case NameKind::Other:
                    return "the trash is a FIFO, a device or a socket, not a file";
                case NameKind::Missing:
                case NameKind::RegularFile:
                    break;
            }
            if (r.problem == FileProblem::NotRegularFile)
                return "the trash is a link, a folder or a device, not a file";
            if (r.open_status == OpenStatus::NotCardFile && r.problem == FileProblem::None)
                return "the trash is not an idea file, or it is damaged";
            if (r.open_status == OpenStatus::LayoutMismatch)
                return "the trash is not an idea file";
            return "the trash cannot be opened" + because;
        case TrashStatus::CannotWrite:
            return "a card could not be written (the disk may be full)";
        case TrashStatus::CannotWriteOrigins:
            if (r.problem == FileProblem::NotRegularFile)
                return r.origins_name + ": " + std::string(problem);
            return r.origins_name +
                   (problem.empty() ? " cannot be read or written" : " cannot be written" + because);
        case TrashStatus::NoSuchCard:
            return "the trash has no card of that number";
        case TrashStatus::CannotOpenTarget:
            return "the file to restore into cannot be opened" + because;
        case TrashStatus::NoTarget:
            return "the file this card came from is not known: name one with --to FILE";
        case TrashStatus::TargetGone:
            return "the file this card came from is not there any more (renamed or removed): name one with "
                   "--to FILE";
    }
    return {};
}

}  // namespace notionex
