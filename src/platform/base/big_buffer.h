#pragma once

#include <cstddef>

namespace notionex {

// Room for a big piece of memory made once and then kept, such as the quick
// find's texts, taken from the system directly: a page of it takes memory
// only once it is written, so room never written costs nothing, and the
// system is asked to back it with large pages where it has them (a first
// write of a hundred megabytes then takes a few dozen page faults instead of
// tens of thousands). The bytes are not set to anything until written; a
// page never written, or given back, reads as zeros.
class BigBuffer {
  public:
    BigBuffer() = default;
    // Room for `size` bytes (at least one); throws std::bad_alloc when the
    // system has none to give.
    explicit BigBuffer(size_t size);
    ~BigBuffer();
    BigBuffer(BigBuffer&& other) noexcept;
    BigBuffer& operator=(BigBuffer&& other) noexcept;
    BigBuffer(const BigBuffer&) = delete;
    BigBuffer& operator=(const BigBuffer&) = delete;

    char* data() const { return m_data; }
    size_t size() const { return m_size; }

    // The bytes in [from, to) are not needed any more: the whole pages among
    // them go back to the system (a page that also holds bytes outside the
    // range is kept as it is).
    void give_back(size_t from, size_t to);

  private:
    char* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace notionex
