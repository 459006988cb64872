// What one-line and multi-line fields share of a paste: which characters a
// field takes, and where a paste that does not fit stops.
#include "platform/display/screen_loop/objects.h"

namespace notionex::screen_loop {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\r';
}

}  // namespace

std::string taken_by(const ScreenObject& o, std::string_view dos, char line_break, size_t* cannot_hold) {
    std::string out;
    out.reserve(dos.size());
    for (const char c : dos) {
        if (c == '\r' && line_break == '\r') {
            out.push_back(c);  // a new paragraph
            continue;
        }
        const char in = c == '\r' ? line_break : c;
        const auto ch = typed(o, make_key(Key::Character, static_cast<uint8_t>(in)));
        if (ch)
            out.push_back(static_cast<char>(*ch));
        else
            ++*cannot_hold;
    }
    return out;
}

size_t end_of_last_whole_word(std::string_view text, size_t fits) {
    for (size_t k = std::min(fits, text.size()); k >= 1; --k)
        if (!is_blank(text[k - 1]) && (k == text.size() || is_blank(text[k])))
            return k;
    return fits;
}

}  // namespace notionex::screen_loop
