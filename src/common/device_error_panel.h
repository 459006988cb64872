#pragma once

#include <string_view>

#include "platform/device_error_handler.h"
#include "platform/display/display.h"

namespace notionex {

// The device-error panel: a message panel of 60 columns by 12 rows in the middle
// of the screen that tells the user a device failed and offers " Try Again" and
// "   Cancel". The panel puts back what it covered, and the caller's font, text
// colour and clip, so it can interrupt any screen in the middle of its drawing.
//
// `reason` (for example "No space left on device") is shown under the message
// in small print, followed by the user's file it happened to (its end when the
// path is long); either may be empty.
DeviceErrorAnswer ask_about_device_error(Display& display, std::string_view reason,
                                         std::string_view file = {});

// The handler the program installs for every card file it opens.
class DeviceErrorPanel : public DeviceErrorHandler {
  public:
    explicit DeviceErrorPanel(Display& display) : m_display(display) {}
    DeviceErrorAnswer on_device_error(const FsStatus& status, std::string_view file) override;

  private:
    Display& m_display;
};

}  // namespace notionex
