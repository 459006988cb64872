#include "shell/share_dir.h"

#include <cstdlib>

namespace notionex {

std::string shipped_files_directory(const char* compiled_in) {
    if (const char* env = std::getenv("NOTIONEX_SHARE_DIR"); env && *env)
        return env;
    return compiled_in;
}

}  // namespace notionex
