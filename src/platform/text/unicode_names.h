#pragma once

#include <string>
#include <string_view>

namespace notionex {

// The Unicode name of a character, for telling a user which character was
// refused: the control characters (by their formal aliases, "CHARACTER
// TABULATION"), the characters that the DOS character set shows for its
// control codes ("WHITE SMILING FACE"), and the common characters it lacks
// ("EURO SIGN", "EM DASH"). Empty for a character outside that table.
std::string_view unicode_name(char32_t ch);

// "U+20AC EURO SIGN", or just "U+1F99C" for a character without a name here.
std::string describe_character(char32_t ch);

}  // namespace notionex
