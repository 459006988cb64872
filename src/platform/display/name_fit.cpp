/*
 * Trims text by narrowing views, so each result points into the caller's characters and must not
 * outlive them. The loops also stop at empty text, which is what remains when nothing fits.
 */
#include "platform/display/name_fit.h"

namespace notionex {

std::string_view without_filler_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string_view end_that_fits(const Font* font, std::string_view text, int room) {
    if (font)
        while (!text.empty() && text_width(*font, text) > room)
            text.remove_prefix(1);
    return text;
}

std::string_view start_that_fits(const Font* font, std::string_view text, int room) {
    if (font)
        while (!text.empty() && text_width(*font, text) > room)
            text.remove_suffix(1);
    return text;
}

}  // namespace notionex
