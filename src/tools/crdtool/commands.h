// The crdtool commands, one function each; every one returns the exit code.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/crdtool/import_cards.h"
#include "tools/crdtool/preamble.h"

namespace notionex::crdtool {

// Reading (read.cpp): the header and counts; one line a card.
int cmd_info(const std::string& path);
int cmd_list(const std::string& path);

// Checking and repairing (check.cpp).
int cmd_check(const std::string& path);
int cmd_repair(const std::string& path);

// Prints the number of every idea card that matches `criteria` (JSON names
// as in export) by the search engine's rule, in card order (find.cpp).
int cmd_find(const std::string& path, const Json& criteria);

// Export and import (export_import.cpp). `format` is json, csv or md; with
// `lines` a description is written as the lines it is stored in, not as its
// paragraphs; `layout_name` (ideas, quote or resource) is the layout of a new
// file.
int cmd_export(const std::string& path, const std::string& format, bool lines);
int cmd_import(const std::string& path, const std::string& from, const std::string& layout_name,
               ImportFormat format);

// The trash (trash.cpp): card `number` of the trash back to the end of `to`
// (its own file when empty); the trash emptied.
int cmd_restore(const std::string& trash_path, uint32_t number, const std::string& to);
int cmd_empty_trash(const std::string& trash_path);

// The trash folder of deleted idea files (trash.cpp): the file `name` stands
// for (its name in the folder, or the name or path it was deleted from) back
// where it came from, or to `to`; with `list`, what the folder holds.
int cmd_restore_file(const std::string& folder, const std::string& name, const std::string& to);
int cmd_list_trashed_files(const std::string& folder);

// Merging (merge.cpp): `copies` of `path` (the conflict copies beside it when
// none is named) merged into it; the trash of the data directory `data_dir`
// records the deletions and its trash folder takes the merged copies (none
// when empty).
int cmd_merge(const std::string& path, std::vector<std::string> copies, const std::string& data_dir);

}  // namespace notionex::crdtool
