/*
 * Decides by name whether one file is a sync engine's conflict copy of another, and lists such
 * copies in a folder. The name is cut into stem, mark and extension, and the mark goes to one
 * matcher per engine until one accepts it. The matchers work on their own view of the text with
 * small helpers that consume what they match.
 */
#include "cards/conflict_copies.h"

#include <algorithm>
#include <cctype>

namespace notionex {
namespace {

// A name split at its last dot: "IDEAS.CRD" -> "IDEAS", ".CRD". A name whose
// only dot is its first character has no extension.
struct SplitName {
    // Both are views into the name that was split, so they must not outlive it.
    std::string_view stem, extension;
};

SplitName split_name(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// Consumes `count` decimal digits from the front of `text`.
bool take_digits(std::string_view& text, size_t count) {
    // The size test comes first, as the end iterator would otherwise lie beyond a short text. On
    // failure `text` is unchanged.
    if (text.size() < count || !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count),
                                            [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    text.remove_prefix(count);
    return true;
}

bool take(std::string_view& text, std::string_view expected) {
    if (!text.starts_with(expected))
        return false;
    text.remove_prefix(expected.size());
    return true;
}

// "YYYY-MM-DD"
bool take_dashed_date(std::string_view& text) {
    // A mismatch midway leaves the earlier parts consumed, so a caller has to give up on false.
    return take_digits(text, 4) && take(text, "-") && take_digits(text, 2) && take(text, "-") &&
           take_digits(text, 2);
}

// What follows NAME in a Syncthing copy: ".sync-conflict-YYYYMMDD-HHMMSS-DEVICE",
// the device its short id of letters and digits.
bool is_syncthing_mark(std::string_view mark) {
    // The device id must be tested for emptiness here, since all_of accepts an empty range.
    if (!take(mark, ".sync-conflict-") || !take_digits(mark, 8) || !take(mark, "-") ||
        !take_digits(mark, 6) || !take(mark, "-") || mark.empty())
        return false;
    return std::all_of(mark.begin(), mark.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// " (conflicted copy [USER ]YYYY-MM-DD HHMMSS)"
bool is_nextcloud_mark(std::string_view mark) {
    // Used for its length alone: the optional user name varies in length, so the date part is
    // found by counting 18 characters from the end.
    constexpr std::string_view kTail = "YYYY-MM-DD HHMMSS)";
    if (!take(mark, " (conflicted copy ") || mark.size() < kTail.size())
        return false;
    std::string_view tail = mark.substr(mark.size() - kTail.size());
    const std::string_view user = mark.substr(0, mark.size() - kTail.size());
    if (!user.empty() && (!user.ends_with(' ') || user.find(')') != std::string_view::npos))
        return false;
    return take_dashed_date(tail) && take(tail, " ") && take_digits(tail, 6) && tail == ")";
}

// " (HOST's conflicted copy YYYY-MM-DD)"
bool is_dropbox_mark(std::string_view mark) {
    constexpr std::string_view kTail = "'s conflicted copy YYYY-MM-DD)";
    // With `<=` a mark without any host name is refused.
    if (!take(mark, " (") || mark.size() <= kTail.size())
        return false;
    const std::string_view host = mark.substr(0, mark.size() - kTail.size());
    std::string_view tail = mark.substr(host.size());
    return host.find(')') == std::string_view::npos && take(tail, "'s conflicted copy ") &&
           take_dashed_date(tail) && tail == ")";
}

}  // namespace

bool is_conflict_copy_of(std::string_view copy, std::string_view file, SyncEngine* engine) {
    const SplitName f = split_name(file);
    // The length test also keeps stem and extension from overlapping: "X.X" starts with the stem
    // and ends with the extension of "X.X.X", and the subtraction below would wrap.
    if (f.stem.empty() || copy.size() <= file.size() || !copy.starts_with(f.stem) ||
        !copy.ends_with(f.extension))
        return false;
    const std::string_view mark =
        copy.substr(f.stem.size(), copy.size() - f.stem.size() - f.extension.size());
    SyncEngine found;
    if (is_syncthing_mark(mark))
        found = SyncEngine::Syncthing;
    else if (is_nextcloud_mark(mark))
        found = SyncEngine::Nextcloud;
    else if (is_dropbox_mark(mark))
        found = SyncEngine::Dropbox;
    else
        return false;
    // Written on a match only; otherwise the caller's value stays.
    if (engine != nullptr)
        *engine = found;
    return true;
}

std::vector<std::string> conflict_copies_of(FileSystem& fs, const std::string& path) {
    const std::string folder = path_dirname(path), name = path_basename(path);
    std::vector<DirEntry> entries;
    std::vector<std::string> copies;
    // A folder that can't be listed gives the same empty result as one without copies.
    if (!fs.list_directory(folder, &entries).is_ok())
        return copies;
    for (const DirEntry& e : entries) {
        NameKind kind = NameKind::Missing;
        const std::string copy = path_join(folder, e.name);
        if (!e.is_directory && is_conflict_copy_of(e.name, name) && fs.name_kind(copy, &kind).is_ok() &&
            kind == NameKind::RegularFile)
            copies.push_back(copy);
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

}  // namespace notionex
