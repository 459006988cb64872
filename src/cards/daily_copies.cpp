/*
 * Keeps one dated copy per day of a file in a separate folder and prunes the oldest. The name
 * carries the whole record: keep() builds today's name and stops if it is taken, and copies_of()
 * finds earlier copies by the same pattern, whose text order is also their date order. Pruning
 * comes last, after the new copy is in place.
 */
#include "cards/daily_copies.h"

#include <algorithm>
#include <cstdio>

#include "cards/card_file_leftovers.h"
#include "platform/base/atomic_replace.h"
#include "platform/base/file_copy.h"

namespace notionex {

namespace {

constexpr size_t kDateSize = 10;  // "2027-01-04"

// NAME and .EXT of a file name ("" without an extension).
std::pair<std::string, std::string> stem_and_extension(const std::string& file_name) {
    const size_t dot = file_name.rfind('.');
    // A leading dot starts no extension: ".CRD" is all stem, and its copy is ".CRD-2027-01-04".
    if (dot == std::string::npos || dot == 0)
        return {file_name, ""};
    return {file_name.substr(0, dot), file_name.substr(dot)};
}

// Checks the shape only, so "2027-99-99" passes too.
bool is_date(std::string_view text) {
    if (text.size() != kDateSize || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9'))
            return false;
    return true;
}

}  // namespace

std::string daily_copy_name(const std::string& file_name, const DateTime& day) {
    const auto [stem, extension] = stem_and_extension(file_name);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.year, day.month, day.day);
    return stem + "-" + date + extension;
}

DailyCopies::DailyCopies(FileSystem& fs, Clock& clock, std::string folder)
    : m_fs(fs), m_clock(clock), m_folder(std::move(folder)) {}

std::vector<std::string> DailyCopies::copies_of(const std::string& file_name) {
    const auto [stem, extension] = stem_and_extension(file_name);
    std::vector<DirEntry> entries;
    std::vector<std::string> copies;
    if (!m_fs.list_directory(m_folder, &entries).is_ok())
        return copies;
    // The exact length keeps other files' copies out: for "IDEAS.CRD" it is 5 + 1 + 10 + 4 = 20,
    // while "IDEAS-OLD-2027-01-04.CRD" has 24.
    const size_t size = stem.size() + 1 + kDateSize + extension.size();
    for (const DirEntry& e : entries) {
        const std::string& n = e.name;
        if (!e.is_directory && n.size() == size && n.starts_with(stem + "-") && n.ends_with(extension) &&
            is_date(std::string_view(n).substr(stem.size() + 1, kDateSize)))
            copies.push_back(n);
    }
    // The dates sort as their text does.
    std::sort(copies.begin(), copies.end());
    return copies;
}

FsStatus DailyCopies::keep(const std::string& path, File& data) {
    const std::string file_name = path_basename(path);
    const std::string name = daily_copy_name(file_name, m_clock.now());
    const std::string target = path_join(m_folder, name);
    NameKind kind = NameKind::Missing;
    // A taken name returns success, so later changes on the same day leave the first copy as it
    // is.
    if (FsStatus st = m_fs.name_kind(target, &kind); !st.is_ok() || kind != NameKind::Missing)
        return st;
    if (!m_fs.directory_exists(m_folder)) {
        // The folder's name must last as the copy in it does.
        if (FsStatus st = m_fs.create_directories(m_folder, FolderAccess::OwnerOnly); !st.is_ok())
            return st;
        if (FsStatus st = m_fs.sync_directory(path_dirname(m_folder)); !st.is_ok())
            return st;
    }
    // Copies that a program which stopped was writing.
    (void)remove_leftovers(m_fs, m_folder);
    uint64_t size = 0;
    if (FsStatus st = data.size(&size); !st.is_ok())
        return st;
    AtomicReplace request;
    request.target = target;
    request.temporary = [&](unsigned n) { return copy_temporary_name(name, n); };
    request.tries = kCopyNameTries;
    // The name was free when checked above, but one that has appeared since must not be
    // overwritten.
    request.replace = ReplaceExisting::No;
    request.at_link = AtLink::ReplaceLink;
    request.new_file = private_file_attributes();
    ReplaceResult made = replace_atomically_filling(
        m_fs, request, [&](File& copy) { return copy_file_contents(data, copy, size); });
    if (!made.ok())
        return made.status;
    // The oldest go only once the new copy is durable.
    std::vector<std::string> copies = copies_of(file_name);
    // Adding on the left avoids an unsigned wrap when there are fewer copies than the limit. With
    // 16 copies, indexes 0 and 1 go; with 14, none. A failed removal is ignored, and that copy is
    // still among the oldest at the next pruning.
    for (size_t i = 0; i + kDailyCopiesKept < copies.size(); ++i)
        (void)m_fs.remove(path_join(m_folder, copies[i]));
    return FsStatus::ok();
}

}  // namespace notionex
