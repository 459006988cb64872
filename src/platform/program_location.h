#pragma once

#include <string>

namespace notionex {

// The directory the running program's executable lies in (links resolved), or
// empty when the system does not tell.
std::string executable_directory();

// The data directory: $NOTIONEX_HOME if set, else ~/NOTIONEX.
std::string default_data_directory();

}  // namespace notionex
