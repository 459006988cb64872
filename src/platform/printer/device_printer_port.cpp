// A printer device written to through POSIX calls.
#include "platform/printer/device_printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace notionex {

namespace {

constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr uint8_t kNotReady = printer_status::kTimeOut | printer_status::kIoError;
constexpr uint8_t kTimedOut = printer_status::kTimeOut;
// Still taking bytes, slowly: neither the not-busy bit nor an error.
constexpr uint8_t kBusy = printer_status::kSelected;
constexpr int kOpenRetryMs = 20;
// How often a wait for a busy device looks whether a pipe's reader took some.
constexpr int kLookEveryMs = 20;

uint64_t now_ms() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

bool is_pipe(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Writes with SIGPIPE held back, so a pipe whose reader is gone gives EPIPE
// instead of ending the program; a SIGPIPE this write raised is taken.
ssize_t write_without_sigpipe(int fd, std::string_view bytes) {
    sigset_t pipe_only, old;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    const bool was_pending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    const int err = errno;
    if (n < 0 && err == EPIPE && !was_pending) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe_only, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return n;
}

}  // namespace

bool is_device_or_pipe(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

DevicePrinterPort::~DevicePrinterPort() {
    close_device();
}

void DevicePrinterPort::close_device() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_unread = -1;
}

uint8_t DevicePrinterPort::fail(std::string why, uint8_t status) {
    m_reason = m_path + ": " + why;
    close_device();
    return status;
}

bool DevicePrinterPort::open_device() {
    // O_NONBLOCK: opening a pipe for writing fails at once (ENXIO) while nobody
    // reads it, where a plain open would wait for a reader for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timing.open_wait_ms);
    for (;;) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd >= 0)
            return true;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == ENXIO && is_pipe(m_path)) {
            if (std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
                continue;
            }
            m_reason = m_path + ": nothing reads from this pipe";
            return false;
        }
        m_reason = m_path + ": " + std::strerror(err);
        return false;
    }
}

uint8_t DevicePrinterPort::status() {
    if (m_fd < 0)
        return open_device() ? kReady : kNotReady;
    // A pipe whose reader went away, or a device that reports an error, is not
    // ready; the next status opens it again.
    pollfd p{m_fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
        return fail(
            p.revents & POLLHUP ? "nothing reads from this pipe any more" : "the device reports an error",
            kNotReady);
    return kReady;
}

uint8_t DevicePrinterPort::initialise() {
    // A device still open and sound is kept: closing a pipe's only writer
    // would tell its reader that printing is over.
    if (m_fd >= 0 && status() == kReady)
        return kReady;
    close_device();
    return status();
}

uint8_t DevicePrinterPort::send(uint8_t byte) {
    const char one = static_cast<char>(byte);
    return write(std::string_view(&one, 1)).status;
}

bool DevicePrinterPort::reader_took_some() {
    int unread = 0;
    if (::ioctl(m_fd, FIONREAD, &unread) != 0)
        return false;  // not a pipe: only the device's own writes tell
    const bool fell = m_unread >= 0 && unread < m_unread;
    m_unread = unread;
    return fell;
}

PrinterWrite DevicePrinterPort::write(std::string_view bytes) {
    // A wait left running by a write that came back busy goes on when the
    // caller comes straight back for the rest; any other write waits afresh.
    const uint64_t start = now_ms();
    if (!m_returned_busy || start - m_returned_busy_at > static_cast<uint64_t>(m_timing.slice_ms))
        m_stall.done();
    m_returned_busy = false;
    if (status() != kReady)
        return {0, kNotReady};
    const uint64_t slice_end = start + static_cast<uint64_t>(m_timing.slice_ms);
    size_t taken = 0;
    while (taken < bytes.size()) {
        const ssize_t n = write_without_sigpipe(m_fd, bytes.substr(taken));
        const int err = errno;
        if (n > 0) {
            taken += static_cast<size_t>(n);
            m_stall.progress(now_ms());
            m_unread = -1;
            continue;
        }
        if (n < 0 && err == EINTR)
            continue;
        if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
            // The device is busy: wait for it to take more, for as long as it
            // keeps taking some, and come back now and then for the caller.
            const uint64_t now = now_ms();
            m_stall.waiting(now);
            if (reader_took_some())
                m_stall.progress(now);
            if (m_stall.ran_out(now)) {
                // Kept open: the printer may yet take the rest.
                m_stall.done();
                m_reason =
                    m_path + ": the printer took nothing for " + std::to_string(m_timing.stall_ms) + " ms";
                return {taken, kTimedOut};
            }
            if (now >= slice_end) {
                m_returned_busy = true;
                m_returned_busy_at = now;
                return {taken, kBusy};
            }
            const uint64_t wait =
                std::min({static_cast<uint64_t>(kLookEveryMs), slice_end - now, m_stall.left(now)});
            pollfd p{m_fd, POLLOUT, 0};
            (void)::poll(&p, 1, static_cast<int>(std::max<uint64_t>(wait, 1)));
            continue;
        }
        m_stall.done();
        if (n < 0 && err == EPIPE)
            return {taken, fail("nothing reads from this pipe any more", kNotReady)};
        return {taken, fail(n < 0 ? std::strerror(err) : "the device took nothing", kNotReady)};
    }
    m_stall.done();
    return {taken, kReady};
}

}  // namespace notionex
