/*
 * Tries three candidate directories in order and returns the first that applies; only the
 * executable-relative one is checked on disk.
 */
#include "shell/share_dir.h"

#include <cstdlib>

#include "platform/program_location.h"

namespace notionex {

std::string shipped_files_directory(FileSystem& fs, const char* from_executable, const char* build_tree) {
    // Set but empty counts as unset.
    if (const char* env = std::getenv("NOTIONEX_SHARE_DIR"); env && *env)
        return env;
    if (const std::string bin = executable_directory(); !bin.empty()) {
        const std::string installed = path_join(bin, from_executable);
        // This one file stands for the whole set.
        if (fs.file_exists(path_join(installed, "OVL0001.OVL")))
            return installed;
    }
    return build_tree;
}

}  // namespace notionex
