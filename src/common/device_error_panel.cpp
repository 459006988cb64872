#include "common/device_error_panel.h"

#include <array>
#include <cstring>
#include <string>

#include "common/common_lists.h"
#include "common/message_panel.h"
#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

// 60 columns by 12 rows, centred on the 80 x 43 cell grid.
constexpr CellRect kPanel{15, 10, 26, 69};

constexpr std::string_view kMessage =
    "An error has occurred while trying to access\rone of your computer devices, most likely a\rstorage "
    "device.  Check that your floppy disks\rare inserted properly.  If you are trying to\rprint, check the "
    "printer connection before\rtrying again.";
constexpr int kMessageX = 14, kMessageY = 8;
constexpr int kReasonX = 14, kReasonY = 82;
constexpr FontId kReasonFont = FontId::HelvNarrow8pt;
// The small print runs to the panel's inner edge.
constexpr int kReasonRoom = (kPanel.right - kPanel.left + 1) * kCellSize - 2 * kReasonX;

// The two buttons stand to the right of the message, each on its coloured face
// (pixels relative to the panel).
constexpr std::string_view kList = "Device Error";
constexpr std::string_view kTryAgain = "Try Again";
constexpr std::string_view kCancel = "Cancel";
constexpr int kButtonCol = 46, kTryAgainRow = 2, kCancelRow = 6;
constexpr PanelFace kFaces[] = {{{366, 14, 465, 33}, ColourNumber{11}},
                                {{366, 46, 465, 65}, ColourNumber{13}}};

std::string small_print(std::string_view reason, std::string_view file) {
    std::string text(reason);
    if (file.empty())
        return text;
    if (!text.empty())
        text += ": ";
    // The file's end, where its own name is, when the path is long.
    const int room = kReasonRoom - text_width(font(kReasonFont), text);
    return text + std::string(end_that_fits(&font(kReasonFont), dos_shown(file), room));
}

}  // namespace

ObjectList make_device_error_buttons() {
    ObjectList list;
    list.name = std::string(kList);
    list.objects.push_back(ScreenObject::button(std::string(kTryAgain), 0, 0, 12, 2, " Try Again"));
    list.objects.push_back(
        ScreenObject::button(std::string(kCancel), 0, kCancelRow - kTryAgainRow, 12, 2, "   Cancel"));
    return list;
}

MessagePanel device_error_panel(std::string_view reason, std::string_view file, std::string& print,
                                std::array<PanelText, 2>& texts) {
    print = small_print(reason, file);
    texts = {
        {{FontId::HelvNarrow12, kMessageX, kMessageY, kMessage}, {kReasonFont, kReasonX, kReasonY, print}}};
    // Without a reason only the message is drawn.
    return {kPanel,
            PanelStyle::Message,
            std::span(texts).first(print.empty() ? 1 : 2),
            kFaces,
            {kTryAgainRow, kButtonCol}};
}

DeviceErrorAnswer ask_about_device_error(Display& d, std::string_view reason, std::string_view file) {
    KeepDrawingState keep(d);  // the interrupted screen's drawing state
    d.clear_clip();
    d.set_text_colour(Colour::Black);
    std::string print;
    std::array<PanelText, 2> texts;
    const MessagePanel panel = device_error_panel(reason, file, print, texts);
    (void)open_message_panel(d, panel);
    d.flush();

    ObjectList buttons = make_device_error_buttons();
    place_in_panel(d, buttons, kTryAgainRow, kButtonCol);
    Choice choice;
    DeviceErrorAnswer answer = DeviceErrorAnswer::Cancel;
    try {
        // Only the two buttons and Esc answer; other keys are ignored. Esc
        // stops what the request belongs to (a report), and for a file
        // request counts as Cancel.
        for (;;) {
            choice = run_screen_loop(d, buttons, choice, DrawFirst::Yes);
            if (choice.is(buttons, kTryAgain)) {
                answer = DeviceErrorAnswer::TryAgain;
                break;
            }
            if (choice.is(buttons, kCancel))
                break;
            if (choice.is_nothing()) {
                answer = DeviceErrorAnswer::Stop;
                break;
            }
        }
    } catch (const QuitRequested&) {
        // The failed request is given up, and what it belongs to stopped, so
        // the card-file operation or the report can end cleanly; the quit is
        // put back for the screen that waits next.
        answer = DeviceErrorAnswer::Stop;
        d.unget_event(InputEvent::quit());
    }
    close_message_panel(d, panel);
    d.flush();
    return answer;
}

DeviceErrorAnswer DeviceErrorPanel::on_device_error(const FsStatus& status, std::string_view file) {
    // The reason alone: the status's own message names the file the request
    // was on, which may be a work file the user never sees.
    const std::string reason = status.sys_errno() != 0 ? std::strerror(status.sys_errno()) : status.message();
    return ask_about_device_error(m_display, file.empty() ? status.message() : reason, file);
}

}  // namespace notionex
