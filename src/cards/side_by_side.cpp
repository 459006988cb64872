/*
 * Works out how many parts a walk is split into.
 */
#include "cards/side_by_side.h"

#include <algorithm>
#include <thread>

namespace notionex {

unsigned side_by_side_parts(size_t cards) {
    // The library may report 0 processors when unknown.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const auto parts = static_cast<unsigned>(std::min<size_t>(cards / kCardsPerPart, kMostParts));
    // For 8191 cards `parts` is 0, hence the 1.
    return cards < kCardsPerPart ? 1 : std::min(processors, parts);
}

}  // namespace notionex
