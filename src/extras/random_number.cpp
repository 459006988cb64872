#include "extras/random_number.h"

namespace notionex {
namespace {

// 31415821 split at 10000.
constexpr uint32_t kMultiplierHigh = 3141;
constexpr uint32_t kMultiplierLow = 5821;
constexpr uint32_t kSplit = 10000;
constexpr uint8_t kDrawsPerSeed = 50;

}  // namespace

uint32_t random_step(uint16_t& seed, uint32_t range) {
    const uint32_t p1 = seed / kSplit;
    const uint32_t p0 = seed % kSplit;
    const uint32_t t = p0 * kMultiplierHigh + p1 * kMultiplierLow;
    // Below 100000000 for every 16-bit seed, so it fits 32 bits.
    uint32_t a = t / kSplit * kSplit + p0 * kMultiplierLow;
    // The increment goes into the low 16 bits only; a carry out of them is lost.
    a = (a & 0xFFFF0000u) | ((a + 1) & 0xFFFFu);
    seed = static_cast<uint16_t>(a);
    return a / kSplit * range / kSplit;
}

uint16_t random_number(uint16_t upper_bound, RandomState state, Clock& clock) {
    if (state.seed == 0 || state.draws >= kDrawsPerSeed) {
        state.seed = static_cast<uint16_t>(ticks_since_midnight(clock.now()));
        state.draws = 0;
    }
    const uint32_t range = upper_bound + upper_bound / 10u;
    uint32_t x = 0;
    do {
        x = random_step(state.seed, range);
        ++state.draws;
    } while (x > upper_bound);
    return static_cast<uint16_t>(x);
}

}  // namespace notionex
