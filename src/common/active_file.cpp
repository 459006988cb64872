#include "common/active_file.h"

#include "common/program.h"
#include "platform/display/name_fit.h"
#include "platform/file_system.h"

namespace notionex {

std::string host_file_name(std::string_view name, const std::string& work_dir) {
    std::string out(without_filler_blanks(name));
    // Filler blanks at the end of the name part, before the extension's dot.
    const size_t slash = out.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = out.rfind('.');
    if (dot != std::string::npos && dot > base) {
        size_t end = dot;
        while (end > base && out[end - 1] == ' ')
            --end;
        out.erase(end, dot - end);
    }
    if (out.empty())
        return out;
    if (out.front() == '/')
        return out;
    return path_join(work_dir, out);
}

std::string active_file_path(const Program& program) {
    if (program.active_file.empty())
        return {};
    return host_file_name(program.active_file, program.work_dir);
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
        case FileProblem::ReadOnlyFile:
        case FileProblem::None:
        case FileProblem::Other:
            break;
    }
    return {};
}

}  // namespace notionex
