/*
 * Picks the folder of shipped files by trying an environment override, then an installed layout
 * recognised by one marker file, then the build layout, which is returned without a check.
 */
#include "shell/share_dir.h"

#include <cstdlib>

#include "platform/base/program_location.h"

namespace notionex {

std::string shipped_files_directory(FileSystem& fs, const char* from_executable,
                                    const char* build_from_executable) {
    // An empty value counts as unset.
    if (const char* env = std::getenv("NOTIONEX_SHARE_DIR"); env && *env)
        return env;
    const std::string bin = executable_directory();
    if (bin.empty())
        return build_from_executable;
    const std::string installed = path_join(bin, from_executable);
    if (fs.file_exists(path_join(installed, "OVL0001.OVL")))
        return installed;
    return path_join(bin, build_from_executable);
}

}  // namespace notionex
