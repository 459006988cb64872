// The cards of an import read from outside text, checked before any is
// written.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_layout.h"

namespace notionex::crdtool {

// What an import takes at most: more is refused before anything is parsed.
constexpr size_t kMaxImportBytes = size_t{16} << 20;
constexpr size_t kMaxImportCards = 65535;
// Faults told of one by one before the rest are only counted.
constexpr size_t kMaxFaultsShown = 20;

// The formats import reads: those that export writes and that can be read
// back card for card (JSON: an array of objects under the field names; CSV: a
// header row of the field names, then one row a card).
enum class ImportFormat { Json, Csv };

struct ImportedCards {
    std::vector<uint8_t> records;  // the card buffers, one after another
    size_t count = 0;              // the cards read, taken or not
    std::vector<std::string> faults;
    size_t faults_not_shown = 0;
    // Why the text as a whole is refused (not valid JSON, not an array, a
    // malformed CSV row, ...); empty when it is not.
    std::string refusal;
};

// Reads the cards of `text` into buffers of `layout`, one card at a time: no
// more than one card's parsed form is held at once.
ImportedCards parse_cards(std::string_view text, ImportFormat format, CardLayout& layout);

}  // namespace notionex::crdtool
