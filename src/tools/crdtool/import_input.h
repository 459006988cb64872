// The text of an import, read a piece at a time from a file or standard
// input, so that what is held at once stays the same whatever its size.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace notionex::crdtool {

// Bytes read from the input at a time.
constexpr size_t kImportPiece = size_t{256} << 10;
// The most bytes of one text of an outside card (a JSON string, a CSV cell)
// that are held: no field holds nearly as much, and a longer text is refused
// for its length.
constexpr size_t kMaxTextBytes = size_t{64} << 10;

// Appends `bytes` to the text being read into `*text` (none: nothing is
// kept), up to kMaxTextBytes in all; past them sets `*cut`, and keeps no more.
inline void keep_text(std::string* text, std::string_view bytes, bool* cut) {
    if (text == nullptr || *cut) {
        return;
    }
    if (text->size() + bytes.size() > kMaxTextBytes) {
        *cut = true;
        bytes = bytes.substr(0, kMaxTextBytes - text->size());
    }
    text->append(bytes);
}

class ImportInput {
  public:
    // The whole text at once, held by the caller (tests, the fuzz target).
    explicit ImportInput(std::string_view text);
    // Opens `from` for reading (- : standard input); nothing and the reason
    // ("FROM: cannot be read") in `error` when it cannot be opened.
    static std::unique_ptr<ImportInput> open(const std::string& from, std::string* error);
    ~ImportInput();
    ImportInput(const ImportInput&) = delete;
    ImportInput& operator=(const ImportInput&) = delete;

    // The bytes read and not yet taken; empty when everything read has been.
    std::string_view rest() const { return {m_pos, static_cast<size_t>(m_end - m_pos)}; }
    void take(size_t n) { m_pos += n; }
    // Reads the next piece once everything read has been taken; false at the
    // end of the input, or when it cannot be read (then failed()).
    bool more();
    // Makes at least `n` (at most a few) bytes ready in rest(), reading on as
    // needed; false when the input ends before.
    bool ensure(size_t n);
    // The next byte, read in first when needed; -1 at the end.
    int peek() { return m_pos != m_end || more() ? static_cast<uint8_t>(*m_pos) : -1; }
    // Whether a read failed: the input ended early and is refused.
    bool failed() const { return m_failed; }
    // How many bytes have been taken since the start (for messages).
    uint64_t offset() const { return m_before + static_cast<uint64_t>(m_pos - m_start); }

  private:
    explicit ImportInput(int fd);

    int m_fd = -1;           // -1: the text was given whole
    bool m_owns_fd = false;  // a file opened here, closed at the end
    bool m_failed = false;
    bool m_ended = false;  // the end was read: no further read is made
    std::unique_ptr<char[]> m_buffer;
    const char* m_start = nullptr;  // the piece in hand
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    uint64_t m_before = 0;  // bytes of the pieces before it
};

}  // namespace notionex::crdtool
