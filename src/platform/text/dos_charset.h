#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace notionex {

// The DOS character set (code page 437) that cards store and the screen shows.

// The Unicode character that DOS code `code` stands for. Codes 1-31 and 127 are
// their DOS picture characters (smileys, arrows, the house); 0 maps to U+0000.
char32_t unicode_from_dos(uint8_t code);

// The DOS code of a Unicode character, if code page 437 has it. Plain ASCII
// control characters (U+0001-U+001F, U+007F) map to themselves.
std::optional<uint8_t> dos_from_unicode(char32_t ch);

// True for the codes a user can type into a field: printable ASCII 32-126 and
// the codes 128-255.
bool is_typeable_dos(uint8_t code);

// Converts DOS text to UTF-8, each byte through unicode_from_dos, except that
// carriage return, line feed and tab stay control characters.
std::string dos_to_utf8(std::string_view dos);

// Converts UTF-8 to DOS text. On a malformed sequence or a character without a
// DOS form returns false and sets `*bad_offset` to its byte offset in `utf8`.
bool utf8_to_dos(std::string_view utf8, std::string* out, size_t* bad_offset = nullptr);

// Host file names and paths are UTF-8; the screens show them in DOS text.

// A host name or path as the screens show it: each character without a DOS form
// (and each malformed byte) becomes '?'.
std::string dos_shown(std::string_view utf8);

// Text from the desktop's clipboard as a field takes it: each line break (CR
// LF, LF or CR) becomes one CR, a tab a blank, typographic quotes, dashes,
// ellipses and wide blanks their plain forms; every other character without a
// typeable DOS form (and each malformed byte) is left out and counted.
struct PastedText {
    std::string dos;
    size_t left_out = 0;
};
PastedText pasted_text(std::string_view utf8);

// A field's DOS text for the desktop's clipboard: UTF-8, each CR a line feed.
std::string copied_text(std::string_view dos);

// Decodes one UTF-8 character at `*pos`, advancing it; returns U+FFFFFFFF on a
// malformed sequence (and advances by one byte).
char32_t next_utf8(std::string_view s, size_t* pos);

// Encodes one Unicode character as UTF-8.
void append_utf8(std::string* out, char32_t ch);

}  // namespace notionex
