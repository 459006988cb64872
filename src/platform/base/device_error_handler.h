#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/file_system.h"

namespace notionex {

// TryAgain repeats the request; Cancel gives it up. Stop (Esc, or the window
// being closed) gives up the whole operation the request belongs to: a
// report stops printing; for a file request it is the same as Cancel.
enum class DeviceErrorAnswer : uint8_t { TryAgain, Cancel, Stop };

// Asked when a file request fails with a device error (disk full, read-only
// medium, media gone): the user interface shows its device-error panel and
// returns the answer. TryAgain repeats the same request; Cancel makes it fail,
// and the card-file operation then reports its failure status.
class DeviceErrorHandler {
  public:
    virtual ~DeviceErrorHandler() = default;
    // `file` is the user's file the failed request works for, whatever file
    // the request itself was on (a work file of it); empty when not known.
    virtual DeviceErrorAnswer on_device_error(const FsStatus& status, std::string_view file) = 0;
};

// The handler for the requests on one user's file: passes them on to `inner`
// naming that file.
class DeviceErrorsFor final : public DeviceErrorHandler {
  public:
    explicit DeviceErrorsFor(DeviceErrorHandler* inner) : m_inner(inner) {}
    void set_inner(DeviceErrorHandler* inner) { m_inner = inner; }
    void set_file(std::string file) { m_file = std::move(file); }
    // This handler, or null when there is none to pass on to.
    DeviceErrorHandler* get() { return m_inner ? this : nullptr; }
    DeviceErrorAnswer on_device_error(const FsStatus& status, std::string_view) override {
        return m_inner ? m_inner->on_device_error(status, m_file) : DeviceErrorAnswer::Cancel;
    }

  private:
    DeviceErrorHandler* m_inner;
    std::string m_file;
};

// True when a request that failed with `st` is to be made again: a device
// error that `handler` (null: answer Cancel) was asked about and said Try Again.
inline bool try_again(DeviceErrorHandler* handler, const FsStatus& st) {
    return !st.is_ok() && st.is_device_error() && handler != nullptr &&
           handler->on_device_error(st, {}) == DeviceErrorAnswer::TryAgain;
}

// Runs `request` (returning FsStatus) until it succeeds, fails with an error
// that is not a device error, or `handler` (null: answer Cancel) cancels.
// Never for a sync: see write_then_sync_with_retry.
template <class Request>
FsStatus run_with_retry(DeviceErrorHandler* handler, Request&& request) {
    for (;;) {
        FsStatus st = request();
        if (!try_again(handler, st)) {
            return st;
        }
    }
}

// Runs `write` and then `sync` (each returning FsStatus) as one unit. A sync
// is never made again by itself: after a failed write-back the host may count
// the pages it could not write as clean, so a second sync can succeed with the
// bytes never on disk. When the sync fails with a device error and `handler`
// says Try Again, the bytes are written again before the next sync. `write`
// asks about its own failures (run_with_retry), so each is asked about once.
template <class Write, class Sync>
FsStatus write_then_sync_with_retry(DeviceErrorHandler* handler, Write&& write, Sync&& sync) {
    for (;;) {
        FsStatus st = write();
        if (!st.is_ok()) {
            return st;
        }
        st = sync();
        if (!try_again(handler, st)) {
            return st;
        }
    }
}

}  // namespace notionex
