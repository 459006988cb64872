#include "cards/card_file_leftovers.h"

#include <optional>
#include <set>

#include "cards/card_file_format.h"
#include "platform/base/atomic_replace.h"

namespace notionex {
namespace {

bool ends_with(const std::string& s, std::string_view end) {
    return s.size() > end.size() && std::string_view(s).substr(s.size() - end.size()) == end;
}

std::string without_end(const std::string& s, std::string_view end) {
    return s.substr(0, s.size() - end.size());
}

// The work index numbers that the card files in `dir` which were left open
// name in their headers: those work index files hold the only index of their
// file until it is recovered.
std::set<unsigned> named_work_indexes(FileSystem& fs, const std::string& dir,
                                      const std::vector<DirEntry>& entries) {
    std::set<unsigned> named;
    for (const auto& e : entries) {
        if (e.is_directory || is_leftover_name(e.name))
            continue;
        std::unique_ptr<File> file;
        if (!fs.open(path_join(dir, e.name), OpenMode::OpenExisting, Access::ReadOnly, &file).is_ok())
            continue;
        std::array<uint8_t, kCardHeaderSize> bytes{};
        size_t got = 0;
        if (!file->read_at(0, bytes, &got).is_ok() || got != bytes.size())
            continue;
        const CardFileHeader header = CardFileHeader::decode(bytes);
        if (header.has_signature() && header.work_file_number() != 0)
            named.insert(header.work_file_number());
    }
    return named;
}

}  // namespace

namespace {

// The number of a work index file or of its journal; 0 for other names.
unsigned work_file_number(const std::string& name) {
    if (ends_with(name, kWorkJournalSuffix))
        return work_index_number(without_end(name, kWorkJournalSuffix));
    return work_index_number(name);
}

}  // namespace

bool is_leftover_name(const std::string& name) {
    if (ends_with(name, kWorkIndexUpdateSuffix))
        return work_file_number(without_end(name, kWorkIndexUpdateSuffix)) != 0;
    return work_file_number(name) != 0 || is_temporary_card_file_name(name) || ends_with(name, kCopySuffix);
}

LeftoverSweep remove_leftovers(FileSystem& fs, const std::string& dir) {
    LeftoverSweep sweep;
    std::vector<DirEntry> entries;
    if (!fs.list_directory(dir, &entries).is_ok())
        return sweep;
    std::optional<std::set<unsigned>> named;  // looked up once it is needed
    for (const auto& e : entries) {
        if (e.is_directory || !is_leftover_name(e.name))
            continue;
        const std::string path = path_join(dir, e.name);
        // A FIFO, device, socket or link under such a name was never made by
        // a program writing card files (their files are made exclusively, as
        // regular files), nor needed by one: the name is removed without
        // opening what it stands for.
        if (NameKind kind = NameKind::RegularFile;
            fs.name_kind(path, &kind).is_ok() && (kind == NameKind::Other || kind == NameKind::Link)) {
            if (fs.remove(path).is_ok())
                sweep.removed.push_back(path);
            else
                sweep.kept.push_back(path);
            continue;
        }
        if (const unsigned n = work_file_number(e.name); n != 0) {
            if (!named)
                named = named_work_indexes(fs, dir, entries);
            if (named->count(n) != 0) {
                sweep.kept.push_back(path);
                continue;
            }
        }
        if (fs.remove_unheld(path).is_ok())
            sweep.removed.push_back(path);
        else
            sweep.kept.push_back(path);
    }
    if (!sweep.removed.empty())
        (void)fs.sync_directory(dir);
    return sweep;
}

}  // namespace notionex
