/*
 * Pins the byte layout of the idea card and of two smaller card kinds, and checks the reading and
 * writing of values through it. A layout has two regions: a definition block (32-byte header,
 * 48-byte field definitions, static items) and a card buffer that holds the values of one card.
 * The layout tests read the block by raw offset, then change single bytes and parse it again with
 * from_block to see what is refused and what still matches. The card tests wrap a layout in an
 * IdeaCard, whose setters write straight into that layout's buffer, so text is checked both
 * through the getters and at its byte offset.
 */
#include "cards/card_layout.h"

#include <gtest/gtest.h>

#include "cards/card_text.h"
#include "cards/idea_card.h"
#include "platform/base/little_endian.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

// The sizes depend on each other: 32 + 11 * 48 = 560 ends the definitions, a two-byte word puts
// the static list at 562, and the 3748-byte block plus the 1820-byte buffer gives 5568.
TEST(CardLayoutTest, IdeasHeader) {
    CardLayout l = CardLayout::ideas();
    EXPECT_EQ(l.kind(), 2);
    EXPECT_EQ(l.object_count(), 23);
    EXPECT_EQ(l.field_count(), 11);
    EXPECT_EQ(l.total_size(), 5568);
    EXPECT_EQ(l.buffer_offset(), 3748);
    EXPECT_EQ(l.static_list_offset(), 562);
    EXPECT_EQ(l.field_defs_end(), 560);
    EXPECT_EQ(load_u16(l.block(), 12), (5 << 8) | 11);
    EXPECT_EQ(l.window_width(), 54);
    EXPECT_EQ(l.window_height(), 37);
    EXPECT_EQ(l.name(), "IDEAS");
    EXPECT_EQ(l.block().size(), 3748u);
    EXPECT_EQ(l.buffer_size(), 1820u);
    // The name is NUL-padded to 16 bytes.
    for (size_t i = 16 + 5; i < 32; ++i) {
        EXPECT_EQ(l.block()[i], 0) << i;
    }
}

// One expected field. All but data_size are compared with the stored definition. The data fields
// tile the buffer without gaps: offsets 0, 10, 12, 23, 25, 63 and 89, each the previous offset
// plus its size, ending at 89 + 1731 = 1820.
struct FieldRow {
    const char* name;
    uint8_t type;
    uint8_t flags;
    uint16_t style;
    std::array<uint8_t, 8> position;
    uint16_t data_offset;
    uint16_t max_lines;
    // Checked against the parsed field, not the block bytes. Single-line text takes its width plus
    // a NUL, so the 37-wide title needs 38; the type 5 numbers take two bytes.
    uint16_t data_size;
};

// The eleven field definitions, in definition order; hot spot positions are
// four little-endian words.
const FieldRow kIdeasFields[] = {
    {"Continue", 13, 0x84, 0, {42, 30, 12, 2, 0, 0, 1, 1}, 0, 0, 0},
    {"DAYVARIABLE", 7, 0x04, 0, {16, 5, 9, 1, 0, 0, 1, 1}, 0, 0, 10},
    {"MONTHVARIABLE", 7, 0x04, 0, {28, 5, 10, 1, 0, 0, 1, 1}, 12, 0, 11},
    {"DAY_NO", 5, 0x04, 0, {39, 5, 3, 1, 0, 0, 1, 1}, 10, 0, 2},
    {"YEARNO", 5, 0x04, 0, {43, 5, 5, 1, 0, 0, 1, 1}, 23, 0, 2},
    {"IDEA_TITLE", 7, 0x04, 0, {16, 11, 37, 1, 0, 0, 1, 1}, 25, 0, 38},
    {"IDEA_DESCRIPTION", 7, 0xC4, 1, {4, 15, 48, 11, 1, 0, 1, 1}, 89, 35, 1731},
    {"ADD IDEA", 13, 0x80, 2, {164, 0, 224, 0, 57, 0, 34, 0}, 0, 0, 0},
    {"DELETE IDEA", 13, 0x80, 2, {63, 0, 223, 0, 40, 0, 36, 0}, 0, 0, 0},
    {"HELP", 13, 0x80, 2, {6, 1, 228, 0, 53, 0, 27, 0}, 0, 0, 0},
    {"Category", 7, 0x04, 0, {16, 8, 25, 1, 0, 0, 1, 1}, 63, 0, 26},
};

TEST(CardLayoutTest, IdeasFieldDefinitionsByteForByte) {
    CardLayout l = CardLayout::ideas();
    ASSERT_EQ(l.fields().size(), std::size(kIdeasFields));
    for (size_t i = 0; i < std::size(kIdeasFields); ++i) {
        const FieldRow& row = kIdeasFields[i];
        SCOPED_TRACE(row.name);
        // Definition i starts at 32 + 48 * i, so the eleventh covers 512 to 559 and ends where
        // field_defs_end says.
        auto def = l.block().subspan(32 + 48 * i, 48);
        EXPECT_EQ(def[0], row.type);
        EXPECT_EQ(def[1], row.flags);
        EXPECT_EQ(load_u16(def, 2), row.style);
        EXPECT_EQ(load_u16(def, 4), 0);
        EXPECT_TRUE(std::equal(row.position.begin(), row.position.end(), def.begin() + 6));
        EXPECT_EQ(load_u16(def, 16), row.data_offset);
        // The name is read up to its NUL, which must come before the next word at offset 40.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(def.data() + 18)), row.name);
        // This word grows by 9 with each definition, from 5 for the first to 95 for the eleventh.
        EXPECT_EQ(load_u16(def, 40), 5 + 9 * i);
        EXPECT_EQ(load_u32(def, 42), 0u);
        EXPECT_EQ(load_u16(def, 46), row.max_lines);
        if (row.type != 13) {
            EXPECT_EQ(load_u16(def, 14), 0);
        }
        EXPECT_EQ(l.fields()[i].data_size, row.data_size);
    }
}

// Walks the static items as a chain: each holds its kind in byte 0 and its whole size, header
// included, in the word at 2. Landing exactly on 3748 shows that no item is cut short and no bytes
// are left over.
TEST(CardLayoutTest, IdeasStaticItemsFillTheBlockExactly) {
    CardLayout l = CardLayout::ideas();
    auto block = l.block();
    EXPECT_EQ(load_u16(block, 560), 0);
    std::vector<std::string> texts;
    int pictures = 0;
    size_t pos = 562;
    while (pos < block.size()) {
        ASSERT_LE(pos + 4, block.size());
        uint16_t size = load_u16(block, pos + 2);
        // A size below the four header bytes is fatal here because a size of 0 would leave pos in
        // place and the loop would not end.
        ASSERT_GE(size, 4);
        ASSERT_LE(pos + size, block.size());
        if (block[pos] == 0) {
            texts.emplace_back(reinterpret_cast<const char*>(block.data() + pos + 6));
        } else {
            EXPECT_EQ(block[pos], 1);
            ++pictures;
        }
        pos += size;
    }
    EXPECT_EQ(pos, 3748u);
    EXPECT_EQ(pictures, 3);
    EXPECT_EQ(texts, (std::vector<std::string>{"Idea Description:", "Date:", ",", "Idea Title:", "Category:",
                                               "Help", "Delete!", " Save!", " Continue"}));
    // 11 fields, 9 texts and 3 pictures make up the 23 objects of the header.
    EXPECT_EQ(l.fields().size() + texts.size() + pictures, l.object_count());
}

// Both kinds have one multi-line field that fills the buffer: 16 header bytes, the lines, a
// separator between lines and a NUL. For the quote that is 16 + 7 * 61 + 6 + 1 = 450, for the
// resource 16 + 15 * 63 + 14 + 1 = 976.
TEST(CardLayoutTest, ReferenceLayouts) {
    struct Case {
        CardLayout layout;
        const char* name;
        const char* field;
        size_t buffer;
        uint16_t lines;
        size_t width;
    };
    const Case cases[] = {
        {CardLayout::quote(), "QUOTE ", "QUOTE", 450, 7, 61},
        {CardLayout::resource(), "RESOURCE ", "RESRCE", 976, 15, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const, and the test writes into the buffer, so it works on a copy.
        CardLayout l = c.layout;
        EXPECT_EQ(l.name(), c.name);
        EXPECT_EQ(l.buffer_size(), c.buffer);
        EXPECT_EQ(l.total_size(), l.buffer_offset() + c.buffer);
        EXPECT_EQ(l.object_count(), 3);
        const FieldDef* f = l.find_field(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->is_multi_line());
        EXPECT_EQ(f->max_lines, c.lines);
        EXPECT_EQ(f->cell_width(), c.width);
        // A full field: every line at its width fits exactly.
        std::vector<std::string> full(c.lines, std::string(c.width, 'q'));
        EXPECT_TRUE(MultiLineText::set_lines(l.field_data(*f), full, f->max_lines, f->cell_width()));
        EXPECT_EQ(l.buffer().back(), 0);
        // The byte before the final NUL is text, so the full field leaves no slack.
        EXPECT_EQ(l.buffer()[l.buffer_size() - 2], 'q');
        full.push_back("one too many");
        EXPECT_FALSE(MultiLineText::set_lines(l.field_data(*f), full, f->max_lines, f->cell_width()));
        EXPECT_FALSE(CardLayout::ideas().matches(l));
        EXPECT_FALSE(l.matches(CardLayout::ideas()));
    }
}

TEST(CardLayoutTest, MatchingComparesDataFieldsOnly) {
    CardLayout ideas = CardLayout::ideas();
    // Changes one byte and parses the result. The parser must still accept it, so that a
    // difference is judged by matches and not by a refusal.
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> block(ideas.block().begin(), ideas.block().end());
        block[at] = value;
        CardLayout out;
        std::string reason;
        EXPECT_TRUE(CardLayout::from_block(block, &out, &reason)) << reason;
        return out;
    };
    const size_t title_def = 32 + 48 * 5;
    const size_t help_def = 32 + 48 * 9;
    EXPECT_TRUE(ideas.matches(CardLayout::ideas()));
    EXPECT_TRUE(ideas.matches(changed(title_def + 6, 1))) << "positions do not count";
    EXPECT_TRUE(ideas.matches(changed(title_def + 20, 'X'))) << "names do not count";
    // Sets the data offset of HELP from 0 to 7; a type 13 field has no data, so its offset carries
    // no weight.
    EXPECT_TRUE(ideas.matches(changed(help_def + 16, 7))) << "buttons are skipped";
    EXPECT_TRUE(ideas.matches(changed(600, 0xEE))) << "static items do not count";
    EXPECT_FALSE(ideas.matches(changed(title_def, 5))) << "type";
    EXPECT_FALSE(ideas.matches(changed(title_def + 16, 26))) << "data offset";
    // 0x44 adds the bit 0x40 to the title's 0x04, the same bit that the description's 0xC4
    // carries.
    EXPECT_FALSE(ideas.matches(changed(title_def + 1, 0x44))) << "multi-line flag";
    EXPECT_FALSE(ideas.matches(changed(help_def, 7))) << "a button turned into a field";
}

TEST(CardLayoutTest, DamagedBlocksAreRefused) {
    CardLayout ideas = CardLayout::ideas();
    std::vector<uint8_t> good(ideas.block().begin(), ideas.block().end());
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Each case spoils one byte of a good block. A count of 200 would need 32 + 200 * 48 = 9632
    // bytes of definitions in a block of 3748. The block size word goes from 0x0EA4 to 0x0E00,
    // which is 3584. The last case moves Category from 63 to 90, one byte after the description
    // starts at 89.
    const Case cases[] = {
        {"field count past the block", 3, 200},
        {"total size not above the block", 5, 0x0A},  // 0x0AC0 < 3748
        {"block size word disagrees", 6, 0x00},
        {"field data past the buffer", 32 + 48 * 5 + 17, 0x08},  // offset 0x0819 > 1820
        {"multi-line field too small", 32 + 48 * 10 + 16,
         90},  // Category right behind the description header
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block = good;
        block[c.at] = c.value;
        CardLayout out;
        std::string reason;
        EXPECT_FALSE(CardLayout::from_block(block, &out, &reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
    CardLayout out;
    std::string reason;
    // One byte less than the 32-byte header.
    EXPECT_FALSE(CardLayout::from_block(std::span(good).first(31), &out, &reason));
}

TEST(CardLayoutTest, ClearBufferZeroesAndSetsTheLineMaximum) {
    CardLayout l = CardLayout::ideas();
    // Filled with a non-zero byte first, so that a byte clear_buffer leaves out shows up.
    std::fill(l.buffer().begin(), l.buffer().end(), uint8_t{0xAA});
    l.clear_buffer();
    for (size_t i = 0; i < l.buffer_size(); ++i) {
        // The word at 12 in the description field holds its line maximum. It must survive
        // clearing, while the line count at 6 goes to zero. The extra step skips the word's second
        // byte.
        if (i == 89 + 12) {
            EXPECT_EQ(load_u16(l.buffer(), i), 35);
            ++i;
        } else {
            ASSERT_EQ(l.buffer()[i], 0) << i;
        }
    }
}

TEST(IdeaCardTest, TextFieldsKeepTheirNul) {
    CardLayout l = CardLayout::ideas();
    IdeaCard card(l);
    const std::string title37(37, 'T');
    ASSERT_TRUE(card.set_title(title37));
    EXPECT_EQ(card.title(), title37);
    // The title lies at 25 to 62: 37 characters, then the NUL at 62, right before Category at 63.
    // Byte 24 is the high byte of the year, still zero at this point.
    EXPECT_EQ(l.buffer()[25 + 37], 0);
    EXPECT_EQ(l.buffer()[24], 0);
    EXPECT_FALSE(card.set_title(std::string(38, 'T')));
    EXPECT_EQ(card.title(), title37) << "a refused value changes nothing";

    // Each field takes text of its full width and refuses one character more, which would leave no
    // room for the NUL.
    struct Case {
        bool (IdeaCard::*set)(std::string_view);
        std::string (IdeaCard::*get)() const;
        size_t width;
    };
    const Case cases[] = {{&IdeaCard::set_day_name, &IdeaCard::day_name, 9},
                          {&IdeaCard::set_month_name, &IdeaCard::month_name, 10},
                          {&IdeaCard::set_category, &IdeaCard::category, 25}};
    for (const auto& c : cases) {
        std::string full(c.width, 'x');
        EXPECT_TRUE((card.*c.set)(full));
        EXPECT_EQ((card.*c.get)(), full);
        EXPECT_FALSE((card.*c.set)(full + "x"));
    }
    card.set_day_no(31);
    card.set_year(1993);
    EXPECT_EQ(l.buffer()[10], 31);
    EXPECT_EQ(load_u16(l.buffer(), 23), 1993);
    // The year ends at 24 and Category starts at 63, so both writes touch the title's borders.
    EXPECT_EQ(card.title(), title37) << "neighbours untouched";
}

TEST(IdeaCardTest, FullDescriptionFillsItsField) {
    CardLayout l = CardLayout::ideas();
    IdeaCard card(l);
    std::vector<std::string> lines;
    for (int i = 0; i < 35; ++i) {
        lines.push_back(std::string(48, static_cast<char>('A' + i % 26)));
    }
    ASSERT_TRUE(card.set_description_lines(lines));
    auto field = card.description_field();
    EXPECT_EQ(load_u16(field, 6), 35);
    EXPECT_EQ(load_u16(field, 12), 35);
    // 16 + 35 * 48 + 34 separators + NUL = 1731: the last byte is the NUL.
    EXPECT_EQ(field[16 + 48], 0x0D);
    // The last line has index 34, and 34 % 26 = 8 gives 'I'.
    EXPECT_EQ(field[1729], 'I');
    EXPECT_EQ(field[1730], 0);
    EXPECT_EQ(card.description_lines(), lines);
    EXPECT_EQ(card.description_line(35), lines[34]);
    EXPECT_EQ(card.description_line(36), "");
    // Lines are numbered from 1, so 0 and 36 lie outside and give an empty string.
    EXPECT_EQ(card.description_line(0), "");

    // One line over 35, one character over 48, and a carriage return inside a line, which would
    // read as a separator. Each refusal must leave the stored text as it was.
    auto too_many = lines;
    too_many.push_back("x");
    auto too_wide = lines;
    too_wide[3] += "x";
    auto with_cr = std::vector<std::string>{"a\rb"};
    for (const auto& bad : {too_many, too_wide, with_cr}) {
        EXPECT_FALSE(card.set_description_lines(bad));
        EXPECT_EQ(card.description_lines(), lines);
    }
}

// The line count at offset 6 and the text can disagree. Fetching one line stops at whichever ends
// first, while description_lines returns as many entries as the count says.
TEST(IdeaCardTest, LineFetchStopsAtTheLineCount) {
    CardLayout l = CardLayout::ideas();
    IdeaCard card(l);
    ASSERT_TRUE(card.set_description_lines({"one", "two", "three"}));
    store_u16(card.description_field(), 6, 2);  // the editor says two lines
    EXPECT_EQ(card.description_line(2), "two");
    EXPECT_EQ(card.description_line(3), "");
    store_u16(card.description_field(), 6, 9);  // more than the text holds
    EXPECT_EQ(card.description_line(3), "three");
    EXPECT_EQ(card.description_line(4), "");
    EXPECT_EQ(card.description_lines().size(), 9u);
}

TEST(CardTextTest, PositionsOutsideOneToEightyDoNothing) {
    std::vector<uint8_t> text(90, 'a');
    text[3] = 0;
    EXPECT_EQ(text_length(text), 3u);
    EXPECT_EQ(char_at(text, 1), 'a');
    EXPECT_EQ(char_at(text, 4), 0);
    // Position 80 lies beyond the NUL and is still readable: char_at is bound by the range 1 to 80
    // and the field's end, not by the text's length.
    EXPECT_EQ(char_at(text, 80), 'a');
    for (int bad : {0, -1, 81, 1000}) {
        EXPECT_FALSE(char_at(text, bad).has_value()) << bad;
        set_char_at(text, bad, 'z');
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), 'z'), 0);
    // Overwrites the only NUL, so the length runs to the limit of 80 although the field has 90
    // bytes.
    set_char_at(text, 4, ' ');
    EXPECT_EQ(text_length(text), 80u) << "no NUL among the first 81 bytes counts as 80";
    // A short field is never read or written past its end.
    std::vector<uint8_t> small(5, 'b');
    EXPECT_EQ(text_length(small), 5u);
    EXPECT_FALSE(char_at(small, 6).has_value());
    // Position 5 is within 1 to 80 but past this four-byte span; a write there would land in
    // small[4].
    set_char_at(std::span(small).first(4), 5, 'z');
    EXPECT_EQ(small[4], 'b');
}

}  // namespace
}  // namespace notionex
