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

}  // namespace notionex
