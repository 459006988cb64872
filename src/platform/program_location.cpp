#include "platform/program_location.h"

#include <unistd.h>

#include "platform/file_system.h"

namespace notionex {

std::string executable_directory() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf - 1)
        return {};
    return path_dirname(std::string(buf, static_cast<size_t>(n)));
}

}  // namespace notionex
