// The JSON that export writes, read back a piece at a time: an array of
// objects, one a card, under the JSON names of the fields.

#pragma once

#include "tools/crdtool/import_cards.h"
#include "tools/crdtool/import_input.h"

namespace notionex::crdtool {

// Arrays and objects are taken this deep at most: the array of cards, a card,
// and a field's value (which, being no text or number, is refused for the
// card). What is nested deeper cannot be a card and refuses the whole text.
constexpr int kMaxJsonDepth = 3;

// Reads the JSON text of `input` (RFC 8259, in UTF-8) and gives `taker` each
// element of its top array as a card; refuses, through the taker, a text that
// is not valid JSON, not an array, nested deeper than kMaxJsonDepth or holds
// a NUL byte. Stops at once when the taker has stopped.
void read_json_cards(ImportInput& input, CardTaker& taker);

}  // namespace notionex::crdtool
