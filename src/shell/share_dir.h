#pragma once

#include <string>

namespace notionex {

// Where the shipped files are: $NOTIONEX_SHARE_DIR if set, else the build's
// share directory given at compile time.
std::string shipped_files_directory(const char* compiled_in);

}  // namespace notionex
