#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/geometry.h"
#include "platform/display/presenter.h"
#include "platform/display/window_layout.h"

struct SDL_Window;
union SDL_Event;

namespace notionex {

// The desktop's clipboard, through SDL (on X11 the CLIPBOARD selection, which
// another program's text is read from directly, however large).
class SdlClipboard : public Clipboard {
  public:
    std::string text() override;
    void set_text(std::string_view utf8) override;

  private:
    uint64_t m_owner = 0;  // X11: the window that owned the selection once this one set it
};

// The desktop window: shows the 640 x 350 screen surface scaled to the 4:3
// shape of the original display (its pixels were taller than wide), in a
// resizable window, and turns keyboard and mouse input into input events.
// F11 and Alt+Enter switch between the window and the full screen. A frame
// is drawn only when the picture changed; waiting sleeps in the window
// system's event wait.
class SdlPresenter : public Presenter {
  public:
    // Opens the window with a video driver that shows it to a person (X11,
    // Wayland or the console's KMS); nullptr with a reason when none works.
    static std::unique_ptr<SdlPresenter> create(std::string* error);
    ~SdlPresenter() override;

    void present(const FrameBuffer& fb) override;
    InputEvent wait_event() override;
    std::optional<InputEvent> poll_event() override;
    void pause_ms(int ms) override;
    bool wait_for_input(int ms) override;
    Clipboard& clipboard() override { return m_clipboard; }
    bool withdraw_quit() override;
    void renew_quit() override;
    void discard_typed_ahead() override;

  private:
    enum class StopAtInput : uint8_t { No, Yes };

    SdlPresenter() = default;
    void translate(const SDL_Event& e);
    // Draws the whole window anew: black around the picture, the last frame.
    void redraw();
    // Scales an area of the last frame into the window's frame buffer and
    // returns the window pixels it drew (empty when none); sending them to
    // the screen is the caller's.
    WindowRect scale_area(const PixelRect& area);
    void toggle_fullscreen();
    // Once the window manager has told the size of its frame, shrinks a window
    // that still has its opening size so that frame and picture fit the
    // desktop's usable area. Until then there is nothing to go by.
    void fit_to_frame();
    // Where the picture lies in the window.
    WindowRect picture() const;
    // Handles window events until the SDL tick `deadline`, or until input is
    // queued when `stop` says so; true when input is queued.
    bool wait_until(uint32_t deadline, StopAtInput stop);

    SDL_Window* m_window = nullptr;
    std::deque<InputEvent> m_queue;
    FrameBuffer m_last;    // the frame on show
    bool m_shown = false;  // whether m_last has been shown yet
    WindowRect m_usable;   // the desktop's usable area at the start
    // The opening size while the frame is not yet known; nothing after.
    std::optional<WindowSize> m_opened;
    SdlClipboard m_clipboard;
    // The window's close button was pressed and its quit request not yet taken back.
    bool m_closed_by_user = false;
};

}  // namespace notionex
