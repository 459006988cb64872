// The quick find's big buffer: room that takes memory as it is written, and
// whose whole pages can be given back without touching the bytes beside them.
#include "platform/base/big_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

namespace notionex {
namespace {

TEST(BigBuffer, GivingBackDropsOnlyTheWholePagesInTheRange) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    BigBuffer buffer(8 * page + 100);
    ASSERT_NE(buffer.data(), nullptr);
    EXPECT_EQ(buffer.size(), 8 * page + 100);
    std::memset(buffer.data(), 'x', buffer.size());
    // Pages 2 to 4 are whole in the range; pages 1 and 5 only in part.
    buffer.give_back(page + 10, 5 * page + 5);
    struct Case {
        size_t at;
        char holds;
    };
    const Case cases[] = {{0, 'x'},         {page + 9, 'x'},      {page + 10, 'x'}, {2 * page - 1, 'x'},
                          {2 * page, '\0'}, {5 * page - 1, '\0'}, {5 * page, 'x'},  {8 * page + 99, 'x'}};
    for (const Case& c : cases)
        EXPECT_EQ(buffer.data()[c.at], c.holds) << "byte " << c.at;
    // Given back to its end and past it: the last partial page stays.
    buffer.give_back(7 * page, 100 * page);
    EXPECT_EQ(buffer.data()[7 * page], '\0');
    EXPECT_EQ(buffer.data()[8 * page + 99], 'x');

    BigBuffer moved = std::move(buffer);
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(moved.data()[0], 'x');
}

}  // namespace
}  // namespace notionex
