// Xlib comes in only here and in the clipboard: its macros (None, Bool,
// Status) stay out of the rest of the SDL presenter.
#include "platform/sdl/sdl_xlib_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace notionex {
namespace {

constexpr Uint32 kPollMs = 10;
constexpr Uint32 kAskAgainMs = 1000;
constexpr Uint32 kGiveUpMs = 60000;
constexpr Uint32 kSettleMs = 200;
// The type of the event SDL wakes its wait with.
constexpr const char* kWakeUpAtom = "_SDL_WAKEUP";

// The window's X display and id; false when it is not an X11 window.
bool x11_window_of(SDL_Window* window, Display** display, Window* id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *id = info.info.x11.window;
    return true;
}

}  // namespace

void map_x11_window(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11_window_of(window, &display, &id))
        return;
    const Uint32 start = SDL_GetTicks();
    Uint32 asked = start;
    XMapRaised(display, id);
    XFlush(display);
    for (;;) {
        XWindowAttributes state;
        if (!XGetWindowAttributes(display, id, &state) || state.map_state != IsUnmapped)
            return;
        const Uint32 now = SDL_GetTicks();
        if (now - start >= kGiveUpMs)
            return;
        if (now - asked >= kAskAgainMs) {
            XMapRaised(display, id);
            XFlush(display);
            asked = now;
        }
        SDL_Delay(kPollMs);
    }
}

void settle_x11_window(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    if (!x11_window_of(window, &display, &id))
        return;
    // None when SDL never woke a wait.
    const Atom wake_up = XInternAtom(display, kWakeUpAtom, True);
    if (wake_up == None)
        return;
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        XSync(display, False);
        // The program is ending: the window's other messages (a second
        // close) have nobody left to read them.
        bool came = false;
        XEvent event;
        while (XCheckTypedWindowEvent(display, id, ClientMessage, &event))
            came = came || event.xclient.message_type == wake_up;
        if (came || SDL_GetTicks() - start >= kSettleMs)
            return;
        SDL_Delay(kPollMs);
    }
}

}  // namespace notionex
