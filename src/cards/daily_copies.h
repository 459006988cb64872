#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/file_system.h"

namespace notionex {

// A copy of every day: before the first change of a day to an idea file, the
// file as it was is kept in the backups folder of the data directory as
// NAME-YYYY-MM-DD.CRD ("IDEAS-2027-01-04.CRD"; a name without an extension
// gets the date at its end), and the newest kDailyCopiesKept copies of each
// file are kept. A copy is an idea file like any other: picked, it is opened
// as one, and crdtool merge takes its ideas back into the file.
inline constexpr std::string_view kBackupsFolder = "BACKUPS";
inline constexpr size_t kDailyCopiesKept = 14;

// The name of the copy of the file named `file_name` (no folder) made on `day`.
std::string daily_copy_name(const std::string& file_name, const DateTime& day);

class DailyCopies {
  public:
    // Copies go to `folder`, which is made (the owner's alone) at the first.
    DailyCopies(FileSystem& fs, Clock& clock, std::string folder);

    // Before a change to the file at `path`, open in `data` and unchanged
    // since it was opened: when the folder has no copy of it of today (by the
    // clock), its bytes are copied there, by the kernel where it can (one
    // read of the file at most, platform/base/file_copy.h), under a temporary name
    // that is synced and renamed to the copy's name, then the folder synced:
    // no half copy ever has that name, and nothing is written through a link.
    // Then the oldest copies of the file beyond kDailyCopiesKept are removed.
    // On failure the file and the older copies are as they were. A name taken
    // by anything (a folder, a link) counts as today's copy and is left alone.
    [[nodiscard]] FsStatus keep(const std::string& path, File& data);

    // The names (no folder) of the copies of the file named `file_name`,
    // oldest first.
    std::vector<std::string> copies_of(const std::string& file_name);

    const std::string& folder() const { return m_folder; }

  private:
    FileSystem& m_fs;
    Clock& m_clock;
    std::string m_folder;
};

}  // namespace notionex
