#include "common/draft_slot.h"

#include <algorithm>
#include <charconv>

namespace notionex {
namespace {

std::string slot_name(unsigned number, std::string_view suffix) {
    return std::string(kDraftPrefix) + std::to_string(number) + std::string(suffix);
}

std::string lock_path_in(const std::string& dir, unsigned number) {
    return path_join(dir, slot_name(number, kDraftLockSuffix));
}

// The slot number of a draft's file name ("DRAFT-12.NXD" is 12); 0 for any
// other name.
unsigned number_of_draft_name(std::string_view name) {
    if (!name.starts_with(kDraftPrefix) || !name.ends_with(kDraftSuffix))
        return 0;
    const std::string_view digits =
        name.substr(kDraftPrefix.size(), name.size() - kDraftPrefix.size() - kDraftSuffix.size());
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    const bool whole = error == std::errc() && end == digits.data() + digits.size();
    // Written as the program writes it: no leading zeros.
    return whole && !digits.starts_with('0') ? number : 0;
}

}  // namespace

std::string draft_path_in(const std::string& dir, unsigned number) {
    return path_join(dir, slot_name(number, kDraftSuffix));
}

std::string set_aside_path_of(const std::string& draft_path) {
    std::string path = draft_path;
    if (path.ends_with(kDraftSuffix))
        path.resize(path.size() - kDraftSuffix.size());
    return path + std::string(kDraftSetAsideSuffix);
}

DraftSlot& DraftSlot::operator=(DraftSlot&& other) noexcept {
    if (this != &other) {
        release();
        m_fs = other.m_fs;
        m_dir = std::move(other.m_dir);
        m_number = other.m_number;
        m_lock = std::move(other.m_lock);
        other.m_number = 0;
    }
    return *this;
}

std::string DraftSlot::draft_path() const {
    return held() ? draft_path_in(m_dir, m_number) : std::string();
}

void DraftSlot::release() {
    if (!m_lock)
        return;
    // Removed while still locked: a program that has it open at this moment
    // finds the name gone once it holds the lock, and opens it anew.
    (void)m_fs->remove(lock_path_in(m_dir, m_number));
    m_lock.reset();
    m_number = 0;
}

FsStatus take_draft_slot(FileSystem& fs, const std::string& dir, unsigned number, DraftSlot* out) {
    const std::string lock = lock_path_in(dir, number);
    std::unique_ptr<File> file;
    const auto open = [&] {
        return fs.open_locked(lock, OpenMode::OpenOrCreate, Access::ReadWrite, LockKind::Exclusive, &file,
                              AtName::RefuseLink);
    };
    FsStatus st = open();
    // A link is no lock file the program made: it goes as a name.
    if (st.code() == FsCode::IsLink && fs.remove(lock).is_ok())
        st = open();
    if (!st.is_ok())
        return st;
    DraftSlot slot;
    slot.m_fs = &fs;
    slot.m_dir = dir;
    slot.m_number = number;
    slot.m_lock = std::move(file);
    *out = std::move(slot);
    return FsStatus::ok();
}

FsStatus claim_free_draft_slot(FileSystem& fs, const std::string& dir, DraftSlot* out) {
    if (!fs.directory_exists(dir))
        if (FsStatus made = fs.create_directories(dir, FolderAccess::OwnerOnly); !made.is_ok())
            return made;
    FsStatus last = FsStatus(FsCode::InUse, 0, dir + ": every draft slot is in use");
    for (unsigned n = 1; n <= kDraftSlotNumbers; ++n) {
        DraftSlot slot;
        const FsStatus st = take_draft_slot(fs, dir, n, &slot);
        if (st.code() == FsCode::InUse)
            continue;
        if (!st.is_ok())
            return st;
        NameKind kind = NameKind::Other;
        if (fs.name_kind(slot.draft_path(), &kind).is_ok() && kind == NameKind::Missing) {
            *out = std::move(slot);
            return FsStatus::ok();
        }
        // A draft waits there for the next start's offer: the slot is let go
        // as it was.
    }
    return last;
}

std::vector<unsigned> kept_draft_numbers(FileSystem& fs, const std::string& dir) {
    std::vector<DirEntry> entries;
    std::vector<unsigned> numbers;
    if (!fs.list_directory(dir, &entries).is_ok())
        return numbers;
    for (const DirEntry& e : entries)
        if (const unsigned n = number_of_draft_name(e.name); n != 0)
            numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace notionex
