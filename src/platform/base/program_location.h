#pragma once

#include <string>

namespace notionex {

// The directory the running program's executable lies in (links resolved), or
// empty when the system does not tell.
std::string executable_directory();

// The data directory: $NOTIONEX_HOME if set, else ~/NOTIONEX. Empty when
// neither $NOTIONEX_HOME nor $HOME is set (or HOME is not an absolute path),
// with the reason, a sentence for the user, in `*why`: there is then no place
// for the user's ideas, and the caller stops rather than make one in whatever
// folder it was started from.
[[nodiscard]] std::string default_data_directory(std::string* why = nullptr);

}  // namespace notionex
