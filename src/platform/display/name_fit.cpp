/*
 * Cuts or wraps text to a width in pixels, as measured by text_width. The functions that return
 * views copy nothing, so the caller's text has to outlive the result.
 */
#include "platform/display/name_fit.h"

namespace notionex {

std::string_view without_filler_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string_view end_that_fits(const Font* font, std::string_view text, int room) {
    // The rest is measured again after each dropped character, as widths can differ from one
    // character to the next.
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

std::string wrapped_to_fit(const Font& font, std::string_view text, int room) {
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // The break replaces the blank between two words. An empty line takes its word unmeasured,
        // which is how a word that is too wide gets a line to itself.
        if (!line.empty() && text_width(font, longer) > room) {
            out += line + "\r";
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    return out + line;
}

}  // namespace notionex
