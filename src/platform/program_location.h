#pragma once

#include <string>

namespace notionex {

// The directory the running program's executable lies in (links resolved), or
// empty when the system does not tell.
std::string executable_directory();

}  // namespace notionex
