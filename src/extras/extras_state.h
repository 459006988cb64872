#pragma once

#include <cstdint>

namespace notionex {

// What the quote of the day and the resource browser keep from one call to the
// next for the whole run: the random-number routine's seed and draw counter,
// and how often the resource browser's icon has blinked. The main menu owns it
// and hands it to each call.
struct ExtrasState {
    uint16_t random_seed = 0;
    uint8_t random_draws = 0;
    int resource_blinks = 0;
};

}  // namespace notionex
