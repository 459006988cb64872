// The time-out of a printer that takes bytes: counted from its last progress.
#include "platform/printer/stall_timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace notionex {
namespace {

TEST(StallTimer, RunsOutOnlyAfterTheLimitWithoutProgress) {
    enum class Event : uint8_t { Waiting, Progress, Done };
    struct Step {
        Event event;
        uint64_t at;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        uint64_t asked_at;
        bool ran_out;
    } cases[] = {
        {"no wait runs", {}, 10'000, false},
        {"a wait without progress, before the limit", {{Event::Waiting, 1000}}, 1599, false},
        {"a wait without progress, at the limit", {{Event::Waiting, 1000}}, 1600, true},
        // A device that takes a little every 400 ms is slow, not stopped,
        // however long the wait as a whole.
        {"progress every 400 ms",
         {{Event::Waiting, 0}, {Event::Progress, 400}, {Event::Progress, 800}, {Event::Progress, 1200}},
         1700,
         false},
        {"progress, then none for the limit",
         {{Event::Waiting, 0}, {Event::Progress, 400}, {Event::Waiting, 500}},
         1000,
         true},
        {"a wait that ended, then a new one",
         {{Event::Waiting, 0}, {Event::Done, 100}, {Event::Waiting, 5000}},
         5500,
         false},
    };
    for (const auto& c : cases) {
        StallTimer timer(600);
        for (const Step& s : c.steps) {
            if (s.event == Event::Waiting)
                timer.waiting(s.at);
            else if (s.event == Event::Progress)
                timer.progress(s.at);
            else
                timer.done();
        }
        EXPECT_EQ(timer.ran_out(c.asked_at), c.ran_out) << c.what;
        if (!c.ran_out) {
            EXPECT_GT(timer.left(c.asked_at), 0u) << c.what;
        }
    }
}

}  // namespace
}  // namespace notionex
