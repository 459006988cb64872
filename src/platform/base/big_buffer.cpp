/*
 * Owns at most one private anonymous mapping per object: the constructor makes it, moves hand it
 * on and the destructor unmaps it. A null pointer with size 0 marks an object that owns nothing.
 */
#include "platform/base/big_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

namespace notionex {

// mmap refuses a length of 0, hence at least one byte.
BigBuffer::BigBuffer(size_t size) : m_size(std::max<size_t>(size, 1)) {
    void* p = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        m_size = 0;
        throw std::bad_alloc();
    }
    m_data = static_cast<char*>(p);
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the room is backed as any other.
    (void)::madvise(p, m_size, MADV_HUGEPAGE);
#endif
}

BigBuffer::~BigBuffer() {
    if (m_data != nullptr) {
        ::munmap(m_data, m_size);
    }
}

BigBuffer::BigBuffer(BigBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

BigBuffer& BigBuffer::operator=(BigBuffer&& other) noexcept {
    if (this != &other) {
        // Takes the old mapping and unmaps it at the end of this block.
        BigBuffer gone(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void BigBuffer::give_back(size_t from, size_t to) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    to = std::min(to, m_size);
    // With 4096-byte pages, 100 to 10000 gives first 4096 and end 8192: one page goes.
    const size_t first = (from + page - 1) / page * page;  // the first whole page in the range
    const size_t end = to / page * page;
    if (m_data != nullptr && first < end) {
        (void)::madvise(m_data + first, end - first, MADV_DONTNEED);
    }
}

}  // namespace notionex
