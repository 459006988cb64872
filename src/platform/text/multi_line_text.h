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
//   0  5 bytes  the soft breaks (below), when the record's mark is there
//   6  u16      number of lines in use (0 for an empty field)
//   12 u16      maximum number of lines
//   14 u16      0x5357 ("WS"): the mark of the soft-break record
// The other header bytes belong to the display service's editor and are kept
// as they are.
//
// Soft and hard breaks. A break typed with Enter (or a line break of imported
// text) is hard: it ends a paragraph. A paragraph longer than the field's width
// is laid out in lines by wrap(), and the breaks between those lines are soft:
// they are no part of the text. Every reader of the text (the text search, the
// quick find, crdtool find and export) reads a soft break as nothing at all:
// the lines on either side are one paragraph, joined as they stand (the blank
// the wrap broke after stays at the end of its line, a word broken at the edge
// is whole again). A search criterion never spans a hard break.
//
// On the card both are the same CR, so that every line stays the line it was
// for every reader of the format (the screens, the print, `crdtool export
// --lines`, other programs); the soft ones are told in the editor's own header
// bytes: bit k of bytes 0-4 (byte k / 8, bit k % 8) is set when the break after
// line k + 1 is soft, and the word at 14 holds the mark that says the record is
// there (the breaks after line 41 and later cannot be marked: they are hard).
// A field without the mark (every card stored before the record was kept, and
// those of other programs) has only hard breaks for every reader, as it always
// had; only the editor, opening one, takes the breaks that runs_on()
// recognises as made by the wrap of those versions for soft, so that editing
// it reflows its paragraphs as it did, and saving then writes the record.
//
// The writers (the editor, an import) keep the record with mark_breaks(): it is
// written when the text has a soft break, or a hard one that runs_on() would
// take for soft, and left out otherwise, so that a text the wrap never broke is
// stored byte for byte as it always was.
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
    static constexpr size_t kSoftBreaksOffset = 0;
    static constexpr size_t kSoftBreakBits = 40;  // bytes 0-4
    static constexpr size_t kBreakMarkOffset = 14;
    static constexpr uint16_t kBreakMark = 0x5357;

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

    // Stores `lines` (no CR or NUL inside them), every break between them hard
    // (a soft-break record there is cleared), and sets the line count and the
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
    // first), and sets the line count and the maximum word; the breaks are
    // hard, as for set_lines, until mark_breaks() says otherwise.
    static void fit_lines(std::span<uint8_t> field, const std::vector<std::string>& lines, size_t max_lines,
                          size_t line_width);

    // --- Soft breaks (see above)

    // A paragraph in lines of at most `width` characters: each breaks after
    // its last blank that leaves the next line starting with a word, or at the
    // edge inside a word longer than a line. The lines joined give back the
    // paragraph, character for character. The views point into `paragraph`
    // and go behind those `lines` holds; with `soft`, the breaks made are set
    // in it (bit i for the break after line i + 1 of `lines`).
    static void wrap(std::string_view paragraph, size_t width, std::vector<std::string_view>* lines,
                     uint64_t* soft = nullptr);
    static std::vector<std::string> wrap(std::string_view paragraph, size_t width);
    // Whether `next` reads as the rest of a paragraph that the wrap broke after
    // `line`: the reading of a field without the record in the editor.
    static bool runs_on(std::string_view line, std::string_view next, size_t width);

    // Whether the field holds the soft-break record's mark.
    static bool has_break_record(std::span<const uint8_t> field);
    // The soft breaks: bit k for the break after line k + 1, only for breaks
    // among the lines in use; 0 without the record.
    static uint64_t soft_breaks(std::span<const uint8_t> field);
    // Keeps the record of the stored lines' breaks, `soft` as soft_breaks()
    // gives them (bits past the lines in use are dropped): written when a
    // break is soft, or a hard one would read as soft to runs_on() at
    // `line_width`; otherwise a record there is cleared and the header left
    // as it is.
    static void mark_breaks(std::span<uint8_t> field, uint64_t soft, size_t line_width);
    // The same for `lines`, those just stored (a reader's own views of them:
    // an import marks every card it takes).
    static void mark_breaks(std::span<uint8_t> field, uint64_t soft, size_t line_width,
                            std::span<const std::string_view> lines);

    // The field's text as its paragraphs: the bytes after the header up to the
    // NUL (all of them without one), the CR of each soft break in `soft` left
    // out, copied to `out`, which must have room for the field's text (no NUL
    // is written). Returns the bytes written and, in `*joined`, the breaks
    // left out.
    static size_t paragraph_text(std::span<const uint8_t> field, uint64_t soft, std::span<uint8_t> out,
                                 size_t* joined = nullptr);
    // Lines 1 .. line count (no more than `max_lines`) as paragraphs: the
    // lines of each soft break joined.
    static std::vector<std::string> paragraphs(std::span<const uint8_t> field, size_t max_lines);

    // Stores `paragraphs` (no CR or NUL inside them), each wrapped at
    // `line_width`, with the record of its soft breaks; false, changing
    // nothing, when they take more than `max_lines` lines or hold a CR or NUL,
    // or the text does not fit the field.
    [[nodiscard]] static bool set_paragraphs(std::span<uint8_t> field,
                                             std::span<const std::string_view> paragraphs, size_t max_lines,
                                             size_t line_width);
    [[nodiscard]] static bool set_paragraphs(std::span<uint8_t> field,
                                             const std::vector<std::string>& paragraphs, size_t max_lines,
                                             size_t line_width);
};

}  // namespace notionex
