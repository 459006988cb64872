/*
 * Translates between key names, keys and PC scan codes. parse_key_name builds its presses through
 * make_key, which gets the scan code from scan_code_of, so a scripted press carries the same codes
 * as any other made there. One table serves the name lookup, the scan codes and the list of names
 * for messages.
 */
#include "platform/display/input.h"

#include <array>
#include <cctype>
#include <string>

namespace notionex {
namespace {

struct NamedKey {
    std::string_view name;
    Key key;
    uint8_t scan;
};

// Tab and BackTab share a scan code, so only the Key value tells them apart. The array size has to
// be changed along with the entries.
constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"Enter", Key::Enter, 0x1C},
    {"Esc", Key::Esc, 0x01},
    {"Tab", Key::Tab, 0x0F},
    {"BackTab", Key::BackTab, 0x0F},
    {"Up", Key::Up, 0x48},
    {"Down", Key::Down, 0x50},
    {"Left", Key::Left, 0x4B},
    {"Right", Key::Right, 0x4D},
    {"Home", Key::Home, 0x47},
    {"End", Key::End, 0x4F},
    {"PageUp", Key::PageUp, 0x49},
    {"PageDown", Key::PageDown, 0x51},
    {"Backspace", Key::Backspace, 0x0E},
    {"Delete", Key::Delete, 0x53},
    {"Insert", Key::Insert, 0x52},
    {"F1", Key::F1, 0x3B},
    {"F2", Key::F2, 0x3C},
    {"F3", Key::F3, 0x3D},
    {"F4", Key::F4, 0x3E},
    {"F5", Key::F5, 0x3F},
    {"F6", Key::F6, 0x40},
    {"F7", Key::F7, 0x41},
    {"F8", Key::F8, 0x42},
    {"F9", Key::F9, 0x43},
    {"F10", Key::F10, 0x44},
    {"Space", Key::Character, 0x39},
    {"None", Key::None, 0},
}};

}  // namespace

uint8_t scan_code_of(Key key, uint8_t ch) {
    // The string is indexed from A: 'C' is index 2 and gives 0x2E. Control with something other
    // than a capital falls through to the table, which has no Control entry, and gets 0.
    if (key == Key::Control && ch >= 'A' && ch <= 'Z') {
        // The letter's own key: the keyboard's rows of letters in their order.
        constexpr std::string_view kLetterScans =
            "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32"
            "\x31\x18\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
        return static_cast<uint8_t>(kLetterScans[static_cast<size_t>(ch - 'A')]);
    }
    // The remainder keeps the result between 0x02 and 0x31: 'a' is 97, 97 % 48 is 1, so the code
    // is 0x03. Different characters can share a code, as '1' does with 'a'.
    if (key == Key::Character) {
        // Characters: the space bar has its own code; any other character gets a
        // non-zero code, which is all the keyboard poll's callers look at.
        return ch == ' ' ? 0x39 : static_cast<uint8_t>(0x02 + (ch % 0x30));
    }
    for (const auto& k : kNamedKeys)
        if (k.key == key)
            return k.scan;
    return 0;
}

KeyPress make_key(Key key, uint8_t ch) {
    return {key, ch, scan_code_of(key, ch)};
}

// `*out` is written only when the name is known.
bool parse_key_name(std::string_view name, KeyPress* out) {
    if (name == "Space") {
        *out = make_key(Key::Character, ' ');
        return true;
    }
    if (name == "Shift+Insert") {
        // Pastes, as Ctrl+V does.
        *out = make_key(Key::Control, 'V');
        return true;
    }
    if (name == "Ctrl+Shift+Z") {
        // Redoes, as Ctrl+Y does.
        *out = make_key(Key::Control, 'Y');
        return true;
    }
    // Either case of the letter is taken, so "Ctrl+f" gives 'F'. The cast to unsigned char is
    // needed because toupper is undefined for other negative values.
    if (name.size() == 6 && name.starts_with("Ctrl+")) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[5])));
        if (letter >= 'A' && letter <= 'Z') {
            *out = make_key(Key::Control, static_cast<uint8_t>(letter));
            return true;
        }
    }
    for (const auto& k : kNamedKeys) {
        // Space is handled above because make_key without a character would give it code 0; None
        // is not a key that can be pressed.
        if (k.name == name && k.key != Key::None && k.key != Key::Character) {
            *out = make_key(k.key);
            return true;
        }
    }
    // Codes 33 to 126; a blank has to be spelled "Space".
    if (name.size() == 1 && static_cast<unsigned char>(name[0]) > 32 &&
        static_cast<unsigned char>(name[0]) < 127) {
        *out = make_key(Key::Character, static_cast<uint8_t>(name[0]));
        return true;
    }
    return false;
}

std::string key_names() {
    std::string names;
    for (const auto& k : kNamedKeys) {
        if (k.key == Key::None)
            continue;
        names.append(names.empty() ? "" : " ").append(k.name);
    }
    return names.append(" Shift+Insert, Ctrl+A to Ctrl+Z, Ctrl+Shift+Z, or one printable character");
}

}  // namespace notionex
