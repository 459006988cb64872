#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/program.h"

namespace notionex {

enum class PickStatus : uint8_t { Chosen = 1, NothingChosen = 2 };

// The pattern of idea files.
inline constexpr std::string_view kIdeaFilePattern = "*.CRD";

// Lets the user pick a file matching `pattern` with the file-selection dialog,
// starting in the data directory (the file `host` names highlighted). Chosen:
// `name` holds the picked file's full path as the screens show it (DOS text,
// '?' for a character without a DOS form), the file name filled up with blanks
// to 12 characters, and `host` the picked file's host path exactly; the whole
// path is kept however long it is (a cut path would name another file).
// NothingChosen: both are unchanged.
[[nodiscard]] PickStatus pick_file(Program& program, std::string_view pattern, std::string& name,
                                   std::string& host);

}  // namespace notionex
