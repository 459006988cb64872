#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace notionex {

// The value of a multi-line text field, as the display service's editor keeps it
// in a form record and the card files store it: a 16-byte header, then the lines
// separated by CR (0x0D), the whole text ended by NUL.
//
// Header:
//   6  u16  number of lines in use (0 for an empty field)
//   12 u16  maximum number of lines
// The other header bytes belong to the display service's editor and are kept
// as they are.
//
// This is the one reader and writer of the format: the card layer checks and
// stores whole values (and refuses what does not fit), the screen loop's editor
// reads and stores what the user typed (and cuts what does not fit). Every
// function here takes the field's bytes and never reads or writes outside them.
class MultiLineText {
  public:
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kLineCountOffset = 6;
    static constexpr size_t kMaxLinesOffset = 12;
    static constexpr uint8_t kLineSeparator = 0x0D;

    static uint16_t line_count(std::span<const uint8_t> field);
    static uint16_t max_lines_word(std::span<const uint8_t> field);
    static void set_max_lines_word(std::span<uint8_t> field, uint16_t max_lines);

    // Line n (1-based) as stored (DOS text): empty when n is 0 or exceeds the
    // line count, or the text ends before it.
    static std::string line(std::span<const uint8_t> field, uint32_t n);
    // Lines 1 .. line count, but never more than the text's bytes could
    // separate, so no count read from a file makes this run long.
    static std::vector<std::string> lines(std::span<const uint8_t> field);
    // The same, and no more than `max_lines`, the field's maximum.
    static std::vector<std::string> lines(std::span<const uint8_t> field, size_t max_lines);

    // Stores `lines` (no CR or NUL inside them) and sets the line count and the
    // maximum word. When there are more than `max_lines` lines, a line is
    // longer than `line_width` or holds a CR or NUL, or the text does not fit
    // the field, returns false and changes nothing.
    [[nodiscard]] static bool set_lines(std::span<uint8_t> field, const std::vector<std::string>& lines,
                                        size_t max_lines, size_t line_width);
    // The same for lines held elsewhere (a reader's own buffer).
    [[nodiscard]] static bool set_lines(std::span<uint8_t> field, std::span<const std::string_view> lines,
                                        size_t max_lines, size_t line_width);

    // The editor's reading of a field of at most `max_lines` lines of
    // `line_width` characters: lines 1 .. line count, but no more than
    // `max_lines`, each cut to `line_width`, the text read no further than such
    // a field's room (max_lines x (line_width + 1) bytes after the header).
    static std::vector<std::string> lines_within(std::span<const uint8_t> field, size_t max_lines,
                                                 size_t line_width);

    // The editor's store: keeps the first `max_lines` lines without the empty
    // ones at their end (they would count as lines in use), each cut to
    // `line_width`, in the field's room (see lines_within, which it clears
    // first), and sets the line count and the maximum word.
    static void fit_lines(std::span<uint8_t> field, const std::vector<std::string>& lines, size_t max_lines,
                          size_t line_width);
};

}  // namespace notionex
