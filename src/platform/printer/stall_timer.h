#pragma once

#include <algorithm>
#include <cstdint>

namespace notionex {

// Tells a slow printer from one that has stopped: a wait for the printer runs
// out `limit_ms` after its last progress (a byte taken, or the reader at the
// other end of a pipe taking some), never merely `limit_ms` after the wait
// began. Times are milliseconds of a monotonic clock.
class StallTimer {
  public:
    explicit StallTimer(uint64_t limit_ms) : m_limit(limit_ms) {}

    // The printer cannot take more just now: a wait starts, unless one runs.
    void waiting(uint64_t now) {
        if (!m_waiting) {
            m_waiting = true;
            m_since = now;
        }
    }
    // The printer took something: a running wait counts again from `now`.
    void progress(uint64_t now) { m_since = now; }
    // The printer took everything: no wait runs.
    void done() { m_waiting = false; }

    // True once a wait has run `limit_ms` without progress.
    bool ran_out(uint64_t now) const { return m_waiting && now - m_since >= m_limit; }
    // How long a running wait has left (the whole limit when none runs).
    uint64_t left(uint64_t now) const {
        return m_waiting ? m_limit - std::min(m_limit, now - m_since) : m_limit;
    }

  private:
    uint64_t m_limit;
    uint64_t m_since = 0;
    bool m_waiting = false;
};

}  // namespace notionex
