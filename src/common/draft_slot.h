#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_system.h"

namespace notionex {

// The drafts of the programs that run at once lie side by side in the drafts
// folder, one slot each, numbered from 1:
//   DRAFT-n.NXD      the draft (common/draft.h), written beside its place as
//                    DRAFT-n.NXD.~NX and renamed over it
//   DRAFT-n.BAD      a draft that could not be read, set aside
//   DRAFT-n.LCK      empty; the program that owns the slot holds it locked
//                    (exclusively) for as long as it runs
// A draft belongs to the program that holds its slot's lock: no other program
// offers it, sets it aside or removes it. A draft whose lock nobody holds was
// left by a program that ended without removing it (it was killed, the power
// went, or its window was closed on "Leave without saving"), and the next
// program that takes its lock offers it. The lock goes with the process, so
// a program that crashed lets its slot go by itself.
inline constexpr std::string_view kDraftPrefix = "DRAFT-";
inline constexpr std::string_view kDraftSuffix = ".NXD";
inline constexpr std::string_view kDraftLockSuffix = ".LCK";
inline constexpr std::string_view kDraftSetAsideSuffix = ".BAD";
// How many slot numbers a program tries for its own draft.
inline constexpr unsigned kDraftSlotNumbers = 999;

// DIR/DRAFT-n.NXD.
std::string draft_path_in(const std::string& dir, unsigned number);
// Where the draft at `draft_path` is set aside: the same name ending in .BAD.
std::string set_aside_path_of(const std::string& draft_path);

// One slot, held: the lock taken on its lock file. Letting it go removes the
// lock file (a program that opens it meanwhile makes it anew, see
// FileSystem::open_locked) and leaves the draft, if any, to the next start.
class DraftSlot {
  public:
    DraftSlot() = default;
    ~DraftSlot() { release(); }
    DraftSlot(DraftSlot&& other) noexcept { *this = std::move(other); }
    DraftSlot& operator=(DraftSlot&& other) noexcept;
    DraftSlot(const DraftSlot&) = delete;
    DraftSlot& operator=(const DraftSlot&) = delete;

    bool held() const { return m_lock != nullptr; }
    unsigned number() const { return m_number; }
    // The slot's draft; empty while the slot is not held.
    std::string draft_path() const;
    void release();

  private:
    friend FsStatus take_draft_slot(FileSystem& fs, const std::string& dir, unsigned number, DraftSlot* out);
    FileSystem* m_fs = nullptr;
    std::string m_dir;
    unsigned m_number = 0;
    std::unique_ptr<File> m_lock;
};

// Takes slot `number` of `dir` (whose draft may be there or not): InUse while
// another program holds it. A link at the lock file's name is removed as a
// name first. On failure `*out` is left as it was.
[[nodiscard]] FsStatus take_draft_slot(FileSystem& fs, const std::string& dir, unsigned number,
                                       DraftSlot* out);
// Takes the first slot of `dir` that no program holds and that keeps no draft
// (one left there waits for its offer), making the folder when it is missing.
[[nodiscard]] FsStatus claim_free_draft_slot(FileSystem& fs, const std::string& dir, DraftSlot* out);
// The numbers of the slots of `dir` that keep a draft (a file, or anything
// else, under its name), in ascending order.
std::vector<unsigned> kept_draft_numbers(FileSystem& fs, const std::string& dir);

}  // namespace notionex
