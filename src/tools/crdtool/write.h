// Writing cards: outside text made into the card buffer, and the cards of an
// import added to a card file.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/crdtool/preamble.h"

namespace notionex::crdtool {

// Converts UTF-8 input to DOS text that a user could have typed; on failure
// says which character (counted from 1) is refused, by its Unicode name, and
// why.
bool to_dos(const std::string& utf8, std::string* dos, std::string* why);

// Fills the card buffer of `layout` from one JSON card; returns the faults.
std::vector<std::string> fill_card(CardLayout& layout, const Json& card);

// Adds `count` checked cards (`records`, the card buffers one after another)
// to the card file at `path`, which is created with `layout` unless it
// `exists`; all together or, on a failure, none. Says what was done and
// returns the exit code.
int write_imported_cards(const std::string& path, CardLayout layout, bool exists,
                         std::span<const uint8_t> records, size_t count);

}  // namespace notionex::crdtool
