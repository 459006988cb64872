#pragma once

#include <cstdint>

#include "platform/base/clock.h"

namespace notionex {

// The quote of the day's random numbers: a linear congruential generator on the
// multiplier 31415821, computed in halves split at 10000 so that no product
// needs more than 32 bits. Its state is a 16-bit seed and a count of draws;
// both start at 0 and live for the whole run.
struct RandomState {
    uint16_t& seed;
    uint8_t& draws;
};

// Draws until the step gives a number no larger than `upper_bound` and returns
// it (0 ... upper_bound). The steps run over 0 ... upper_bound + upper_bound / 10
// - 1, so the lowest numbers can come up twice as often as the rest. When the
// seed is 0 or 50 draws have been made since the last seeding, the seed is first
// taken from the low 16 bits of the clock's tick count and the count restarts.
uint16_t random_number(uint16_t upper_bound, RandomState state, Clock& clock);

// One step of the generator: advances the seed and returns a number from 0 to
// `range` - 1.
uint32_t random_step(uint16_t& seed, uint32_t range);

}  // namespace notionex
