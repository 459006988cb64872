/*
 * Shows a palette-indexed frame in an SDL window and turns SDL events into input events. A frame
 * given to present is kept in m_last, converted to ARGB in a streaming texture and scaled into the
 * centred 4:3 picture; expose and resize events draw that kept frame again. Waiting, polling and
 * pausing all pass SDL events through translate, which fills m_queue; wait_event and poll_event
 * hand events out from its front. A quit event stays in the queue once it gets there. create must
 * succeed before anything else is called, since the drawing code uses the renderer and texture
 * unchecked.
 */
#include "platform/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>

#include "platform/display/palette.h"
#include "platform/dos_charset.h"

namespace notionex {
namespace {

// The window starts at twice the design width with the 4:3 shape.
constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 960;

// The largest 4:3 rectangle that fits the window, centred.
SDL_Rect picture_rect(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // Full width is tried first, and full height only when that is too tall. An output of 1920 x
    // 1080 would need a height of 1440, so the picture becomes 1440 x 1080 at x = 240, y = 0.
    int pw = w, ph = w * 3 / 4;
    if (ph > h)
        ph = h, pw = h * 4 / 3;
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// Only keys that type no text are mapped here. Letters and digits give nullopt and arrive through
// SDL_TEXTINPUT instead, so mapping one here as well would enter it twice.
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

}  // namespace

std::unique_ptr<SdlPresenter> SdlPresenter::create(std::string* error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlPresenter> p(new SdlPresenter());
    // SDL reads this hint when a texture is created, so it has to come before SDL_CreateTexture.
    // "0" picks nearest-pixel scaling.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    p->m_window = SDL_CreateWindow("NOTIONEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth,
                                   kStartHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (p->m_window)
        p->m_renderer = SDL_CreateRenderer(p->m_window, -1, SDL_RENDERER_ACCELERATED);
    if (p->m_window && !p->m_renderer)
        p->m_renderer = SDL_CreateRenderer(p->m_window, -1, SDL_RENDERER_SOFTWARE);
    if (p->m_renderer)
        p->m_texture = SDL_CreateTexture(p->m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         kScreenWidth, kScreenHeight);
    // Each step runs only if the one before it worked, so a null texture stands for a failure of
    // any of the three. The error text is copied before p is destroyed, because its destructor
    // makes further SDL calls.
    if (!p->m_texture) {
        *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(p->m_window, kScreenWidth, kScreenWidth * 3 / 4);
    SDL_StartTextInput();
    return p;
}

// Also cleans up after a create that failed halfway, hence the null checks. The texture goes
// before its renderer, as destroying a renderer frees its textures too.
SdlPresenter::~SdlPresenter() {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_Quit();
}

void SdlPresenter::present(const FrameBuffer& fb) {
    m_last = fb;
    render();
}

void SdlPresenter::render() {
    void* pixels = nullptr;
    int pitch = 0;
    // If the lock fails, the texture is still drawn with what it held before.
    if (SDL_LockTexture(m_texture, nullptr, &pixels, &pitch) == 0) {
        uint32_t argb[16];
        for (int i = 0; i < 16; ++i)
            argb[i] = 0xFF000000u | (uint32_t{kPalette[i].r} << 16) | (uint32_t{kPalette[i].g} << 8) |
                      kPalette[i].b;
        for (int y = 0; y < kScreenHeight; ++y) {
            // The pitch is in bytes and may be larger than four times the width, so each row is
            // found from it.
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
            const uint8_t* src = m_last.row(y);
            for (int x = 0; x < kScreenWidth; ++x)
                row[x] = argb[src[x] & 0x0F];
        }
        SDL_UnlockTexture(m_texture);
    }
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    const SDL_Rect dest = picture_rect(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dest);
    SDL_RenderPresent(m_renderer);
}

void SdlPresenter::translate(const SDL_Event& e) {
    switch (e.type) {
        // Closing the window can bring both a close event and SDL_QUIT; a second quit in the queue
        // does no harm, as the first is never removed.
        case SDL_QUIT:
            m_queue.push_back(InputEvent::quit());
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                m_queue.push_back(InputEvent::quit());
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                render();
            break;
        case SDL_KEYDOWN:
            if (auto k = key_of(e.key.keysym))
                m_queue.push_back(InputEvent::of_key(make_key(*k)));
            break;
        case SDL_TEXTINPUT: {
            const std::string_view text = e.text.text;
            size_t pos = 0;
            // One text event can carry several characters; the loop ends only because next_utf8
            // moves pos forward.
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
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            // Window coordinates to design pixels, through the renderer's output scale.
            int ww = 0, wh = 0, ow = 0, oh = 0;
            SDL_GetWindowSize(m_window, &ww, &wh);
            SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
            const double sx = ww > 0 ? static_cast<double>(ow) / ww : 1.0;
            const double sy = wh > 0 ? static_cast<double>(oh) / wh : 1.0;
            const SDL_Rect dest = picture_rect(m_renderer);
            // With a 1280 x 960 window and a 2560 x 1920 output, a click at (640, 480) becomes
            // (1280, 960) and then design pixel (320, 175). Clicks on the black border are
            // dropped, which also keeps the division below away from an empty picture.
            const double px = e.button.x * sx - dest.x, py = e.button.y * sy - dest.y;
            if (px < 0 || py < 0 || px >= dest.w || py >= dest.h)
                break;
            m_queue.push_back(InputEvent::click(static_cast<int>(px * kScreenWidth / dest.w),
                                                static_cast<int>(py * kScreenHeight / dest.h)));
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
    // A quit is left at the front, so every later wait or poll returns it again and nothing queued
    // behind it is delivered.
    if (ev.type != InputEvent::Type::Quit)
        m_queue.pop_front();
    return ev;
}

std::optional<InputEvent> SdlPresenter::poll_event() {
    SDL_Event e;
    // Takes in everything SDL has pending, redraws included, but returns at most one event; the
    // rest wait in m_queue.
    while (SDL_PollEvent(&e))
        translate(e);
    if (m_queue.empty())
        return std::nullopt;
    const InputEvent ev = m_queue.front();
    if (ev.type != InputEvent::Type::Quit)
        m_queue.pop_front();
    return ev;
}

void SdlPresenter::pause_ms(int ms) {
    const uint32_t deadline = SDL_GetTicks() + static_cast<uint32_t>(std::max(ms, 0));
    SDL_Event e;
    for (;;) {
        // The signed difference stays right when the tick counter wraps: a deadline of 0x10 seen
        // at tick 0xFFFFFFF0 leaves 32 ms. Input that comes during the pause is queued and does
        // not shorten it.
        const int32_t left = static_cast<int32_t>(deadline - SDL_GetTicks());
        if (left <= 0)
            break;
        if (SDL_WaitEventTimeout(&e, left))
            translate(e);
    }
}

}  // namespace notionex
