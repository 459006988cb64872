#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace notionex {

// The desktop window: shows the 640 x 350 design surface scaled to the 4:3
// shape of the original display (its pixels were taller than wide), in a
// resizable window, and turns keyboard and mouse input into input events.
class SdlPresenter : public Presenter {
  public:
    // Opens the window; nullptr (with a reason) when no display can be opened.
    static std::unique_ptr<SdlPresenter> create(std::string* error);
    ~SdlPresenter() override;

    void present(const FrameBuffer& fb) override;
    InputEvent wait_event() override;
    std::optional<InputEvent> poll_event() override;
    void pause_ms(int ms) override;

  private:
    SdlPresenter() = default;
    void translate(const SDL_Event& e);
    void render();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::deque<InputEvent> m_queue;
    FrameBuffer m_last;
};

}  // namespace notionex
