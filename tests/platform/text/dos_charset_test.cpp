// The DOS character set: every code's own character maps back to it, and the
// characters that code page 437 shows with another's glyph take that code.

#include "platform/text/dos_charset.h"

#include <gtest/gtest.h>

namespace notionex {
namespace {

TEST(DosCharset, EveryCodeComesBackFromItsOwnCharacter) {
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(dos_from_unicode(unicode_from_dos(static_cast<uint8_t>(code))), code);
    }
}

TEST(DosCharset, LookAlikesTakeTheCodeOfTheirGlyph) {
    struct Case {
        char32_t ch;
        uint8_t code;
        const char* what;
    };
    const Case cases[] = {
        {0x00B5, 0xE6, "micro sign"},
        {0x03BC, 0xE6, "Greek small letter mu"},
        {0x00DF, 0xE1, "sharp s"},
        {0x03B2, 0xE1, "Greek small letter beta"},
        {0x2126, 0xEA, "ohm sign"},
        {0x2211, 0xE4, "n-ary summation"},
        {0x220A, 0xEE, "small element of"},
        {0x2205, 0xED, "empty set"},
        {0x03A9, 0xEA, "Greek capital omega"},
        {0x03A3, 0xE4, "Greek capital sigma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dos_from_unicode(c.ch), c.code);
    }
    std::string dos;
    ASSERT_TRUE(utf8_to_dos("5 \xCE\xBCm and 5 \xC2\xB5m", &dos));
    EXPECT_EQ(dos, "5 \xE6m and 5 \xE6m");
}

}  // namespace
}  // namespace notionex
