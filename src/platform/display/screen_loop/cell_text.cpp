#include <algorithm>

#include "platform/display/screen_loop/objects.h"
#include "platform/text/dos_charset.h"

namespace notionex::screen_loop {

// Draws in `f` whatever font the screen selected before: the loop draws over
// screens that select their own fonts, and a field measured in one face but drawn
// in another would spill out of its cells.
void draw_row_text(Display& d, const Font& f, int x, int y, int cells, std::string_view text) {
    const Font* selected = d.font();
    d.set_font(&f);
    for (int i = 0; i < cells && i < static_cast<int>(text.size()); ++i) {
        const auto ch = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
        if (ch == 0)
            continue;
        const int offset = std::max(0, (kCellSize - f.glyph(ch).advance) / 2);
        d.draw_text(x + i * kCellSize + offset, y, text.substr(static_cast<size_t>(i), 1));
    }
    d.set_font(selected);
}

std::optional<uint8_t> typed(const ScreenObject& o, const KeyPress& k) {
    const uint8_t ch = k.ch;
    if (o.read_only || !is_typeable_dos(ch))
        return std::nullopt;
    if (o.kind == ObjectKind::NumberField)
        return (ch >= '0' && ch <= '9') ? std::optional<uint8_t>(ch) : std::nullopt;
    if (o.filter)
        return o.filter(ch);
    return ch;
}

}  // namespace notionex::screen_loop
