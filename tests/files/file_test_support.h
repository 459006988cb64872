#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>

#include "platform/display/display.h"
#include "test_support.h"

namespace notionex::testing {

// A queue presenter that also runs test code at chosen moments: `then(f)` runs
// f when the program asks for the event after those pushed so far (to look at
// the screen, or to change the disk behind the program's back).
class ScriptedPresenter : public QueuePresenter {
  public:
    void key(Key k, int times = 1) {
        for (int i = 0; i < times; ++i)
            push(k), ++m_pushed;
    }
    // Ctrl with a letter (a capital).
    void ctrl(char letter) {
        push(Key::Control, static_cast<uint8_t>(letter));
        ++m_pushed;
    }
    void text(const std::string& s) {
        push_text(s);
        m_pushed += s.size();
    }
    void click(int x, int y) {
        push_click(x, y);
        ++m_pushed;
    }
    void choose(const std::string& name) {
        push_choose(name);
        ++m_pushed;
    }
    // The user closes the window (a quit request the program may take back).
    void close_window() {
        push_close();
        ++m_pushed;
    }
    void then(std::function<void()> f) { m_hooks.emplace(m_pushed, std::move(f)); }

    InputEvent wait_event() override {
        const auto [first, last] = m_hooks.equal_range(m_taken);
        for (auto it = first; it != last; ++it)
            it->second();
        ++m_taken;
        return QueuePresenter::wait_event();
    }

  private:
    size_t m_pushed = 0;
    size_t m_taken = 0;
    std::multimap<size_t, std::function<void()>> m_hooks;
};

// True when anything (a file or a folder) has that path on disk.
inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A text drawn at absolute pixels (x, y) in a font, as it must appear inside
// `region` on a ground of one palette entry.
struct ExpectedText {
    PixelRect region;
    uint8_t ground;
    FontId font;
    int x, y;
    std::string_view text;
    int pitch = 0;  // pixels from one line to the next; 0 for the font's own
};

// The same text in a cell box (absolute cells), one character a cell in the
// fixed 8 x 8 font, on white; only the rows the text's lines take are compared
// (a button may lie in the box below them).
inline ExpectedText cell_text(CellRect box, std::string_view text) {
    int lines = static_cast<int>(std::count(text.begin(), text.end(), '\r'));
    if (!text.empty() && text.back() != '\r')
        ++lines;
    box.bottom = std::min(box.bottom, box.top + lines - 1);
    return {box.pixels(), 15, FontId::System8x8, box.left * kCellSize, box.top * kCellSize, text};
}

// Empty when the pixels `at(x, y)` give show exactly the expected text in its
// region; else where they differ first.
inline std::string text_mismatch(const std::function<int(int, int)>& at, const ExpectedText& e) {
    QueuePresenter p;
    Display scratch(p);
    scratch.fill(e.region, ColourNumber{e.ground + 1});
    scratch.select_font(e.font);
    scratch.set_clip(e.region);
    if (e.pitch == 0) {
        scratch.draw_text(e.x, e.y, e.text);
    } else {
        int y = e.y;
        for (size_t start = 0; start <= e.text.size(); y += e.pitch) {
            const size_t end = std::min(e.text.find('\r', start), e.text.size());
            scratch.draw_text(e.x, y, e.text.substr(start, end - start));
            start = end + 1;
        }
    }
    for (int y = e.region.y1; y <= e.region.y2; ++y)
        for (int x = e.region.x1; x <= e.region.x2; ++x)
            if (at(x, y) != scratch.frame_buffer().at(x, y)) {
                // Appended piece by piece: GCC 12 warns (-Wrestrict) on a literal + a temporary string.
                std::string where = "\"";
                where.append(e.text.substr(0, 30)).append("\" differs at ");
                where.append(std::to_string(x)).append(",").append(std::to_string(y));
                return where;
            }
    return {};
}

inline std::string text_mismatch(const Shot& shot, const ExpectedText& e) {
    if (shot.pixels.empty())
        return "no screenshot";
    return text_mismatch([&](int x, int y) { return shot.entry(x, y); }, e);
}

inline std::string text_mismatch(const FrameBuffer& fb, const ExpectedText& e) {
    return text_mismatch([&](int x, int y) { return static_cast<int>(fb.at(x, y)); }, e);
}

}  // namespace notionex::testing
