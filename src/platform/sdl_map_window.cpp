// Xlib comes in only here: its macros (None, Bool, Status) stay out of the
// rest of the SDL presenter. libX11 is the one SDL's X11 driver has loaded;
// it is looked up at run time, as SDL does, so the program links only SDL.
#include "platform/sdl_map_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace notionex {
namespace {

constexpr Uint32 kPollMs = 10;
constexpr Uint32 kAskAgainMs = 1000;
constexpr Uint32 kGiveUpMs = 60000;

template <typename F>
F* xlib_function(void* xlib, const char* name) {
    return reinterpret_cast<F*>(SDL_LoadFunction(xlib, name));
}

}  // namespace

void map_x11_window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib)
        return;
    auto* map_raised = xlib_function<decltype(XMapRaised)>(xlib, "XMapRaised");
    auto* flush = xlib_function<decltype(XFlush)>(xlib, "XFlush");
    auto* attributes = xlib_function<decltype(XGetWindowAttributes)>(xlib, "XGetWindowAttributes");
    if (map_raised && flush && attributes) {
        Display* display = info.info.x11.display;
        const Window id = info.info.x11.window;
        const Uint32 start = SDL_GetTicks();
        Uint32 asked = start;
        map_raised(display, id);
        flush(display);
        for (;;) {
            XWindowAttributes state;
            if (!attributes(display, id, &state) || state.map_state != IsUnmapped)
                break;
            const Uint32 now = SDL_GetTicks();
            if (now - start >= kGiveUpMs)
                break;
            if (now - asked >= kAskAgainMs) {
                map_raised(display, id);
                flush(display);
                asked = now;
            }
            SDL_Delay(kPollMs);
        }
    }
    SDL_UnloadObject(xlib);
#else
    (void)window;
#endif
}

}  // namespace notionex
