#pragma once

#include <optional>
#include <string>

#include "platform/display/clipboard.h"
#include "platform/display/frame_buffer.h"
#include "platform/display/input.h"

namespace notionex {

// Shows the screen surface to the user and delivers their input: an SDL window
// for people, a scripted in-memory screen for tests.
class Presenter {
  public:
    virtual ~Presenter() = default;
    // Makes the frame buffer's current content visible.
    virtual void present(const FrameBuffer& fb) = 0;
    // Blocks until the next key, click or quit request.
    virtual InputEvent wait_event() = 0;
    // Returns the next pending event at once, or nothing when no input is waiting.
    virtual std::optional<InputEvent> poll_event() = 0;
    // Input already waiting, for a look while the program is busy (printing):
    // the same as poll_event, but a presenter that does things at the moments
    // the program waits (a script's screenshots) does none of them here.
    virtual std::optional<InputEvent> peek_event() { return poll_event(); }
    // Lets `ms` milliseconds pass (the window stays responsive; input is kept).
    virtual void pause_ms(int ms) = 0;
    // Waits until input is waiting or `ms` milliseconds have passed, whichever
    // comes first, without taking anything from the input; true when input is
    // waiting (a quit request counts). Costs no processor time while it waits.
    virtual bool wait_for_input(int ms) = 0;
    // True when input comes from a script rather than a person: screens that
    // only wait to be looked at then let their time pass without taking keys.
    virtual bool scripted() const { return false; }
    // Tells the presenter which frame buffer the program draws into.
    virtual void attach(const FrameBuffer*) {}
    // Told when a Choose event named no object of the screen loop that took
    // it; the loop then ends the program as a quit request does.
    virtual void refuse_choice(const InputEvent&, const std::string& /*why*/) {}
    // The clipboard fields paste from and copy to: the desktop's in a window,
    // else one of the presenter's own.
    virtual Clipboard& clipboard() { return m_own_clipboard; }
    // The user closed the window: a screen holding unsaved typing may ask
    // first. True when the pending quit request came from closing the window
    // and is taken back (input goes on); false for any other quit (a script
    // used up, the session ending), which stands.
    virtual bool withdraw_quit() { return false; }
    // Puts a withdrawn quit request back: the program ends after all.
    virtual void renew_quit() {}
    // Lets go of keys, clicks and wheel turns a person made before now (a
    // question has just appeared: what was typed ahead was meant for what came
    // before it). A quit request stays. Scripted input is never typed ahead:
    // it is kept.
    virtual void discard_typed_ahead() {}

  private:
    MemoryClipboard m_own_clipboard;
};

}  // namespace notionex
