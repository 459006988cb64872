/*
 * Looks up the program's directory through /proc and its data directory through the environment,
 * afresh on each call.
 */
#include "platform/program_location.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/file_system.h"

namespace notionex {

std::string executable_directory() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink cuts a long target silently, so a result of all 4095 bytes counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf - 1)
        return {};
    return path_dirname(std::string(buf, static_cast<size_t>(n)));
}

std::string default_data_directory() {
    if (const char* home = std::getenv("NOTIONEX_HOME"); home && *home)
        return home;
    const char* user_home = std::getenv("HOME");
    // Without HOME the path is relative to the current directory.
    return path_join(user_home && *user_home ? user_home : ".", "NOTIONEX");
}

}  // namespace notionex
