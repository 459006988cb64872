#pragma once

#include <cstddef>
#include <cstdint>

namespace notionex {

// A walk over every card of a big file (crdtool's list, export and find, the
// quick find's first read of a file) is shared out among a few threads on as
// many processors: a file of fewer than kCardsPerPart cards is walked in one,
// a bigger one in at most kMostParts parts of at least kCardsPerPart cards
// each (never more parts than processors).
constexpr uint32_t kCardsPerPart = 8192;
constexpr unsigned kMostParts = 4;
unsigned side_by_side_parts(size_t cards);

}  // namespace notionex
