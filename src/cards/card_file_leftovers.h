#pragma once

#include <string>
#include <vector>

#include "platform/base/file_system.h"

namespace notionex {

// Temporary files that programs working on card files make beside them, and
// that a program which stopped leaves behind:
//   ~LW~n       the work index file of an open card file (n = 1 ... 255)
//   ~LW~n.NEW   the next version of a work index file, being written
//   ~LW~n.J     the journal of changes beside a work index file
//   ~LW~n.J.NEW the next version of a journal, being written
//   ~LC~n       a card file being built (a new file, a pack, a recovery)
//   NAME.~NX    a copy of a shipped file being put in place (NAME.n.~NX
//               when that name was taken)
// Each is locked by the program that writes or uses it.

// True for the names above.
bool is_leftover_name(const std::string& name);

struct LeftoverSweep {
    std::vector<std::string> removed;  // paths
    std::vector<std::string> kept;     // held by a live program, still needed, or not a file
};

// Removes from `dir` the temporary files that no live program holds (their
// lock tells) and that no card file left open still needs (a work index file
// or its journal, whose number the header of a card file in `dir` names). A
// FIFO, device, socket or link under such a name is removed as a name (never
// opened, what a link points to untouched); a folder is left alone. Best
// effort: what cannot be looked at or removed stays.
LeftoverSweep remove_leftovers(FileSystem& fs, const std::string& dir);

}  // namespace notionex
