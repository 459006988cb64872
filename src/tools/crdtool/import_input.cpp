/*
 * Feeds the import readers from a text held whole or from a descriptor, through one buffer of
 * kImportPiece bytes. Readers look at rest(), take what they have used and call more() or ensure()
 * for further bytes. Both of these reuse the buffer, so a view from rest() must not be used after
 * they have read on.
 */
#include "tools/crdtool/import_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace notionex::crdtool {

ImportInput::ImportInput(std::string_view text)
    : m_start(text.data()), m_pos(text.data()), m_end(text.data() + text.size()) {}

ImportInput::ImportInput(int fd) : m_fd(fd), m_buffer(new char[kImportPiece]) {
    m_start = m_pos = m_end = m_buffer.get();
}

std::unique_ptr<ImportInput> ImportInput::open(const std::string& from, std::string* error) {
    if (from == "-") {
        return std::unique_ptr<ImportInput>(new ImportInput(STDIN_FILENO));
    }
    // The user's own file, wherever a link there leads; only read.
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = from + ": cannot be read";
        return nullptr;
    }
    std::unique_ptr<ImportInput> input(new ImportInput(fd));
    // Set only for a descriptor opened here, so the destructor leaves standard input open.
    input->m_owns_fd = true;
    return input;
}

ImportInput::~ImportInput() {
    if (m_owns_fd) {
        (void)::close(m_fd);
    }
}

bool ImportInput::ensure(size_t n) {
    if (rest().size() >= n) {
        return true;
    }
    if (m_fd < 0) {
        return false;
    }
    // What is left of the piece moves to the front, and more is read behind it.
    const size_t left = rest().size();
    // The bytes already taken are added before m_start moves, which keeps offset() the same across
    // the move.
    m_before += static_cast<uint64_t>(m_pos - m_start);
    std::memmove(m_buffer.get(), m_pos, left);
    m_start = m_pos = m_buffer.get();
    m_end = m_start + left;
    // `n` must not exceed kImportPiece: with the buffer full, read would be asked for 0 bytes, and
    // its 0 would pass for the end of the input.
    while (rest().size() < n && !m_failed && !m_ended) {
        const ssize_t got = ::read(m_fd, m_buffer.get() + rest().size(), kImportPiece - rest().size());
        if (got > 0) {
            m_end += got;
        } else if (got == 0) {
            m_ended = true;
        } else if (errno != EINTR) {
            m_failed = true;
        }
    }
    return rest().size() >= n;
}

bool ImportInput::more() {
    if (m_pos != m_end) {
        return true;
    }
    if (m_fd < 0 || m_failed || m_ended) {
        return false;
    }
    m_before += static_cast<uint64_t>(m_end - m_start);
    m_start = m_pos = m_end = m_buffer.get();
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.get(), kImportPiece);
        if (got > 0) {
            m_end = m_start + got;
            return true;
        }
        if (got == 0) {
            m_ended = true;
            return false;
        }
        // A read interrupted by a signal is tried again; any other error ends the input for good.
        if (errno != EINTR) {
            m_failed = true;
            return false;
        }
    }
}

}  // namespace notionex::crdtool
