/*
 * Writes a fixed ignore list for a sync engine into a folder that has none, through an atomic
 * replace so that a half-written list does not appear under the real name.
 */
#include "shell/sync_ignore.h"

#include "platform/base/atomic_replace.h"

namespace notionex {

namespace {

// (?d): Syncthing may remove such a file when it stands in the way of a
// folder removed on another machine.
constexpr std::string_view kText =
    "// Written by NOTIONEX when the folder had no ignore file; it is never\n"
    "// written again, so a line removed here stays removed.\n"
    "// The work index ~LW~n and its journal ~LW~n.J are carried on purpose: they\n"
    "// tell the other machines that the file is open here (and what it holds).\n"
    "// Files being written, drafts:\n"
    "(?d)~LC~*\n"
    "(?d)*.~NX\n"
    "(?d)*.NEW\n"
    "(?d)DRAFT-*\n"
    "// The program's own files, which every machine puts in place itself:\n"
    "(?d)OVL000?.OVL\n"
    "(?d)QUOTER.CRD\n"
    "(?d)RESOURCE.CRD\n"
    "(?d)SAMPLES.NXP\n"
    "// The daily copies, which every machine keeps of the files as it had them:\n"
    "(?d)BACKUPS\n";

}  // namespace

std::string_view sync_ignore_text() {
    return kText;
}

FsStatus write_sync_ignore(FileSystem& fs, const std::string& dir) {
    const std::string target = path_join(dir, std::string(kSyncIgnoreName));
    NameKind kind = NameKind::Missing;
    // Whatever stands under the name, even an emptied file or a dangling link, ends the call with
    // an ok status; only a missing name is written. A failed look-up returns its error.
    if (FsStatus st = fs.name_kind(target, &kind); !st.is_ok() || kind != NameKind::Missing)
        return st;
    AtomicReplace request;
    request.target = target;
    request.temporary = [&](unsigned n) { return copy_temporary_name(std::string(kSyncIgnoreName), n); };
    request.tries = kCopyNameTries;
    // Something may take the name after the look-up above, such as a list arriving by sync; No
    // keeps it from being overwritten.
    request.replace = ReplaceExisting::No;
    request.at_link = AtLink::ReplaceLink;
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(kText.data()), kText.size());
    return replace_atomically(fs, request, bytes).status;
}

}  // namespace notionex
