#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace notionex {

// A fixed-capacity array of the run-time library (the match list holds 500
// card numbers). Elements are 1-based for callers; assigning beyond the
// capacity stores nothing and reports nothing, as the screens expect.
template <class T>
class DynamicArray {
  public:
    explicit DynamicArray(size_t capacity) : m_elements(capacity, T{}) {}

    size_t capacity() const { return m_elements.size(); }
    // The number of elements in use: the highest index assigned so far.
    size_t size() const { return m_used; }

    void assign(size_t i, T value) {
        if (i < 1 || i > m_elements.size())
            return;
        m_elements[i - 1] = value;
        if (i > m_used)
            m_used = i;
    }
    // Element i; a default value outside 1..capacity.
    T at(size_t i) const { return (i < 1 || i > m_elements.size()) ? T{} : m_elements[i - 1]; }
    void clear() {
        std::fill(m_elements.begin(), m_elements.end(), T{});
        m_used = 0;
    }

  private:
    std::vector<T> m_elements;
    size_t m_used = 0;
};

}  // namespace notionex
