#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_system.h"

namespace notionex {

// The copies that sync engines leave beside a file when it was changed on two
// machines while they were apart. For the file NAME.EXT (the extension from
// its last dot, which may be missing):
//
//   Syncthing          NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.EXT
//   Nextcloud/ownCloud NAME (conflicted copy YYYY-MM-DD HHMMSS).EXT
//                      (newer clients put the user's name before the date)
//   Dropbox            NAME (HOST's conflicted copy YYYY-MM-DD).EXT
//
// The extension is compared exactly: the engines keep it as it was.
enum class SyncEngine : uint8_t { Syncthing, Nextcloud, Dropbox };

// Whether `copy` (a name without its folder) is a conflict copy of the file
// named `file` (also without its folder), and by which engine.
bool is_conflict_copy_of(std::string_view copy, std::string_view file, SyncEngine* engine = nullptr);

// The conflict copies that stand beside `path` (files only, links and folders
// not counted), as paths in its folder, sorted by name: the same copies in the
// same order on every machine.
std::vector<std::string> conflict_copies_of(FileSystem& fs, const std::string& path);

}  // namespace notionex
