/*
 * Builds the program's own card layouts as binary blocks, and decodes such blocks into a header,
 * field list and zeroed card buffer. The built-in layouts are assembled by a writer and then
 * decoded by from_block, so they pass the same checks as a block read from a card file and get
 * their field sizes from the same derivation. Placeholders skip both steps, since from_block
 * refuses a layout without a buffer. After decoding, the header accessors still read the raw
 * block, while field access goes through the decoded definitions, whose offset and size select a
 * part of the buffer.
 */
#include "cards/card_layout.h"

#include <algorithm>
#include <cassert>

#include "platform/base/little_endian.h"
#include "platform/text/multi_line_text.h"

namespace notionex {

namespace {

// Offsets in the layout header.
constexpr size_t kKindOffset = 0;
constexpr size_t kObjectCountOffset = 2;
constexpr size_t kFieldCountOffset = 3;
constexpr size_t kTotalSizeOffset = 4;
constexpr size_t kBufferOffsetOffset = 6;
constexpr size_t kStaticListOffset = 8;
constexpr size_t kFieldDefsEndOffset = 10;
constexpr size_t kWindowCellOffset = 12;
constexpr size_t kWindowWidthOffset = 14;
constexpr size_t kWindowHeightOffset = 15;
constexpr size_t kNameOffset = 16;

constexpr uint16_t kLayoutKind = 2;
// Object numbers run 5, 14, 23, ... in definition order.
constexpr uint16_t kFirstObjectNumber = 5;
constexpr uint16_t kObjectNumberStep = 9;
// Button styles handed to the display service unchanged.
constexpr uint16_t kCaptionButtonStyle = 3;
constexpr uint16_t kHotSpotButtonStyle = 1;

// Static item kinds. Each item: u8 kind, u8 flags, u16 item size (all of it),
// then for text: u8 column, u8 row, the text and a NUL; for pictures: u16 x,
// y, width, height in pixels, then rows of 4-bit pixels, two to a byte.
constexpr uint8_t kItemText = 0;
constexpr uint8_t kItemPicture = 1;
constexpr size_t kItemHeaderSize = 4;

// Stops at the first NUL, or takes all the bytes when there is none, so a stored name that fills
// its whole slot still decodes.
std::string name_from(std::span<const uint8_t> bytes) {
    auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

// Cuts the name to one byte less than the slot so that a NUL always ends it: 21 characters for a
// field, 15 for a layout. The slot must not be empty, or the subtraction wraps around.
void put_name(std::span<uint8_t> out, std::string_view name) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    std::copy_n(name.begin(), std::min(name.size(), out.size() - 1), out.begin());
}

// Common base of the cell-positioned definitions; the callers below overwrite the flags and styles
// that differ. The object number is left to add_field and the data size to from_block.
FieldDef cell_field(uint8_t type, std::string name, uint16_t data_offset, uint8_t col, uint8_t row,
                    uint8_t width, uint8_t height) {
    FieldDef f;
    f.type = type;
    f.flags = kFieldFlagAttribute;
    f.style = kFieldStylePlain;
    f.position = {col, row, width, height, 0, 0, 1, 1};
    f.data_offset = data_offset;
    f.name = std::move(name);
    return f;
}

// The flags are replaced rather than added to, so the attribute bit set by cell_field has to be
// named again here.
FieldDef multi_line_field(std::string name, uint16_t data_offset, uint8_t col, uint8_t row, uint8_t width,
                          uint8_t height, uint16_t max_lines) {
    FieldDef f = cell_field(kFieldTypeText, std::move(name), data_offset, col, row, width, height);
    f.flags = kFieldFlagMultiLine | kFieldFlagButtonAttribute | kFieldFlagAttribute;
    f.style = kFieldStyleMultiLine;
    f.position[4] = 1;
    f.max_lines = max_lines;
    return f;
}

// The data offset of 0 is a filler: from_block leaves buttons out when it divides up the card
// buffer, so this does not clash with a field whose data starts at 0.
FieldDef caption_button(std::string name, uint8_t col, uint8_t row, uint8_t width, uint8_t height) {
    FieldDef f = cell_field(kFieldTypeButton, std::move(name), 0, col, row, width, height);
    f.flags = kFieldFlagButtonAttribute | kFieldFlagAttribute;
    f.button_style = kCaptionButtonStyle;
    return f;
}

// Pixel coordinates need 16 bits each and take up all eight position bytes; an x of 262 is stored
// as the bytes 6 and 1. For such a definition cell_width() would return a byte of y, not a width.
FieldDef hot_spot(std::string name, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    FieldDef f;
    f.type = kFieldTypeButton;
    f.flags = kFieldFlagButtonAttribute;
    f.style = kFieldStyleHotSpot;
    store_u16(f.position, 0, x);
    store_u16(f.position, 2, y);
    store_u16(f.position, 4, width);
    store_u16(f.position, 6, height);
    f.button_style = kHotSpotButtonStyle;
    f.name = std::move(name);
    return f;
}

// Assembles a layout block: header, field definitions, two reserved bytes,
// static items.
class LayoutWriter {
  public:
    // The window takes its row before its column, whereas fields and texts take the column first.
    // IDEAS with 5, 11 therefore opens at row 5, column 11.
    LayoutWriter(std::string name, uint8_t row, uint8_t col, uint8_t width, uint8_t height)
        : m_name(std::move(name)), m_row(row), m_col(col), m_width(width), m_height(height) {}

    void add_field(FieldDef field) {
        // Numbered from the count before the push: the third field gets 5 + 9 * 2 = 23. Inserting
        // a field renumbers those added after it.
        field.object_number = static_cast<uint16_t>(kFirstObjectNumber + kObjectNumberStep * m_fields.size());
        m_fields.push_back(std::move(field));
    }

    void add_text(uint8_t col, uint8_t row, std::string_view text) {
        // The zero fill supplies the flags byte and the closing NUL; the size word stays 0 until
        // finish writes it. "Date:" makes an item of 4 + 2 + 5 + 1 = 12 bytes.
        std::vector<uint8_t> item(kItemHeaderSize + 2 + text.size() + 1, 0);
        item[0] = kItemText;
        item[4] = col;
        item[5] = row;
        std::copy(text.begin(), text.end(), item.begin() + 6);
        m_items.push_back(std::move(item));
    }

    void add_picture(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t colour) {
        // Each row starts on a whole byte, so an odd width is rounded up: 57 pixels take 29 bytes.
        size_t row_bytes = (width + 1u) / 2;
        // Multiplying by 0x11 puts the colour in both halves of the byte, so colour 4 fills with
        // 0x44. The colour must fit in four bits.
        std::vector<uint8_t> item(kItemHeaderSize + 8 + row_bytes * height,
                                  static_cast<uint8_t>(colour * 0x11));
        item[0] = kItemPicture;
        // The colour fill covered the item header too, so the flags byte has to be cleared again.
        item[1] = 0;
        store_u16(item, 4, x);
        store_u16(item, 6, y);
        store_u16(item, 8, width);
        store_u16(item, 10, height);
        m_items.push_back(std::move(item));
    }

    // The block; when `block_size` is larger than what the items need, the
    // last picture is padded with zero bytes to reach it.
    std::vector<uint8_t> finish(size_t buffer_size, size_t block_size = 0) {
        // For the 11 fields of IDEAS the definitions end at 32 + 48 * 11 = 560, and the items
        // start at 562 after the reserved bytes.
        size_t defs_end = CardLayout::kHeaderSize + FieldDef::kSize * m_fields.size();
        size_t static_start = defs_end + 2;
        size_t natural = static_start;
        for (const auto& item : m_items) {
            natural += item.size();
        }
        // A requested size at or below the natural one, including the default 0, is ignored; a
        // block is never cut short. Padding needs at least one picture to carry it.
        if (block_size > natural) {
            auto last_picture = std::find_if(m_items.rbegin(), m_items.rend(),
                                             [](const auto& item) { return item[0] == kItemPicture; });
            assert(last_picture != m_items.rend());
            last_picture->resize(last_picture->size() + (block_size - natural), 0);
        } else {
            block_size = natural;
        }
        std::vector<uint8_t> block(block_size, 0);
        store_u16(block, kKindOffset, kLayoutKind);
        block[kObjectCountOffset] = static_cast<uint8_t>(m_fields.size() + m_items.size());
        block[kFieldCountOffset] = static_cast<uint8_t>(m_fields.size());
        // Sizes and offsets are stored in 16 bits, so block and buffer together must stay below
        // 65536. IDEAS gives 3748 + 1820 = 5568.
        store_u16(block, kTotalSizeOffset, static_cast<uint16_t>(block_size + buffer_size));
        store_u16(block, kBufferOffsetOffset, static_cast<uint16_t>(block_size));
        store_u16(block, kStaticListOffset, static_cast<uint16_t>(static_start));
        store_u16(block, kFieldDefsEndOffset, static_cast<uint16_t>(defs_end));
        store_u16(block, kWindowCellOffset, static_cast<uint16_t>((m_row << 8) | m_col));
        block[kWindowWidthOffset] = m_width;
        block[kWindowHeightOffset] = m_height;
        put_name(std::span(block).subspan(kNameOffset, CardLayout::kNameSize), m_name);
        for (size_t i = 0; i < m_fields.size(); ++i) {
            m_fields[i].encode(std::span(block)
                                   .subspan(CardLayout::kHeaderSize + i * FieldDef::kSize)
                                   .first<FieldDef::kSize>());
        }
        size_t pos = static_start;
        for (auto& item : m_items) {
            // The size is written only now because the padding above may have lengthened a
            // picture, and the stored size has to include that.
            store_u16(item, 2, static_cast<uint16_t>(item.size()));
            std::copy(item.begin(), item.end(), block.begin() + static_cast<ptrdiff_t>(pos));
            pos += item.size();
        }
        return block;
    }

  private:
    std::string m_name;
    uint8_t m_row, m_col, m_width, m_height;
    std::vector<FieldDef> m_fields;
    std::vector<std::vector<uint8_t>> m_items;
};

// Decoding the finished block is what fills in each field's data size. clear_buffer must follow,
// as from_block leaves the buffer all zero, without the maximum-lines words.
CardLayout layout_from(const std::vector<uint8_t>& block) {
    CardLayout layout;
    std::string reason;
    // The call stands outside the assert so that it still runs in builds where asserts are
    // removed; the result is then unused.
    [[maybe_unused]] bool ok = CardLayout::from_block(block, &layout, &reason);
    assert(ok);
    layout.clear_buffer();
    return layout;
}

}  // namespace

// Bytes 4 to 5 and 42 to 45 get their zeros from this fill. The data size is not written, as it
// follows from the offsets of all the fields together.
void FieldDef::encode(std::span<uint8_t, kSize> out) const {
    std::fill(out.begin(), out.end(), uint8_t{0});
    out[0] = type;
    out[1] = flags;
    store_u16(out, 2, style);
    std::copy(position.begin(), position.end(), out.begin() + 6);
    store_u16(out, 14, button_style);
    store_u16(out, 16, data_offset);
    put_name(out.subspan(18, kNameSize), name);
    store_u16(out, 40, object_number);
    store_u16(out, 46, max_lines);
}

// Leaves data_size at 0, because one definition alone does not show where its data ends;
// from_block sets it once all are read.
FieldDef FieldDef::decode(std::span<const uint8_t, kSize> in) {
    FieldDef f;
    f.type = in[0];
    f.flags = in[1];
    f.style = load_u16(in, 2);
    std::copy_n(in.begin() + 6, 8, f.position.begin());
    f.button_style = load_u16(in, 14);
    f.data_offset = load_u16(in, 16);
    f.name = name_from(in.subspan(18, kNameSize));
    f.object_number = load_u16(in, 40);
    f.max_lines = load_u16(in, 46);
    return f;
}

// Data offsets and the order of the data fields decide which card files match this layout, so
// changing either makes existing files mismatch. Moving labels, pictures or buttons does not.
CardLayout CardLayout::ideas() {
    LayoutWriter w("IDEAS", 5, 11, 54, 37);
    w.add_field(caption_button("Continue", 42, 30, 12, 2));
    w.add_field(cell_field(kFieldTypeText, "DAYVARIABLE", 0, 16, 5, 9, 1));
    // Offsets need not rise in definition order: this field's 11 bytes run from 12 to the 23 of
    // YEARNO, while DAY_NO, defined after it, holds bytes 10 and 11.
    w.add_field(cell_field(kFieldTypeText, "MONTHVARIABLE", 12, 28, 5, 10, 1));
    w.add_field(cell_field(kFieldTypeInteger, "DAY_NO", 10, 39, 5, 3, 1));
    w.add_field(cell_field(kFieldTypeInteger, "YEARNO", 23, 43, 5, 5, 1));
    w.add_field(cell_field(kFieldTypeText, "IDEA_TITLE", 25, 16, 11, 37, 1));
    w.add_field(multi_line_field("IDEA_DESCRIPTION", 89, 4, 15, 48, 11, 35));
    w.add_field(hot_spot("ADD IDEA", 164, 224, 57, 34));
    w.add_field(hot_spot("DELETE IDEA", 63, 223, 40, 36));
    w.add_field(hot_spot("HELP", 262, 228, 53, 27));
    // Defined last, yet its data lies between the title and the description: from 63 up to 89,
    // which is 26 bytes.
    w.add_field(cell_field(kFieldTypeText, "Category", 63, 16, 8, 25, 1));
    w.add_text(4, 13, "Idea Description:");
    w.add_text(10, 5, "Date:");
    w.add_text(26, 5, ",");
    w.add_text(4, 11, "Idea Title:");
    w.add_text(4, 8, "Category:");
    w.add_text(33, 33, "Help");
    w.add_text(8, 33, "Delete!");
    w.add_text(20, 33, " Save!");
    w.add_text(43, 30, " Continue");
    // The pictures under the three hot spots; the last one carries the padding
    // that brings the block to its fixed size.
    w.add_picture(63, 223, 40, 36, 4);
    // In the order of the items this one is not the last, so it keeps its own size of 12 + 29 * 34
    // = 998 bytes.
    w.add_picture(164, 224, 57, 34, 2);
    w.add_picture(262, 228, 53, 27, 1);
    // The items end naturally at 3165 bytes, so the last picture grows by 583, from 741 to 1324
    // bytes.
    return layout_from(w.finish(1820, 3748));
}

CardLayout CardLayout::quote() {
    LayoutWriter w("QUOTE ", 1, 1, 78, 42);
    w.add_field(multi_line_field("QUOTE", 0, 7, 2, 61, 9, 7));
    w.add_field(caption_button("CONTINUE", 39, 16, 10, 2));
    w.add_text(40, 16, "CONTINUE");
    // The single field owns the whole buffer: 450 bytes are 7 lines of 61 + 1 bytes, plus 16.
    return layout_from(w.finish(450));
}

CardLayout CardLayout::resource() {
    LayoutWriter w("RESOURCE ", 1, 1, 78, 42);
    w.add_field(multi_line_field("RESRCE", 0, 5, 3, 63, 15, 15));
    w.add_field(caption_button("Return to Main Menu", 48, 21, 21, 2));
    w.add_text(49, 21, "Return to Main Menu");
    // By the same sum, 15 lines of 63 + 1 bytes plus 16 give 976.
    return layout_from(w.finish(976));
}

// Built by hand because the total size equals the block size, which from_block rejects as having
// no buffer. The zero fill leaves both counts at 0.
CardLayout CardLayout::placeholder(std::string_view name) {
    CardLayout layout;
    layout.m_block.assign(kHeaderSize, 0);
    store_u16(layout.m_block, kKindOffset, kLayoutKind);
    store_u16(layout.m_block, kTotalSizeOffset, static_cast<uint16_t>(kHeaderSize));
    store_u16(layout.m_block, kBufferOffsetOffset, static_cast<uint16_t>(kHeaderSize));
    store_u16(layout.m_block, kStaticListOffset, static_cast<uint16_t>(kHeaderSize));
    store_u16(layout.m_block, kFieldDefsEndOffset, static_cast<uint16_t>(kHeaderSize));
    put_name(std::span(layout.m_block).subspan(kNameOffset, kNameSize), name);
    layout.m_placeholder = true;
    return layout;
}

CardLayout CardLayout::ideas_temp() {
    return placeholder("IDEAS_TEMP");
}

// Everything is decoded into local variables first, and `*out` is assigned only after the last
// check, which is what keeps it unchanged on failure.
bool CardLayout::from_block(std::span<const uint8_t> block, CardLayout* out, std::string* reason) {
    if (block.size() < kHeaderSize) {
        *reason = "layout block shorter than its header";
        return false;
    }
    uint16_t block_size = load_u16(block, kBufferOffsetOffset);
    uint16_t total = load_u16(block, kTotalSizeOffset);
    // The match must be exact, so trailing bytes are refused as well as missing ones.
    if (block_size != block.size()) {
        *reason = "layout block size does not match its header";
        return false;
    }
    // This also keeps the subtraction that yields the buffer size from wrapping around.
    if (total <= block_size) {
        *reason = "layout has no card buffer";
        return false;
    }
    size_t field_count = block[kFieldCountOffset];
    if (kHeaderSize + field_count * FieldDef::kSize > block.size()) {
        *reason = "field definitions run past the layout block";
        return false;
    }
    size_t buffer_size = total - block_size;
    std::vector<FieldDef> fields;
    std::vector<uint16_t> offsets;
    for (size_t i = 0; i < field_count; ++i) {
        fields.push_back(
            FieldDef::decode(block.subspan(kHeaderSize + i * FieldDef::kSize).first<FieldDef::kSize>()));
        const FieldDef& f = fields.back();
        // Button offsets stay out of the list, since one falling inside a field's data would cut
        // that field short.
        if (f.is_button()) {
            continue;
        }
        if (f.data_offset >= buffer_size) {
            *reason = "field " + f.name + " lies outside the card buffer";
            return false;
        }
        offsets.push_back(f.data_offset);
    }
    std::sort(offsets.begin(), offsets.end());
    for (auto& f : fields) {
        if (f.is_button()) {
            continue;
        }
        // Searches for the next strictly greater offset, so fields sharing an offset get the same
        // extent instead of an empty one. With offsets 0, 10, 12 the field at 10 gets 2 bytes, and
        // the last one runs to the buffer's end. No field can reach past the buffer, which
        // field_data relies on.
        auto next = std::upper_bound(offsets.begin(), offsets.end(), f.data_offset);
        size_t end = next == offsets.end() ? buffer_size : *next;
        f.data_size = static_cast<uint16_t>(end - f.data_offset);
        // A field no larger than the text header would have no room for text, and clear_buffer
        // writes into that header.
        if (f.is_multi_line() && f.data_size <= MultiLineText::kHeaderSize) {
            *reason = "multi-line field " + f.name + " is too small";
            return false;
        }
        if (f.type == kFieldTypeInteger && f.data_size < 2) {
            *reason = "integer field " + f.name + " is too small";
            return false;
        }
    }
    out->m_block.assign(block.begin(), block.end());
    out->m_buffer.assign(buffer_size, 0);
    out->m_fields = std::move(fields);
    out->m_placeholder = false;
    out->m_attached = nullptr;
    return true;
}

// This and the accessors below read the block without checking its length, so they need a layout
// that came from a factory or a successful from_block, not a default-constructed one.
uint16_t CardLayout::kind() const {
    return load_u16(m_block, kKindOffset);
}
uint8_t CardLayout::object_count() const {
    return m_block[kObjectCountOffset];
}
uint8_t CardLayout::field_count() const {
    return m_block[kFieldCountOffset];
}
uint16_t CardLayout::total_size() const {
    return load_u16(m_block, kTotalSizeOffset);
}
uint16_t CardLayout::buffer_offset() const {
    return load_u16(m_block, kBufferOffsetOffset);
}
uint16_t CardLayout::static_list_offset() const {
    return load_u16(m_block, kStaticListOffset);
}
uint16_t CardLayout::field_defs_end() const {
    return load_u16(m_block, kFieldDefsEndOffset);
}
uint8_t CardLayout::window_width() const {
    return m_block[kWindowWidthOffset];
}
uint8_t CardLayout::window_height() const {
    return m_block[kWindowHeightOffset];
}

// Trailing blanks are part of the name: the quotation layout returns "QUOTE " with its blank.
std::string CardLayout::name() const {
    return name_from(std::span(m_block).subspan(kNameOffset, kNameSize));
}

// The comparison is exact, including case. The pointer goes into this layout's own field list, so
// it must not be used after the layout is assigned or decoded anew.
const FieldDef* CardLayout::find_field(std::string_view name) const {
    auto it =
        std::find_if(m_fields.begin(), m_fields.end(), [&](const FieldDef& f) { return f.name == name; });
    return it == m_fields.end() ? nullptr : &*it;
}

// `field` must be a decoded definition of this layout, or of one with the same offsets and sizes;
// its range is not checked against this buffer.
std::span<uint8_t> CardLayout::field_data(const FieldDef& field) {
    return std::span(m_buffer).subspan(field.data_offset, field.data_size);
}

std::span<const uint8_t> CardLayout::field_data(const FieldDef& field) const {
    return std::span(m_buffer).subspan(field.data_offset, field.data_size);
}

// The lines word lives inside the field's own data, so zeroing wipes it and it has to be set
// afterwards. On a placeholder both steps do nothing.
void CardLayout::clear_buffer() {
    std::fill(m_buffer.begin(), m_buffer.end(), uint8_t{0});
    for (const auto& f : m_fields) {
        if (!f.is_button() && f.is_multi_line()) {
            MultiLineText::set_max_lines_word(field_data(f), f.max_lines);
        }
    }
}

// Walks both field lists in step, passing over buttons. Field sizes need no comparison of their
// own: with equal buffer sizes and equal offsets they come out the same.
bool CardLayout::matches(const CardLayout& file_layout) const {
    if (buffer_size() != file_layout.buffer_size()) {
        return false;
    }
    auto mine = m_fields.begin();
    auto theirs = file_layout.m_fields.begin();
    auto skip_buttons = [](auto it, auto end) {
        while (it != end && it->is_button()) {
            ++it;
        }
        return it;
    };
    for (;;) {
        mine = skip_buttons(mine, m_fields.end());
        theirs = skip_buttons(theirs, file_layout.m_fields.end());
        if (mine == m_fields.end() || theirs == file_layout.m_fields.end()) {
            // Both lists must run out together; a data field left over on either side is a
            // mismatch.
            return mine == m_fields.end() && theirs == file_layout.m_fields.end();
        }
        // The mask is 0x40 for most types and 0x50 for type 11. Taking the type from one side is
        // enough, because differing types fail the test below anyway.
        uint8_t compared = kFieldFlagMultiLine | (mine->type == 11 ? 0x10 : 0);
        if (mine->type != theirs->type || mine->data_offset != theirs->data_offset ||
            (mine->flags & compared) != (theirs->flags & compared)) {
            return false;
        }
        ++mine;
        ++theirs;
    }
}

}  // namespace notionex
