#pragma once

struct SDL_Window;

namespace notionex {

// Asks the X server to show `window` (an SDL window on the X11 driver, not yet
// shown) and waits until it is mapped, asking again each second, for at most
// a minute. SDL's own show waits for the map without end, and a window
// manager starting at the same moment as the program can take the request
// and drop it: the program would hang with no window. Once the window is
// mapped SDL_ShowWindow no longer waits. Does nothing on other drivers.
void map_x11_window(SDL_Window* window);

// Lets the X server take SDL's last wake-up of `window` before the window is
// destroyed. SDL wakes its event wait by sending an event to its window over a
// second connection; when the window is destroyed at once (the program ends
// on the event that woke it), the server can take the destruction first and
// answer the wake-up with BadWindow, and Xlib's default handler then ends the
// program with status 1 as SDL closes that connection. Waits until the
// wake-up has come back on the window's own connection, for at most 200 ms
// (there may be none on its way). Does nothing on other drivers.
void settle_x11_window(SDL_Window* window);

}  // namespace notionex
