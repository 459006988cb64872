#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace notionex {

class CardLayout;

// Typed access to the 1820-byte card buffer of the `IDEAS` layout. Texts are
// DOS text, NUL-terminated inside their fields; numbers are 16-bit
// little-endian.
//
//   offset size field
//   0      10   DAYVARIABLE       weekday name, at most 9 characters
//   10     2    DAY_NO            day of the month
//   12     11   MONTHVARIABLE     month name, at most 10 characters
//   23     2    YEARNO            year
//   25     38   IDEA_TITLE        at most 37 characters
//   63     26   Category          at most 25 characters
//   89     1731 IDEA_DESCRIPTION  16-byte header, up to 35 lines of 48
//
// An IdeaCard is a view: it does not own the bytes.
class IdeaCard {
  public:
    static constexpr size_t kSize = 1820;
    static constexpr size_t kDayNameOffset = 0;
    static constexpr size_t kDayNameSize = 10;
    static constexpr size_t kDayNoOffset = 10;
    static constexpr size_t kMonthNameOffset = 12;
    static constexpr size_t kMonthNameSize = 11;
    static constexpr size_t kYearOffset = 23;
    static constexpr size_t kTitleOffset = 25;
    static constexpr size_t kTitleSize = 38;
    static constexpr size_t kCategoryOffset = 63;
    static constexpr size_t kCategorySize = 26;
    static constexpr size_t kDescriptionOffset = 89;
    static constexpr size_t kDescriptionSize = 1731;
    static constexpr size_t kDescriptionMaxLines = 35;
    static constexpr size_t kDescriptionLineWidth = 48;

    explicit IdeaCard(std::span<uint8_t, kSize> buffer) : m_bytes(buffer) {}
    // The card buffer of an `IDEAS` layout (the layout must have its buffer size).
    explicit IdeaCard(CardLayout& layout);

    std::span<uint8_t, kSize> bytes() { return m_bytes; }
    std::span<const uint8_t, kSize> bytes() const { return m_bytes; }

    std::string day_name() const;
    uint16_t day_no() const;
    std::string month_name() const;
    uint16_t year() const;
    std::string title() const;
    std::string category() const;
    // Whether the card can be found again: its title and its category each
    // begin with a character that is neither a blank nor the end of the text.
    // The Add screen saves no card without them, and an import takes none.
    bool has_title_and_category() const;
    uint16_t description_line_count() const;
    // Line n (1-based); empty beyond the line count.
    std::string description_line(uint32_t n) const;
    // Lines 1 .. line count, at most 35 whatever the count says.
    std::vector<std::string> description_lines() const;
    // The same lines as the paragraphs typed: the lines the wrap broke joined
    // (see MultiLineText).
    std::vector<std::string> description_paragraphs() const;

    // Setters return false, changing nothing, when the text does not fit its
    // field (it must leave room for the NUL) or holds a NUL.
    [[nodiscard]] bool set_day_name(std::string_view text);
    void set_day_no(uint16_t day);
    [[nodiscard]] bool set_month_name(std::string_view text);
    void set_year(uint16_t year);
    [[nodiscard]] bool set_title(std::string_view text);
    [[nodiscard]] bool set_category(std::string_view text);
    // At most 35 lines of at most 48 characters, no CR or NUL inside; every
    // break between them hard.
    [[nodiscard]] bool set_description_lines(const std::vector<std::string>& lines);
    // Paragraphs (no CR or NUL inside), wrapped as the description field wraps
    // them, in at most 35 lines.
    [[nodiscard]] bool set_description_paragraphs(const std::vector<std::string>& paragraphs);

    // The raw field bytes, for the text helpers.
    std::span<uint8_t> day_name_field() { return m_bytes.subspan(kDayNameOffset, kDayNameSize); }
    std::span<uint8_t> month_name_field() { return m_bytes.subspan(kMonthNameOffset, kMonthNameSize); }
    std::span<uint8_t> title_field() { return m_bytes.subspan(kTitleOffset, kTitleSize); }
    std::span<uint8_t> category_field() { return m_bytes.subspan(kCategoryOffset, kCategorySize); }
    std::span<uint8_t> description_field() { return m_bytes.subspan(kDescriptionOffset, kDescriptionSize); }

    // Zeroes the card and sets the description's maximum-lines word to 35.
    void clear();

  private:
    std::span<const uint8_t> field(size_t offset, size_t size) const { return m_bytes.subspan(offset, size); }

    std::span<uint8_t, kSize> m_bytes;
};

}  // namespace notionex
