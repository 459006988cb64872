#include "platform/sdl/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/display/image.h"
#include "platform/display/palette.h"
#include "platform/display/picture_icon.h"
#include "platform/display/window_layout.h"
#include "platform/sdl/sdl_x11_clipboard.h"
#include "platform/sdl/sdl_xlib_window.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

// The video drivers that show a window to a person: the X and Wayland
// desktops and the console's kernel mode setting. The others SDL has (an
// offscreen surface, a dummy) would open a window nobody can see, and the
// program would wait for keys for ever.
constexpr std::string_view kShowingDrivers[] = {"x11", "wayland", "kmsdrm"};

// The picture the window's icon is made from: the index card with the bulb.
constexpr std::string_view kIconImage = "ideas_column";

bool is_showing_driver(std::string_view name) {
    return std::find(std::begin(kShowingDrivers), std::end(kShowingDrivers), name) !=
           std::end(kShowingDrivers);
}

// The drivers to try, in order: those named in SDL_VIDEODRIVER (a comma
// separated list) when it is set, else every showing driver; either way only
// showing drivers.
std::vector<std::string> drivers_to_try() {
    std::vector<std::string> names;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (!wanted || !*wanted) {
        for (const auto name : kShowingDrivers)
            names.emplace_back(name);
        return names;
    }
    std::string_view rest = wanted;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (is_showing_driver(name))
            names.emplace_back(name);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return names;
}

// Wayland clients find their compositor through XDG_RUNTIME_DIR (or a socket
// handed over in WAYLAND_SOCKET); without either there is none to find, and
// the attempt would only print the library's complaint.
bool wayland_reachable() {
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    const char* socket = SDL_getenv("WAYLAND_SOCKET");
    return (runtime && *runtime) || (socket && *socket);
}

// Starts SDL's video with the first showing driver that works; false with a
// reason when none does.
bool start_video(std::string* error) {
    *error = "no video driver that shows a window";
    for (const std::string& name : drivers_to_try()) {
        if (name == "wayland" && !wayland_reachable())
            continue;
        // The hint at override priority wins over SDL_VIDEODRIVER, so SDL tries
        // exactly this driver and falls back to no other.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        *error = name + ": " + SDL_GetError();
    }
    return false;
}

// The usable area of the desktop the window opens on (without panels and docks).
WindowRect usable_area() {
    SDL_Rect r{0, 0, kPictureUnit.w, kPictureUnit.h};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0)
        return {0, 0, kPictureUnit.w, kPictureUnit.h};
    return {r.x, r.y, r.w, r.h};
}

void set_icon(SDL_Window* window) {
    const Image* picture = find_image(kIconImage);
    if (!picture)
        return;
    std::vector<uint32_t> pixels = picture_icon(*picture, kWindowIconSize);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSize, kWindowIconSize,
                                                           32, kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

std::optional<Key> key_of(const SDL_Keysym& k) {
    switch (k.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Esc;
        case SDLK_TAB:
            return (k.mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        case SDLK_F5:
            return Key::F5;
        case SDLK_F6:
            return Key::F6;
        case SDLK_F7:
            return Key::F7;
        case SDLK_F8:
            return Key::F8;
        case SDLK_F9:
            return Key::F9;
        case SDLK_F10:
            return Key::F10;
        default:
            return std::nullopt;
    }
}

// F11 and Alt+Enter switch between the window and the full screen; they are
// the window's own keys and never reach the program.
bool is_fullscreen_key(const SDL_Keysym& k) {
    if (k.sym == SDLK_F11)
        return true;
    return (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) != 0;
}

}  // namespace

namespace {

// A paste takes at most this much of the clipboard: more than any field holds.
constexpr size_t kPasteLimit = 64 * 1024;
constexpr int kPasteTimeoutMs = 2000;

bool on_x11() {
    return SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
}

}  // namespace

std::string SdlClipboard::text() {
    // On X11 the window reads another program's text itself (SDL gives up on
    // a large one); text this window put there is SDL's to give.
    if (on_x11())
        if (std::optional<std::string> text = x11_clipboard_text(kPasteLimit, kPasteTimeoutMs, m_owner))
            return *std::move(text);
    if (!SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string out = text;
    SDL_free(text);
    return out;
}

void SdlClipboard::set_text(std::string_view utf8) {
    const std::string text(utf8);
    (void)SDL_SetClipboardText(text.c_str());
    if (on_x11()) {
        // SDL's claim of the selection reaches the X server once its requests
        // are sent: then the owner named is SDL's window.
        SDL_PumpEvents();
        m_owner = x11_clipboard_owner();
    }
}

std::unique_ptr<SdlPresenter> SdlPresenter::create(std::string* error) {
    if (!start_video(error))
        return nullptr;
    // On X11 the window's frame buffer is the X server's shared memory: the
    // picture is scaled into it by the program and only the changed part is
    // sent. SDL would otherwise put an OpenGL texture between, whose driver
    // (a software one on a machine without a graphics card) starts a worker
    // thread a core. The other drivers have no such frame buffer of their own.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::unique_ptr<SdlPresenter> p(new SdlPresenter());
    const WindowRect usable = usable_area();
    const WindowRect start = opening_rect(usable, {});
    p->m_window = SDL_CreateWindow("NOTIONEX", start.x, start.y, start.w, start.h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!p->m_window || !SDL_GetWindowSurface(p->m_window)) {
        *error = SDL_GetError();
        return nullptr;
    }
    set_icon(p->m_window);
    SDL_SetWindowMinimumSize(p->m_window, std::min(start.w, kPictureUnit.w),
                             std::min(start.h, kPictureUnit.h));
    map_x11_window(p->m_window);
    SDL_ShowWindow(p->m_window);
    p->m_usable = usable;
    p->m_opened = WindowSize{start.w, start.h};
    p->fit_to_frame();
    SDL_StartTextInput();
    return p;
}

SdlPresenter::~SdlPresenter() {
    if (m_window) {
        settle_x11_window(m_window);
        SDL_DestroyWindow(m_window);
    }
    SDL_Quit();
}

void SdlPresenter::present(const FrameBuffer& fb) {
    // A frame equal to the one on show costs nothing: the program flushes far
    // more often than the picture changes.
    const std::optional<PixelRect> changed = changed_area(m_last, fb);
    if (m_shown && !changed)
        return;
    m_last = fb;
    if (!m_shown) {
        redraw();
        return;
    }
    const WindowRect drawn = scale_area(*changed);
    if (drawn.w > 0 && drawn.h > 0) {
        const SDL_Rect rect{drawn.x, drawn.y, drawn.w, drawn.h};
        SDL_UpdateWindowSurfaceRects(m_window, &rect, 1);
    }
}

WindowRect SdlPresenter::picture() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return picture_rect({w, h});
}

void SdlPresenter::redraw() {
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface)
        return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    m_shown = true;
    (void)scale_area({0, 0, kScreenWidth - 1, kScreenHeight - 1});
    SDL_UpdateWindowSurface(m_window);
}

WindowRect SdlPresenter::scale_area(const PixelRect& area) {
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface || surface->format->BytesPerPixel != 4)
        return {};
    // The surface's own size: it is the one being drawn, even while a resize
    // is on its way.
    const WindowRect p = picture_rect({surface->w, surface->h});
    const Span xs = shown_span(area.x1, area.x2, kScreenWidth, p.w);
    const Span ys = shown_span(area.y1, area.y2, kScreenHeight, p.h);
    const WindowRect drawn{p.x + xs.first, p.y + ys.first, xs.end - xs.first, ys.end - ys.first};
    if (drawn.w <= 0 || drawn.h <= 0)
        return {};
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i)
        colour[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return {};
    for (int j = ys.first; j < ys.end; ++j) {
        const uint8_t* src = m_last.row(j * kScreenHeight / p.h);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(p.y + j) * surface->pitch) +
                    p.x;
        for (int i = xs.first; i < xs.end; ++i)
            out[i] = colour[src[i * kScreenWidth / p.w] & 0x0F];
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return drawn;
}

void SdlPresenter::fit_to_frame() {
    if (!m_opened)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    if (!(WindowSize{w, h} == *m_opened) || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN)) {
        m_opened.reset();  // the user has sized the window: it stays as they made it
        return;
    }
    WindowBorders b;
    if (SDL_GetWindowBordersSize(m_window, &b.top, &b.left, &b.bottom, &b.right) != 0 ||
        b.top + b.left + b.bottom + b.right == 0)
        return;
    m_opened.reset();
    const WindowRect fitted = opening_rect(m_usable, b);
    SDL_SetWindowSize(m_window, fitted.w, fitted.h);
    SDL_SetWindowPosition(m_window, fitted.x, fitted.y);
}

void SdlPresenter::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlPresenter::translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            m_queue.push_back(InputEvent::quit());
            break;
        case SDL_WINDOWEVENT:
            fit_to_frame();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                m_queue.push_back(InputEvent::quit());
                m_closed_by_user = true;
            }
            if (m_shown &&
                (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                redraw();
            break;
        case SDL_KEYDOWN:
            if (is_fullscreen_key(e.key.keysym)) {
                if (!e.key.repeat)
                    toggle_fullscreen();
            } else if (e.key.keysym.sym == SDLK_INSERT && (e.key.keysym.mod & KMOD_SHIFT)) {
                // Shift+Insert pastes, as Ctrl+V does.
                m_queue.push_back(InputEvent::of_key(make_key(Key::Control, 'V')));
            } else if ((e.key.keysym.mod & KMOD_CTRL) && (e.key.keysym.mod & KMOD_SHIFT) &&
                       e.key.keysym.sym == SDLK_z) {
                // Ctrl+Shift+Z redoes, as Ctrl+Y does.
                m_queue.push_back(InputEvent::of_key(make_key(Key::Control, 'Y')));
            } else if ((e.key.keysym.mod & KMOD_CTRL) && e.key.keysym.sym >= SDLK_a &&
                       e.key.keysym.sym <= SDLK_z) {
                const auto letter = static_cast<uint8_t>('A' + (e.key.keysym.sym - SDLK_a));
                m_queue.push_back(InputEvent::of_key(make_key(Key::Control, letter)));
            } else if (auto k = key_of(e.key.keysym)) {
                m_queue.push_back(InputEvent::of_key(make_key(*k)));
            }
            break;
        case SDL_TEXTINPUT: {
            const std::string_view text = e.text.text;
            size_t pos = 0;
            while (pos < text.size()) {
                const char32_t cp = next_utf8(text, &pos);
                const auto code = cp == 0xFFFFFFFF ? std::nullopt : dos_from_unicode(cp);
                // A character without a DOS form is refused here; it never
                // reaches a field as something else.
                if (code && is_typeable_dos(*code))
                    m_queue.push_back(InputEvent::of_key(make_key(Key::Character, *code)));
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Three lines a notch; SDL counts away from the user as positive.
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            if (notches == 0)
                break;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            const auto at = design_point(mx, my, picture());
            m_queue.push_back(InputEvent::wheel(-3 * notches, at ? at->first : -1, at ? at->second : -1));
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            if (const auto at = design_point(e.button.x, e.button.y, picture()))
                m_queue.push_back(InputEvent::click(at->first, at->second));
            break;
        }
        default:
            break;
    }
}

InputEvent SdlPresenter::wait_event() {
    SDL_Event e;
    while (m_queue.empty()) {
        if (SDL_WaitEvent(&e) == 0)
            return InputEvent::quit();
        translate(e);
    }
    const InputEvent ev = m_queue.front();
    if (ev.type != InputEvent::Type::Quit)
        m_queue.pop_front();
    return ev;
}

std::optional<InputEvent> SdlPresenter::poll_event() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e);
    if (m_queue.empty())
        return std::nullopt;
    const InputEvent ev = m_queue.front();
    if (ev.type != InputEvent::Type::Quit)
        m_queue.pop_front();
    return ev;
}

bool SdlPresenter::wait_until(uint32_t deadline, StopAtInput stop) {
    SDL_Event e;
    for (;;) {
        if (stop == StopAtInput::Yes && !m_queue.empty())
            return true;
        const int32_t left = static_cast<int32_t>(deadline - SDL_GetTicks());
        if (left <= 0)
            return !m_queue.empty();
        // Sleeps in the window system's event wait until an event or the timeout.
        if (SDL_WaitEventTimeout(&e, left))
            translate(e);
    }
}

void SdlPresenter::pause_ms(int ms) {
    (void)wait_until(SDL_GetTicks() + static_cast<uint32_t>(std::max(ms, 0)), StopAtInput::No);
}

bool SdlPresenter::withdraw_quit() {
    // Closing the window may bring SDL's own quit request too; both go.
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e);
    if (!m_closed_by_user)
        return false;
    m_closed_by_user = false;
    std::erase_if(m_queue, [](const InputEvent& ev) { return ev.type == InputEvent::Type::Quit; });
    return true;
}

void SdlPresenter::discard_typed_ahead() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e);
    std::erase_if(m_queue, [](const InputEvent& ev) { return ev.type != InputEvent::Type::Quit; });
}

void SdlPresenter::renew_quit() {
    m_queue.push_front(InputEvent::quit());
}

bool SdlPresenter::wait_for_input(int ms) {
    return wait_until(SDL_GetTicks() + static_cast<uint32_t>(std::max(ms, 0)), StopAtInput::Yes);
}

}  // namespace notionex
