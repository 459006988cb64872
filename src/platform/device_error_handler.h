#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace notionex {

enum class DeviceErrorAnswer : uint8_t { TryAgain, Cancel };

// Asked when a file request fails with a device error (disk full, read-only
// medium, media gone): the user interface shows its device-error panel and
// returns the answer. TryAgain repeats the same request; Cancel makes it fail,
// and the card-file operation then reports its failure status.
class DeviceErrorHandler {
  public:
    virtual ~DeviceErrorHandler() = default;
    virtual DeviceErrorAnswer on_device_error(const FsStatus& status) = 0;
};

// Runs `request` (returning FsStatus) until it succeeds, fails with an error
// that is not a device error, or `handler` (null: answer Cancel) cancels.
template <class Request>
FsStatus run_with_retry(DeviceErrorHandler* handler, Request&& request) {
    for (;;) {
        FsStatus st = request();
        if (st.is_ok() || !st.is_device_error() || handler == nullptr ||
            handler->on_device_error(st) == DeviceErrorAnswer::Cancel) {
            return st;
        }
    }
}

}  // namespace notionex
