// The fonts by FontId. The font tables themselves, find_font and text_width are
// generated at build time (cmake/fonts.cmake).
#include "platform/display/font.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace notionex {
namespace {

// Indexed by the numeric value of FontId, so the order here must follow the enumerators:
// FontId::Helv18ptBold is 3 and takes the fourth name.
constexpr std::array<std::string_view, kFontCount> kNames = {
    "Helv Narrow 12", "Helv Narrow 8pt", "Helv Narrow 18",  "Helv 18pt Bold",
    "Helv Normal 16", "Helv Normal 8",   "Tms Rmn Norm 12", "System 8x8",
};

}  // namespace

std::string_view font_name(FontId id) {
    return kNames[static_cast<size_t>(id)];
}

const Font& font(FontId id) {
    // The first call looks up all the names and later calls reuse the table, so one missing font
    // stops the program whichever font was asked for.
    static const std::array<const Font*, kFontCount> fonts = [] {
        std::array<const Font*, kFontCount> out{};
        for (size_t i = 0; i < kFontCount; ++i) {
            out[i] = find_font(kNames[i]);
            if (!out[i]) {
                // The precision argument is needed because a string_view need not end in a null
                // character.
                std::fprintf(stderr, "notionex: the font \"%.*s\" was not built in\n",
                             static_cast<int>(kNames[i].size()), kNames[i].data());
                std::abort();
            }
        }
        return out;
    }();
    return *fonts[static_cast<size_t>(id)];
}

}  // namespace notionex
