/*
 * Converts between code page 437 bytes and UTF-8 through one 256-entry table, read directly in one
 * direction and inverted on first use for the other. Text coming from UTF-8 is decoded one
 * character at a time and each character's code looked up; the conversions differ in how they
 * treat a failure: stop and give the offset, put a question mark, or leave the character out and
 * count it. The decoder reports malformed input as 0xFFFFFFFF, which its callers test before they
 * look up a code. Picture and control characters share the codes below 32, so a conversion to
 * Unicode has to choose which of the two a byte means.
 */
#include "platform/text/dos_charset.h"

#include <array>
#include <unordered_map>

namespace notionex {
namespace {

// Unicode of every DOS code, in code order.
constexpr std::array<char32_t, 256> kDosToUnicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Built once, on the first call, and never deleted, so the reference stays valid until the program
// ends. Codes 1-31 and 127 get two keys each: U+263A and U+0001 both give 1.
const std::unordered_map<char32_t, uint8_t>& unicode_to_dos_map() {
    static const auto* map = [] {
        auto* m = new std::unordered_map<char32_t, uint8_t>();
        // Runs downwards so that the lowest code would win if two codes had the same character.
        for (int code = 255; code >= 0; --code)
            (*m)[kDosToUnicode[code]] = static_cast<uint8_t>(code);
        // Plain control characters stand for themselves.
        for (char32_t c = 1; c < 32; ++c)
            (*m)[c] = static_cast<uint8_t>(c);
        (*m)[0x7F] = 0x7F;
        // Common look-alikes that code page 437 shows with the same glyph.
        (*m)[0x00DF] = 0xE1;  // sharp s shares the glyph of beta
        (*m)[0x03B2] = 0xE1;
        (*m)[0x03BC] = 0xE6;  // mu, whose glyph the micro sign (the table's entry) shares
        (*m)[0x2126] = 0xEA;  // ohm sign and Omega
        (*m)[0x2211] = 0xE4;  // n-ary sum and Sigma
        (*m)[0x220A] = 0xEE;  // small element-of and epsilon
        (*m)[0x2205] = 0xED;  // empty set and phi
        return m;
    }();
    return *map;
}

}  // namespace

char32_t unicode_from_dos(uint8_t code) {
    return kDosToUnicode[code];
}

std::optional<uint8_t> dos_from_unicode(char32_t ch) {
    if (ch == 0)
        return uint8_t{0};
    // Every character with a DOS form lies in the Basic Multilingual Plane:
    // a table of it answers with one look-up, as long texts are converted.
    static const auto* table = [] {
        // 16 bits signed, so that -1 can mean "no code" beside the full range 0-255, where 0 is a
        // real code.
        auto* t = new std::array<int16_t, 0x10000>;
        t->fill(-1);
        for (const auto& [unicode, code] : unicode_to_dos_map()) {
            if (unicode < t->size())
                (*t)[unicode] = code;
        }
        return t;
    }();
    // The size test must come first: `ch` may be any 32-bit value, and one beyond the table would
    // index past its end.
    if (ch >= table->size() || (*table)[ch] < 0)
        return std::nullopt;
    return static_cast<uint8_t>((*table)[ch]);
}

// Leaves out 0-31 and 127, so a carriage return or tab does not pass; pasted_text has to handle
// those before it asks.
bool is_typeable_dos(uint8_t code) {
    return (code >= 32 && code <= 126) || code >= 128;
}

// `*pos` must be below s.size(), as the first byte is read unchecked. After a failure the next
// call starts one byte on, so the bytes E2 82 41 give two failures and then "A".
char32_t next_utf8(std::string_view s, size_t* pos) {
    constexpr char32_t kBad = 0xFFFFFFFF;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    size_t i = *pos;
    uint8_t b0 = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        *pos = i + 1;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        *pos = i + 1;
        return kBad;
    }
    // The sequence is cut off by the end of the text; this also keeps the loop below inside `s`.
    if (i + extra >= s.size()) {
        *pos = i + 1;
        return kBad;
    }
    for (int k = 1; k <= extra; ++k) {
        uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            *pos = i + 1;
            return kBad;
        }
        // Each continuation byte adds its low six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 is
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 would give 0, below the 0x80 that two bytes must reach),
    // surrogates, and values above U+10FFFF.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        *pos = i + 1;
        return kBad;
    }
    *pos = i + 1 + extra;
    return cp;
}

void append_utf8(std::string* out, char32_t ch) {
    if (ch < 0x80) {
        out->push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        // U+263A becomes E2 98 BA: the top 4 bits, then 6, then 6.
        out->push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

std::string dos_to_utf8(std::string_view dos) {
    std::string out;
    out.reserve(dos.size());
    for (char c : dos) {
        auto code = static_cast<uint8_t>(c);
        // The table would turn these three into the pictures U+266A, U+25D9 and U+25CB.
        if (code == '\r' || code == '\n' || code == '\t')
            out.push_back(c);
        else
            append_utf8(&out, unicode_from_dos(code));
    }
    return out;
}

// `*out` is cleared first, so `utf8` must not point into it. On failure it holds what was
// converted before the bad character; `*bad_offset` is written on failure alone.
bool utf8_to_dos(std::string_view utf8, std::string* out, size_t* bad_offset) {
    out->clear();
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t start = pos;
        char32_t cp = next_utf8(utf8, &pos);
        auto code = cp == 0xFFFFFFFF ? std::nullopt : dos_from_unicode(cp);
        if (!code) {
            if (bad_offset)
                *bad_offset = start;
            return false;
        }
        out->push_back(static_cast<char>(*code));
    }
    return true;
}

std::string dos_shown(std::string_view utf8) {
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = next_utf8(utf8, &pos);
        const auto code = cp == 0xFFFFFFFF ? std::nullopt : dos_from_unicode(cp);
        // Codes below 32 and 127 also become '?', whether they came from a control character or
        // its picture: a tab and U+263A both do.
        out.push_back(code && is_typeable_dos(*code) ? static_cast<char>(*code) : '?');
    }
    return out;
}

namespace {

// Typographic characters that code page 437 lacks but that text copied from
// elsewhere is full of, with the plain characters that stand for them.
std::string_view plain_form(char32_t cp) {
    switch (cp) {
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x2032:
            return "'";
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x2033:
            return "\"";
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2212:
            return "-";
        case 0x2026:
            return "...";
        // Code page 437 does have this one, as code 255, but pasted_text asks here before the
        // look-up, so it becomes an ordinary blank.
        case 0x00A0:
        case 0x2002:
        case 0x2003:
        case 0x2009:
        case 0x202F:
            return " ";
        default:
            // An empty result means no substitute, and the caller goes on to the look-up.
            return {};
    }
}

}  // namespace

// The order of the tests matters: line ends and tabs have codes that are not typeable, so the last
// step would drop and count them. "a", CR, LF, "b", tab gives "a", CR, "b", blank, with nothing
// left out.
PastedText pasted_text(std::string_view utf8) {
    PastedText out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = next_utf8(utf8, &pos);
        if (cp == '\r' || cp == '\n') {
            // CR LF, LF and CR each end one line.
            if (cp == '\r' && pos < utf8.size() && utf8[pos] == '\n')
                ++pos;
            out.dos.push_back('\r');
            continue;
        }
        if (cp == '\t') {
            out.dos.push_back(' ');
            continue;
        }
        if (const std::string_view plain = plain_form(cp); !plain.empty()) {
            // May add more than one character: an ellipsis gives three full stops.
            out.dos += plain;
            continue;
        }
        const auto code = cp == 0xFFFFFFFF ? std::nullopt : dos_from_unicode(cp);
        if (code && is_typeable_dos(*code))
            out.dos.push_back(static_cast<char>(*code));
        else
            ++out.left_out;
    }
    return out;
}

// CR is the one byte treated as a control character here. Unlike in dos_to_utf8, bytes 10 and 9
// come out as their pictures.
std::string copied_text(std::string_view dos) {
    std::string out;
    for (const char c : dos) {
        if (c == '\r')
            out.push_back('\n');
        else
            append_utf8(&out, unicode_from_dos(static_cast<uint8_t>(c)));
    }
    return out;
}

}  // namespace notionex
