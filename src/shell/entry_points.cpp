/*
 * Fills StartOptions in steps before the program runs, and separately applies settings given on
 * the command line. The order of the steps matters: take_last_file reads the last_file that
 * take_own_folders loads, and gives way to whatever take_start_file has put in active_file or
 * refused_file, so it runs after both. A problem in these steps goes to standard error and does
 * not stop the start. set_settings uses no StartOptions and reports through its exit status.
 */
#include "shell/entry_points.h"

#include <cstdio>

#include "common/settings.h"
#include "common/start_file.h"
#include "platform/base/base_directories.h"
#include "platform/display/file_dialog.h"
#include "platform/text/dos_charset.h"
#include "platform/text/shown_text.h"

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
    // A refused_file that is not empty also keeps take_last_file from opening another file in
    // place of the one asked for.
    options->refused_file = dos_shown(home_relative_path(file, session_home()));
    options->refused_status = start.status;
    options->refused_repair = start.repair;
}

void tell_start_problems(const StartOptions& options, std::string_view program) {
    for (const std::string& problem : options.start_problems)
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                     shown_text(problem).c_str());
}

void take_own_folders(FileSystem& fs, std::string_view program, StartOptions* options) {
    options->config_dir = config_directory();
    options->drafts_dir = state_directory();
    if (const FsStatus s = load_settings(fs, options->config_dir, &options->settings); !s.is_ok())
        std::fprintf(stderr,
                     "%.*s: the settings in %s cannot be read (%s); the program starts without them\n",
                     static_cast<int>(program.size()), program.data(),
                     shown_text(options->config_dir).c_str(), shown_text(s.message()).c_str());
}

void take_last_file(FileSystem& fs, LastFile last, std::string_view program, StartOptions* options) {
    const std::string& file = options->settings.last_file;
    // A file refused at start counts as named, just as an accepted one does.
    if (last == LastFile::No || file.empty() || !options->active_file.empty() ||
        !options->refused_file.empty())
        return;
    const StartFile start = check_start_file(fs, file);
    if (start.status == StartFileStatus::Accepted) {
        options->active_file = start.active_name;
        options->active_host = start.host_path;
        return;
    }
    // Unlike in take_start_file, the refused_ fields stay untouched, so this line is the only
    // notice given here.
    std::fprintf(stderr, "%.*s: the last active file %s: %s; starting with no active file\n",
                 static_cast<int>(program.size()), program.data(), shown_text(file).c_str(),
                 shown_text(start.reason).c_str());
}

int set_settings(FileSystem& fs, const std::vector<std::string>& name_values, std::string_view program) {
    const std::string dir = config_directory();
    const auto say = [&](FILE* to, const std::string& what) {
        std::fprintf(to, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), what.c_str());
    };
    // Every name and value is checked before anything is written.
    Settings check;
    // `check` is a scratch copy that is never saved. With two pairs of which the second is bad,
    // the loop returns 2 and the first is not written either.
    for (const std::string& nv : name_values) {
        std::string why;
        if (!set_user_setting(nv, &check, &why)) {
            say(stderr, shown_text(why));
            return 2;
        }
    }
    if (dir.empty()) {
        say(stderr, "neither XDG_CONFIG_HOME nor HOME names a folder for the settings");
        return 1;
    }
    Settings now;
    // The pairs are applied again to the Settings handed in, not copied from `check`, which has
    // defaults for whatever was not named and would overwrite the user's other settings.
    const FsStatus saved = update_settings(
        fs, dir,
        [&](Settings& s) {
            std::string why;
            for (const std::string& nv : name_values)
                (void)set_user_setting(nv, &s, &why);
        },
        &now);
    if (!saved.is_ok()) {
        say(stderr,
            "the settings cannot be written to " + shown_text(dir) + ": " + shown_text(saved.message()));
        return 1;
    }
    // Lists each user setting, not just those named, from the `now` that update_settings was given
    // to fill; `u.value` is a pointer to a member of Settings.
    for (const UserSetting& u : user_settings())
        std::printf("%.*s=%s\n", static_cast<int>(u.name.size()), u.name.data(), now.*u.value ? "on" : "off");
    return 0;
}

}  // namespace notionex
