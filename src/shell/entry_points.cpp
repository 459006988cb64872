#include "shell/entry_points.h"

#include <cstdio>

#include "common/start_file.h"
#include "platform/display/file_dialog.h"
#include "platform/dos_charset.h"
#include "platform/shown_text.h"

namespace notionex {

void take_start_file(FileSystem& fs, const std::string& file, std::string_view program,
                     StartOptions* options) {
    const StartFile start = check_start_file(fs, file);
    if (start.status == StartFileStatus::Accepted) {
        options->active_file = start.active_name;
        options->active_host = start.host_path;
        return;
    }
    std::fprintf(stderr, "%.*s: %s: %s; starting with no active file\n", static_cast<int>(program.size()),
                 program.data(), shown_text(file).c_str(), shown_text(start.reason).c_str());
    options->refused_file = dos_shown(home_relative_path(file, session_home()));
    options->refused_status = start.status;
    options->refused_repair = start.repair;
}

void tell_start_problems(const StartOptions& options, std::string_view program) {
    for (const std::string& problem : options.start_problems)
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                     shown_text(problem).c_str());
}

}  // namespace notionex
