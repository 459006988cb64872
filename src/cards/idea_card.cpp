/*
 * Reads and writes the fields of an idea card in place, in a buffer that the caller or a card
 * layout keeps alive. Getter and setter of a field share its offset and size, so the two always
 * address the same bytes. Nothing is cached: a change to the buffer from elsewhere shows in the
 * next getter, and clear() undoes whatever the setters wrote before it.
 */
#include "cards/idea_card.h"

#include <algorithm>
#include <cassert>

#include "cards/card_layout.h"
#include "cards/card_text.h"
#include "platform/base/little_endian.h"
#include "platform/text/multi_line_text.h"

namespace notionex {

IdeaCard::IdeaCard(CardLayout& layout) : m_bytes(layout.buffer().first<kSize>()) {
    assert(layout.buffer_size() == kSize);
}

std::string IdeaCard::day_name() const {
    return field_text(field(kDayNameOffset, kDayNameSize));
}
uint16_t IdeaCard::day_no() const {
    return load_u16(m_bytes, kDayNoOffset);
}
std::string IdeaCard::month_name() const {
    return field_text(field(kMonthNameOffset, kMonthNameSize));
}
uint16_t IdeaCard::year() const {
    // Offset 23 is odd, so the year goes through the byte helper; a uint16_t pointer could be
    // misaligned there.
    return load_u16(m_bytes, kYearOffset);
}
std::string IdeaCard::title() const {
    return field_text(field(kTitleOffset, kTitleSize));
}
std::string IdeaCard::category() const {
    return field_text(field(kCategoryOffset, kCategorySize));
}

bool IdeaCard::has_title_and_category() const {
    const auto starts_with_text = [](std::span<const uint8_t> text) {
        // A missing character becomes 0 and counts as the end of the text. Only this one is
        // tested, so " Boat" fails and "B" passes.
        const uint8_t first = char_at(text, 1).value_or(0);
        return first != 0 && first != ' ';
    };
    return starts_with_text(field(kTitleOffset, kTitleSize)) &&
           starts_with_text(field(kCategoryOffset, kCategorySize));
}

uint16_t IdeaCard::description_line_count() const {
    // No 35-line limit is passed here, unlike in description_lines(), so don't assume that the two
    // agree.
    return MultiLineText::line_count(field(kDescriptionOffset, kDescriptionSize));
}

std::string IdeaCard::description_line(uint32_t n) const {
    return MultiLineText::line(field(kDescriptionOffset, kDescriptionSize), n);
}

std::vector<std::string> IdeaCard::description_lines() const {
    return MultiLineText::lines(field(kDescriptionOffset, kDescriptionSize), kDescriptionMaxLines);
}

std::vector<std::string> IdeaCard::description_paragraphs() const {
    return MultiLineText::paragraphs(field(kDescriptionOffset, kDescriptionSize), kDescriptionMaxLines);
}

bool IdeaCard::set_day_name(std::string_view text) {
    return set_field_text(day_name_field(), text);
}
void IdeaCard::set_day_no(uint16_t day) {
    store_u16(m_bytes, kDayNoOffset, day);
}
bool IdeaCard::set_month_name(std::string_view text) {
    return set_field_text(month_name_field(), text);
}
void IdeaCard::set_year(uint16_t year) {
    store_u16(m_bytes, kYearOffset, year);
}
bool IdeaCard::set_title(std::string_view text) {
    return set_field_text(title_field(), text);
}
bool IdeaCard::set_category(std::string_view text) {
    return set_field_text(category_field(), text);
}

bool IdeaCard::set_description_lines(const std::vector<std::string>& lines) {
    // The limits fill the field: 1731 bytes less the 16-byte header leave 1715, which is 35 times
    // 48 + 1.
    return MultiLineText::set_lines(description_field(), lines, kDescriptionMaxLines, kDescriptionLineWidth);
}

bool IdeaCard::set_description_paragraphs(const std::vector<std::string>& paragraphs) {
    return MultiLineText::set_paragraphs(description_field(), paragraphs, kDescriptionMaxLines,
                                         kDescriptionLineWidth);
}

void IdeaCard::clear() {
    std::fill(m_bytes.begin(), m_bytes.end(), uint8_t{0});
    // Must follow the fill, which would otherwise zero this word too.
    MultiLineText::set_max_lines_word(description_field(), kDescriptionMaxLines);
}

}  // namespace notionex
