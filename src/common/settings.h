#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/file_system.h"

namespace notionex {

struct Program;

// What the program keeps between runs, in a small text file of its own in the
// settings folder (config_directory()): the idea file last made active in the
// file manager, and two choices of the user's, both off until the user sets
// them, so that the program behaves as a first start shows it.
struct Settings {
    // skip-clock: the main menu takes keys at once when it comes back after a
    // screen, instead of running its clock until a key is pressed (the first
    // main menu after the start still shows the clock).
    bool skip_clock = false;
    // quote-once-a-day: the quote of the day greets only the first Add of a
    // day, instead of every Add.
    bool quote_once_a_day = false;
    // last-file: the host path of the idea file last made active in the file
    // manager; empty: none.
    std::string last_file;
    // quote-shown: the day ("YYYY-MM-DD") the quote of the day last greeted an
    // Add; empty: never.
    std::string quote_shown;
    // Lines the program does not know (a later version's, a hand-made
    // comment), written back as they were.
    std::vector<std::string> other_lines;

    bool operator==(const Settings&) const = default;
};

// The settings file, in the settings folder.
inline constexpr std::string_view kSettingsFileName = "settings";
// A larger file is not the program's: it is not read.
inline constexpr size_t kSettingsFileLimit = 64 * 1024;

// The file's text: a comment, then one NAME=VALUE line a setting, on and off
// for the choices. A value keeps every byte of a path but three, written as
// escapes: a backslash as "\\", a line feed as "\n", a carriage return as "\r".
std::string encode_settings(const Settings& settings);
// Reads that text. A line with an unknown name, or a choice that is neither
// on nor off, is kept in other_lines and changes nothing.
Settings decode_settings(std::string_view text);

// The settings file of the folder `dir`. No file (or no folder) is no
// failure: the defaults. A file that cannot be read, or a link at its name
// (which is not followed), fails, and `*out` holds the defaults.
[[nodiscard]] FsStatus load_settings(FileSystem& fs, const std::string& dir, Settings* out);
// Writes the settings file, making the folder first when it is missing. It
// is written beside its place and renamed over it, synced, so that a crash
// leaves the old file or the new one whole; a link at its name is replaced as
// a name, and what it points to is never written.
[[nodiscard]] FsStatus save_settings(FileSystem& fs, const std::string& dir, const Settings& settings);
// Reads the file anew, lets `change` change what it holds and writes it back
// (only when that changed anything), so that a setting another program wrote
// since this one started is kept. `*now` receives the settings as they are
// written (or as they were read, when nothing changed).
[[nodiscard]] FsStatus update_settings(FileSystem& fs, const std::string& dir,
                                       const std::function<void(Settings&)>& change, Settings* now = nullptr);

// The settings a user sets (`notionex --set NAME=VALUE`), each on or off.
struct UserSetting {
    std::string_view name;
    std::string_view meaning;  // a sentence for --help
    bool Settings::*value;
};
std::span<const UserSetting> user_settings();

// Sets a user setting from "NAME=VALUE" (VALUE on or off). False with the
// reason, a sentence naming the settings there are, when NAME or VALUE is
// not one of them; `*settings` is then unchanged.
[[nodiscard]] bool set_user_setting(std::string_view name_value, Settings* settings, std::string* why);

// Changes the program's settings: those of the settings file as it is now
// (update_settings), kept in Program::settings afterwards; without a settings
// folder, those the program holds. A setting is a convenience: a file that
// cannot be written leaves the program as it is, with the change in memory.
void change_settings(Program& program, const std::function<void(Settings&)>& change);

// The day of a moment as quote-shown keeps it ("2026-12-22").
std::string day_text(const DateTime& moment);

}  // namespace notionex
