/*
 * Works out the two folders from environment variables, read again at each call. Both public
 * functions hand their variable, HOME and a fallback to base_directory, which decides from plain
 * strings alone.
 */
#include "platform/base/base_directories.h"

#include <cstdlib>

#include "platform/base/file_system.h"

namespace notionex {
namespace {

// A string_view must not be built from the null that getenv gives for an unset name. The view
// points into the environment's storage, not a copy.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

}  // namespace

std::string base_directory(std::string_view variable_value, std::string_view home,
                           std::string_view default_under_home) {
    if (is_absolute(variable_value))
        return path_join(std::string(variable_value), std::string(kOwnFolderName));
    if (is_absolute(home))
        return path_join(path_join(std::string(home), std::string(default_under_home)),
                         std::string(kOwnFolderName));
    return {};
}

std::string config_directory() {
    return base_directory(environment("XDG_CONFIG_HOME"), environment("HOME"), ".config");
}

std::string state_directory() {
    return base_directory(environment("XDG_STATE_HOME"), environment("HOME"), ".local/state");
}

}  // namespace notionex
