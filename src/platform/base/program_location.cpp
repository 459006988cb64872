/*
 * Finds the folder of the running program through /proc/self/exe and the folder for the user's
 * data from the environment. Both functions return an empty string when they have no answer, which
 * callers must test for.
 */
#include "platform/base/program_location.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/base/file_system.h"

namespace notionex {

std::string executable_directory() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink cuts silently, so 4095 bytes, the most it may write here, count as a cut path.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf - 1)
        return {};
    return path_dirname(std::string(buf, static_cast<size_t>(n)));
}

std::string default_data_directory(std::string* why) {
    // A variable set to nothing counts as not set.
    if (const char* home = std::getenv("NOTIONEX_HOME"); home && *home)
        return home;
    const char* user_home = std::getenv("HOME");
    if (user_home && user_home[0] == '/')
        return path_join(user_home, "NOTIONEX");
    if (why) {
        *why = user_home && *user_home
                   ? "HOME is not an absolute path, so there is no home directory for the data directory "
                     "~/NOTIONEX; set HOME, or NOTIONEX_HOME to the folder for your idea files"
                   : "HOME is not set, so there is no home directory for the data directory ~/NOTIONEX; set "
                     "HOME, or NOTIONEX_HOME to the folder for your idea files";
    }
    return {};
}

}  // namespace notionex
