#pragma once

#include <string>
#include <string_view>

#include "platform/base/file_system.h"

namespace notionex {

// The names in the data directory that a sync engine should not carry from
// one machine to another: the files the program keeps only while it works
// (files being built, temporary copies, the drafts), its own copies of the
// shipped files, which each machine puts in place for itself, and the daily
// copies, which each machine makes of the files as it had them (carried, two
// machines would write the same name on the same day). As a Syncthing ignore
// file. The work index of an open file and its journal are not among them:
// the engine carries the file's header, which says it is open, as soon as it
// changes, and without its work index beside it the other machine would take
// it for a file left open there and rebuild it from its records (forking it,
// and bringing deleted ideas back); with it, that machine knows who has the
// file open (CardFile::held_elsewhere) and leaves it alone.
inline constexpr std::string_view kSyncIgnoreName = ".stignore";
std::string_view sync_ignore_text();

// Writes the ignore file into `dir` when nothing stands under its name (a
// file, a link, even one that points nowhere, is the user's and is never
// replaced): beside it under a temporary name, then renamed to it, which
// fails when the name has been taken meanwhile. Not written through a link.
[[nodiscard]] FsStatus write_sync_ignore(FileSystem& fs, const std::string& dir);

}  // namespace notionex
