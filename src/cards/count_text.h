#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/counted.h"

namespace notionex {

// Texts that count things (platform/text/counted.h) or name cards, as the
// program's and the tools' messages say them.

// Cards by their numbers: "card 12", "cards 12 and 14", "cards 3, 12 and 14";
// past `most` numbers the rest are counted ("cards 1, 2, 3, 4, 5 and 20 more").
inline std::string cards_named(std::span<const uint32_t> numbers, size_t most = 5) {
    std::string out = numbers.size() == 1 ? "card " : "cards ";
    const size_t named = numbers.size() > most ? most : numbers.size();
    for (size_t i = 0; i < named; ++i) {
        if (i > 0)
            out += i + 1 == named && named == numbers.size() ? " and " : ", ";
        out += std::to_string(numbers[i]);
    }
    if (named < numbers.size()) {
        out += " and " + std::to_string(numbers.size() - named);
        // The blank and the word apart: an optimising compiler stores a short
        // literal as immediate words, and " mor" + "e" in the program then
        // reads as a misspelt word to the package's spelling check.
        out += ' ';
        out += "more";
    }
    return out;
}

}  // namespace notionex
