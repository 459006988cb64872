#pragma once

// Idea files made in one write for the find tests, of a few cards or of many.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cards/card_file_image.h"
#include "cards/card_layout.h"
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
    CardLayout layout = CardLayout::ideas();
    CardFileContent content;
    content.layout_block = layout.block();
    content.record_size = static_cast<uint32_t>(layout.buffer_size());
    content.count = count;
    content.read_records = [&](uint32_t first, uint32_t n, std::span<uint8_t> out) {
        for (uint32_t i = 0; i < n; ++i) {
            layout.clear_buffer();
            IdeaCard card(layout);
            fill(first + i, card);
            std::copy(layout.buffer().begin(), layout.buffer().end(),
                      out.begin() + static_cast<ptrdiff_t>(size_t{i} * layout.buffer_size()));
        }
        return FsStatus::ok();
    };
    content.stamp = [](uint32_t i) {
        CardStamp s;
        s.set_word(1, static_cast<uint16_t>(i));
        s.set_word(2, static_cast<uint16_t>(i >> 16));
        return s;
    };
    ASSERT_TRUE(build_card_file(fs, nullptr, path, content, ReplaceExisting::Yes).ok()) << path;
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
