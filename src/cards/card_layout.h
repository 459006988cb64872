#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace notionex {

class QuerySnapshots;

// Object types of a field definition.
inline constexpr uint8_t kFieldTypeInteger = 5;
inline constexpr uint8_t kFieldTypeText = 7;
inline constexpr uint8_t kFieldTypeButton = 13;

// Field definition flags: 0x40 marks a multi-line text field; the other bits
// are screen attributes of the display service.
inline constexpr uint8_t kFieldFlagMultiLine = 0x40;
inline constexpr uint8_t kFieldFlagAttribute = 0x04;
inline constexpr uint8_t kFieldFlagButtonAttribute = 0x80;

// Field definition styles.
inline constexpr uint16_t kFieldStylePlain = 0;
inline constexpr uint16_t kFieldStyleMultiLine = 1;
inline constexpr uint16_t kFieldStyleHotSpot = 2;

// One 48-byte field definition of a card layout, decoded.
//
//   0  u8    object type (5 integer, 7 text, 13 button)
//   1  u8    flags (0x40 multi-line)
//   2  u16   style (0 plain, 1 multi-line, 2 hot spot)
//   4  u16   0
//   6  8     position: cells (column, row, width, height, four more bytes) or,
//            for hot spots, pixels (x, y, width, height as u16)
//   14 u16   button style of the display service (0 for fields)
//   16 u16   offset of the field's data in the card buffer
//   18 22    object name, NUL-padded
//   40 u16   object number
//   42 4     0
//   46 u16   maximum number of lines (multi-line fields)
struct FieldDef {
    static constexpr size_t kSize = 48;
    static constexpr size_t kNameSize = 22;

    uint8_t type = 0;
    uint8_t flags = 0;
    uint16_t style = 0;
    std::array<uint8_t, 8> position{};
    uint16_t button_style = 0;
    uint16_t data_offset = 0;
    std::string name;
    uint16_t object_number = 0;
    uint16_t max_lines = 0;
    // Bytes of the field in the card buffer: up to the next field's data or the
    // buffer's end (0 for buttons). Derived, not stored.
    uint16_t data_size = 0;

    bool is_button() const { return type == kFieldTypeButton; }
    bool is_multi_line() const { return (flags & kFieldFlagMultiLine) != 0; }
    // Width in cells of a field (the line width of a multi-line field).
    uint8_t cell_width() const { return position[2]; }

    void encode(std::span<uint8_t, kSize> out) const;
    static FieldDef decode(std::span<const uint8_t, kSize> in);
};

// A card layout: one block of a 32-byte header, the field definitions, the
// static items (pictures and labels) and the card buffer that follows them.
// A card file stores the block before the buffer (the "layout block") and one
// buffer image per card.
//
// Header:
//   0  u16  layout kind (2)
//   2  u8   number of objects (field definitions plus static items)
//   3  u8   number of field definitions
//   4  u16  total size including the card buffer
//   6  u16  offset of the card buffer (= size of the layout block)
//   8  u16  offset of the static item list
//   10 u16  end of the field definitions
//   12 u16  window's top-left cell: row in the high byte, column in the low byte
//   14 u8   window width in columns
//   15 u8   window height in rows
//   16 16   layout name, NUL-padded
class CardLayout {
  public:
    static constexpr size_t kHeaderSize = 32;
    static constexpr size_t kNameSize = 16;

    // The idea card layout `IDEAS`: an 1820-byte buffer, a 3748-byte block.
    static CardLayout ideas();
    // The quotation layout `QUOTE ` (name with a trailing blank): one 7-line field.
    static CardLayout quote();
    // The resource layout `RESOURCE `: one 15-line field.
    static CardLayout resource();
    // A placeholder (indirect) layout: a header with `name`, no fields and no
    // card buffer of its own, and a reference to a private copy of another
    // layout that QuerySnapshots attaches and releases (none at first).
    static CardLayout placeholder(std::string_view name);
    // The placeholder `IDEAS_TEMP`, whose attached copy of `IDEAS` is the
    // query snapshot of a text search.
    static CardLayout ideas_temp();

    // Decodes a layout block as stored in a card file (exactly its L bytes).
    // On a block that is too short, whose counts or offsets point outside it,
    // or whose fields do not fit the buffer, returns false with a reason and
    // leaves `*out` unchanged.
    [[nodiscard]] static bool from_block(std::span<const uint8_t> block, CardLayout* out,
                                         std::string* reason);

    // The layout block: header, field definitions and static items.
    std::span<const uint8_t> block() const { return m_block; }
    std::span<uint8_t> buffer() { return m_buffer; }
    std::span<const uint8_t> buffer() const { return m_buffer; }
    size_t buffer_size() const { return m_buffer.size(); }

    uint16_t kind() const;
    uint8_t object_count() const;
    uint8_t field_count() const;
    uint16_t total_size() const;
    uint16_t buffer_offset() const;
    uint16_t static_list_offset() const;
    uint16_t field_defs_end() const;
    uint8_t window_width() const;
    uint8_t window_height() const;
    std::string name() const;

    const std::vector<FieldDef>& fields() const { return m_fields; }
    // The first field definition of that name, or null.
    const FieldDef* find_field(std::string_view name) const;
    // The bytes of a data field in the card buffer (empty for buttons).
    std::span<uint8_t> field_data(const FieldDef& field);
    std::span<const uint8_t> field_data(const FieldDef& field) const;

    // Zeroes the card buffer and sets each multi-line field's maximum-lines word.
    void clear_buffer();

    // True when a file with `file_layout` can be used with this layout: equal
    // buffer sizes, and the data fields (buttons skipped on both sides) agree in
    // order, type, data offset and the multi-line flag (for type 11 also 0x10).
    // Labels, positions and pictures do not count.
    bool matches(const CardLayout& file_layout) const;

    bool is_placeholder() const { return m_placeholder; }
    // The layout that operations taking a layout act on: a placeholder's
    // attached copy (null while it has none), any other layout itself.
    CardLayout* followed() { return m_placeholder ? m_attached : this; }
    const CardLayout* followed() const { return m_placeholder ? m_attached : this; }

  private:
    friend class QuerySnapshots;

    std::vector<uint8_t> m_block;
    std::vector<uint8_t> m_buffer;
    std::vector<FieldDef> m_fields;
    bool m_placeholder = false;
    // Owned by the QuerySnapshots that attached it; a copy of a placeholder
    // shares the reference, but only the placeholder attached is cleared.
    CardLayout* m_attached = nullptr;
};

}  // namespace notionex
