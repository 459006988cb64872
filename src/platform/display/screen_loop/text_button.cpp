#include <algorithm>

#include "platform/display/screen_loop.h"
#include "platform/display/screen_loop/objects.h"

namespace notionex::screen_loop {

// A boxed caption, centred in the button (at least 2 pixels from its left edge).
void draw_text_button(Display& d, const ScreenObject& o, const PixelRect& r) {
    d.frame(r, FrameStyle::One);
    const Font& f = font(kCaptionFont);
    d.set_font(&f);
    const int w = text_width(f, o.caption);
    const int x = r.x1 + std::max(2, (r.width() - w) / 2);
    const int y = r.y1 + std::max(0, (r.height() - f.height) / 2);
    d.set_clip({r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1});
    d.draw_text(x, y, o.caption);
    d.clear_clip();
}

// Enter chooses the button; an arrow moves on; any other key ends the loop.
Outcome text_button_key(const KeyPress& k) {
    if (k.key == Key::Enter)
        return Outcome::choose();
    if (is_arrow(k.key))
        return Outcome::towards(k.key);
    return Outcome::end(Choice::key(k));
}

}  // namespace notionex::screen_loop
