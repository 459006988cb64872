/*
 * Packs a full screen into run-length form, unpacks it with strict checks, and shows such a file
 * on the display. Showing reads the whole file, decodes it into a local picture and copies that to
 * the frame buffer only if all of it was valid, so a damaged file never reaches the screen. How
 * long it then stays depends on the display mode, the stored seconds and whether input is
 * scripted.
 */
#include "platform/display/screen_file.h"

#include <cstring>

#include "platform/base/little_endian.h"

namespace notionex {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr int kMode0Millis = 1500;
// A key or click during a timed picture is noticed at the next step, so this bounds the delay in
// answering it.
constexpr int kStepMillis = 50;

}  // namespace

std::vector<uint8_t> encode_screen_file(const FrameBuffer& fb, int seconds) {
    std::vector<uint8_t> out(kScreenFileMagic, kScreenFileMagic + 8);
    append_u16(out, 1);
    append_u16(out, kScreenWidth);
    append_u16(out, kScreenHeight);
    append_u16(out, static_cast<uint16_t>(seconds));
    const uint8_t* p = fb.data();
    size_t i = 0;
    while (i < FrameBuffer::kSize) {
        const uint8_t v = p[i];
        size_t run = 1;
        // Runs go on across row ends and stop at 255, the most a count byte holds. A one-colour
        // screen of 224000 pixels takes 878 full runs and one of 110.
        while (i + run < FrameBuffer::kSize && p[i + run] == v && run < 255)
            ++run;
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(v);
        i += run;
    }
    return out;
}

// On false, the output may already hold the seconds and part of the pixels, so the caller must
// discard it.
bool decode_screen_file(const std::vector<uint8_t>& in, ScreenPicture* out) {
    if (in.size() < kHeaderSize || std::memcmp(in.data(), kScreenFileMagic, 8) != 0)
        return false;
    if (load_u16(in, 8) != 1 || load_u16(in, 10) != kScreenWidth || load_u16(in, 12) != kScreenHeight)
        return false;
    out->seconds = load_u16(in, 14);
    uint8_t* p = out->pixels.data();
    size_t filled = 0;
    size_t at = kHeaderSize;
    while (filled < FrameBuffer::kSize) {
        if (at + 1 >= in.size())
            return false;
        const size_t run = in[at];
        const uint8_t v = in[at + 1];
        at += 2;
        // A zero run would make no progress, and a run past the end would write outside the pixel
        // buffer.
        if (run == 0 || v > 15 || filled + run > FrameBuffer::kSize)
            return false;
        std::memset(p + filled, v, run);
        filled += run;
    }
    // Bytes left over after the last pixel count as damage too.
    return at == in.size();
}

ScreenFileResult run_screen_file(Display& display, FileSystem& fs, const std::string& path,
                                 int display_mode) {
    if (path.empty())
        return ScreenFileResult::NoFileName;
    std::vector<uint8_t> bytes;
    const FsStatus s = fs.read_whole_file(path, &bytes);
    if (!s.is_ok())
        return s.code() == FsCode::NotFound ? ScreenFileResult::NotFound : ScreenFileResult::Failed;
    ScreenPicture picture;
    if (!decode_screen_file(bytes, &picture))
        return ScreenFileResult::Failed;
    display.frame_buffer() = picture.pixels;
    display.flush();
    const bool until_key = display_mode == 1 && picture.seconds == 0;
    // Mode 1 with 5 seconds gives 5000 ms, or 100 steps in the loop below; any other mode gives
    // 1500 ms, or 30 steps.
    const int millis = display_mode == 1 ? picture.seconds * 1000 : kMode0Millis;
    // Must come before the waiting loops, which take input; a picture of 0 seconds in mode 1
    // pauses for 0 ms here.
    if (display.presenter().scripted()) {
        display.pause(millis);
        return ScreenFileResult::Started;
    }
    if (until_key) {
        // Nothing but a key or a click ends it; waiting costs nothing.
        for (;;) {
            const InputEvent ev = display.wait_event();
            if (ev.type == InputEvent::Type::Key || ev.type == InputEvent::Type::Click)
                return ScreenFileResult::Started;
        }
    }
    // Time is counted in steps rather than read from a clock, so time spent polling is not
    // included.
    for (int waited = 0; waited < millis; waited += kStepMillis) {
        const PollResult r = display.poll_key(WithMouse::Yes);
        if (r.mouse_button) {
            (void)display.wait_event();  // a click dismisses the picture and goes no further
            break;
        }
        if (r.key.scan != 0)
            break;
        display.pause(kStepMillis);
    }
    return ScreenFileResult::Started;
}

}  // namespace notionex
