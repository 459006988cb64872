/*
 * Turns the active file's displayed DOS name into a UTF-8 host path and keeps the two paired.
 * set_active_file stores the pair, and active_file_path uses the stored path while the names still
 * match, otherwise deriving one through host_file_name. The flows that open the file take their
 * path and failure sentences from here.
 */
#include "common/active_file.h"

#include "common/program.h"
#include "platform/base/file_system.h"
#include "platform/display/name_fit.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

// The name positions of a typed name, before its ".CRD".
constexpr size_t kTypedNamePositions = 8;

}  // namespace

std::string host_file_name(std::string_view name, const std::string& work_dir) {
    std::string dos(without_filler_blanks(name));
    if (dos.empty())
        return dos;
    if (dos.front() == '/')
        return dos_to_utf8(dos);
    // A typed name: the blanks that fill the field's name positions up to the
    // extension's dot are the field's own.
    if (dos.size() > kTypedNamePositions && dos[kTypedNamePositions] == '.') {
        // "TAX     .CRD" has its dot at index 8: end falls from 8 to 3, five blanks go, leaving
        // "TAX.CRD".
        size_t end = kTypedNamePositions;
        while (end > 0 && dos[end - 1] == ' ')
            --end;
        dos.erase(end, kTypedNamePositions - end);
    }
    return path_join(work_dir, dos_to_utf8(dos));
}

std::string active_file_path(const Program& program) {
    if (program.active_file.empty())
        return {};
    // A host path stored for another shown name is stale and is passed over.
    if (!program.active_host.path.empty() && program.active_host.shown == program.active_file)
        return program.active_host.path;
    return host_file_name(program.active_file, program.work_dir);
}

void set_active_file(Program& program, std::string shown, std::string host) {
    // Braces evaluate left to right, so host is tested before it is moved; shown is copied here
    // and moved only afterwards.
    program.active_host = {host.empty() ? std::string() : shown, std::move(host)};
    program.active_file = std::move(shown);
}

void close_active_file(Program& program) {
    if (program.active_card.is_open())
        (void)program.active_card.close();
}

std::string_view problem_sentence(FileProblem problem) {
    switch (problem) {
        case FileProblem::InUse:
            return "It is in use by another program.";
        case FileProblem::CannotWriteFolder:
            return "NOTIONEX cannot write in this folder.";
        case FileProblem::DiskFull:
            return "The disk is full.";
        case FileProblem::NotRegularFile:
            return "It is a folder, a device or a pipe, not a file.";
        // Empty makes callers word the reason themselves, and lets refuse_active_file consider a
        // repair outlook.
        case FileProblem::ReadOnlyFile:
        case FileProblem::None:
        case FileProblem::Other:
            break;
    }
    return {};
}

}  // namespace notionex
