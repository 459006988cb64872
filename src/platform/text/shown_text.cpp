/*
 * Both functions go through the input once and build a new string; shown_dos passes each control
 * code to shown_text, so the escapes are spelled in one place, and converts the other codes
 * itself.
 */
#include "platform/text/shown_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/text/dos_charset.h"

namespace notionex {

std::string shown_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        char escape[8];
        if (b == '\t' || b == '\n' || b == '\r') {
            out += b == '\t' ? "\\t" : b == '\n' ? "\\n" : "\\r";
        } else if (b < 0x20 || b == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else if (b == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x80 &&
                   static_cast<uint8_t>(text[i + 1]) < 0xA0) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<uint8_t>(text[++i]));
            out += escape;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::string shown_dos(std::string_view dos) {
    std::string out;
    out.reserve(dos.size());
    for (const char c : dos) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b == 0x7F) {
            out += shown_text(std::string_view(&c, 1));
        } else {
            append_utf8(&out, unicode_from_dos(b));
        }
    }
    return out;
}

}  // namespace notionex
