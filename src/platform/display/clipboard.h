#pragma once

#include <string>
#include <string_view>

namespace notionex {

// The desktop's clipboard, in UTF-8 text: what Ctrl+V pastes into a field and
// what Ctrl+C and Ctrl+X put there.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // The text on the clipboard; empty when it holds none (or no text).
    virtual std::string text() = 0;
    virtual void set_text(std::string_view utf8) = 0;
};

// A clipboard of the program's own, for presenters without a desktop.
class MemoryClipboard : public Clipboard {
  public:
    std::string text() override { return m_text; }
    void set_text(std::string_view utf8) override { m_text = std::string(utf8); }

  private:
    std::string m_text;
};

}  // namespace notionex
