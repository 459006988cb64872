#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/message_panel.h"
#include "platform/base/device_error_handler.h"
#include "platform/display/display.h"

namespace notionex {

// The device-error panel: a message panel of 60 columns by 12 rows in the middle
// of the screen that tells the user a device failed and offers " Try Again" and
// "   Cancel". The panel puts back what it covered, and the caller's font, text
// colour and clip, so it can interrupt any screen in the middle of its drawing.
//
// `reason` (for example "No space left on device") is shown under the message
// in small print, followed by the user's file it happened to (its end when the
// path is long); either may be empty. The buttons answer TryAgain and Cancel;
// Esc, or the window being closed (the close is put back for the next screen),
// answers Stop.
DeviceErrorAnswer ask_about_device_error(Display& display, std::string_view reason,
                                         std::string_view file = {});

// The panel as ask_about_device_error draws it for `reason` and `file`: the
// small print goes into `print` and the texts into `texts`, which must outlive
// the panel. Its buttons, " Try Again" over "   Cancel", stand at its button cell.
MessagePanel device_error_panel(std::string_view reason, std::string_view file, std::string& print,
                                std::array<PanelText, 2>& texts);
ObjectList make_device_error_buttons();

// The handler the program installs for every card file it opens.
class DeviceErrorPanel : public DeviceErrorHandler {
  public:
    explicit DeviceErrorPanel(Display& display) : m_display(display) {}
    DeviceErrorAnswer on_device_error(const FsStatus& status, std::string_view file) override;

  private:
    Display& m_display;
};

}  // namespace notionex
