#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace notionex {

// The keys the program tells apart. Printable characters come as Key::Character
// with their DOS code.
enum class Key : uint8_t {
    None,
    Character,
    Enter,
    Esc,
    Tab,
    BackTab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Backspace,
    Delete,
    Insert,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    // Ctrl with a letter: the letter, in capitals, is the key press's `ch`.
    Control,
};

// One key press as the keyboard poll reports it: the PC scan code (never 0 for
// a real key) and, for characters, the DOS character code.
struct KeyPress {
    Key key = Key::None;
    uint8_t ch = 0;
    uint8_t scan = 0;
};

// The PC keyboard scan code of a key (the code of its key on the keyboard).
uint8_t scan_code_of(Key key, uint8_t ch);

// Builds a key press with its scan code.
KeyPress make_key(Key key, uint8_t ch = 0);

// True for Ctrl with `letter` (a capital).
inline bool is_control_key(const KeyPress& k, char letter) {
    return k.key == Key::Control && k.ch == static_cast<uint8_t>(letter);
}

// The clipboard keys of fields: Ctrl+V pastes (Shift+Insert comes as Ctrl+V),
// Ctrl+C copies, Ctrl+X cuts.
inline bool is_clipboard_key(const KeyPress& k) {
    return is_control_key(k, 'V') || is_control_key(k, 'C') || is_control_key(k, 'X');
}

// Undo and redo in fields: Ctrl+Z undoes, Ctrl+Y redoes (Ctrl+Shift+Z comes
// as Ctrl+Y).
inline bool is_undo_key(const KeyPress& k) {
    return is_control_key(k, 'Z');
}
inline bool is_redo_key(const KeyPress& k) {
    return is_control_key(k, 'Y');
}

// Parses a key name of the headless scripts ("Enter", "F3", "a", "Ctrl+F",
// "Ctrl+Shift+Z" ...).
bool parse_key_name(std::string_view name, KeyPress* out);

// The names parse_key_name takes, blank-separated, for messages.
std::string key_names();

struct InputEvent {
    // Choose: a click on the centre of the object of that name in the screen
    // loop that takes the event (scripted input only).
    // Wheel: the mouse wheel turned by `line` lines (negative: up), the
    // pointer at (x, y), or at (-1, -1) when it is not over the screen.
    enum class Type : uint8_t { Key, Click, Quit, Choose, Wheel };
    Type type = Type::Quit;
    KeyPress key;  // Type::Key
    int x = 0;     // Type::Click, Type::Wheel: screen pixel
    int y = 0;
    std::string name;  // Type::Choose: the object's exact name
    int line = 0;      // Type::Choose: where the script asked for it; Type::Wheel: lines

    static InputEvent of_key(KeyPress k) { return {Type::Key, k, 0, 0, {}, 0}; }
    static InputEvent click(int x, int y) { return {Type::Click, {}, x, y, {}, 0}; }
    static InputEvent quit() { return {Type::Quit, {}, 0, 0, {}, 0}; }
    static InputEvent wheel(int lines, int x = -1, int y = -1) { return {Type::Wheel, {}, x, y, {}, lines}; }
    static InputEvent choose(std::string name, int line = 0) {
        return {Type::Choose, {}, 0, 0, std::move(name), line};
    }
};

// Thrown out of any wait for input when the user closes the window (or a headless
// script runs out): the program unwinds to its entry point and shuts down as its
// exit path does, closing every open card file on the way.
struct QuitRequested {};

}  // namespace notionex
