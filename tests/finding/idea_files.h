#pragma once

// Idea files made in one write for the find tests, of a few cards or of many.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../bench/idea_file.h"
#include "cards/idea_card.h"

namespace notionex::testing {

struct IdeaText {
    std::string category, title;
    std::string month = "March";
    std::vector<std::string> description = {};
};

// Writes a closed idea file of `count` cards at `path`; card i (0-based) is
// what `fill` makes of a cleared card.
inline void write_ideas(FileSystem& fs, const std::string& path, uint32_t count,
                        const std::function<void(uint32_t, IdeaCard&)>& fill) {
    ASSERT_TRUE(bench::write_idea_file(fs, path, count, fill)) << path;
}

inline void write_ideas(FileSystem& fs, const std::string& path, const std::vector<IdeaText>& ideas) {
    write_ideas(fs, path, static_cast<uint32_t>(ideas.size()), [&](uint32_t i, IdeaCard& card) {
        const IdeaText& idea = ideas[i];
        EXPECT_TRUE(card.set_day_name("Monday"));
        EXPECT_TRUE(card.set_month_name(idea.month));
        card.set_day_no(3);
        card.set_year(1992);
        EXPECT_TRUE(card.set_category(idea.category));
        EXPECT_TRUE(card.set_title(idea.title));
        EXPECT_TRUE(card.set_description_lines(idea.description));
    });
}

}  // namespace notionex::testing
