// Writing cards: outside text made into the card buffer, and the cards of an
// import added to a card file.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/crdtool/preamble.h"

namespace notionex::crdtool {

// What outside text is taken for: a card to store, which holds whatever the
// card file can (every character with a DOS form but NUL, any 16-bit
// number), or a search criterion, which is what a user can type (no control
// codes, a day from 1 to 31, a year up to 9999).
enum class Purpose { Stored, Typed };

// Converts UTF-8 input to DOS text for `purpose`; on failure says which
// character (counted from 1) is refused, by its Unicode name, and why.
bool to_dos(const std::string& utf8, std::string* dos, std::string* why, Purpose purpose);

// Fills the card buffer of `layout` from one JSON card; returns the faults.
// In a multi-line field the lines are separated by LF or CR LF; a CR of its
// own cannot be stored in a line.
std::vector<std::string> fill_card(CardLayout& layout, const Json& card, Purpose purpose);

// Adds `count` checked cards (`records`, the card buffers one after another)
// to the card file at `path`, which is created with `layout` unless it
// `exists`; all together or, on a failure, none. Says what was done and
// returns the exit code.
int write_imported_cards(const std::string& path, CardLayout layout, bool exists,
                         std::span<const uint8_t> records, size_t count);

}  // namespace notionex::crdtool
