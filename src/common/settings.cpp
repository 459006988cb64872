/*
 * Turns a Settings value into NAME=VALUE text and back, and moves that text between memory and one
 * file in the settings folder. The table kUserSettings drives the encoder, the decoder and the
 * command-line setter alike through pointers to members, so a choice added there is handled by all
 * three. A change to the running program goes through change_settings, which has update_settings
 * load, change and save, and then takes the result into Program::settings.
 */
#include "common/settings.h"

#include <cstdio>

#include "common/program.h"
#include "platform/base/atomic_replace.h"

namespace notionex {
namespace {

constexpr std::string_view kHeader = "# NOTIONEX settings: notionex --set NAME=VALUE changes them.\n";
constexpr std::string_view kLastFile = "last-file";
constexpr std::string_view kQuoteShown = "quote-shown";
constexpr std::string_view kOn = "on", kOff = "off";

constexpr UserSetting kUserSettings[] = {
    {"skip-clock", "on: the main menu takes keys at once when it comes back, without its clock",
     &Settings::skip_clock},
    {"quote-once-a-day", "on: the quote of the day greets only the first Add of each day",
     &Settings::quote_once_a_day},
};

// Keeps a value on one line, since decode_settings cuts the text at each line feed. The backslash
// is doubled so that a path holding a backslash and an n does not read back as a line feed.
std::string escaped(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescaped(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing after it to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Takes the character after the backslash along with it, so that of two backslashes and an
        // n the pair gives one backslash and the n stays a letter. An unknown pair, such as a
        // backslash and a t, is kept whole.
        const char next = value[++i];
        if (next == 'n')
            out += '\n';
        else if (next == 'r')
            out += '\r';
        else if (next == '\\')
            out += '\\';
        else
            out.append({'\\', next});
    }
    return out;
}

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// for the whole run; null means no such name.
const UserSetting* user_setting_named(std::string_view name) {
    for (const UserSetting& s : kUserSettings)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::string settings_path(const std::string& dir) {
    return path_join(dir, std::string(kSettingsFileName));
}

}  // namespace

std::span<const UserSetting> user_settings() {
    return kUserSettings;
}

std::string encode_settings(const Settings& s) {
    std::string text(kHeader);
    for (const UserSetting& u : kUserSettings)
        text += std::string(u.name) + "=" + std::string(s.*u.value ? kOn : kOff) + "\n";
    // An empty value gets no line, and decoding a text without that line leaves the field empty
    // again.
    if (!s.last_file.empty())
        text += std::string(kLastFile) + "=" + escaped(s.last_file) + "\n";
    if (!s.quote_shown.empty())
        text += std::string(kQuoteShown) + "=" + escaped(s.quote_shown) + "\n";
    // Unknown lines move behind the known ones but keep their order among themselves.
    for (const std::string& line : s.other_lines)
        text += line + "\n";
    return text;
}

Settings decode_settings(std::string_view text) {
    Settings s;
    while (!text.empty()) {
        // The last line may lack its line feed: for "a=on" find gives npos, end becomes 4, and the
        // second min removes 4 characters instead of 5.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // The header is dropped because encode_settings writes it anew; kept in other_lines, it
        // would gain one more copy at each save. The line was cut before its line feed, hence the
        // size less one.
        if (line.empty() || line == kHeader.substr(0, kHeader.size() - 1))
            continue;
        const size_t equals = line.find('=');
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? "" : line.substr(equals + 1);
        const UserSetting* u = equals == std::string_view::npos ? nullptr : user_setting_named(name);
        // When a name comes twice, the later valid line wins. A line such as skip-clock=yes falls
        // through to other_lines.
        if (u && (value == kOn || value == kOff))
            s.*u->value = value == kOn;
        else if (equals != std::string_view::npos && name == kLastFile)
            s.last_file = unescaped(value);
        else if (equals != std::string_view::npos && name == kQuoteShown)
            s.quote_shown = unescaped(value);
        else
            s.other_lines.emplace_back(line);
    }
    return s;
}

FsStatus load_settings(FileSystem& fs, const std::string& dir, Settings* out) {
    *out = Settings{};
    if (dir.empty())
        return FsStatus::ok();
    std::vector<uint8_t> bytes;
    const FsStatus read =
        fs.read_whole_file(settings_path(dir), &bytes, kSettingsFileLimit, AtName::RefuseLink);
    if (read.code() == FsCode::NotFound)
        return FsStatus::ok();
    if (!read.is_ok())
        return read;
    *out = decode_settings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return FsStatus::ok();
}

FsStatus save_settings(FileSystem& fs, const std::string& dir, const Settings& settings) {
    if (dir.empty())
        return FsStatus(FsCode::NotFound, 0, "there is no folder for the settings");
    if (!fs.directory_exists(dir))
        if (FsStatus made = fs.create_directories(dir, FolderAccess::OwnerOnly); !made.is_ok())
            return made;
    const std::string text = encode_settings(settings);
    return replace_with_copy(fs, settings_path(dir),
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                             AtLink::ReplaceLink)
        .status;
}

FsStatus update_settings(FileSystem& fs, const std::string& dir, const std::function<void(Settings&)>& change,
                         Settings* now) {
    Settings s;
    // A file that cannot be read (a link at its name among them) is written
    // anew from the defaults.
    (void)load_settings(fs, dir, &s);
    const Settings before = s;
    change(s);
    // The comparison takes in other_lines too. With no change nothing is written and the result is
    // ok, even when the load failed.
    FsStatus saved = s == before ? FsStatus::ok() : save_settings(fs, dir, s);
    if (now)
        *now = std::move(s);
    return saved;
}

bool set_user_setting(std::string_view name_value, Settings* settings, std::string* why) {
    const size_t equals = name_value.find('=');
    const std::string_view name = name_value.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? "" : name_value.substr(equals + 1);
    const UserSetting* u = user_setting_named(name);
    // A known name without an equals sign has an empty value and so gets the second message, the
    // one about on and off.
    if (!u || equals == std::string_view::npos || (value != kOn && value != kOff)) {
        std::string names;
        for (const UserSetting& s : kUserSettings)
            names += (names.empty() ? "" : ", ") + std::string(s.name);
        *why = !u ? "there is no setting \"" + std::string(name) + "\"; the settings are " + names
                  : "the value of " + std::string(name) + " is on or off, not \"" + std::string(value) + "\"";
        return false;
    }
    settings->*u->value = value == kOn;
    return true;
}

// `change` can run twice, first on the settings read from the file and again on Program::settings
// when the save fails, so it must give the right result on either and not count its calls.
void change_settings(Program& p, const std::function<void(Settings&)>& change) {
    if (p.config_dir.empty()) {
        change(p.settings);
        return;
    }
    Settings now;
    if (!update_settings(p.fs, p.config_dir, change, &now).is_ok()) {
        change(p.settings);
        return;
    }
    p.settings = std::move(now);
}

// The zero padding gives a four-digit year ten characters, so equal days give equal texts;
// snprintf cuts anything past 15.
std::string day_text(const DateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

}  // namespace notionex
