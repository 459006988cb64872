/*
 * Turns a code point into its Unicode name and into a printable label such as "U+20AC EURO SIGN".
 * Both functions read one constant table and change nothing, so they can be called in any order.
 * The label is built on the lookup: the hexadecimal code comes first, and the name follows only
 * when the lookup gives one. An empty name is therefore the sign for "not in the table", which
 * works because each row has a non-empty name. The lookup halves the table at each step, so it
 * depends on the rows staying in ascending code order.
 */
#include "platform/text/unicode_names.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace notionex {
namespace {

// One row of the table. It holds just a number and a view of a string literal, so the whole table
// can be a compile-time constant that needs no setting up at start and no freeing.
struct Named {
    // The search key: rows must ascend by this value, and a row put in out of order can make
    // lookups miss names that are present.
    char32_t ch;
    // Points into a string literal, which lives as long as the program, so copies of this view may
    // be kept freely.
    std::string_view name;
};

// In code order, for a binary search.
constexpr Named kNames[] = {
    // C0 control characters and DELETE, by their formal name aliases.
    {0x0000, "NULL"},
    {0x0001, "START OF HEADING"},
    {0x0002, "START OF TEXT"},
    {0x0003, "END OF TEXT"},
    {0x0004, "END OF TRANSMISSION"},
    {0x0005, "ENQUIRY"},
    {0x0006, "ACKNOWLEDGE"},
    {0x0007, "ALERT"},
    {0x0008, "BACKSPACE"},
    {0x0009, "CHARACTER TABULATION"},
    {0x000A, "LINE FEED"},
    {0x000B, "LINE TABULATION"},
    {0x000C, "FORM FEED"},
    {0x000D, "CARRIAGE RETURN"},
    {0x000E, "SHIFT OUT"},
    {0x000F, "SHIFT IN"},
    {0x0010, "DATA LINK ESCAPE"},
    {0x0011, "DEVICE CONTROL ONE"},
    {0x0012, "DEVICE CONTROL TWO"},
    {0x0013, "DEVICE CONTROL THREE"},
    {0x0014, "DEVICE CONTROL FOUR"},
    {0x0015, "NEGATIVE ACKNOWLEDGE"},
    {0x0016, "SYNCHRONOUS IDLE"},
    {0x0017, "END OF TRANSMISSION BLOCK"},
    {0x0018, "CANCEL"},
    {0x0019, "END OF MEDIUM"},
    {0x001A, "SUBSTITUTE"},
    {0x001B, "ESCAPE"},
    {0x001C, "INFORMATION SEPARATOR FOUR"},
    {0x001D, "INFORMATION SEPARATOR THREE"},
    {0x001E, "INFORMATION SEPARATOR TWO"},
    {0x001F, "INFORMATION SEPARATOR ONE"},
    {0x007F, "DELETE"},
    {0x0085, "NEXT LINE"},
    // Latin-1 characters that the DOS character set lacks, or shows only for
    // a control code (the pilcrow and section signs).
    {0x00A6, "BROKEN BAR"},
    {0x00A7, "SECTION SIGN"},
    {0x00A8, "DIAERESIS"},
    {0x00A9, "COPYRIGHT SIGN"},
    {0x00AD, "SOFT HYPHEN"},
    {0x00AE, "REGISTERED SIGN"},
    {0x00AF, "MACRON"},
    {0x00B3, "SUPERSCRIPT THREE"},
    {0x00B4, "ACUTE ACCENT"},
    {0x00B6, "PILCROW SIGN"},
    {0x00B8, "CEDILLA"},
    {0x00B9, "SUPERSCRIPT ONE"},
    {0x00BE, "VULGAR FRACTION THREE QUARTERS"},
    {0x00C0, "LATIN CAPITAL LETTER A WITH GRAVE"},
    {0x00C1, "LATIN CAPITAL LETTER A WITH ACUTE"},
    {0x00C2, "LATIN CAPITAL LETTER A WITH CIRCUMFLEX"},
    {0x00C3, "LATIN CAPITAL LETTER A WITH TILDE"},
    {0x00C8, "LATIN CAPITAL LETTER E WITH GRAVE"},
    {0x00CA, "LATIN CAPITAL LETTER E WITH CIRCUMFLEX"},
    {0x00CB, "LATIN CAPITAL LETTER E WITH DIAERESIS"},
    {0x00CC, "LATIN CAPITAL LETTER I WITH GRAVE"},
    {0x00CD, "LATIN CAPITAL LETTER I WITH ACUTE"},
    {0x00CE, "LATIN CAPITAL LETTER I WITH CIRCUMFLEX"},
    {0x00CF, "LATIN CAPITAL LETTER I WITH DIAERESIS"},
    {0x00D0, "LATIN CAPITAL LETTER ETH"},
    {0x00D2, "LATIN CAPITAL LETTER O WITH GRAVE"},
    {0x00D3, "LATIN CAPITAL LETTER O WITH ACUTE"},
    {0x00D4, "LATIN CAPITAL LETTER O WITH CIRCUMFLEX"},
    {0x00D5, "LATIN CAPITAL LETTER O WITH TILDE"},
    {0x00D7, "MULTIPLICATION SIGN"},
    {0x00D8, "LATIN CAPITAL LETTER O WITH STROKE"},
    {0x00D9, "LATIN CAPITAL LETTER U WITH GRAVE"},
    {0x00DA, "LATIN CAPITAL LETTER U WITH ACUTE"},
    {0x00DB, "LATIN CAPITAL LETTER U WITH CIRCUMFLEX"},
    {0x00DD, "LATIN CAPITAL LETTER Y WITH ACUTE"},
    {0x00DE, "LATIN CAPITAL LETTER THORN"},
    {0x00E3, "LATIN SMALL LETTER A WITH TILDE"},
    {0x00F0, "LATIN SMALL LETTER ETH"},
    {0x00F5, "LATIN SMALL LETTER O WITH TILDE"},
    {0x00F8, "LATIN SMALL LETTER O WITH STROKE"},
    {0x00FD, "LATIN SMALL LETTER Y WITH ACUTE"},
    {0x00FE, "LATIN SMALL LETTER THORN"},
    {0x0152, "LATIN CAPITAL LIGATURE OE"},
    {0x0153, "LATIN SMALL LIGATURE OE"},
    {0x0160, "LATIN CAPITAL LETTER S WITH CARON"},
    {0x0161, "LATIN SMALL LETTER S WITH CARON"},
    {0x0178, "LATIN CAPITAL LETTER Y WITH DIAERESIS"},
    {0x017D, "LATIN CAPITAL LETTER Z WITH CARON"},
    {0x017E, "LATIN SMALL LETTER Z WITH CARON"},
    // Punctuation and signs that word processors put in.
    {0x200B, "ZERO WIDTH SPACE"},
    {0x200D, "ZERO WIDTH JOINER"},
    {0x2013, "EN DASH"},
    {0x2014, "EM DASH"},
    {0x2018, "LEFT SINGLE QUOTATION MARK"},
    {0x2019, "RIGHT SINGLE QUOTATION MARK"},
    {0x201A, "SINGLE LOW-9 QUOTATION MARK"},
    {0x201C, "LEFT DOUBLE QUOTATION MARK"},
    {0x201D, "RIGHT DOUBLE QUOTATION MARK"},
    {0x201E, "DOUBLE LOW-9 QUOTATION MARK"},
    {0x2020, "DAGGER"},
    {0x2021, "DOUBLE DAGGER"},
    {0x2022, "BULLET"},
    {0x2026, "HORIZONTAL ELLIPSIS"},
    {0x2028, "LINE SEPARATOR"},
    {0x2029, "PARAGRAPH SEPARATOR"},
    {0x2030, "PER MILLE SIGN"},
    {0x2039, "SINGLE LEFT-POINTING ANGLE QUOTATION MARK"},
    {0x203A, "SINGLE RIGHT-POINTING ANGLE QUOTATION MARK"},
    {0x203C, "DOUBLE EXCLAMATION MARK"},
    {0x20AC, "EURO SIGN"},
    {0x2122, "TRADE MARK SIGN"},
    // The pictures that the DOS character set shows for its control codes.
    {0x2190, "LEFTWARDS ARROW"},
    {0x2191, "UPWARDS ARROW"},
    {0x2192, "RIGHTWARDS ARROW"},
    {0x2193, "DOWNWARDS ARROW"},
    {0x2194, "LEFT RIGHT ARROW"},
    {0x2195, "UP DOWN ARROW"},
    {0x21A8, "UP DOWN ARROW WITH BASE"},
    {0x221F, "RIGHT ANGLE"},
    {0x2302, "HOUSE"},
    {0x25AC, "BLACK RECTANGLE"},
    {0x25B2, "BLACK UP-POINTING TRIANGLE"},
    {0x25BA, "BLACK RIGHT-POINTING POINTER"},
    {0x25BC, "BLACK DOWN-POINTING TRIANGLE"},
    {0x25C4, "BLACK LEFT-POINTING POINTER"},
    {0x25CB, "WHITE CIRCLE"},
    {0x25D8, "INVERSE BULLET"},
    {0x25D9, "INVERSE WHITE CIRCLE"},
    {0x263A, "WHITE SMILING FACE"},
    {0x263B, "BLACK SMILING FACE"},
    {0x263C, "WHITE SUN WITH RAYS"},
    {0x2640, "FEMALE SIGN"},
    {0x2642, "MALE SIGN"},
    {0x2660, "BLACK SPADE SUIT"},
    {0x2663, "BLACK CLUB SUIT"},
    {0x2665, "BLACK HEART SUIT"},
    {0x2666, "BLACK DIAMOND SUIT"},
    {0x266A, "EIGHTH NOTE"},
    {0x266B, "BEAMED EIGHTH NOTES"},
    {0x2713, "CHECK MARK"},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE"},
    {0xFFFD, "REPLACEMENT CHARACTER"},
    {0x1F600, "GRINNING FACE"},
    {0x1F642, "SLIGHTLY SMILING FACE"},
};

}  // namespace

// Takes any 32-bit value, including ones beyond the Unicode range, which simply find no row. The
// view returned refers to the table's literals and not to a temporary, so the caller need not copy
// it.
std::string_view unicode_name(char32_t ch) {
    // Finds the first row whose code is not below ch, which is not yet a match. For 0x00AA, which
    // has no row, it stops at 0x00AD, the next higher code.
    const auto it = std::lower_bound(std::begin(kNames), std::end(kNames), ch,
                                     [](const Named& n, char32_t c) { return n.ch < c; });
    // The end test must come before the row is read: for a code above 0x1F642, the last row, there
    // is no row to look at. The equality test then turns a mere neighbour, such as 0x00AD for
    // 0x00AA, into an empty name.
    return it != std::end(kNames) && it->ch == ch ? it->name : std::string_view{};
}

// Gives a label for every value: 0x0009 becomes "U+0009 CHARACTER TABULATION", while the letter A
// (0x0041) has no row and becomes just "U+0041".
std::string describe_character(char32_t ch) {
    // Room to spare: the widest 32-bit value takes "U+", eight digits and the closing NUL, 11
    // bytes in all.
    char code[16];
    // Four is the least number of digits, not the most: 0x41 is padded to "U+0041", while 0x1F642
    // keeps all five. The cast gives the unsigned int that %X reads.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
    const std::string_view name = unicode_name(ch);
    // The space is added only along with a name, so a label without one has no trailing blank.
    return name.empty() ? std::string(code) : std::string(code) + " " + std::string(name);
}

}  // namespace notionex
