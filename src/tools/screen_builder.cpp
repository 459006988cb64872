// screen_builder: draws a screen file from a readable scene description.
//
//   screen_builder SCENE OUTPUT
//
// A scene is a list of drawing commands, one a line, on the 640 x 350 design
// surface (colours are colour numbers 0-16, as the screens give them):
//   seconds N                  how long display mode 1 keeps the picture up (0: until a key)
//   fill X1 Y1 X2 Y2 COLOUR    box X1 Y1 X2 Y2 (solid box)
//   frame X1 Y1 X2 Y2 STYLE    line X1 Y1 X2 Y2 STYLE
//   font NAME                  ink ENTRY (text colour, palette entry 0-15)
//   text X Y TEXT              centre Y TEXT (centred across the screen)
//   image NAME X Y
// Blank lines and lines starting with # are skipped. Any error names the line.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/atomic_replace.h"
#include "platform/display/display.h"
#include "platform/display/screen_file.h"
#include "platform/text/dos_charset.h"

using namespace notionex;

namespace {

class NullPresenter : public Presenter {
  public:
    void present(const FrameBuffer&) override {}
    InputEvent wait_event() override { return InputEvent::quit(); }
    std::optional<InputEvent> poll_event() override { return std::nullopt; }
    void pause_ms(int) override {}
    bool wait_for_input(int) override { return true; }
};

[[noreturn]] void fail(const std::string& where, const std::string& why) {
    std::fprintf(stderr, "screen_builder: %s: %s\n", where.c_str(), why.c_str());
    std::exit(1);
}

std::string rest_after(const std::string& line, int words) {
    size_t pos = 0;
    for (int i = 0; i < words; ++i) {
        pos = line.find_first_not_of(' ', pos);
        pos = line.find(' ', pos);
        if (pos == std::string::npos)
            return {};
    }
    return line.substr(pos + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: screen_builder SCENE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
        fail(argv[1], "cannot read");
    NullPresenter presenter;
    Display d(presenter);
    int seconds = 3;
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        const std::string where = std::string(argv[1]) + ":" + std::to_string(line_no);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        const auto ints = [&](int n) {
            std::vector<int> v(static_cast<size_t>(n));
            for (int& x : v)
                if (!(words >> x))
                    fail(where, "expected " + std::to_string(n) + " numbers after " + cmd);
            return v;
        };
        const auto dos = [&](const std::string& utf8) {
            std::string out;
            if (!utf8_to_dos(utf8, &out))
                fail(where, "a character has no DOS form");
            return out;
        };
        if (cmd == "seconds") {
            seconds = ints(1)[0];
        } else if (cmd == "fill") {
            auto v = ints(5);
            d.fill({v[0], v[1], v[2], v[3]}, ColourNumber{v[4]});
        } else if (cmd == "box") {
            auto v = ints(4);
            d.solid_box({v[0], v[1], v[2], v[3]});
        } else if (cmd == "frame") {
            auto v = ints(5);
            d.frame({v[0], v[1], v[2], v[3]}, v[4] == 2 ? FrameStyle::Two : FrameStyle::One);
        } else if (cmd == "line") {
            auto v = ints(5);
            d.line(v[0], v[1], v[2], v[3], v[4] == 2 ? LineStyle::Two : LineStyle::One);
        } else if (cmd == "font") {
            const std::string name = rest_after(line, 1);
            const Font* font = find_font(name);
            if (!font)
                fail(where, "unknown font \"" + name + "\"");
            d.set_font(font);
        } else if (cmd == "ink") {
            d.set_text_colour(colour_of_entry(static_cast<unsigned>(ints(1)[0])));
        } else if (cmd == "text") {
            auto v = ints(2);
            d.draw_text(v[0], v[1], dos(rest_after(line, 3)));
        } else if (cmd == "centre") {
            auto v = ints(1);
            const std::string text = dos(rest_after(line, 2));
            if (!d.font())
                fail(where, "no font selected");
            d.draw_text((kScreenWidth - text_width(*d.font(), text)) / 2, v[0], text);
        } else if (cmd == "image") {
            std::string name;
            words >> name;
            auto v = ints(2);
            const Image* img = find_image(name);
            if (!img)
                fail(where, "unknown image \"" + name + "\"");
            d.draw_image(*img, v[0], v[1], kScreenRect);
        } else {
            fail(where, "unknown command \"" + cmd + "\"");
        }
    }
    const std::vector<uint8_t> bytes = encode_screen_file(d.frame_buffer(), seconds);
    // Written beside and renamed into place, never through what stands there.
    if (const ReplaceResult put = replace_with_copy(FileSystem::real(), argv[2], bytes); !put.ok())
        fail(argv[2], "cannot write: " + put.status.message());
    return 0;
}
