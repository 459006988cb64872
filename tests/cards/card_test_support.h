#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "cards/card_layout.h"
#include "cards/idea_card.h"
#include "platform/base/clock.h"
#include "platform/testing/memory_file_system.h"
#include "platform/text/multi_line_text.h"

namespace notionex::testing {

inline DateTime test_moment() {
    DateTime t;
    t.year = 1992;
    t.month = 3;
    t.day = 14;
    t.weekday = 6;
    t.hour = 9;
    t.minute = 26;
    t.second = 53;
    t.hundredths = 58;
    return t;
}

// Fills the IDEAS buffer of `layout` with a card whose title is `title`.
inline void fill_idea(CardLayout& layout, const std::string& title, const std::string& category = "Work") {
    layout.clear_buffer();
    IdeaCard card(layout);
    EXPECT_TRUE(card.set_day_name("Saturday"));
    card.set_day_no(14);
    EXPECT_TRUE(card.set_month_name("March"));
    card.set_year(1992);
    EXPECT_TRUE(card.set_title(title));
    EXPECT_TRUE(card.set_category(category));
    EXPECT_TRUE(card.set_description_lines({"first line of " + title, "second line"}));
}

// The titles of every card of an open file, in order; leaves the position at
// the end.
inline std::vector<std::string> titles_of(CardFile& file, CardLayout& layout) {
    std::vector<std::string> titles;
    for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
         pos = file.move(MoveMode::Next)) {
        EXPECT_EQ(file.read(), CardStatus::Success);
        titles.push_back(IdeaCard(layout).title());
    }
    return titles;
}

// Opens `path` OpenExisting, returns its titles and closes it again.
inline std::vector<std::string> titles_in(FileSystem& fs, const std::string& path) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    OpenStatus st = file.open(CardOpenMode::OpenExisting, path, layout);
    EXPECT_EQ(st, OpenStatus::Success) << path;
    if (st != OpenStatus::Success) {
        return {};
    }
    auto titles = titles_of(file, layout);
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return titles;
}

// Appends cards with the given titles at the end of an open file.
inline void append_titles(CardFile& file, CardLayout& layout, const std::vector<std::string>& titles) {
    for (const auto& t : titles) {
        file.move(MoveMode::End);
        fill_idea(layout, t);
        ASSERT_EQ(file.append(), CardStatus::Success) << t;
    }
}

// Names of the work files ("~LW~", "~LC~") in a memory file system.
inline std::vector<std::string> work_files(const MemoryFileSystem& fs) {
    std::vector<std::string> out;
    for (const auto& name : fs.file_names()) {
        if (name.find("~LW~") != std::string::npos || name.find("~LC~") != std::string::npos) {
            out.push_back(name);
        }
    }
    return out;
}

// Reads every card of a card file in order into `layout`'s buffer and calls
// `each(layout)` for each; returns how many. The file is read under a shared
// lock, not opened for changes, so that tests reading the same shipped file
// side by side never find it in use. A file that cannot be read fails the
// test.
template <class Each>
uint32_t read_each_card(FileSystem& fs, const std::string& path, CardLayout& layout, Each each) {
    std::unique_ptr<File> f;
    const FsStatus st = fs.open_locked(path, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Shared, &f);
    EXPECT_TRUE(st.is_ok()) << path << ": " << st.message();
    if (!st.is_ok()) {
        return 0;
    }
    const CardFileImage image = read_card_file_image(fs, *f, path, &layout, DamagedIndex::Refuse, nullptr);
    EXPECT_EQ(image.status, OpenStatus::Success) << path << ": " << image.reason;
    if (image.status != OpenStatus::Success) {
        return 0;
    }
    const auto read = records_from(*f, image.index, image.record_size(), nullptr);
    uint32_t n = 0;
    for (; n < image.index.size(); ++n) {
        const FsStatus got = read(n, 1, layout.buffer());
        EXPECT_TRUE(got.is_ok()) << path << ": card " << n + 1 << ": " << got.message();
        if (!got.is_ok()) {
            break;
        }
        each(layout);
    }
    return n;
}

// The lines of one multi-line field of every card of a card file.
inline std::vector<std::vector<std::string>> field_lines_in(FileSystem& fs, const std::string& path,
                                                            CardLayout layout, std::string_view field) {
    std::vector<std::vector<std::string>> out;
    (void)read_each_card(fs, path, layout, [&](CardLayout& l) {
        out.push_back(MultiLineText::lines(l.field_data(*l.find_field(field))));
    });
    return out;
}

}  // namespace notionex::testing
