#include "platform/display/screen_loop/objects.h"

namespace notionex::screen_loop {

// A hot spot shows nothing of its own but the icon it may carry; the screen has
// drawn the picture under it.
void draw_hot_spot(Display& d, const ScreenObject& o, const PixelRect& r) {
    if (o.image)
        d.draw_image(*o.image, r.x1, r.y1, r);
}

// As a text button: Enter chooses it, an arrow moves on, another key ends the loop.
Outcome hot_spot_key(const KeyPress& k) {
    return text_button_key(k);
}

}  // namespace notionex::screen_loop
