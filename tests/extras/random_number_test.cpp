/*
 * Pins down random_number through exact sequences, its reseeding from the clock, its step counting
 * and the spread of its results. The seed and draw count belong to the caller and are updated by
 * each call, so a test can start from any state and inspect what is left. The clock is never moved
 * here, which makes every reseed repeatable.
 */
#include "extras/random_number.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace notionex {
namespace {

// 10:30:00 on a day; its tick count seeds the routine when it must reseed.
const DateTime kMorning{2026, 12, 22, 2, 10, 30, 0, 0};

// Works on its own copy of the seed, with the count at 0, so a nonzero seed is used as given and
// the caller's value stays unchanged.
std::vector<uint16_t> draws(uint16_t seed, int n, Clock& clock) {
    uint8_t count = 0;
    std::vector<uint16_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(random_number(201, {seed, count}, clock));
    return out;
}

TEST(RandomNumber, SequencesFromKnownSeeds) {
    struct Case {
        uint16_t seed;
        std::vector<uint16_t> first_eight;
    };
    const Case cases[] = {
        {12345, {46, 172, 190, 50, 106, 164, 116, 38}},
        {1, {0, 115, 63, 63, 51, 98, 185, 117}},
    };
    for (const Case& c : cases) {
        VirtualClock clock(kMorning);
        EXPECT_EQ(draws(c.seed, 8, clock), c.first_eight) << "seed " << c.seed;
    }
}

TEST(RandomNumber, SeedsFromTheTickCountAtFirstAndAfterFiftyDraws) {
    VirtualClock clock(kMorning);
    // Only the low 16 bits of the tick count fit the seed.
    const auto ticks = static_cast<uint16_t>(ticks_since_midnight(kMorning));
    const std::vector<uint16_t> from_ticks = draws(ticks, 3, clock);
    struct Case {
        const char* what;
        uint16_t seed;
        uint8_t drawn;
        std::vector<uint16_t> expected;
    };
    // With 49 draws made, one more still comes from seed 12345 and gives 46; the count then
    // reaches 50, so the next two match a fresh start from the clock.
    const Case cases[] = {
        {"never seeded", 0, 0, from_ticks},
        {"fifty draws made", 12345, 50, from_ticks},
        {"more than fifty", 12345, 57, from_ticks},
        {"forty-nine draws: one more from the old seed", 12345, 49, {46, from_ticks[0], from_ticks[1]}},
    };
    for (const Case& c : cases) {
        uint16_t seed = c.seed;
        uint8_t drawn = c.drawn;
        std::vector<uint16_t> got;
        for (size_t i = 0; i < c.expected.size(); ++i)
            got.push_back(random_number(201, {seed, drawn}, clock));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(RandomNumber, CountsEveryStepAndReseedsOnceFiftyAreDone) {
    VirtualClock clock(kMorning);
    uint16_t seed = 1;
    uint8_t drawn = 0;
    // Advanced by random_step alone, to mirror the seed inside random_number.
    uint16_t shadow = 1;
    int steps = 0;
    // The counter counts steps, refused ones (above 201) included.
    for (int i = 0; i < 200 && drawn < 50; ++i) {
        (void)random_number(201, {seed, drawn}, clock);
        uint32_t x = 0;
        // Values 202 and up are redrawn, so one call can take several steps and carry the count
        // past 50.
        do {
            x = random_step(shadow, 221);
            ++steps;
        } while (x > 201);
        ASSERT_EQ(drawn, steps);
        ASSERT_EQ(seed, shadow);
    }
    // The next call starts again from the clock.
    (void)random_number(201, {seed, drawn}, clock);
    // A reseeded call must end in the same state as one begun with the tick seed and a zero count.
    uint16_t expected = static_cast<uint16_t>(ticks_since_midnight(kMorning));
    uint8_t fresh = 0;
    (void)random_number(201, {expected, fresh}, clock);
    EXPECT_EQ(seed, expected);
    EXPECT_EQ(drawn, fresh);
}

TEST(RandomNumber, CardOneComesUpAboutTwiceAsOften) {
    // One draw from every seed: 0 and 1 both give card 1.
    VirtualClock clock(kMorning);
    std::array<int, 202> hits{};
    // Seed 0 is left out because it would reseed from the clock.
    for (uint32_t s = 1; s <= 0xFFFF; ++s) {
        uint16_t seed = static_cast<uint16_t>(s);
        uint8_t drawn = 0;
        const uint16_t r = random_number(201, {seed, drawn}, clock);
        ASSERT_LE(r, 201);
        ++hits[r];
    }
    double others = 0;
    for (int card = 2; card <= 201; ++card)
        others += hits[card];
    others /= 200;
    // With 300 hits on every value, this would be (300 + 300) / 300 = 2.
    const double ratio = (hits[0] + hits[1]) / others;
    EXPECT_GT(ratio, 1.8);
    EXPECT_LT(ratio, 2.5);
}

}  // namespace
}  // namespace notionex
