// A printer device written to through POSIX calls.
#include "platform/printer/device_printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace notionex {

namespace {

constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr uint8_t kNotReady = printer_status::kTimeOut | printer_status::kIoError;
constexpr uint8_t kTimedOut = printer_status::kTimeOut;
constexpr int kOpenRetryMs = 20;

bool is_pipe(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Writes one byte with SIGPIPE held back, so a pipe whose reader is gone gives
// EPIPE instead of ending the program; a SIGPIPE this write raised is taken.
ssize_t write_without_sigpipe(int fd, uint8_t byte) {
    sigset_t pipe_only, old;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    const bool was_pending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
    const ssize_t n = ::write(fd, &byte, 1);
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
}

uint8_t DevicePrinterPort::fail(std::string why, uint8_t status) {
    m_reason = m_path + ": " + why;
    close_device();
    return status;
}

bool DevicePrinterPort::open_device() {
    // O_NONBLOCK: opening a pipe for writing fails at once (ENXIO) while nobody
    // reads it, where a plain open would wait for a reader for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenWaitMs);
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
    close_device();
    return status();
}

uint8_t DevicePrinterPort::send(uint8_t byte) {
    if (status() != kReady)
        return kNotReady;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kByteWaitMs);
    for (;;) {
        const ssize_t n = write_without_sigpipe(m_fd, byte);
        if (n == 1)
            return kReady;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The device is busy: wait for it to take the byte, but not for ever.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{m_fd, POLLOUT, 0};
            if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) >= 0)
                continue;
            if (left > 0 && errno == EINTR)
                continue;
            return fail("the printer took nothing for " + std::to_string(kByteWaitMs) + " ms", kTimedOut);
        }
        if (n < 0 && errno == EPIPE)
            return fail("nothing reads from this pipe any more", kNotReady);
        return fail(n < 0 ? std::strerror(errno) : "the device took nothing", kNotReady);
    }
}

}  // namespace notionex
